#pragma once
// The customer look-up of the rental document, without widgets: which bm_kh rows
// a typed or picked code finds, what one found row writes into the header, and
// whether a time card has run out.
#include "customer_account.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace zq {

// Exact (the walk-in "999", or a code chosen in the picker): the row whose code is
// the text. Otherwise every row whose code, card number, name, initials or phone
// contains the text literally (quotes, "%", "_" and "\" included). Fields upper case.
QList<QVariantMap> FindRentalCustomers(Database& db, const QString& text, bool exact);

// What one found customer writes into czghd_zb. The card type and valid-until date
// always come from the row (NULL becomes empty), so a walk-in after a run-out card
// does not inherit it; the phone and wedding date keep the header's when NULL.
struct RentalCustomerFields {
    QString KHBM;
    QString KHMC;
    std::optional<QString> KHBZR;
    QString HYLX;
    QString YXQZ;  // yyyy-MM-dd or empty
    std::optional<QString> KHQT;
};
RentalCustomerFields RentalCustomerFieldsOf(const QVariantMap& row);

// A "限时卡" whose valid-until date lies before today, or has none, has run out;
// a card valid until today is still good.
bool TimeCardRunOut(const RentalCustomerFields& fields, const QDate& today);

// "账户余额：" and "账户欠款：" of a code: ZHYE and ZHQK, "0" for NULL or no row.
struct CustomerAccountTexts {
    QString ZHYE = QStringLiteral("0");
    QString ZHQK = QStringLiteral("0");
};
CustomerAccountTexts CustomerAccountOf(Database& db, const QString& code);

}  // namespace zq

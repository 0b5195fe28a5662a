/*
 * Looks up bm_kh customers for the rental and turns a row into the texts shown for it.
 * FindRentalCustomers returns whole rows, either by exact code or by a literal contains-match over
 * five columns. RentalCustomerFieldsOf picks the shown fields from one such row. TimeCardRunOut
 * works from those fields, and CustomerAccountOf from the customer code.
 */
#include "rental_customer.h"

#include "db/value_kinds.h"
#include "db/search_text.h"
#include "money/decimal.h"
#include "document_store.h"
#include "rental_lines.h"

namespace zq {

namespace {

QString dateText(const QVariant& value)
{
    // Null gives empty text; otherwise the result is the first ten characters of the stored text.
    if (value.isNull())
        return {};
    return value.toString().left(10);
}

}  // namespace

QList<QVariantMap> FindRentalCustomers(Database& db, const QString& text, bool exact)
{
    if (exact) {
        return RunLookUp([&] { return QueryRows(db, {QStringLiteral("SELECT * FROM bm_kh WHERE BM=? ORDER BY rowid"), {text}}); });
    }
    return RunLookUp([&] {
        return QueryRows(db, {QStringLiteral("SELECT * FROM bm_kh WHERE BM LIKE ?1 ESCAPE '\\' OR KH LIKE ?1 ESCAPE '\\' "
                                             "OR MC LIKE ?1 ESCAPE '\\' OR JP LIKE ?1 ESCAPE '\\' OR DH LIKE ?1 ESCAPE '\\' "
                                             "ORDER BY rowid"),
                              {LikeContainsPattern(text)}});
    });
}

RentalCustomerFields RentalCustomerFieldsOf(const QVariantMap& row)
{
    RentalCustomerFields f;
    f.KHBM = row.value(QStringLiteral("BM")).toString();
    f.KHMC = row.value(QStringLiteral("MC")).toString();
    // A null phone or HQ leaves its field at the default, not the text of a null.
    if (!row.value(QStringLiteral("DH")).isNull())
        f.KHBZR = row.value(QStringLiteral("DH")).toString();
    f.HYLX = row.value(QStringLiteral("HYLX")).toString();
    f.YXQZ = dateText(row.value(QStringLiteral("YXQZ")));
    if (!row.value(QStringLiteral("HQ")).isNull())
        f.KHQT = dateText(row.value(QStringLiteral("HQ")));
    return f;
}

bool TimeCardRunOut(const RentalCustomerFields& fields, const QDate& today)
{
    if (fields.HYLX != RentalTimeCard)
        return false;
    const QDate until = QDate::fromString(fields.YXQZ, DateFormat);
    // Only time cards can run out. An empty or unparsable end date counts as run out, while the
    // end date itself still counts as valid.
    return !until.isValid() || until < today;
}

CustomerAccountTexts CustomerAccountOf(Database& db, const QString& code)
{
    CustomerAccountTexts t;
    Statement s = db.prepare(QStringLiteral("SELECT ZHYE, ZHQK FROM bm_kh WHERE BM=?"));
    s.bindAll({code});
    // An unknown code leaves both texts at their defaults, and a null column shows "0".
    if (s.step()) {
        const auto text = [](const QVariant& v) {
            return v.isNull() ? QStringLiteral("0") : Decimal::fromVariant(v).toPlainString();
        };
        t.ZHYE = text(s.value(0));
        t.ZHQK = text(s.value(1));
    }
    return t;
}

}  // namespace zq

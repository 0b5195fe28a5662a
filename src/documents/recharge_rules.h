#pragma once
// The member-card recharge without widgets: finding the customer a typed text
// names, the credited total, and the approval that credits the customer.
#include "document_store.h"
#include "money/decimal.h"

#include <QList>
#include <QString>

namespace zq {

// A customer as the recharge window shows it.
struct RechargeCustomer {
    QString BM;
    QString MC;
    QVariant ZHYE;
    QVariant SYJF;
};

// The customers whose code, card number, name, initials or phone contain the
// text (literally: "%", "_" and "\" are no wildcards), in code order, at most
// `limit` of them. Throws DbError.
QList<RechargeCustomer> FindRechargeCustomers(Database& db, const QString& text, int limit);
// The customer of that code, if there is one. Throws DbError.
std::optional<RechargeCustomer> ReadRechargeCustomer(Database& db, const QString& code);

// The total credited by a recharge: the amount paid plus the bonus.
Decimal RechargeTotal(const Decimal& amount, const Decimal& bonus);

// The approval rule of czd_zb, inside the approval's one transaction. From the
// STORED row (never the window's boxes): approving adds ZJE to the customer's
// stored-value balance ZHYE and posts ZSJF as points (PostCustomerAccount: whole
// points, remaining points and level follow); cancelling takes the same back.
// Writes SH. Refuses a recharge already in the asked state, and throws for an
// unknown customer, so the caller rolls everything back.
void RechargeApprovalRule(ApprovalContext& context);

}  // namespace zq

#pragma once
// A customer's running account in bm_kh: cumulative spending, arrears,
// stored-value balance and points, moved when a document that concerns the
// customer is approved and moved back when the approval is cancelled.
#include "db/database.h"
#include "money/decimal.h"

#include <QString>
#include <QStringList>

namespace zq {

// The walk-in customer "普通客户": never a member, never earns points, and its name
// may be typed on a document.
inline const QString WalkInCustomerCode = QStringLiteral("999");

// A customer's price level (bm_kh.JG), in the order of the goods' price columns:
// "原价" prices at the retail price LSJ, "售价一" ... "售价五" at SJ1 ... SJ5.
const QStringList& CustomerPriceLevels();
// The level a new or walk-in customer starts on: "原价".
const QString& PlainPriceLevel();

inline const QString StoredValueShortMessage = QStringLiteral("当前客户充值金额余额不足已支付！");
inline const QString PointsShortMessage = QStringLiteral("当前客户剩余积分不足，不能扣减积分！");

// A posting refused because it would take the customer's stored value (ZHYE) or
// remaining points (SYJF) below zero; the message says which, and is shown as it is.
class AccountShort : public DbError {
public:
    explicit AccountShort(const QString& message) : DbError(message) {}
};

// The stored-value rule of every payment: `spend` may be taken from `balance` when
// it does not exceed it (nothing spent always passes).
bool StoredValueCovers(const Decimal& balance, const Decimal& spend);

// The customer's stored value as it is now, read in the caller's transaction, must
// cover `spend`; AccountShort otherwise. An unknown customer throws DbError.
void RequireStoredValue(Database& db, const QString& customerCode, const Decimal& spend);

// Posts (add = true) or reverses (add = false) the amounts on the customer:
//   post:    LJXF += spending, ZHQK += arrears, ZHYE -= storedValueUsed, ZJF += p
//   reverse: the opposite signs
// where p is the points cut toward zero to a whole number (12.9 -> 12, -3.5 -> -3).
// SYJF becomes ZJF - DXJF. When the customer's TSJ ("自动升级") is set and a
// level of bm_khjb holds the new ZJF (QJF <= ZJF, and ZJF < the level's ZJF or
// that is 0), JB and ZK become the level's MC and ZK (the first such level in
// table order); when none holds it, JB and ZK stay as they are.
//
// A posting that lowers ZHYE or SYJF below zero is refused (AccountShort), read
// from the row inside the transaction: another till may have spent it meanwhile.
// A posting that raises them, or leaves them where they were, always passes.
//
// Empty columns count as 0. The write belongs to the caller's transaction when
// one is open (a rollback there undoes it); the routine never commits it.
// An unknown customer code throws DbError, as do database failures.
void PostCustomerAccount(Database& db, const QString& customerCode, bool add, const Decimal& spending,
                         const Decimal& arrears, const Decimal& storedValueUsed, const Decimal& points);

}  // namespace zq

#pragma once
// A customer's running account in bm_kh: cumulative spending, arrears,
// stored-value balance and points, moved when a document that concerns the
// customer is approved and moved back when the approval is cancelled.
#include "money/decimal.h"

#include <QString>

namespace zq {

// Posts (add = true) or reverses (add = false) the amounts on the customer:
//   post:    LJXF += spending, ZHQK += arrears, ZHYE -= storedValueUsed, ZJF += p
//   reverse: the opposite signs
// where p is the points cut toward zero to a whole number (12.9 -> 12, -3.5 -> -3).
// SYJF becomes ZJF - DXJF. When the customer's TSJ ("自动升级") is set and a
// level of bm_khjb holds the new ZJF (QJF <= ZJF, and ZJF < the level's ZJF or
// that is 0), JB and ZK become the level's MC and ZK (the first such level in
// table order); when none holds it, JB and ZK stay as they are.
//
// Empty columns count as 0. The write belongs to the caller's transaction when
// one is open (a rollback there undoes it); the routine never commits it.
// An unknown customer code throws DbError, as do database failures.
void PostCustomerAccount(const QString& customerCode, bool add, const Decimal& spending, const Decimal& arrears,
                         const Decimal& storedValueUsed, const Decimal& points);

}  // namespace zq

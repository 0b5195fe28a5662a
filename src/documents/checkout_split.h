#pragma once
// How a sale's due amount is split over the ways of paying at the checkout, without
// widgets: the checkout window checks the split with it, and the approval checks the
// stored-value part again against the balance as it is inside its transaction
// (StoredValueCovers, through the customer's account posting).
#include "money/decimal.h"

#include <QString>

namespace zq {

struct CheckoutSplit {
    Decimal cash, storedValue, card, voucher, credit;
};

struct CheckoutOutcome {
    Decimal change;   // everything paid (credit included) minus the due amount
    QString refusal;  // empty: the split may be taken
};

// The change and, when the split cannot be taken, why: paid less than due
// ("付款金额不能小于应付金额！"), or more stored value than `balance`
// ("当前客户充值金额余额不足已支付！"). Throws DbError for sums beyond the money range.
CheckoutOutcome CheckCheckoutSplit(const CheckoutSplit& split, const Decimal& due, const Decimal& balance);

}  // namespace zq

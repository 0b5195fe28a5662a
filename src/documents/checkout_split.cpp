/*
 * Computes the change of a payment split and the first reason, if any, to refuse it.
 */
#include "checkout_split.h"

#include "customer_account.h"

namespace zq {

CheckoutOutcome CheckCheckoutSplit(const CheckoutSplit& split, const Decimal& due, const Decimal& balance)
{
    CheckoutOutcome outcome;
    try {
        outcome.change = split.cash + split.storedValue + split.card + split.voucher + split.credit - due;
    } catch (const std::exception&) {
        throw DbError(QStringLiteral("付款金额超出范围！"));
    }
    // A short payment is reported before any stored-value shortfall: due 100, cash 60 and card 30
    // give change -10 and that refusal.
    if (outcome.change < Decimal())
        outcome.refusal = QStringLiteral("付款金额不能小于应付金额！");
    else if (!StoredValueCovers(balance, split.storedValue))
        outcome.refusal = StoredValueShortMessage;
    return outcome;
}

}  // namespace zq

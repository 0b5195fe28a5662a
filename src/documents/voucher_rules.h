#pragma once
// Rules shared by the single-record money windows (other income, expenses and the
// member-card recharge), without widgets: how a typed amount is read and shown.
#include "money/decimal.h"

#include <QString>
#include <optional>

namespace zq {

// A typed amount or points figure: an empty text is 0; text that is no number (or
// too large for an amount) or more than two decimal places gives nullopt.
std::optional<Decimal> ParseVoucherAmount(const QString& text);

// A stored amount as the boxes show it: plain decimal text without fixed places
// ("500", "-50", "12.5"), or with `decimals` places ("500.00"); an empty text for NULL.
QString VoucherAmountText(const QVariant& value, int decimals = -1);

}  // namespace zq

#pragma once
// Rules shared by the single-record money windows (other income, expenses and the
// member-card recharge), without widgets: how a typed amount is read and shown.
#include "money/decimal.h"

#include <QString>
#include <optional>

namespace zq {

// A typed amount or points figure: an empty text is 0; text that is no number (or
// too large for an amount) gives nullopt. Amounts are kept to the cent, rounded half up.
std::optional<Decimal> ParseVoucherAmount(const QString& text);

// A stored amount as the boxes show it: plain decimal text without fixed places
// ("500", "-50", "12.5"); an empty text for NULL.
QString VoucherAmountText(const QVariant& value);

}  // namespace zq

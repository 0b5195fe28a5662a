#include "voucher_rules.h"

#include <QVariant>

namespace zq {

std::optional<Decimal> ParseVoucherAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Decimal(0);
    // Money is typed to the cent: a third decimal place is a slip, not an amount.
    if (HasMoreThanCents(trimmed))
        return std::nullopt;
    return Decimal::parse(trimmed);
}

QString VoucherAmountText(const QVariant& value, int decimals)
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return {};
    try {
        const Decimal amount = Decimal::fromVariant(value);
        return decimals < 0 ? amount.toPlainString() : amount.toString(decimals);
    } catch (const std::exception&) {
        return value.toString();
    }
}

}  // namespace zq

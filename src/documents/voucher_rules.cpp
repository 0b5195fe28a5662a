#include "voucher_rules.h"

#include <QVariant>

namespace zq {

std::optional<Decimal> ParseVoucherAmount(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Decimal(0);
    const std::optional<Decimal> value = Decimal::parse(trimmed);
    if (!value)
        return std::nullopt;
    return RoundHalfUp2(*value);
}

QString VoucherAmountText(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return {};
    try {
        return Decimal::fromVariant(value).toPlainString();
    } catch (const std::exception&) {
        return value.toString();
    }
}

}  // namespace zq

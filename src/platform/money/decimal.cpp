#include "money/decimal.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

namespace zq {

namespace {

using i128 = __int128;

constexpr std::int64_t Max = INT64_MAX;  // INT64_MIN is never produced, so negation is always safe

std::int64_t checked(i128 value, const char* what)
{
    if (value > Max || value < -static_cast<i128>(Max))
        throw std::overflow_error(what);
    return static_cast<std::int64_t>(value);
}

// Rounds numerator / denominator to an integer, halves away from zero.
i128 divideHalfAway(i128 numerator, i128 denominator)
{
    i128 q = numerator / denominator;
    i128 r = numerator % denominator;
    if (r < 0)
        r = -r;
    const i128 d = denominator < 0 ? -denominator : denominator;
    if (r * 2 >= d)
        q += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return q;
}

enum class ParseResult { Ok, Malformed, Overflow };

ParseResult parseText(QStringView text, std::int64_t& raw)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits;  // significant digits of the mantissa, no leading zeros
    int mantissaDigits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
            if (point)
                ++fractionDigits;
            if (!digits.empty() || c != u'0')
                digits.push_back(static_cast<char>(c.unicode()));
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return ParseResult::Malformed;
    long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        int exponentDigits = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            ++exponentDigits;
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (exponentDigits == 0)
            return ParseResult::Malformed;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return ParseResult::Malformed;
    if (digits.empty()) {
        raw = 0;
        return ParseResult::Ok;
    }
    // value = digits * 10^shift in units of 0.0001
    const long shift = exponent - fractionDigits + Decimal::Places;
    const long size = static_cast<long>(digits.size());
    const long keep = size + shift;  // digits before the unit's point
    if (keep > 19)
        return ParseResult::Overflow;
    i128 value = 0;
    for (long k = 0; k < keep; ++k) {
        value = value * 10 + (k < size ? digits[static_cast<size_t>(k)] - '0' : 0);
        if (value > Max)
            return ParseResult::Overflow;
    }
    if (keep >= 0 && keep < size && digits[static_cast<size_t>(keep)] >= '5')
        ++value;
    if (value > Max)
        return ParseResult::Overflow;
    raw = static_cast<std::int64_t>(negative ? -value : value);
    return ParseResult::Ok;
}

}  // namespace

std::optional<Decimal> Decimal::parse(QStringView text)
{
    std::int64_t raw = 0;
    if (parseText(text, raw) != ParseResult::Ok)
        return std::nullopt;
    return fromRaw(raw);
}

Decimal Decimal::fromString(QStringView text)
{
    std::int64_t raw = 0;
    switch (parseText(text, raw)) {
    case ParseResult::Ok:
        return fromRaw(raw);
    case ParseResult::Overflow:
        throw std::overflow_error("Decimal: number out of range: " + text.toString().toStdString());
    case ParseResult::Malformed:
        break;
    }
    throw std::invalid_argument("Decimal: not a number: " + text.toString().toStdString());
}

Decimal Decimal::fromDouble(double value)
{
    if (std::isnan(value))
        throw std::invalid_argument("Decimal: not a number (NaN)");
    if (std::isinf(value) || std::fabs(value) >= 1e15)
        throw std::overflow_error("Decimal: double out of range");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest round-trip text
    if (result.ec != std::errc())
        throw std::overflow_error("Decimal: double out of range");
    std::int64_t raw = 0;
    const QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    if (parseText(text, raw) != ParseResult::Ok)
        throw std::overflow_error("Decimal: double out of range");
    return fromRaw(raw);
}

Decimal Decimal::fromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Decimal(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Decimal(value.toULongLong());
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0);
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    return fromString(text);
}

double Decimal::toDouble() const
{
    constexpr std::int64_t exact = std::int64_t(1) << 53;
    if (raw_ <= exact && raw_ >= -exact)
        return static_cast<double>(raw_) / static_cast<double>(Scale);  // both exact: one correctly rounded division
    const std::string text = toString(Places).toStdString();
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

QString Decimal::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > Places)
        decimals = Places;
    i128 divisor = 1;
    for (int k = decimals; k < Places; ++k)
        divisor *= 10;
    i128 shown = divideHalfAway(raw_, divisor);  // in units of 10^-decimals
    const bool negative = shown < 0;
    if (negative)
        shown = -shown;
    i128 unit = 1;
    for (int k = 0; k < decimals; ++k)
        unit *= 10;
    const auto whole = static_cast<std::int64_t>(shown / unit);
    const auto fraction = static_cast<std::int64_t>(shown % unit);
    QString text;
    if (negative)
        text += QLatin1Char('-');
    text += QString::number(whole);
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

QString Decimal::toPlainString() const
{
    QString text = toString(Places);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

Decimal Decimal::abs() const
{
    return raw_ < 0 ? -*this : *this;
}

Decimal Decimal::operator-() const
{
    return fromRaw(checked(-static_cast<i128>(raw_), "Decimal: negation overflow"));
}

Decimal Decimal::operator+(const Decimal& other) const
{
    return fromRaw(checked(static_cast<i128>(raw_) + other.raw_, "Decimal: addition overflow"));
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return fromRaw(checked(static_cast<i128>(raw_) - other.raw_, "Decimal: subtraction overflow"));
}

Decimal Decimal::operator*(const Decimal& other) const
{
    const i128 product = static_cast<i128>(raw_) * other.raw_;
    return fromRaw(checked(divideHalfAway(product, Scale), "Decimal: multiplication overflow"));
}

Decimal Decimal::operator/(const Decimal& other) const
{
    if (other.raw_ == 0)
        throw std::domain_error("Decimal: division by zero");
    const i128 numerator = static_cast<i128>(raw_) * Scale;
    return fromRaw(checked(divideHalfAway(numerator, other.raw_), "Decimal: division overflow"));
}

void PrintTo(const Decimal& value, std::ostream* os)
{
    *os << value.toPlainString().toStdString();
}

Decimal RoundHalfUp2(const Decimal& value)
{
    // (x * 100 + 0.5) cut toward zero, in units of 0.0001: (raw + 50) / 100 whole cents.
    const i128 cents = (static_cast<i128>(value.raw()) + 50) / 100;
    return Decimal::fromRaw(checked(cents * 100, "Decimal: rounding overflow"));
}

Decimal RoundHalfEven2(const Decimal& value)
{
    const i128 raw = value.raw();
    i128 cents = raw / 100;
    const i128 rest = raw % 100;  // same sign as raw
    const i128 restAbs = rest < 0 ? -rest : rest;
    if (restAbs > 50 || (restAbs == 50 && cents % 2 != 0))
        cents += raw < 0 ? -1 : 1;
    return Decimal::fromRaw(checked(cents * 100, "Decimal: rounding overflow"));
}

Decimal TruncatePoints(const Decimal& value)
{
    return Decimal::fromRaw(value.raw() / Decimal::Scale * Decimal::Scale);
}

QString FormatMoney(const Decimal& value)
{
    return value.toString(2);
}

}  // namespace zq

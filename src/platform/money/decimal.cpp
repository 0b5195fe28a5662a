/*
 * Exact four-place fixed-point money arithmetic, plus the cent, point and text roundings built on
 * it. Text and doubles enter through parseText, which turns decimal text into units of 0.0001 and
 * rounds half away from zero on the first dropped digit. Arithmetic widens to a 128-bit integer,
 * rounds products and quotients with divideHalfAway, and narrows back through checked, which
 * throws when the result leaves the int64 range. Every text output goes through RoundDecimalText,
 * which rounds a plain digit string with carry, so Decimal::toString and FormatMoney show the same
 * figure.
 */
#include "money/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>

namespace zq {

namespace {

using i128 = __int128;

constexpr std::int64_t Max = INT64_MAX;  // INT64_MIN is never produced, so negation is always safe

// Narrows a 128-bit result back to int64, throwing std::overflow_error with the given message
// outside the symmetric range -Max..Max.
std::int64_t checked(i128 value, const char* what)
{
    if (value > Max || value < -static_cast<i128>(Max))
        throw std::overflow_error(what);
    return static_cast<std::int64_t>(value);
}

// Rounds numerator / denominator to an integer, halves away from zero.
i128 divideHalfAway(i128 numerator, i128 denominator)
{
    // C++ division truncates toward zero and the remainder takes the numerator's sign: 25/10 gives
    // q=2, r=5, and 2*5 >= 10 makes q=3; -25/10 gives q=-2, r=-5 (5 as magnitude), the signs
    // differ, so q=-3.
    i128 q = numerator / denominator;
    i128 r = numerator % denominator;
    if (r < 0)
        r = -r;
    const i128 d = denominator < 0 ? -denominator : denominator;
    // An exact half (r*2 == d) also moves away from zero, which makes this half-away rather than
    // half-even.
    if (r * 2 >= d)
        q += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return q;
}

enum class ParseResult { Ok, Malformed, Overflow };

// Writes the value in units of 0.0001 to raw. Example "1.23456": digits "123456", fractionDigits
// 5, shift -1, keep 5, value 12345, and the dropped '6' rounds it to 12346, which is 1.2346.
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
            // All digits are counted, zeros included, so "0" and "0.00" are valid while "", "."
            // and "-" alone are malformed.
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
            // Digits past the cap are still consumed but no longer added, so the exponent stays
            // below a million and cannot overflow a long.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (exponentDigits == 0)
            return ParseResult::Malformed;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over, such as a second point in "12.3.4" or an "e" with no digits, makes the
    // text malformed.
    if (i != n)
        return ParseResult::Malformed;
    // An all-zero mantissa is 0 whatever its sign or exponent, so "-0" gives raw 0.
    if (digits.empty()) {
        raw = 0;
        return ParseResult::Ok;
    }
    // value = digits * 10^shift in units of 0.0001
    const long shift = exponent - fractionDigits + Decimal::Places;
    const long size = static_cast<long>(digits.size());
    const long keep = size + shift;  // digits before the unit's point
    // INT64_MAX has 19 digits, so more digits before the unit's point can never fit.
    if (keep > 19)
        return ParseResult::Overflow;
    i128 value = 0;
    for (long k = 0; k < keep; ++k) {
        // A positive shift pads with zeros: "1.5e3" has digits "15", shift 6 and keep 8, so the
        // value is 15000000, which is 1500.0000.
        value = value * 10 + (k < size ? digits[static_cast<size_t>(k)] - '0' : 0);
        if (value > Max)
            return ParseResult::Overflow;
    }
    // Only the first dropped digit decides. The magnitude is rounded before the sign is applied,
    // so ties go away from zero. With keep 0, "0.00005" becomes 0.0001.
    if (keep >= 0 && keep < size && digits[static_cast<size_t>(keep)] >= '5')
        ++value;
    // The rounding increment alone can push a value at Max over the limit.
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

// Rejects NaN, infinities and magnitudes of 1e15 or more before any conversion.
Decimal Decimal::fromDouble(double value)
{
    if (std::isnan(value))
        throw std::invalid_argument("Decimal: not a number (NaN)");
    if (std::isinf(value) || std::fabs(value) >= 1e15)
        throw std::overflow_error("Decimal: double out of range");
    // Most doubles of a shop are figures of at most four decimals, each the nearest
    // double to units / 10000. Below 1e11 doubles lie closer together than a hundredth
    // of a unit, so the shortest text of such a double is that very decimal: the units
    // are taken as they are, without writing and reading the text.
    if (std::fabs(value) < 1e11) {
        // Example 2.675: 2.675 * 10000 rounds to 26750, and 26750 / 10000.0 is again the double
        // nearest 2.675, so raw is 26750 with no text step.
        const double units = std::nearbyint(value * 10000.0);
        if (units / 10000.0 == value)
            return fromRaw(static_cast<std::int64_t>(units));
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest round-trip text
    if (result.ec != std::errc())
        throw std::overflow_error("Decimal: double out of range");
    std::int64_t raw = 0;
    // The text widened on the stack: sums over many rows make no string per value.
    char16_t text[sizeof buffer];
    const qsizetype size = static_cast<qsizetype>(result.ptr - buffer);
    // to_chars writes ASCII only, so each byte widens to one UTF-16 unit.
    for (qsizetype i = 0; i < size; ++i)
        text[i] = static_cast<unsigned char>(buffer[i]);
    if (parseText(QStringView(text, size), raw) != ParseResult::Ok)
        throw std::overflow_error("Decimal: double out of range");
    return fromRaw(raw);
}

Decimal Decimal::fromVariant(const QVariant& value)
{
    // Null and invalid variants count as zero.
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
        // The whole-number constructor throws std::overflow_error above 922337203685477.
        return Decimal(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Decimal(value.toULongLong());
    case QMetaType::Bool:
        // bool is excluded from the integral constructor, so it is mapped to 1 or 0 here.
        return Decimal(value.toBool() ? 1 : 0);
    default:
        break;
    }
    // Other types, such as strings, go through their text: blanks give zero, and fromString throws
    // on anything that is not a number.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    return fromString(text);
}

double Decimal::toDouble() const
{
    constexpr std::int64_t exact = std::int64_t(1) << 53;
    // Up to 2^53 both raw_ and 10000 are exact doubles, so a single correctly rounded division
    // gives the nearest double. Larger values go through the exact text and from_chars.
    if (raw_ <= exact && raw_ >= -exact)
        return static_cast<double>(raw_) / static_cast<double>(Scale);  // both exact: one correctly rounded division
    const std::string text = toString(Places).toStdString();
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

QString Decimal::toString(int decimals) const
{
    // The exact text with all four places, then the one shared rounding.
    const bool negative = raw_ < 0;
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-raw_) : static_cast<std::uint64_t>(raw_);
    // Example raw -123450: magnitude 123450 gives "12" and "3450", so the text is "-12.3450", and
    // two places round it to "-12.35". rightJustified turns a remainder of 5 into "0005".
    QString exact = QString::number(magnitude / Scale) + QLatin1Char('.')
                    + QString::number(magnitude % Scale).rightJustified(Places, QLatin1Char('0'));
    if (negative)
        exact.prepend(QLatin1Char('-'));
    // decimals outside 0..4 are clamped.
    return RoundDecimalText(exact, std::clamp(decimals, 0, Places));
}

QString Decimal::toPlainString() const
{
    QString text = toString(Places);
    // "12.3000" becomes "12.3", "5.0000" becomes "5." and then "5", and zero becomes "0".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

Decimal Decimal::abs() const
{
    // Goes through the checked unary minus, so it throws rather than wrapping.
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
    // The product of two int64 raws fits in 128 bits and carries eight places; dividing by Scale
    // brings it back to four. Example 1.5 * 0.0003: 15000 * 3 / 10000 = 4.5, which rounds to 5,
    // giving 0.0005.
    const i128 product = static_cast<i128>(raw_) * other.raw_;
    return fromRaw(checked(divideHalfAway(product, Scale), "Decimal: multiplication overflow"));
}

Decimal Decimal::operator/(const Decimal& other) const
{
    if (other.raw_ == 0)
        throw std::domain_error("Decimal: division by zero");
    // The dividend is scaled first so the quotient keeps four places. 2 / 3 is 20000 * 10000 /
    // 30000 = 6666.67, which rounds to 6667, giving 0.6667.
    const i128 numerator = static_cast<i128>(raw_) * Scale;
    return fromRaw(checked(divideHalfAway(numerator, other.raw_), "Decimal: division overflow"));
}

void PrintTo(const Decimal& value, std::ostream* os)
{
    *os << value.toPlainString().toStdString();
}

Decimal RoundHalfUp2(const Decimal& value)
{
    // Whole cents of the magnitude, half up, then the sign again.
    const i128 cents = divideHalfAway(value.raw(), 100);
    // Rounding up at the top of the range can overflow when scaled back, hence the check.
    return Decimal::fromRaw(checked(cents * 100, "Decimal: rounding overflow"));
}

Decimal RoundHalfEven2(const Decimal& value)
{
    const i128 raw = value.raw();
    i128 cents = raw / 100;
    const i128 rest = raw % 100;  // same sign as raw
    const i128 restAbs = rest < 0 ? -rest : rest;
    // 2.665 (raw 26650) gives cents 266 with rest 50; 266 is even, so it stays 2.66. 2.675 gives
    // 267, which is odd, so it becomes 2.68. -2.665 gives cents -266, which stays -2.66.
    if (restAbs > 50 || (restAbs == 50 && cents % 2 != 0))
        cents += raw < 0 ? -1 : 1;
    return Decimal::fromRaw(checked(cents * 100, "Decimal: rounding overflow"));
}

Decimal TruncatePoints(const Decimal& value)
{
    // Integer division truncates toward zero: raw -35000 / 10000 = -3, giving -3.
    return Decimal::fromRaw(value.raw() / Decimal::Scale * Decimal::Scale);
}

QString FormatMoney(const Decimal& value)
{
    return value.toString(2);
}

bool HasMoreThanCents(QStringView text)
{
    const QStringView t = text.trimmed();
    // Only the digits right after the first point count; trailing zeros are ignored. "199.003" has
    // "003", three places, so true; "1.500" becomes "5", so false; text without a point is false.
    const qsizetype point = t.indexOf(u'.');
    if (point < 0)
        return false;
    qsizetype end = point + 1;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    QStringView fraction = t.mid(point + 1, end - point - 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return fraction.size() > 2;
}

QString ShortestDecimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Also catches -0, so it never shows as "-0".
    if (value == 0)
        return QStringLiteral("0");
    char buffer[400];  // the fixed form of the largest double has 309 digits
    // to_chars with fixed format and no precision gives the shortest round-trip digits in
    // positional form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QString RoundDecimalText(QStringView plain, int places)
{
    // Negative places count as 0.
    places = std::max(places, 0);
    QStringView body = plain.trimmed();
    const bool negative = body.startsWith(u'-');
    if (negative || body.startsWith(u'+'))
        body = body.mid(1);
    const qsizetype point = body.indexOf(u'.');
    QString whole = (point < 0 ? body : body.left(point)).toString();
    QString fraction = point < 0 ? QString() : body.mid(point + 1).toString();
    const auto isDigits = [](const QString& text) {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // Texts such as "", ".", "1e5" or "abc" are returned exactly as passed, blanks included.
    if ((whole.isEmpty() && fraction.isEmpty()) || !isDigits(whole) || !isDigits(fraction))
        return plain.toString();
    // Only the first dropped digit decides, on the magnitude, so the rounding is half away from
    // zero.
    const bool up = fraction.size() > places && fraction.at(places) >= u'5';
    fraction = fraction.left(places).leftJustified(places, QLatin1Char('0'));
    QString digits = whole + fraction;
    // The carry runs through both parts: "9.995" at two places gives "999", which carries to "000"
    // and gains a leading "1", so the result is "10.00". ".5" at zero places gives "" and then
    // "1".
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == u'9'; --i)
            digits[i] = QLatin1Char('0');
        if (i >= 0)
            digits[i] = QChar(digits.at(i).unicode() + 1);
        else
            digits.prepend(QLatin1Char('1'));
    }
    // With zero places the whole digit string is the integer part.
    whole = digits.left(digits.size() - places);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString out = whole;
    if (places > 0)
        out += QLatin1Char('.') + digits.right(places);
    // A result that is all zeros loses its sign: "-0.004" at two places gives "0.00".
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
    return negative && !zero ? QLatin1Char('-') + out : out;
}

}  // namespace zq

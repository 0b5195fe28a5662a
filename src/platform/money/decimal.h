#pragma once
// Exact money: a fixed-point number with four decimal places held in an int64.
//
// The database keeps every amount as the REAL nearest to its decimal value; code
// reads it into a Decimal (through the double's shortest decimal text, so 0.1
// becomes exactly 0.1), computes exactly, rounds with the shop's two cent rules
// and binds the result back with toDouble().
//
// Every operation that leaves the range (about +-922 337 203 685 477.5807)
// throws std::overflow_error; division by zero throws std::domain_error.
#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>

namespace zq {

class Decimal {
public:
    static constexpr int Places = 4;
    static constexpr std::int64_t Scale = 10000;

    constexpr Decimal() = default;

    // Whole numbers convert implicitly (so that `amount * 2` and `x == 0` read
    // naturally); a double never does: use fromDouble().
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    constexpr Decimal(T value)  // NOLINT(google-explicit-constructor)
    {
        if constexpr (std::is_signed_v<T>) {
            const auto v = static_cast<std::int64_t>(value);
            if (v > MaxWhole || v < -MaxWhole)
                throw std::overflow_error("Decimal: whole number out of range");
            raw_ = v * Scale;
        } else {
            if (static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(MaxWhole))
                throw std::overflow_error("Decimal: whole number out of range");
            raw_ = static_cast<std::int64_t>(value) * Scale;
        }
    }

    // The value raw / 10000.
    static constexpr Decimal fromRaw(std::int64_t raw)
    {
        Decimal d;
        d.raw_ = raw;
        return d;
    }
    constexpr std::int64_t raw() const { return raw_; }

    // Text: optional blanks, optional sign, digits with at most one '.', an
    // optional exponent ("1.5e3"), optional blanks. More than four decimal
    // places are rounded half away from zero. Malformed text, an empty text and
    // values out of range give nullopt.
    static std::optional<Decimal> parse(QStringView text);
    // As parse(), but throws std::invalid_argument on malformed text and
    // std::overflow_error on a value out of range.
    static Decimal fromString(QStringView text);

    // A double through its shortest round-trip decimal text (0.1 -> 0.1,
    // 2.675 -> 2.675), rounded half away from zero to four places.
    // NaN throws std::invalid_argument, infinities and huge values std::overflow_error.
    static Decimal fromDouble(double value);

    // A database value: null or an empty text counts as 0; integers, doubles
    // and numeric texts convert; any other text throws std::invalid_argument.
    static Decimal fromVariant(const QVariant& value);

    // The double nearest to the exact value (for binding to the database).
    double toDouble() const;
    // Fixed text with 0..4 decimals, rounded half away from zero, '.' as the
    // point, '-' only when the shown value is not zero ("12.30", "-0.50").
    QString toString(int decimals) const;
    // The shortest exact text: no trailing zeros, no point for whole numbers ("12.3", "5", "-0.0001").
    QString toPlainString() const;

    constexpr bool isZero() const { return raw_ == 0; }
    constexpr bool isNegative() const { return raw_ < 0; }
    Decimal abs() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    // Products and quotients are rounded half away from zero to four places.
    Decimal operator*(const Decimal& other) const;
    Decimal operator/(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }
    Decimal& operator/=(const Decimal& other) { return *this = *this / other; }

    friend constexpr bool operator==(const Decimal&, const Decimal&) = default;
    friend constexpr std::strong_ordering operator<=>(const Decimal&, const Decimal&) = default;

    // Readable values in test failures.
    friend void PrintTo(const Decimal& value, std::ostream* os);

private:
    static constexpr std::int64_t MaxWhole = INT64_MAX / Scale;
    std::int64_t raw_ = 0;
};

// The cent rounding of recomputations, average costs and every other money
// figure: half up on the magnitude, the sign kept (2.675 -> 2.68,
// -2.675 -> -2.68, -0.005 -> -0.01, -0.004 -> 0). The literal "x*100 + 0.5, cut
// toward zero" is only right for values that are not negative: it would move
// every negative whole cent (-14.00 -> -13.99).
Decimal RoundHalfUp2(const Decimal& value);
// The cent rounding of the unit price of sales lines: to the nearest cent, a
// tie goes to the even cent (2.665 -> 2.66, 2.675 -> 2.68, -2.665 -> -2.66).
Decimal RoundHalfEven2(const Decimal& value);
// Points: the whole number part, cut toward zero (12.9 -> 12, -3.5 -> -3).
// Applied after rounding.
Decimal TruncatePoints(const Decimal& value);

// The windows' money format "#0.00": "12.30", "-0.50", "0.00".
QString FormatMoney(const Decimal& value);
// That format as the number format of a money column (grids, prints and exports): two
// places ("1280.00").
inline const QString MoneyNumberFormat = QStringLiteral("#0.00");
// Whether a typed amount has more than two decimal places ("199.003"; "1.500" has two).
bool HasMoreThanCents(QStringView text);

// Number texts. Every rounding of a shown number goes through RoundDecimalText,
// so a grid, a printed page and a receipt show one figure the same way.
//
// The shortest text that reads back as the same double, never with an exponent
// ("0.1", "1234.5", "-3", "1e+20" as "100000000000000000000"); -0 gives "0".
// Infinities and NaN give "inf", "-inf" and "nan".
QString ShortestDecimalText(double value);
// A plain decimal text ("-12.345", "7", ".5") rounded half away from zero to the
// given places, padded with zeros to exactly that many ("-12.35", "7.00");
// a result that shows as zero carries no sign. Text that is not plain decimal
// is returned unchanged.
QString RoundDecimalText(QStringView plain, int places);

}  // namespace zq

// Decimals travel in QVariant (bound statement values, grid cells) as themselves.
Q_DECLARE_METATYPE(zq::Decimal)

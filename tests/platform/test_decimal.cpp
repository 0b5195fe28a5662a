// Exact money arithmetic, roundings and formats.
#include "money/decimal.h"

#include <charconv>
#include <cstring>
#include <iomanip>
#include <random>
#include <cmath>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

#include <limits>

namespace zq::test {

namespace {

// Goes through fromString, which throws std::invalid_argument on malformed text and
// std::overflow_error out of range, so a typo in a case table aborts that test with an exception
// instead of comparing against an empty value.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

}  // namespace

TEST(Decimal, ParsesText)
{
    struct Case {
        const char* text;
        std::int64_t raw;
    };
    // raw is the value times 10000, so four decimals are kept: "1.5E-2" is 0.015, raw 150. A fifth
    // decimal of 5 rounds away from zero ("0.00005" to 1, "-1.23455" to -12346), and the last row
    // is exactly the largest raw value.
    const Case cases[] = {
        {"0", 0},          {"12.3", 123000},    {"-0.5", -5000},     {"+7", 70000},
        {" 1.25 ", 12500}, {".5", 5000},        {"5.", 50000},       {"0001.0100", 10100},
        {"1e2", 1000000},  {"1.5E-2", 150},     {"-2.5e+1", -250000}, {"0.00005", 1},
        {"0.00004", 0},    {"-0.00005", -1},    {"1.23456", 12346},  {"-1.23455", -12346},
        {"922337203685477.5807", INT64_MAX},
    };
    for (const auto& c : cases) {
        const auto d = Decimal::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->raw(), c.raw) << c.text;
    }
}

TEST(Decimal, RejectsMalformedAndOutOfRangeText)
{
    // Covers lone signs or dots, exponents without digits, a comma separator, inner spaces, and
    // values one raw unit or far past INT64_MAX.
    for (const char* text : {"abc", "", " ", "-", ".", "1.2.3", "1,5", "12a", "1e", "e5", "--1", "1 2",
                             "922337203685477.5808", "1e20", "99999999999999999999999"}) {
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(text)).has_value()) << text;
    }
    // parse reports both failures as an empty optional, while fromString tells them apart by
    // exception type.
    EXPECT_THROW(Decimal::fromString(u"abc"), std::invalid_argument);
    EXPECT_THROW(Decimal::fromString(u"1e20"), std::overflow_error);
}

TEST(Decimal, ExactWhereDoublesAreNot)
{
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    // fromDouble rounds to four places, so each double lands on an exact raw value (0.1 is raw
    // 1000) and the sum matches.
    EXPECT_EQ(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2), Decimal::fromDouble(0.3));
    Decimal sum;
    for (int i = 0; i < 10; ++i)
        sum += D("0.1");
    // Ten raw steps of 1000 make raw 10000, which compares equal to the integer 1.
    EXPECT_EQ(sum, 1);
    EXPECT_EQ(D("1.1") * 3, D("3.3"));
}

TEST(Decimal, FromDoubleUsesShortestText)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Each double is read through its shortest decimal text and then rounded at the fifth decimal:
    // 2.675 stays 2.675, 1e-5 drops to 0, 5e-5 is a tie and goes up to 0.0001, 0.12345 becomes
    // 0.1235, and -0.0 prints without a sign.
    const Case cases[] = {
        {0.1, "0.1"},          {2.675, "2.675"},   {-2.675, "-2.675"},    {0.3, "0.3"},
        {1.005, "1.005"},      {100.0, "100"},     {1e-5, "0"},           {5e-5, "0.0001"},
        {0.12345, "0.1235"},   {123456.78, "123456.78"}, {1e14, "100000000000000"}, {-0.0, "0"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 rounds to four places
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::fromDouble(c.value).toPlainString(), QString::fromLatin1(c.expected)) << c.value;
    // NaN counts as invalid input, while infinity and 1e300 count as out of range.
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::infinity()), std::overflow_error);
    EXPECT_THROW(Decimal::fromDouble(1e300), std::overflow_error);
}

TEST(Decimal, ToDoubleIsTheNearestDouble)
{
    for (const char* text : {"0.1", "0.3", "2.675", "-12345.6789", "0", "922337203685477.5807", "-900719925474.0993"})
        EXPECT_EQ(D(text).toDouble(), std::stod(text)) << text;
    // And back again exactly.
    for (const char* text : {"0.1", "19.99", "-0.01", "123456789.1234"})
        EXPECT_EQ(Decimal::fromDouble(D(text).toDouble()), D(text)) << text;
}

TEST(Decimal, FromVariant)
{
    // A null variant and an empty string both read as zero, whereas non-numeric text throws like
    // fromString.
    EXPECT_EQ(Decimal::fromVariant(QVariant()), 0);
    EXPECT_EQ(Decimal::fromVariant(QVariant(QString())), 0);
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.1)), D("0.1"));
    EXPECT_EQ(Decimal::fromVariant(QVariant(qlonglong(42))), 42);
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral(" 3.50 "))), D("3.5"));
    EXPECT_THROW(Decimal::fromVariant(QVariant(QStringLiteral("abc"))), std::invalid_argument);
}

TEST(Decimal, Arithmetic)
{
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* expected;
    };
    // Products and quotients are rounded at the fifth decimal, half away from zero: 0.0001 times
    // 0.5 is exactly 0.00005 and becomes 0.0001, 0.0001 times 0.4999 is 0.00004999 and becomes 0,
    // and 20/3 = 6.66666 becomes 6.6667 with either sign.
    const Case cases[] = {
        {"12.5", '+', "-20.25", "-7.75"},
        {"0", '-', "0.0001", "-0.0001"},
        {"1.5", '*', "1.5", "2.25"},
        {"0.0001", '*', "0.5", "0.0001"},    // 0.00005 rounds away from zero
        {"-0.0001", '*', "0.5", "-0.0001"},
        {"0.0001", '*', "0.4999", "0"},
        {"-3", '*', "-2.5", "7.5"},
        {"10", '/', "3", "3.3333"},
        {"20", '/', "3", "6.6667"},
        {"-20", '/', "3", "-6.6667"},
        {"20", '/', "-3", "-6.6667"},
        {"1", '/', "8", "0.125"},
        {"0.0001", '/', "2", "0.0001"},      // a tie goes away from zero
        {"-0.0001", '/', "2", "-0.0001"},
        {"100", '/', "0.0001", "1000000"},
    };
    for (const auto& c : cases) {
        const Decimal a = D(c.a), b = D(c.b);
        Decimal r;
        switch (c.op) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        // The default branch divides, so any operator character other than '+', '-' or '*' is
        // taken as division.
        default: r = a / b; break;
        }
        EXPECT_EQ(r, D(c.expected)) << c.a << ' ' << c.op << ' ' << c.b;
    }
    // Division by zero is a domain error, kept apart from overflow.
    EXPECT_THROW(D("1") / 0, std::domain_error);
}

TEST(Decimal, Comparisons)
{
    EXPECT_LT(D("-0.01"), 0);
    EXPECT_GT(D("0.0001"), 0);
    // Equality is on the raw value, so trailing zeros in the text make no difference.
    EXPECT_EQ(D("2.50"), D("2.5"));
    EXPECT_NE(D("2.5"), D("2.5001"));
    EXPECT_LE(D("3"), 3);
    EXPECT_GE(D("-1"), D("-1.5"));
    EXPECT_TRUE(Decimal().isZero());
    EXPECT_EQ(D("-4.2").abs(), D("4.2"));
}

TEST(Decimal, OverflowThrows)
{
    // fromRaw takes the scaled integer directly, here the largest one.
    const Decimal max = Decimal::fromRaw(INT64_MAX);
    EXPECT_THROW(max + D("0.0001"), std::overflow_error);
    // -max is accepted, but one raw unit below it, which would be INT64_MIN, must throw, so the
    // range is kept symmetric.
    EXPECT_THROW(-max - D("0.0001"), std::overflow_error);
    EXPECT_THROW(max * 2, std::overflow_error);
    EXPECT_THROW(max / D("0.5"), std::overflow_error);
    // Integer constructors multiply by 10000, so any integer above 922337203685477 overflows.
    EXPECT_THROW(Decimal(std::numeric_limits<std::int64_t>::max()), std::overflow_error);
    EXPECT_THROW(Decimal(std::numeric_limits<std::uint64_t>::max()), std::overflow_error);
    EXPECT_NO_THROW(max - 1);
    EXPECT_NO_THROW(-max);
}

TEST(Decimal, RoundHalfUp2RoundsTheMagnitudeAndKeepsTheSign)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Ties round away from zero on the magnitude, so -2.675 becomes -2.68; "-0.004" becomes plain
    // zero, and "99.995" carries into the whole number.
    const Case cases[] = {
        {"2.675", "2.68"},  {"2.674", "2.67"},  {"2.665", "2.67"}, {"0.005", "0.01"},
        {"0.0049", "0"},    {"12.3", "12.3"},   {"0", "0"},        {"99.995", "100"},
        // Negative values keep their whole cents and round away from zero at the half.
        {"-2.675", "-2.68"}, {"-2.674", "-2.67"}, {"-2.676", "-2.68"}, {"-2.68", "-2.68"},
        {"-0.005", "-0.01"}, {"-0.004", "0"},     {"-1", "-1"},        {"-14", "-14"},
        {"-14.0049", "-14"}, {"-99.995", "-100"}, {"-0.0001", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfUp2(D(c.in)), D(c.out)) << c.in;
    // A double computation would give 2.67 (2.675 is 2.67499999... as a double).
    EXPECT_EQ(RoundHalfUp2(Decimal::fromDouble(2.675)), D("2.68"));
    EXPECT_EQ(RoundHalfUp2(Decimal::fromDouble(1.005)), D("1.01"));
}

TEST(Decimal, RoundHalfEven2)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Only an exact half goes to the even cent (2.665 to 2.66, 0.015 to 0.02, 0.005 to 0);
    // anything past the half, like 2.6651, rounds normally.
    const Case cases[] = {
        {"2.665", "2.66"},  {"2.675", "2.68"},   {"2.6651", "2.67"}, {"2.6649", "2.66"},
        {"0.005", "0"},     {"0.015", "0.02"},   {"-2.665", "-2.66"}, {"-2.675", "-2.68"},
        {"-2.6651", "-2.67"}, {"1.2", "1.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven2(D(c.in)), D(c.out)) << c.in;
}

TEST(Decimal, TruncatePoints)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The fraction is dropped toward zero, so -3.5 gives -3 and -0.5 gives zero.
    const Case cases[] = {{"12.9", "12"}, {"-3.5", "-3"}, {"10.8", "10"}, {"0.9999", "0"}, {"-0.5", "0"}, {"7", "7"}};
    for (const auto& c : cases)
        EXPECT_EQ(TruncatePoints(D(c.in)), D(c.out)) << c.in;
}

TEST(Decimal, Formats)
{
    struct Case {
        const char* in;
        int decimals;
        const char* out;
    };
    // toString rounds half away from zero to the given places and pads with zeros: -0.004 at two
    // places prints "0.00" with no sign, and 9.999 carries to "10.00".
    const Case cases[] = {
        {"12.3", 2, "12.30"},   {"-0.5", 2, "-0.50"},   {"0", 2, "0.00"},     {"0.005", 2, "0.01"},
        {"-0.005", 2, "-0.01"}, {"-0.004", 2, "0.00"},  {"1234567.891", 2, "1234567.89"},
        {"2.5", 0, "3"},        {"-2.5", 0, "-3"},      {"1.23456", 4, "1.2346"}, {"7", 4, "7.0000"},
        {"0.05", 1, "0.1"},     {"9.999", 2, "10.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(D(c.in).toString(c.decimals), QString::fromLatin1(c.out)) << c.in << " " << c.decimals;
    EXPECT_EQ(FormatMoney(D("12.3")), QStringLiteral("12.30"));
    EXPECT_EQ(FormatMoney(D("-0.5")), QStringLiteral("-0.50"));
    EXPECT_EQ(FormatMoney(Decimal()), QStringLiteral("0.00"));
    // toPlainString drops trailing zeros and a bare point, but keeps every digit of the four
    // stored decimals.
    EXPECT_EQ(D("12.30").toPlainString(), QStringLiteral("12.3"));
    EXPECT_EQ(D("-0.0001").toPlainString(), QStringLiteral("-0.0001"));
    EXPECT_EQ(D("500").toPlainString(), QStringLiteral("500"));
}

TEST(Decimal, TypedAmountsBeyondTheCent)
{
    // True only when a nonzero digit follows the second decimal; trailing zeros such as "1.500" do
    // not count, and blank or unreadable text gives false.
    const std::pair<const char*, bool> cases[] = {
        {"199.003", true}, {"0.001", true},  {"-1.005", true}, {" 12.345 ", true}, {"1.00001", true},
        {"199.00", false}, {"1.500", false}, {"300", false},   {"0.5", false},     {"", false},
        {".25", false},    {"1.", false},    {"abc", false},
    };
    for (const auto& [text, beyond] : cases)
        EXPECT_EQ(HasMoreThanCents(QString::fromLatin1(text)), beyond) << text;
}

TEST(Decimal, NumberTextsRoundInOnePlace)
{
    struct Case {
        const char* in;
        int places;
        const char* out;
    };
    // A readable text is rounded half away from zero and printed with the given places, so leading
    // zeros go. Unreadable text, including empty text, comes back unchanged.
    const Case cases[] = {
        {"2.675", 2, "2.68"},   {"-2.675", 2, "-2.68"}, {"-0.004", 2, "0.00"}, {"9.995", 2, "10.00"},
        {"7", 2, "7.00"},       {".5", 0, "1"},         {"-0.5", 0, "-1"},     {"0012.30", 1, "12.3"},
        {"1.23456789", 4, "1.2346"}, {"abc", 2, "abc"}, {"1.2.3", 2, "1.2.3"},  {"", 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundDecimalText(QString::fromLatin1(c.in), c.places), QString::fromLatin1(c.out)) << c.in;
    // ShortestDecimalText does no four-place rounding and always writes plain digits, even for
    // 1e20, which is beyond the Decimal range.
    EXPECT_EQ(ShortestDecimalText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(ShortestDecimalText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(ShortestDecimalText(1e20), QStringLiteral("100000000000000000000"));
    EXPECT_EQ(ShortestDecimalText(2.675), QStringLiteral("2.675"));
}

// The short way for figures of at most four decimals must give what reading the
// shortest text gives, for every double: figures of 0 to 8 decimals, halves at the
// fifth decimal, values near the short way's limit, and doubles of any bits.
TEST(Decimal, FromDoubleEqualsReadingTheShortestText)
{
    // std::to_chars without a format gives the shortest text that reads back to the same double,
    // possibly in exponent form, which parse accepts.
    const auto viaText = [](double v) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return Decimal::parse(QString::fromLatin1(buffer, end - buffer));
    };
    std::vector<double> values = {0.0, -0.0, 0.00005, -0.00005, 0.00015, 0.12345, 1.00005, 0.1, 0.2, 0.3,
                                  1234.5678, -1234.5678, 99999999999.9999, 1e11 - 0.0001, 1e11, 1e11 + 0.5,
                                  123456789012.3456, 999999999999999.0, 5e-5, 1e-5, 4.99999e-5, 0.30000000000000004};
    // A fixed seed makes every run check the same values.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 200000; ++i) {
        const int places = int(random() % 9);
        // A whole number within plus or minus 1e12, divided by a power of ten, gives a figure with
        // up to eight decimals.
        const double whole = double(std::int64_t(random() % 2000000000000ULL) - 1000000000000LL);
        values.push_back(whole / std::pow(10.0, places));
        double bits;
        const std::uint64_t raw = random();
        std::memcpy(&bits, &raw, sizeof bits);
        // Random bits reinterpreted as a double; NaN, infinity and huge values are skipped, though
        // values between the largest Decimal and 1e15 stay in to test overflow.
        if (std::isfinite(bits) && std::fabs(bits) < 1e15)
            values.push_back(bits);
        // Cent amounts up to 999999.99, plus zero, one or two half units at the fifth decimal, to
        // hit ties.
        values.push_back((double(random() % 100000000) / 100.0) * (random() % 2 ? 1 : -1) + double(random() % 3) * 0.00005);
    }
    for (double v : values) {
        const std::optional<Decimal> expected = viaText(v);
        // parse gives no value for text that is well formed but too large, so fromDouble must
        // overflow there too.
        if (!expected) {  // past the largest Decimal
            EXPECT_THROW(Decimal::fromDouble(v), std::overflow_error) << v;
            continue;
        }
        // ASSERT stops at the first mismatch instead of reporting thousands, and 17 significant
        // digits print the double so it reads back exactly.
        ASSERT_EQ(Decimal::fromDouble(v), *expected) << std::setprecision(17) << v;
    }
}

}  // namespace zq::test

// Pinyin initials from GBK code ranges and the exception table BM_JP.
#include "pinyin.h"
#include "support/test_env.h"
#include "text/gbk.h"

namespace zq::test {

namespace {

class Pinyin : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Our own exception rows in place of the shipped ones.
        for (const QString& mc : {QStringLiteral("学"), QStringLiteral("选"), QStringLiteral("迅"),
                                  QStringLiteral("亍"), QStringLiteral("鑫"), QStringLiteral("A"),
                                  QStringLiteral("'")})
            database().exec(QStringLiteral("DELETE FROM BM_JP WHERE mc=?"), {mc});
        exception(QStringLiteral("学"), QStringLiteral("XUE"));  // only the first letter counts
        exception(QStringLiteral("选"), QStringLiteral("X"));
        exception(QStringLiteral("亍"), QStringLiteral("C"));   // a level-2 character
        exception(QStringLiteral("鑫"), QString());             // a row without a letter
        // 迅 (D1B8) deliberately has no row.
    }
    void exception(const QString& mc, const QString& jp)
    {
        database().exec(QStringLiteral("INSERT INTO BM_JP (mc, jp) VALUES (?, ?)"), {mc, jp});
    }
};

QString gbkChar(int code)
{
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return FromGbk(QByteArray(bytes, 2));
}

}  // namespace

TEST_F(Pinyin, InitialsOfTexts)
{
    struct Case {
        const char* text;
        const char* initials;
    };
    const Case cases[] = {
        {"婚纱", "HS"},
        {"白色", "BS"},
        {"A款婚纱", "AKHS"},
        {"婚纱礼服", "HSLF"},
        {"Dress 12-b/x", "Dress 12-b/x"},
        {"", ""},
        {"学生装", "XSZ"},     // 学 lies between X and Y: from BM_JP
        {"迅捷", "J"},         // 迅 has no row: nothing
        {"亍", "C"},           // a level-2 character from BM_JP
        {"鑫鑫", ""},          // a row with an empty letter gives nothing
        {"婚'纱", "H'S"},
        {"压", "Y"},           // D1B9, the first code after the gap
        {"选", "X"},           // D1A1
        {"，婚。", "H"},       // Chinese punctuation is outside every range and not in BM_JP
        {"婚😀纱𠀀", "HS"},    // characters GBK cannot encode give nothing
        {"A€B", "AB"},         // the euro sign is GBK's one single byte above 0x7F: nothing, and B stays
        {"婚纱€100", "HS100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinyinInitials(database(), QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
}

TEST_F(Pinyin, RangeBoundaries)
{
    struct Range {
        char letter;
        int from;
        int to;
    };
    const Range ranges[] = {
        {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
        {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
        {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
        {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
        {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF9}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
        {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
    };
    for (const auto& r : ranges) {
        for (int code : {r.from, r.to}) {
            const QString ch = gbkChar(code);
            ASSERT_EQ(ch.size(), 1) << std::hex << code;
            EXPECT_EQ(PinyinInitial(database(), ch), QLatin1Char(r.letter)) << std::hex << code;
        }
    }
    // Just outside: GBK characters of no range and without a BM_JP row.
    for (int code : {0xB0A0, 0xD7FA, 0xD1B8, 0xD8A2})
        EXPECT_TRUE(PinyinInitial(database(), gbkChar(code)).isNull()) << std::hex << code;
}

TEST_F(Pinyin, SingleCharacters)
{
    EXPECT_EQ(PinyinInitial(database(), QStringLiteral("婚")), QLatin1Char('H'));
    EXPECT_EQ(PinyinInitial(database(), QStringLiteral("婚纱")), QLatin1Char('H'));  // the first character only
    EXPECT_EQ(PinyinInitial(database(), QStringLiteral("学")), QLatin1Char('X'));
    EXPECT_EQ(PinyinInitial(database(), QStringLiteral("亍")), QLatin1Char('C'));
    EXPECT_TRUE(PinyinInitial(database(), QStringLiteral("迅")).isNull());
    EXPECT_TRUE(PinyinInitial(database(), QStringLiteral("鑫")).isNull());
    EXPECT_TRUE(PinyinInitial(database(), QString()).isNull());
    EXPECT_TRUE(PinyinInitial(database(), QStringLiteral("😀")).isNull());
    EXPECT_TRUE(PinyinInitial(database(), QStringLiteral("'")).isNull());  // bound, never spliced
}

TEST_F(Pinyin, GbkBytes)
{
    // A last byte that starts a two-byte character without its second byte adds nothing.
    EXPECT_EQ(PinyinInitialsOfGbk(database(), ToGbk(QStringLiteral("婚")) + QByteArray("\xC0")), QStringLiteral("H"));
    EXPECT_EQ(PinyinInitialsOfGbk(database(), ToGbk(QStringLiteral("A款")) + QByteArray("\xB0")), QStringLiteral("AK"));
    EXPECT_EQ(PinyinInitialsOfGbk(database(), QByteArray()), QString());
}

// The rows a new shop's database ships with cover the codes between X and Y.
using PinyinShipped = DbTest;

TEST_F(PinyinShipped, GapBetweenXAndYIsCovered)
{
    for (int code = 0xD1A1; code <= 0xD1B8; ++code)
        EXPECT_EQ(PinyinInitial(database(), gbkChar(code)), QLatin1Char('X')) << std::hex << code;
    EXPECT_EQ(PinyinInitials(database(), QStringLiteral("雪纺学生裙")), QStringLiteral("XFXSQ"));
}

}  // namespace zq::test

// The small routines the windows share.
#include "shared_window_routines.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zq::test {

// The table pins both checks down. IsDigitsAndDots wants a non-empty text of ASCII digits and dots
// only. IsNumericText also allows at most one point, and when there is a point, at most one '0'
// before it: "10.5" and "0.0" pass, while "100.5", "00.1" and "010.5" fail.
TEST(SharedRoutines, NumericTextChecks)
{
    // Each row gives the verdict of both routines, so one string checks where they agree ("5") and
    // where they part ("1.2.3").
    struct Case {
        const char* text;
        bool numeric;        // IsNumericText
        bool digitsAndDots;  // IsDigitsAndDots
    } cases[] = {
        {"", false, false},
        {"5", true, true},
        {"0", true, true},
        {"00", true, true},      // no point: the zeros are not counted
        {"1000", true, true},
        {"0.0", true, true},
        {"10.5", true, true},
        {"0.25", true, true},
        {"00.1", false, true},   // two zeros before the point
        {"100.5", false, true},
        {"010.5", false, true},  // zeros counted anywhere in the whole part
        {"12..3", false, true},
        {"1.2.3", false, true},
        {".5", true, true},
        {"5.", true, true},
        {"-1", false, false},
        {"1a", false, false},
        {" 5", false, false},
        {"1,000", false, false},
        {"１２", false, false},  // full-width digits are not digits here
        {"1e3", false, false},
    };
    for (const Case& c : cases) {
        // The text is read as UTF-8 so that the full-width row reaches the routines as characters
        // and not as bytes.
        const QString text = QString::fromUtf8(c.text);
        // The quotes around the text in the failure message make rows with a leading blank, such
        // as " 5", or an empty text, readable.
        EXPECT_EQ(IsNumericText(text), c.numeric) << '"' << c.text << '"';
        EXPECT_EQ(IsDigitsAndDots(text), c.digitsAndDots) << '"' << c.text << '"';
    }
}

// FormatAmount rounds half away from zero to the given number of decimals. It gives an empty text
// for zero unless always is set, prints no minus sign on a value that rounds to zero, and never
// cuts a result wider than width. For example, "9.995" at two decimals carries into a new digit:
// 9.995 → 10.00.
TEST(SharedRoutines, FormatAmount)
{
    // The value is given as text so that Decimal parses it exactly. As a binary double, 2.675 lies
    // just below the half and would not show the half-up rule.
    struct Case {
        int width;
        int decimals;
        bool always;
        const char* value;
        const char* expected;
    } cases[] = {
        {12, 2, false, "0", ""},
        {12, 2, true, "0", "0.00"},
        {12, 2, false, "3.456", "3.46"},
        {12, 2, false, "-3.456", "-3.46"},
        {12, 2, false, "100", "100.00"},
        {12, 2, false, "1234567.891", "1234567.89"},
        {12, 2, false, "2.675", "2.68"},  // half up
        {12, 2, false, "0.125", "0.13"},
        {12, 2, false, "-0.125", "-0.13"},  // half away from zero
        {12, 2, false, "-14", "-14.00"},
        {12, 2, false, "9.995", "10.00"},
        {12, 2, false, "99.999", "100.00"},
        {12, 2, false, "-0.001", "0.00"},  // no sign on a shown zero
        {12, 0, false, "2.5", "3"},
        {12, 3, true, "1", "1.000"},
        {3, 2, false, "12345.6", "12345.60"},  // wider than the width: nothing is cut
        {12, 2, false, "922337203685477", "922337203685477.00"},
    };
    // The failure message repeats every input of the row, because the expected text alone does not
    // say which rounding rule broke.
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmount(c.width, c.decimals, c.always, Decimal::fromString(QString::fromLatin1(c.value))),
                  QString::fromUtf8(c.expected))
            << c.width << " " << c.decimals << " " << c.always << " " << c.value;
    // A stored double is the decimal it stands for.
    EXPECT_EQ(FormatAmount(12, 2, false, Decimal::fromDouble(0.1 + 0.2)), QStringLiteral("0.30"));
}

// Width is counted in GBK bytes: an ASCII character is one column, a Chinese character or
// full-width colon two. Longer text keeps its left end for "L" and its right end otherwise. A
// character split by the cut becomes a blank, so the result is exactly width. For example, "婚纱ab"
// at 5 right-aligned keeps the last five bytes, half of 婚 turns blank, and the result is " 纱ab".
// Width 0 returns the text unchanged, and a negative width returns an empty text.
TEST(SharedRoutines, PadToWidthCountsGbkBytes)
{
    // align is a text, not a flag. Only the exact "L" aligns left, so "" and "l" both keep the
    // right end.
    struct Case {
        const char* text;
        int width;
        const char* align;
        const char* expected;
    } cases[] = {
        {"abc", 5, "L", "abc  "},
        {"abc", 5, "R", "  abc"},
        {"abcxyz", 3, "L", "abc"},
        {"abcxyz", 3, "R", "xyz"},
        {"abcxyz", 3, "", "xyz"},    // anything but "L" aligns right
        {"abcxyz", 3, "l", "xyz"},
        {"abc", 0, "L", "abc"},      // width 0: unchanged
        {"中文", 0, "R", "中文"},
        {"abc", -2, "L", ""},
        {"", 3, "L", "   "},
        {"中文", 6, "L", "中文  "},   // a Chinese character is two columns
        {"中文", 6, "R", "  中文"},
        {"中文", 4, "L", "中文"},
        {"中文", 3, "L", "中 "},      // 文 would be cut in half: a blank keeps the width
        {"中文", 3, "R", " 文"},
        {"a中", 2, "L", "a "},
        {"中a", 2, "R", " a"},
        {"婚纱ab", 5, "R", " 纱ab"},
        {"合计：12.50", 8, "L", "合计：12"},
    };
    // The expected texts are UTF-8 sources, so the byte counting above is the routine's own, not
    // the test's.
    for (const Case& c : cases)
        EXPECT_EQ(PadToWidth(QString::fromUtf8(c.text), c.width, QString::fromUtf8(c.align)), QString::fromUtf8(c.expected))
            << '"' << c.text << "\" " << c.width << " " << c.align;
}

// The text is split at commas and each piece trimmed and read as an integer, kept modulo 256 (300
// → 0x2C, 256 → 0, -1 → 0xFF). A piece that is no number gives a blank (0x20), and an empty or
// blank-only piece after the first ends the list. An empty first piece gives a blank, so "" yields
// " ". At most eight bytes come out.
TEST(SharedRoutines, ByteListToString)
{
    struct Case {
        const char* list;
        // Rows holding a zero byte build the QByteArray with an explicit length, because the
        // C-string constructor would stop at the first NUL.
        QByteArray expected;
    } cases[] = {
        {"27,112,0,128,128", QByteArray("\x1B\x70\x00\x80\x80", 5)},  // the cash drawer's command
        {"27, 112, 0,  128", QByteArray("\x1B\x70\x00\x80", 4)},       // blanks after a comma
        {"x,112", QByteArray(" \x70")},                               // a first piece that is no number
        {"", QByteArray(" ")},
        {"300,256,-1", QByteArray("\x2C\x00\xFF", 3)},                 // modulo 256
        {"1,2,3,4,5,6,7,8,9,10", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08")},  // at most eight
        {"1,2,,4", QByteArray("\x01\x02")},                            // the list ends at an empty piece
        {"1, ,4", QByteArray("\x01")},
        {"65,", QByteArray("A")},
        {"65,x,66", QByteArray("A B")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteListToString(QString::fromUtf8(c.list)), c.expected) << '"' << c.list << '"';
}

TEST(SharedRoutines, FreshDataModuleHasTheReceiptPlaceholdersAndNoConnection)
{
    // Resetting first keeps any connection or placeholders left by earlier tests in this process
    // out of the check.
    dm().reset();
    EXPECT_EQ(dm().PlaceholderOpen, QStringLiteral("["));
    EXPECT_EQ(dm().PlaceholderClose, QStringLiteral("]"));
    EXPECT_FALSE(dm().connected());
    // With no connection, db() throws DbError instead of handing back a database.
    EXPECT_THROW(db(), DbError);
}

namespace {

// Makes sure the code tables these tests use exist, whatever the shipped schema
// holds, and empties them.
class SharedRoutinesDb : public DbTest {
protected:
    // Each test starts from empty colour and size code tables. CREATE ... IF NOT EXISTS leaves a
    // shipped table as it is, and the DELETE then empties it.
    void SetUp() override
    {
        DbTest::SetUp();
        for (const char* table : {"bm_SM", "bm_CM"}) {
            const QString name = QLatin1String(table);
            database().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name
                            + QStringLiteral(" (BM TEXT COLLATE NOCASE, MC TEXT COLLATE NOCASE)"));
            database().exec(QStringLiteral("DELETE FROM ") + name);
        }
    }

    void insert(const QString& table, const QString& code, const QString& name)
    {
        // Code and name are bound as parameters, so codes holding quotes, as in
        // CodeExistsBindsTheCode, are stored literally.
        database().exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (BM, MC) VALUES (?, ?)"), {code, name});
    }

    // The tests read what this recorded through shown(), texts() and clear(); clear() separates
    // the steps within a test.
    FakeDialogs dialogs;
};

}  // namespace

// A code already present makes CodeExists return true and show exactly one warning, with the
// caption, text and icon checked below.
TEST_F(SharedRoutinesDb, CodeExistsWarnsOnceForAnExistingCode)
{
    insert(QStringLiteral("bm_SM"), QStringLiteral("01"), QStringLiteral("红色"));
    EXPECT_TRUE(CodeExists(nullptr, QStringLiteral("bm_SM"), QStringLiteral("01")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("您输入的编码已存在，请更改编码!"));
    EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::Warning);

    // The table name and the code compare without case, as the shop's database did.
    dialogs.clear();
    // Two more true results after the clear add two more warnings, one each, which the size check
    // below counts.
    EXPECT_TRUE(CodeExists(nullptr, QStringLiteral("BM_sm"), QStringLiteral("01")));
    insert(QStringLiteral("bm_SM"), QStringLiteral("a1"), QStringLiteral("蓝色"));
    EXPECT_TRUE(CodeExists(nullptr, QStringLiteral("bm_sm"), QStringLiteral("A1")));
    EXPECT_EQ(dialogs.shown().size(), 2);

    // The operator the new database starts with.
    EXPECT_TRUE(CodeExists(nullptr, QStringLiteral("bm_yg"), QStringLiteral("000")));
}

// A free code, a code present only in another table, or an empty code returns false and shows
// nothing.
TEST_F(SharedRoutinesDb, CodeExistsSaysNoQuietlyForAFreeCode)
{
    insert(QStringLiteral("bm_SM"), QStringLiteral("01"), QStringLiteral("红色"));
    EXPECT_FALSE(CodeExists(nullptr, QStringLiteral("bm_SM"), QStringLiteral("02")));
    EXPECT_FALSE(CodeExists(nullptr, QStringLiteral("bm_CM"), QStringLiteral("01")));  // another table
    EXPECT_FALSE(CodeExists(nullptr, QStringLiteral("bm_SM"), QString()));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The stored code holds a quote and is still found. The injection-shaped codes match nothing, and
// the row count stays 1, so no part of them ran as SQL.
TEST_F(SharedRoutinesDb, CodeExistsBindsTheCode)
{
    insert(QStringLiteral("bm_SM"), QStringLiteral("0'1"), QStringLiteral("引号"));
    EXPECT_TRUE(CodeExists(nullptr, QStringLiteral("bm_SM"), QStringLiteral("0'1")));
    dialogs.clear();
    EXPECT_FALSE(CodeExists(nullptr, QStringLiteral("bm_SM"), QStringLiteral("x' OR '1'='1")));
    EXPECT_FALSE(CodeExists(nullptr, QStringLiteral("bm_SM"), QStringLiteral("1\"; DELETE FROM bm_SM; --")));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bm_SM")).toInt(), 1);
}

// Table names outside what CodeExists accepts, including ones carrying extra SQL, throw
// std::invalid_argument before any dialog or query; bm_yg still exists afterwards.
TEST_F(SharedRoutinesDb, CodeExistsRefusesATableThatHasNoCodes)
{
    for (const char* table : {"bm_gsxx", "gg_dj", "", "bm_SM where 1=1 --", "bm_SM; DROP TABLE bm_yg"})
        EXPECT_THROW(CodeExists(nullptr, QString::fromUtf8(table), QStringLiteral("01")), std::invalid_argument) << table;
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(database().tableExists(QStringLiteral("bm_yg")));
}

// The rows are inserted out of order on purpose. The lists follow the codes (01, 02, 03) and not
// the insertion order.
TEST_F(SharedRoutinesDb, ColourAndSizeListsFollowTheCodes)
{
    insert(QStringLiteral("bm_SM"), QStringLiteral("03"), QStringLiteral("黑色"));
    insert(QStringLiteral("bm_SM"), QStringLiteral("01"), QStringLiteral("通用"));
    insert(QStringLiteral("bm_SM"), QStringLiteral("02"), QStringLiteral("白色"));
    insert(QStringLiteral("bm_CM"), QStringLiteral("L"), QStringLiteral("大号"));
    insert(QStringLiteral("bm_CM"), QStringLiteral("a"), QStringLiteral("均码"));
    insert(QStringLiteral("bm_CM"), QStringLiteral("M"), QStringLiteral("中号"));

    const ColourSizeLists lists = FillColourSizeLists();
    EXPECT_EQ(lists.colours, (QStringList{QStringLiteral("通用"), QStringLiteral("白色"), QStringLiteral("黑色")}));
    // Codes sort without case: a, L, M.
    EXPECT_EQ(lists.sizes, (QStringList{QStringLiteral("均码"), QStringLiteral("大号"), QStringLiteral("中号")}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Empty tables are not an error: both lists come back empty and no message is shown.
TEST_F(SharedRoutinesDb, EmptyTablesGiveEmptyListsWithoutAMessage)
{
    const ColourSizeLists lists = FillColourSizeLists();
    EXPECT_TRUE(lists.colours.isEmpty());
    EXPECT_TRUE(lists.sizes.isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A table that cannot be read is reported by its own message, and the other list is still filled.
// With the database closed, both messages come, colours first, then sizes.
TEST_F(SharedRoutinesDb, AnUnreadableTableIsReportedAndTheOtherListStillFilled)
{
    insert(QStringLiteral("bm_SM"), QStringLiteral("01"), QStringLiteral("通用"));
    database().exec(QStringLiteral("DROP TABLE bm_CM"));
    const ColourSizeLists lists = FillColourSizeLists();
    EXPECT_EQ(lists.colours, QStringList{QStringLiteral("通用")});
    EXPECT_TRUE(lists.sizes.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请在“基础资料-尺码资料”中输入至少一个有名称的尺码")});

    dialogs.clear();
    dm().closeDatabase();
    const ColourSizeLists none = FillColourSizeLists();
    EXPECT_TRUE(none.colours.isEmpty());
    EXPECT_TRUE(none.sizes.isEmpty());
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("请在“基础资料-色码资料”中输入至少一个有名称的色码"),
                                            QStringLiteral("请在“基础资料-尺码资料”中输入至少一个有名称的尺码")}));
}

}  // namespace zq::test

// The Chinese code page helpers: conversion, byte widths and cuts at a byte width.
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace zq::test {

struct GbkCase {
    const char* text;   // UTF-8
    QByteArray gbk;
};

TEST(Gbk, ConvertsBothWays)
{
    const GbkCase cases[] = {
        {"", QByteArray()},
        {"abc 123", QByteArray("abc 123")},
        {"中文", QByteArray("\xD6\xD0\xCE\xC4")},
        {"啊", QByteArray("\xB0\xA1")},             // the first character of the basic set
        {"丂", QByteArray("\x81\x40")},             // a character only the extended set has
        {"a中1，", QByteArray("a\xD6\xD0" "1\xA3\xAC")},  // full-width comma
    };
    for (const GbkCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        bool ok = false;
        EXPECT_EQ(ToGbk(text, &ok), c.gbk) << c.text;
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(FromGbk(c.gbk, &ok), text) << c.text;
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(GbkLength(text), c.gbk.size()) << c.text;
    }
}

TEST(Gbk, CharactersOutsideTheCodePageAreDroppedAndReported)
{
    // Hangul and emoji (a surrogate pair in UTF-16) have no GBK form.
    const QString text = QStringLiteral("a한b😀c中");
    bool ok = true;
    EXPECT_EQ(ToGbk(text, &ok), QByteArray("ab" "c\xD6\xD0"));
    EXPECT_FALSE(ok);
    // They take no room, since they never reach the printer.
    EXPECT_EQ(GbkLength(text), 5);
    EXPECT_EQ(GbkLength(QStringLiteral("😀")), 0);
}

TEST(Gbk, InvalidBytesAreSkippedAndReported)
{
    bool ok = true;
    EXPECT_EQ(FromGbk(QByteArray("a\xFF" "b"), &ok), QStringLiteral("ab"));
    EXPECT_FALSE(ok);
    ok = true;
    // A lead byte cut off at the end of the input.
    EXPECT_EQ(FromGbk(QByteArray("\xD6\xD0\xCE"), &ok), QStringLiteral("中"));
    EXPECT_FALSE(ok);
}

struct CutCase {
    const char* text;
    int width;
    const char* left;
    const char* right;
};

TEST(Gbk, CutsAtAByteWidthWithABlankForASplitCharacter)
{
    const CutCase cases[] = {
        {"abcdef", 3, "abc", "def"},
        {"中文abc", 4, "中文", " abc"},           // right: 文 would be split
        {"中文abc", 3, "中 ", "abc"},
        {"abc中文", 3, "abc", " 文"},
        {"abc中文", 4, "abc ", "中文"},
        {"中", 1, " ", " "},
        {"中文", 2, "中", "文"},
        {"ab", 5, "ab", "ab"},                    // narrower than the width: unchanged
        {"中文", 0, "", ""},
        {"中文", -3, "", ""},
        {"", 4, "", ""},
    };
    for (const CutCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(GbkLeft(text, c.width), QString::fromUtf8(c.left)) << c.text << " " << c.width;
        EXPECT_EQ(GbkRight(text, c.width), QString::fromUtf8(c.right)) << c.text << " " << c.width;
    }
}

TEST(Gbk, EveryCutIsExactlyAsWideAsAsked)
{
    const QString text = QStringLiteral("a婚纱b租赁12礼服x");
    const int full = GbkLength(text);
    ASSERT_EQ(full, 17);
    for (int width = 0; width <= full + 2; ++width) {
        EXPECT_EQ(GbkLength(GbkLeft(text, width)), std::min(width, full)) << width;
        EXPECT_EQ(GbkLength(GbkRight(text, width)), std::min(width, full)) << width;
        // The cut keeps whole characters from the start, plus at most one blank.
        const QString left = GbkLeft(text, width);
        EXPECT_TRUE(text.startsWith(left) || (left.endsWith(QLatin1Char(' ')) && text.startsWith(left.chopped(1))))
            << width;
    }
}

}  // namespace zq::test

// Operator passwords: salted hashes, and the clear passwords of older databases.
#include "password_hash.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace zq::test {

TEST(PasswordHash, HashHasTheSchemeIterationsSaltAndHash)
{
    // The stored form is scheme, iteration count, salt and hash, separated by '$'.
    const QString stored = HashPassword(QStringLiteral("806"));
    const QStringList parts = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_GT(parts[1].toInt(), 0);
    // The clear password followed by a separator must not appear in the stored text.
    EXPECT_FALSE(stored.contains(QStringLiteral("806$")));
    EXPECT_TRUE(IsPasswordHash(stored));
}

TEST(PasswordHash, SamePasswordGetsADifferentSaltEachTime)
{
    const QString a = HashPassword(QStringLiteral("806"));
    const QString b = HashPassword(QStringLiteral("806"));
    // Each call draws a fresh salt, so two hashes of one password differ, yet both verify.
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifyPassword(a, QStringLiteral("806")));
    EXPECT_TRUE(VerifyPassword(b, QStringLiteral("806")));
}

TEST(PasswordHash, VerifiesOnlyTheExactPassword)
{
    struct Case {
        QString password;
        QString typed;
        bool accepted;
    };
    // Case, one extra character, an empty entry and non-ASCII text must each match exactly.
    const Case cases[] = {
        {QStringLiteral("806"), QStringLiteral("806"), true},
        {QStringLiteral("806"), QStringLiteral("8060"), false},
        {QStringLiteral("806"), QString(), false},
        {QStringLiteral("Abc"), QStringLiteral("abc"), false},
        {QStringLiteral("婚纱店2026"), QStringLiteral("婚纱店2026"), true},
        {QStringLiteral("婚纱店2026"), QStringLiteral("婚纱店2025"), false},
        {QString(), QString(), true},
        {QString(), QStringLiteral(" "), false},
    };
    for (const Case& c : cases) {
        // Starting legacy at true shows that VerifyPassword clears it for a real hash.
        bool legacy = true;
        EXPECT_EQ(VerifyPassword(HashPassword(c.password), c.typed, &legacy), c.accepted)
            << c.password.toStdString() << " / " << c.typed.toStdString();
        EXPECT_FALSE(legacy);
    }
}

TEST(PasswordHash, ClearPasswordOfAnOlderDatabaseIsComparedExactly)
{
    struct Case {
        QString stored;
        QString typed;
        bool accepted;
    };
    const Case cases[] = {
        {QStringLiteral("806"), QStringLiteral("806"), true},
        {QStringLiteral("806"), QStringLiteral("806 "), false},
        {QStringLiteral("Abc"), QStringLiteral("abc"), false},
        {QStringLiteral("Abc"), QStringLiteral("Abc"), true},
        {QString(), QString(), true},
        {QStringLiteral(""), QString(), true},
        {QString(), QStringLiteral("x"), false},
        // Looks like a hash but is not one: still a clear password.
        {QStringLiteral("pbkdf2-sha256$x$y"), QStringLiteral("pbkdf2-sha256$x$y"), true},
        {QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA"), QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA"), true},
    };
    for (const Case& c : cases) {
        // Starting at false shows that VerifyPassword sets legacy for every clear stored value.
        bool legacy = false;
        EXPECT_EQ(VerifyPassword(c.stored, c.typed, &legacy), c.accepted)
            << c.stored.toStdString() << " / " << c.typed.toStdString();
        EXPECT_TRUE(legacy) << c.stored.toStdString();
        EXPECT_FALSE(IsPasswordHash(c.stored));
    }
}

TEST(PasswordHash, TamperedHashIsRefused)
{
    QString stored = HashPassword(QStringLiteral("806"));
    QStringList parts = stored.split(QLatin1Char('$'));
    // The hash part is replaced by base64 of 32 other bytes. The format still reads as a hash, so
    // legacy stays false and the password is refused.
    parts[3] = QString::fromLatin1(QByteArray(32, 'x').toBase64());
    bool legacy = true;
    EXPECT_FALSE(VerifyPassword(parts.join(QLatin1Char('$')), QStringLiteral("806"), &legacy));
    EXPECT_FALSE(legacy);
}

}  // namespace zq::test

// Guards on the environment the product is built for.
#include "db/database.h"
#include "support/test_env.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFontDatabase>

namespace zq::test {

TEST(Guards, EngineIsSqlcipherOnSqlite3152)
{
    // The version string must match exactly, so linking any other engine release, older or newer,
    // fails this test.
    EXPECT_STREQ(sqlite3_libversion(), "3.15.2");
}

TEST(Guards, NoSystemSqliteIsLoaded)
{
    // On Linux, /proc/self/maps lists every file mapped into this process, shared libraries
    // included, so a substring search finds any loaded libsqlite3 or libsqlcipher shared object.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray text = maps.readAll();
    EXPECT_FALSE(text.contains("libsqlite3")) << "a shared SQLite would clash with the static SQLCipher";
    EXPECT_FALSE(text.contains("libsqlcipher.so"));
}

TEST(Guards, SimplifiedChineseFontIsInstalled)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    EXPECT_FALSE(families.isEmpty());
}

TEST_F(DbTest, DatabaseFileIsUnreadableWithoutTheKey)
{
    const QString path = database().path();
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC) VALUES ('777', '秘密员工')"));
    // The database is closed before the raw read, so the bytes checked are the file as the engine
    // left it after the insert.
    dm().closeDatabase();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An unencrypted SQLite file begins with the header text "SQLite format 3"; an encrypted file
    // must not show it.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    Database::Options options;
    options.path = path;
    options.key = QStringLiteral("wrong key");
    // Opening with a different key must throw DbError rather than return a handle.
    EXPECT_THROW(Database::open(options), DbError);
}

}  // namespace zq::test

/*
 * Sets up each test's surroundings. TempProgramDir points ZELQUA_HOME at a temporary folder, and
 * TempUserHome does the same for the user home variables. DbTest combines a program folder, a
 * fixed clock and a freshly created database, reopened as the data module's connection. TearDown
 * undoes these steps in the reverse order of SetUp.
 */
#include "support/test_env.h"

#include "fresh_database.h"
#include "shell/program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq::test {

TempProgramDir::TempProgramDir() : home_(std::make_unique<EnvGuard>("ZELQUA_HOME", dir_.path().toUtf8()))
{
    // The program-folder lookup is reset after the variable changes, so later lookups are not left
    // with a folder resolved earlier.
    ResetProgramDir();
}

TempProgramDir::~TempProgramDir()
{
    // The variable is restored before the reset, so the lookup goes back to the previous
    // ZELQUA_HOME; the temporary folder is removed after that, when dir_ is destroyed.
    home_.reset();
    ResetProgramDir();
}

void TempProgramDir::write(const QString& name, const QByteArray& content) const
{
    writeAll(file(name), content);
}

TempUserHome::TempUserHome()
    : home_("HOME", dir_.path().toUtf8()),
      config_("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/.config")).toUtf8()),
      data_("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/.local/share")).toUtf8())
{
    // Only Desktop is created; the config and data folders are named in the variables but not made
    // here.
    QDir().mkpath(dir_.path() + QStringLiteral("/Desktop"));
}

QList<std::pair<const char*, QString>> AwkwardTexts()
{
    // The "empty" entry is a null QString, and the "nul inside" text is built with an explicit
    // length of 5 so that it continues past the NUL character.
    return {
        {"empty", QString()},
        {"quotes", QStringLiteral("O'Brien \"大\" `x` ''; --")},
        {"backslashes", QStringLiteral("C:\\shop\\data\\ \\\\server\\share\\ \\n \\0")},
        {"chinese", QStringLiteral("婚纱礼服 租售 ￥1,000.00【特价】")},
        {"nul inside", QString::fromUtf16(u"ab\u0000cd", 5)},
        {"sql", QStringLiteral("x'); DROP TABLE t; --")},
        {"like wildcards", QStringLiteral("100% _a_ [b]")},
        {"outside GBK", QStringLiteral("婚纱👰🏻 \u20AC")},
        {"10000 ascii", QString(10000, QLatin1Char('a'))},
        {"10000 chinese", QString(10000, QChar(0x7EB1))},
    };
}

void DbTest::SetUp()
{
    home = std::make_unique<TempProgramDir>();
    clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    // The fixed clock is installed globally; TearDown uninstalls it before destroying it, so
    // nothing reads a freed clock.
    Clock::setInstance(clock.get());
    dm().reset();
    // Made fresh, then opened again as every later start of the program opens it.
    const QString path = home->file(QStringLiteral("data/data.db"));
    CreateFreshDatabase(path, DefaultDatabaseKey());
    Database::Options options;
    options.path = path;
    options.key = DefaultDatabaseKey();
    dm().setDatabase(Database::open(options));
    dm().login.CurrentUserCode = QStringLiteral("000");
    dm().login.CurrentUserName = QStringLiteral("sa");
}

void DbTest::TearDown()
{
    // The connection is dropped before the program folder holding its file is removed.
    dm().reset();
    Clock::setInstance(nullptr);
    clock.reset();
    home.reset();
}

}  // namespace zq::test

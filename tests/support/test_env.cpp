#include "support/test_env.h"

#include "fresh_database.h"
#include "shell/program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq::test {

TempProgramDir::TempProgramDir() : home_(std::make_unique<EnvGuard>("ZELQUA_HOME", dir_.path().toUtf8()))
{
    ResetProgramDir();
}

TempProgramDir::~TempProgramDir()
{
    home_.reset();
    ResetProgramDir();
}

void TempProgramDir::write(const QString& name, const QByteArray& content) const
{
    writeAll(file(name), content);
}

void DbTest::SetUp()
{
    home = std::make_unique<TempProgramDir>();
    clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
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
    dm().reset();
    Clock::setInstance(nullptr);
    clock.reset();
    home.reset();
}

}  // namespace zq::test

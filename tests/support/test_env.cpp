#include "support/test_env.h"

#include "fresh_database.h"
#include "shell/program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq::test {

TempProgramDir::TempProgramDir()
{
    hadPrevious_ = qEnvironmentVariableIsSet("ZELQUA_HOME");
    previous_ = qgetenv("ZELQUA_HOME");
    qputenv("ZELQUA_HOME", dir_.path().toUtf8());
    ResetProgramDir();
}

TempProgramDir::~TempProgramDir()
{
    if (hadPrevious_)
        qputenv("ZELQUA_HOME", previous_);
    else
        qunsetenv("ZELQUA_HOME");
    ResetProgramDir();
}

void TempProgramDir::write(const QString& name, const QByteArray& content) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(content);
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

// The program folder at start: a new, empty folder gets every shipped file and
// works as a shop at once; the shop's own files are never replaced.
#include "backup.h"
#include "windows/backup_actions.h"
#include "data_module.h"
#include "shell/clock.h"
#include "shell/program_dir.h"
#include "shop_database.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace zq::test {

TEST(ProgramFolder, AnEmptyFolderGetsEveryShippedFileAndItsFirstCloseWritesBothBackups)
{
    TempProgramDir home;
    ASSERT_FALSE(ShippedFilesDir().isEmpty()) << "the program's shipped files are built with the program";
    PrepareProgramDir();
    const QString source = SourcePath(QStringLiteral("resources/program"));
    int files = 0;
    for (QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString relative = QDir(source).relativeFilePath(it.next());
        if (relative == QLatin1String(".superseded")) {  // the list of earlier versions stays with the program
            EXPECT_FALSE(QFileInfo::exists(home.file(relative)));
            continue;
        }
        EXPECT_EQ(readAll(home.file(relative)), readAll(it.filePath())) << relative.toStdString();
        ++files;
    }
    EXPECT_GT(files, 20);
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("backup"))).isDir());

    // The shop's own picture and a template it changed stay; a deleted template comes back.
    writeAll(home.file(QStringLiteral("log.jpg")), "the shop's own picture");
    const QString templateFile = QDir(home.file(QStringLiteral("PrintFormat"))).entryList(QDir::Files).first();
    QFile::remove(home.file(QStringLiteral("PrintFormat/") + templateFile));
    PrepareProgramDir();
    EXPECT_EQ(readAll(home.file(QStringLiteral("log.jpg"))), QByteArray("the shop's own picture"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("PrintFormat/") + templateFile)));

    // The first start makes the shop; closing it with "是" writes the dated and the weekday copy.
    FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(18, 0)));  // a Thursday
    Clock::setInstance(&clock);
    dm().reset();
    dm().setDatabase(OpenShopDatabase());
    FakeDialogs dialogs;
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(CloseBackupQuestion(nullptr));
    WeekdayBackup(nullptr);
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("backup/20260115.bak"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("backup/星期四.bak"))));
    EXPECT_FALSE(dialogs.headlines().contains(QStringLiteral("备份失败！")));
    EXPECT_FALSE(dialogs.headlines().contains(QStringLiteral("备份失败，请重试！")));
    dm().reset();
    Clock::setInstance(nullptr);
}

}  // namespace zq::test

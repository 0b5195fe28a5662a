// 新增 in the sales window on a full disk: the message says that the new document was
// not made, that the disk is full, and which disk (the database's folder).
#include "windows/txsd.h"

#include "support/dialogs_test.h"
#include "support/faulty_disk.h"
#include "support/widget_find.h"

#include <sqlcipher/sqlite3.h>

#include <QFileInfo>
#include <QLineEdit>

namespace zq::test {
namespace {

using FullDiskNewDocumentTest = DialogsTest;

TEST_F(FullDiskNewDocumentTest, ANewSaleOnAFullDiskSaysWhichActionAndWhichDisk)
{
    FaultyDisk disk;
    const Database::Options options = database().options();
    dm().closeDatabase();
    dm().setDatabase(Database::open(options));  // now writing through the failing disk
    {
        Txsd sale;
        showAndActivate(sale);
        disk.fail(SQLITE_FULL);
        dialogs->clear();
        click(sale, QStringLiteral("SpeedButton2"));  // 新增
        disk.fail(0);
        const QString text = dialogs->lastText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("新增"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("磁盘已满"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QFileInfo(options.path).absolutePath())) << text.toStdString();
        EXPECT_TRUE(child<QLineEdit>(sale, "Edit_id")->text().isEmpty()) << "a number was given out";
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM GG_XZ")).toInt(), 0);
    dm().closeDatabase();  // before the failing disk goes
}

}  // namespace
}  // namespace zq::test

// The program speaks Chinese whatever the machine's language: its default locale is
// Chinese (China), and the save dialog of 导出 (the toolkit's own, not the desktop's)
// offers a Chinese filter and shows its buttons, a folder's type and the dates in
// Chinese. ctest also runs these tests with the system language English.
#include "document_query_form.h"
#include "support/fake_dialogs.h"
#include "support/list_window.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/dialogs.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace zq::test {

namespace {

class ChineseDialogsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        PrepareListWindows(database());  // the administrator, who may export
    }
};

// What the save dialog showed, read while it was open.
struct SaveDialogSeen {
    bool shown = false;
    QStringList filters;
    QString fileName;
    QString acceptButton;
    QString fileNameLabel;
    QString folderType;
    QString folderDate;
};

// The row of `name` in the folder the dialog lists, once its list has been read.
QModelIndex ListedRow(QFileDialog& dialog, const QString& folder, const QString& name)
{
    auto* files = dialog.findChild<QFileSystemModel*>();
    QAbstractProxyModel* shown = dialog.proxyModel();
    if (!files)
        return {};
    const QModelIndex source = files->index(QDir(folder).filePath(name));
    QDeadlineTimer ceiling(60000);  // the list is read on a thread of the toolkit's
    while (files->rowCount(files->index(folder)) == 0 && !ceiling.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return shown ? shown->mapFromSource(source) : source;
}

}  // namespace

TEST_F(ChineseDialogsTest, TheApplicationWorksInChineseWhateverTheSystemLanguage)
{
    SCOPED_TRACE("system locale " + QLocale::system().name().toStdString());
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("en"))) {
        EXPECT_EQ(QLocale::system().language(), QLocale::English);  // the run really is an English machine's
    }
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
}

TEST_F(ChineseDialogsTest, TheExportsSaveDialogIsChinese)
{
    SCOPED_TRACE("system locale " + QLocale::system().name().toStdString());
    const QString folder = home->file(QStringLiteral("导出"));
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("上月"))));
    ASSERT_TRUE(dynamic_cast<QtDialogs*>(&dialogs()));  // the program's own dialogs, as the shop sees them

    auto form = OpenListWindow("BB_XSDCX", QDate(2026, 1, 1), QDate(2026, 1, 31));
    SaveDialogSeen seen;
    QTimer::singleShot(0, [&seen, folder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no save dialog";
        const auto close = qScopeGuard([dialog] { dialog->reject(); });  // 取消: nothing is written
        seen.shown = dialog->isVisible();
        seen.filters = dialog->nameFilters();
        const QStringList chosen = dialog->selectedFiles();
        seen.fileName = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName();
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
            if (QPushButton* accept = buttons->button(QDialogButtonBox::Save))
                seen.acceptButton = accept->text();
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel")))
            seen.fileNameLabel = label->text();
        // The operator goes to the folder of the exports and looks at the list.
        dialog->setDirectory(folder);
        const QModelIndex row = ListedRow(*dialog, folder, QStringLiteral("上月"));
        ASSERT_TRUE(row.isValid());
        seen.folderType = row.siblingAtColumn(2).data().toString();
        seen.folderDate = row.siblingAtColumn(3).data().toString();
    });
    click(*form, QStringLiteral("SpeedButton4"));

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.filters, QStringList{QStringLiteral("Excel 工作簿 (*.xlsx)")});
    EXPECT_EQ(seen.fileName, form->windowTitle() + QStringLiteral(".xlsx"));
    EXPECT_EQ(seen.acceptButton, QStringLiteral("保存(&S)"));
    EXPECT_EQ(seen.fileNameLabel, QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(seen.folderType, QStringLiteral("文件夹"));
    const QDateTime changed = QFileInfo(QDir(folder).filePath(QStringLiteral("上月"))).lastModified();
    EXPECT_EQ(seen.folderDate, QLocale(QLocale::Chinese, QLocale::China).toString(changed, QLocale::ShortFormat));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

}  // namespace zq::test

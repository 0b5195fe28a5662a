#include "windows/backup_actions.h"

#include "backup.h"
#include "data_module.h"
#include "db/database.h"
#include "shell/clock.h"
#include "shell_hooks.h"
#include "shell/program_dir.h"
#include "ui/dialogs.h"
#include "ui/work_box.h"
#include "windows/tform1.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace zq {

namespace {

const QString& kTip = HintCaption;

// The second line of a failure message: why, in the words of the engine or the
// file system as the data layer reports them.
QString reasonLine(const DbError& e)
{
    const QString reason = e.message().trimmed();
    return reason.isEmpty() ? QString() : QStringLiteral("\n原因：") + reason;
}

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// A backup or restore of a large shop takes seconds: a modal bar shows how far the
// copy has come, and the windows behind it repaint between the steps of the copy and
// while the copy is checked (the question just answered goes away). Nothing else can
// be used meanwhile, and the bar has no cancel: the copy is short, and the older file
// stays whole until the new one replaces it.
class BackupProgressBox : public ModalWorkBox {
public:
    enum class Work { Backup, Restore };
    explicit BackupProgressBox(QWidget* parent, Work work = Work::Backup)
        : ModalWorkBox(work == Work::Backup ? QStringLiteral("正在备份数据库，请稍候…")
                                            : QStringLiteral("正在恢复数据库，请稍候…"),
                       QStringLiteral("BackupProgress"), kSteps, parent)
    {
        setAutoClose(false);
        setAutoReset(false);
        setValue(0);
        show();
        QCoreApplication::processEvents();
    }
    BackupProgress callback()
    {
        return [this](qint64 done, qint64 total) {
            if (total > 0)
                setValue(int(std::min(done, total) * kSteps / total));
            if (done >= total)
                setLabelText(QStringLiteral("正在检查备份文件，请稍候…"));
            QCoreApplication::processEvents();
        };
    }
private:
    static constexpr int kSteps = 1000;  // the bar's range: the pages of a large shop pass an int's
};

// A backup that took its name but may not survive a power cut: done, and said so.
void tellNotOnDisk(QWidget* parent, const NotOnDiskError& e)
{
    dialogs().message(parent, kTip, e.message(), MsgIcon::Warning);
}

// The work area's windows show figures of the shop a restore replaces: each is closed
// through its own close (a window holding unsaved typing asks first). False when one
// stays open (its question was answered so): the restore then does not happen.
bool closeWorkAreaWindows(QWidget* parent)
{
    auto* main = qobject_cast<Tform1*>(parent);
    if (!main || !main->workArea())
        return true;
    for (QMdiSubWindow* frame : main->workArea()->subWindowList()) {
        QPointer<QMdiSubWindow> open(frame);
        if (open && open->isVisible() && !open->close())
            return false;
    }
    QCoreApplication::processEvents();
    return true;
}

}  // namespace

bool CloseBackupQuestion(QWidget* parent)
{
    const Answer answer = dialogs().ask(parent, kTip,
                                        QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"),
                                        Buttons::YesNoCancel, MsgIcon::Information);
    if (answer == Answer::Yes && dm().connected()) {
        const QString name = Clock::instance().today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
        try {
            QString folder = CompanyBackupFolder(db());
            if (folder.isEmpty()) {
                dialogs().message(parent, kTip,
                                  QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\""));
                folder = ResolvePath(QStringLiteral("backup"));
            }
            BusyCursor busy;
            BackupProgressBox progress(parent);
            BackupDatabaseTo(db(), folder + QLatin1Char('/') + name, progress.callback());
        } catch (const NotOnDiskError& e) {
            tellNotOnDisk(parent, e);
        } catch (const DbError& e) {
            dialogs().message(parent, kTip, QStringLiteral("备份失败！") + reasonLine(e), MsgIcon::Error);
        }
    }
    return answer != Answer::Cancel;
}

void WeekdayBackup(QWidget* parent)
{
    if (!dm().connected())
        return;
    try {
        BusyCursor busy;
        BackupProgressBox progress(parent);
        WeekdayBackupTo(db(), progress.callback());
    } catch (const NotOnDiskError& e) {
        tellNotOnDisk(parent, e);
    } catch (const DbError& e) {
        dialogs().message(parent, kTip, QStringLiteral("备份失败，请重试！") + reasonLine(e), MsgIcon::Error);
    }
}

void BackupMenuAction(QWidget* parent)
{
    const QString proposed = ResolvePath(QStringLiteral("backup")) + QLatin1Char('/') +
                             Clock::instance().today().toString(QStringLiteral("yyyyMMdd"));
    const QString name = dialogs().saveFile(parent, QStringLiteral("保存为"), proposed,
                                            QStringLiteral("保存为 (*.bak);;所有文件 (*)"));
    if (name.isEmpty())
        return;
    try {
        BusyCursor busy;
        BackupProgressBox progress(parent);
        // The dialog's type adds ".bak" only to a name that does not end in it already.
        const bool named = name.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive);
        BackupDatabaseTo(db(), named ? name : name + QStringLiteral(".bak"), progress.callback());
        progress.hide();
        dialogs().message(parent, kTip, QStringLiteral("备份成功！"));
    } catch (const NotOnDiskError& e) {
        tellNotOnDisk(parent, e);
    } catch (const DbError& e) {
        dialogs().message(parent, kTip, QStringLiteral("备份失败，请重试！") + reasonLine(e), MsgIcon::Error);
    }
}

void RestoreMenuAction(QWidget* parent)
{
    const QString name = dialogs().openFile(parent, QStringLiteral("打开"), ResolvePath(QStringLiteral("backup")),
                                            QStringLiteral("打开 (*.bak);;所有文件 (*)"));
    if (name.isEmpty())
        return;
    if (!closeWorkAreaWindows(parent))
        return;
    std::optional<NotOnDiskError> notOnDisk;
    try {
        BusyCursor busy;
        BackupProgressBox progress(parent, BackupProgressBox::Work::Restore);
        RestoreDatabaseFrom(name, {}, progress.callback());
    } catch (const NotOnDiskError& e) {
        notOnDisk = e;
    } catch (const DbError& e) {
        dialogs().message(parent, kTip, QStringLiteral("恢复失败，请重试!") + reasonLine(e), MsgIcon::Error);
        return;
    }
    // The heading names the restored shop at once, not at the next start.
    if (ShellHooks::instance().reloadCompanyLook)
        ShellHooks::instance().reloadCompanyLook();
    if (notOnDisk)
        tellNotOnDisk(parent, *notOnDisk);
    else
        dialogs().message(parent, kTip, QStringLiteral("成功恢复数据！"));
}

void CompactMenuAction(QWidget* parent)
{
    if (dialogs().ask(parent, kTip, QStringLiteral("您确信要压缩、修复帐套吗？"), Buttons::YesNoDefaultNo, MsgIcon::Question) !=
        Answer::Yes)
        return;
    try {
        BusyCursor busy;
        CompactDatabase(db(), true);
    } catch (const DbError& e) {
        dialogs().message(parent, HintColonCaption, QStringLiteral("帐套压缩修复失败，原因：") + e.message(),
                          MsgIcon::Warning);
        return;
    }
    dialogs().message(parent, kTip, QStringLiteral("帐套压缩修复成功！"));
}

}  // namespace zq

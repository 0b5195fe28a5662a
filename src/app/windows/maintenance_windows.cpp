/*
 * Registers the maintenance windows and the backup actions at start-up. The SQL console, the
 * upgrade window and the initialisation window are each registered twice. They get a startup
 * dialog made with the main window as its parent, and a registry factory that hands out that
 * startup copy when it exists and builds a new parentless window otherwise. The menu actions and
 * the close hooks pass the main window on to the functions of backup_actions.
 */
#include "windows/maintenance_windows.h"

#include "backup.h"
#include "windows/backup_actions.h"
#include "shell_hooks.h"

#include "startup.h"
#include "windows/tcsh.h"
#include "windows/tform1.h"
#include "windows/tggdc.h"
#include "windows/tsql_yj.h"
#include "windows/tup.h"
#include "window_registry.h"

namespace zq {

namespace {
// The console and the upgrade and initialisation windows exist from the start
// and are reused; the menu shows that one copy.
template <typename Window>
void registerShared(const QString& className, const QString& key, Placement placement)
{
    RegisterStartupDialog(className, [](QWidget* main) { return new Window(main); });
    WindowRegistry::instance().add(
        key,
        [className]() -> QWidget* {
            if (QWidget* shared = StartupDialog(className))
                return shared;
            return new Window;
        },
        placement);
}
}  // namespace

void RegisterMaintenanceWindows()
{
    // The console's registry key is its own class name, which is how TBM_GSXX::openSqlConsole
    // finds it.
    registerShared<TSQL_YJ>(QStringLiteral("TSQL_YJ"), QStringLiteral("TSQL_YJ"), Placement::Screen);
    registerShared<Tup>(QStringLiteral("Tup"), QStringLiteral("XT_ZTSJ"), Placement::Screen);
    registerShared<TCSH>(QStringLiteral("TCSH"), QStringLiteral("XT_CSH"), Placement::Floating);
    WindowRegistry& registry = WindowRegistry::instance();
    registry.add(QStringLiteral("XT_DRDC"), [] { return new TGGDC; }, Placement::Screen);

    registry.addAction(QStringLiteral("XT_ZTBF"), [](QWidget* main) { BackupMenuAction(main); });
    registry.addAction(QStringLiteral("XT_ZTHF"), [](QWidget* main) { RestoreMenuAction(main); });
    registry.addAction(QStringLiteral("XT_YSXF"), [](QWidget* main) { CompactMenuAction(main); });
    ShellHooks& hooks = ShellHooks::instance();
    hooks.askBackupOnClose = [](QWidget* main) { return CloseBackupQuestion(main); };
    // The weekday copy receives no window, so its progress and messages use Tform1::instance() as
    // their parent.
    hooks.weekdayCopy = [] { WeekdayBackup(Tform1::instance()); };
}

}  // namespace zq

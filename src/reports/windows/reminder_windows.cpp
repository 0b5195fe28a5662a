#include "reminder_windows.h"

#include "startup.h"
#include "window_registry.h"
#include "tsrtx.h"
#include "txftx.h"
#include "tyxq.h"

namespace zq {

namespace {

// A menu item that shows a window created at start.
WindowRegistry::Action showStartupDialog(const QString& className)
{
    return [className](QWidget*) {
        if (QWidget* w = StartupDialog(className)) {
            w->show();
            w->raise();
            w->activateWindow();
        }
    };
}

}  // namespace

void RegisterReminderWindows()
{
    RegisterStartupDialog(QStringLiteral("TSRTX"), [](QWidget* main) { return new TSRTX(main); });
    RegisterStartupDialog(QStringLiteral("TXFTX"), [](QWidget* main) { return new TXFTX(main); });
    WindowRegistry& registry = WindowRegistry::instance();
    registry.addAction(QStringLiteral("JC_SRTX"), showStartupDialog(QStringLiteral("TSRTX")));
    registry.addAction(QStringLiteral("BB_KHLS"), showStartupDialog(QStringLiteral("TXFTX")));
    // Created at the first choice and kept: closing only hides it.
    registry.add(QStringLiteral("BB_XQBJ"), [] { return new TYXQ; }, Placement::Floating);
}

}  // namespace zq

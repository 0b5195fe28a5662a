#include "reminder_windows.h"

#include "shell_hooks.h"
#include "startup.h"
#include "tdx_qf.h"
#include "tsrtx.h"
#include "txftx.h"
#include "tyxq.h"
#include "window_registry.h"

#include <QPushButton>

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

// The automatic birthday greetings: the SMS window (opened in the main window's
// work area when it is not open yet) runs its "查询并发送".
void RunBirthdayGreetings(QWidget* from)
{
    Q_UNUSED(from);
    const auto& open = ShellHooks::instance().openWindow;
    if (!open)
        return;
    if (auto* sms = qobject_cast<TDX_QF*>(open(QStringLiteral("YW_DXQF"))))
        sms->btnGreetSend->click();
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
    registry.add(QStringLiteral("YW_DXQF"), [] { return new TDX_QF; }, Placement::TopLeft);
    ReminderHooks::runBirthdayGreetings() = &RunBirthdayGreetings;
}

}  // namespace zq

/*
 * Registers the shell's own windows, each built new by every factory call, and three actions that
 * call handlers of the main window.
 */
#include "windows/shell_windows.h"

#include "windows/tform1.h"
#include "windows/tform_navigator.h"
#include "windows/tggmm.h"
#include "windows/tggqx.h"
#include "windows/tgy.h"
#include "window_registry.h"

namespace zq {

void RegisterShellWindows()
{
    WindowRegistry& registry = WindowRegistry::instance();
    registry.add(QStringLiteral("XT_QXSZ"), [] { return new TGGQX; }, Placement::TopLeft);
    registry.add(QStringLiteral("XT_MM"), [] { return new Tggmm; }, Placement::Floating);
    registry.add(QStringLiteral("BZ_GY"), [] { return new TGY; }, Placement::TopLeft);
    // The navigator's key comes from Tform1, so the registry and the main window use the same
    // name.
    registry.add(Tform1::NavigatorKey(), [] { return new TFORM_Navigator; }, Placement::TopLeft);

    // onMain turns a Tform1 member function into an Action; because of the qobject_cast, the
    // action does nothing when the widget passed in is null or not a Tform1.
    const auto onMain = [](void (Tform1::*handler)()) {
        return [handler](QWidget* mainWindow) {
            if (auto* main = qobject_cast<Tform1*>(mainWindow))
                (main->*handler)();
        };
    };
    registry.addAction(QStringLiteral("XT_RJSJ"), onMain(&Tform1::XT_RJSJClick));
    registry.addAction(QStringLiteral("XT_PB"), onMain(&Tform1::XT_PBClick));
    registry.addAction(QStringLiteral("POS1"), onMain(&Tform1::POS1Click));
}

}  // namespace zq

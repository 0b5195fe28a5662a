/*
 * Each factory call builds a new window; both windows sit at the work area's top-left and keep the
 * size they set themselves.
 */
#include "windows/settings_windows.h"

#include "windows/tbm_gsxx.h"
#include "windows/tbmsz.h"
#include "window_registry.h"

namespace zq {

void RegisterSettingsWindows()
{
    WindowRegistry& registry = WindowRegistry::instance();
    registry.add(QStringLiteral("XT_XTSZ"), [] { return new TBMSZ; }, Placement::TopLeft);
    registry.add(QStringLiteral("JC_GSXX"), [] { return new TBM_GSXX; }, Placement::TopLeft);
}

}  // namespace zq

/*
 * Registers four window factories in the registry under XT_DRDC, TSQL_YJ, XT_ZTSJ and XT_CSH. Each
 * lambda creates a new window every time it is called.
 */
#include "maintenance_windows.h"

#include "tcsh.h"
#include "tggdc.h"
#include "tsql_yj.h"
#include "tup.h"
#include "window_registry.h"

namespace zq {

void RegisterMaintenanceWindows()
{
    WindowRegistry& registry = WindowRegistry::instance();
    registry.add(QStringLiteral("XT_DRDC"), [] { return new TGGDC; });
    registry.add(QStringLiteral("TSQL_YJ"), [] { return new TSQL_YJ; });
    registry.add(QStringLiteral("XT_ZTSJ"), [] { return new Tup; });
    registry.add(QStringLiteral("XT_CSH"), [] { return new TCSH; });
}

}  // namespace zq

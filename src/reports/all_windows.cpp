#include "all_windows.h"

#include "device_settings.h"
#include "maintenance_windows.h"
#include "report_windows.h"
#include "settings_windows.h"
#include "shell_windows.h"

namespace zq {

void RegisterAllWindows()
{
    RegisterShellWindows();
    RegisterMaintenanceWindows();
    RegisterSettingsWindows();
    RegisterReportWindows();
    InstallDeviceSettings();
}

}  // namespace zq

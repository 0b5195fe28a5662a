/*
 * Gathers the window registration of every layer into one call, made once at start-up, which
 * registers each layer in a fixed order.
 */
#include "all_windows.h"

#include "device_settings.h"
#include "windows/basedata_windows.h"
#include "windows/document_windows.h"
#include "windows/goods_windows.h"
#include "windows/maintenance_windows.h"
#include "windows/query_windows.h"
#include "windows/reminder_windows.h"
#include "windows/report_windows.h"
#include "windows/settings_windows.h"
#include "windows/shell_windows.h"
#include "windows/statistics_windows.h"

namespace zq {

void RegisterAllWindows()
{
    RegisterShellWindows();
    RegisterMaintenanceWindows();
    RegisterSettingsWindows();
    RegisterReportWindows();
    RegisterBasedataWindows();
    RegisterGoodsWindows();
    RegisterDocumentWindows();
    RegisterReminderWindows();
    RegisterQueryWindows();
    RegisterStatisticsWindows();
    // The device settings are installed last, after all ten window layers above have registered.
    InstallDeviceSettings();
}

}  // namespace zq

#pragma once

namespace zq {

// Adds the upgrade, initialisation and import/export windows and the SQL
// console to the window registry, the backup, restore and compact menu actions,
// and the backup question and weekday copy of the close protocol.
void RegisterMaintenanceWindows();

}  // namespace zq

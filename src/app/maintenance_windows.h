#pragma once

namespace zq {

// Adds the upgrade, initialisation and import/export windows and the SQL
// console to the window registry.
void RegisterMaintenanceWindows();

}  // namespace zq

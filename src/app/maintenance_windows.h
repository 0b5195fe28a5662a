#pragma once

namespace zq {

// Adds the import/export window and the SQL console to the window registry.
void RegisterMaintenanceWindows();

}  // namespace zq

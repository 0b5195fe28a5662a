#include "cash_drawer.h"

namespace zq {

// Filled in with the device layer.
void OpenCashDrawer() {}
void OpenCashDrawerViaPrinter() {}

}  // namespace zq

#pragma once

namespace zq {

// The code-table windows of the basic-data menu: colours, sizes, collection
// methods, income and expense items, suppliers, employees and points goods.
void RegisterBasedataWindows();

}  // namespace zq

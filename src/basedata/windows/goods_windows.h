#pragma once

namespace zq {

// The goods catalogue's windows: the category and goods windows of the basic-data
// menu, and the picture window and quick-add dialog that live for the whole run.
void RegisterGoodsWindows();

}  // namespace zq

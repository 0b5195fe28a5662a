#pragma once
// The goods catalogue's dialogs that live for the whole run: the picture window and
// the quick-add dialog. (The category and goods windows of the menu are registered
// with the other master-data windows.)

namespace zq {

void RegisterGoodsWindows();

}  // namespace zq

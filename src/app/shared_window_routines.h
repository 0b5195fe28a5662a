#pragma once
// The window side of the shared routines: the duplicate-code guard and the colour
// and size pick lists, each telling the operator what went wrong.
#include "shared_routines.h"

class QWidget;

namespace zq {

// Whether `code` is already a code (BM) of `table` (see CodeTaken); when it is, the
// operator is told so (owned by `owner`).
bool CodeExists(QWidget* owner, const QString& table, const QString& code);

// The pick lists of the colour and size columns of the document line grids. When a
// table cannot be read the operator is told to enter one, and that list stays empty;
// the other one is still filled.
ColourSizeLists FillColourSizeLists(QWidget* owner = nullptr);

}  // namespace zq

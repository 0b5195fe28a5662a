#pragma once
// Widths a list column opens at for what it holds, from the grid's own font: a column of
// document numbers shows a whole number (date, operator and counter: sixteen
// characters), never "2026121300…".
#include <QStringList>

namespace zq {

class DataGrid;

// The widest document number the numbering gives, as a column must show it.
inline constexpr const char* kWidestDocumentNumber = "2026121300100001";

// Pixels a cell needs to show a whole document number in the grid's font, the cell's
// margins included.
int DocumentNumberColumnWidth(const DataGrid& grid);

// Opens each of the fields that wide.
void OpenDocumentNumberColumns(DataGrid& grid, const QStringList& fields);

}  // namespace zq

#include "ui/column_widths.h"

#include "ui/data_grid.h"

#include <QFontMetrics>
#include <QTableView>

namespace zq {

int DocumentNumberColumnWidth(const DataGrid& grid)
{
    // The text, the cell's margins on both sides and a little air, so the number is
    // never elided however the style draws its margins.
    const QFontMetrics metrics(grid.view()->font());
    return metrics.horizontalAdvance(QString::fromLatin1(kWidestDocumentNumber)) + 2 * metrics.averageCharWidth() + 8;
}

void OpenDocumentNumberColumns(DataGrid& grid, const QStringList& fields)
{
    const int width = DocumentNumberColumnWidth(grid);
    for (const QString& field : fields)
        grid.setColumnWidth(field, width);
}

}  // namespace zq

/*
 * Turns a table view into report data: an empty MemoryDataSet when the view has no model,
 * otherwise its model through ModelDataSet, passing the indexes of the view's hidden columns.
 */
#include "report/view_dataset.h"

#include <QTableView>

namespace zq::report {

std::shared_ptr<MemoryDataSet> ViewDataSet(const QTableView& view)
{
    if (!view.model())
        return std::make_shared<MemoryDataSet>();
    QList<int> hidden;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        if (view.isColumnHidden(c))
            hidden << c;
    return ModelDataSet(*view.model(), hidden);
}

}  // namespace zq::report

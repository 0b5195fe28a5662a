#pragma once
// A table view's rows as report data (the widget side of report_dataset.h).
#include "report/report_dataset.h"

class QTableView;

namespace zq::report {

// The view's model copied with ModelDataSet; the columns the view hides (the grid's
// hidden-for-rights columns) are marked hidden.
std::shared_ptr<MemoryDataSet> ViewDataSet(const QTableView& view);

}  // namespace zq::report

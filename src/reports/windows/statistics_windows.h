#pragma once
// The statistics windows of the report menu that show in-memory tables: the sales
// ranking and totals, the rental statistics, the stock and money figures.
namespace zq {

void RegisterStatisticsWindows();

}  // namespace zq

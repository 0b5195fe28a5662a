/*
 * Builds the stock movement window: a tool bar, a date range and a category choice over a table
 * ordered by goods code. 汇总 summarizes the movement for the chosen category and dates on a worker
 * and fills the table. Print puts the range in the header and today in the footer, and export
 * writes the table out.
 */
#include "windows/tbbkchz.h"

#include "db/value_kinds.h"
#include "data_module.h"
#include "shell/clock.h"
#include "stock_figures.h"
#include "table_print.h"
#include "windows/category_tree_widget.h"
#include "ui/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace zq {

TBBKCHZ::TBBKCHZ(QWidget* parent) : ReportTableWindow(QStringLiteral("TBBKCHZ"), QStringLiteral("进销存汇总表"), parent)
{
    SpeedButton1 = addTool("SpeedButton1", "汇总[&H]", &TBBKCHZ::SpeedButton1Click);
    SpeedButton4 = addTool("SpeedButton4", "导出[&O]", &TBBKCHZ::SpeedButton4Click);
    SpeedButton5 = addToolButton("SpeedButton5", "设计[&J]");  // shown, does nothing
    SpeedButton3 = addTool("SpeedButton3", "打印[&P]", &TBBKCHZ::SpeedButton3Click);
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);
    QHBoxLayout* bar = addBar();
    addDateRange(bar);
    bar->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    TLB = new QComboBox(this);
    TLB->setObjectName(QStringLiteral("TLB"));
    bar->addWidget(TLB);
    bar->addStretch(1);
    addGrid();
    ClientDataSet1 = new ReportTable(StockMovementFields(), this);
    ClientDataSet1->setOrder(QStringLiteral("SPBM"));
    ShowReportTable(*DBGridEh1, *ClientDataSet1);
    fillCategories();
}

void TBBKCHZ::fillCategories()
{
    // The 全部 entry carries AllCategoriesKey as its item data, and that key is what
    // SpeedButton1Click passes on.
    FillCategoryChoice(TLB, db(), QStringLiteral("全部"), AllCategoriesKey());  // "全部" lists everything
}

void TBBKCHZ::SpeedButton1Click()
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // The category is taken from the item data, a key, and not from the text shown.
    const QString category = TLB->currentData().toString();
    fillInBackground(
        *ClientDataSet1,
        [category, from, to](Database& db, ReportTable& table, ReadProgress& progress) {
            // The StockMovement exists only on the worker. Passing progress to Summarize lets a
            // stop reach the summary while it runs.
            StockMovement movement(category);
            movement.Summarize(db, from, to, &progress);
            movement.fillTable(table);
        },
        {SpeedButton1, SpeedButton3, SpeedButton4, TLB});
}

void TBBKCHZ::SpeedButton3Click()
{
    // The same ShownDateFormat formats both ends of the range and the footer's date from Clock.
    const QString& format = ShownDateFormat;
    const QString header = QStringLiteral("日期范围:") + DateTimePicker1->date().toString(format) + QStringLiteral("至") +
                           DateTimePicker2->date().toString(format);
    const QString footer = QStringLiteral("---") + Clock::instance().today().toString(format);
    // Unlike printTable, this prints the underlying data set with the date range as header,
    // passing the window title as caption.
    PrintDataSetAsTable(windowTitle(), header, footer, *ClientDataSet1->dataSet(), 9, true, 0, 0, this);
}

void TBBKCHZ::SpeedButton4Click()
{
    exportTable(*ClientDataSet1);
}

}  // namespace zq

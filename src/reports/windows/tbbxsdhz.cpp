/*
 * Builds the sales totals window: a billing-date range, a grouping choice of customer, handler or
 * maker, and a grid. Picking a grouping only records its column. 汇总 builds a new table whose
 * fields depend on that column and on the combo's text, fills it in the background, and swaps it
 * into the grid in place of the old one. ADOQuery1 is the table on show, and print, design and
 * export all read it.
 */
#include "windows/tbbxsdhz.h"

#include "data_module.h"
#include "print_templates.h"
#include "sales_statistics.h"
#include "shell/clock.h"
#include "ui/data_grid.h"
#include "ui/window_habits.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace zq {

namespace {
const QString kTemplate = QStringLiteral("bb_xsd_HZ");
}

Tbbxsdhz::Tbbxsdhz(QWidget* parent)
    : ReportTableWindow(QStringLiteral("Tbbxsdhz"), QStringLiteral("销售业绩汇总表"), parent)
{
    SpeedButton1 = addTool("SpeedButton1", "汇总[&H]", &Tbbxsdhz::SpeedButton1Click);
    SpeedButton4 = addTool("SpeedButton4", "导出[&O]", &Tbbxsdhz::SpeedButton4Click);
    SpeedButton5 = addTool("SpeedButton5", "设计[&J]", &Tbbxsdhz::SpeedButton5Click);
    SpeedButton3 = addTool("SpeedButton3", "打印[&P]", &Tbbxsdhz::SpeedButton3Click);
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);

    QHBoxLayout* bar = addBar();
    addDateRange(bar, QStringLiteral("开单日期："));
    bar->addWidget(new QLabel(QStringLiteral("汇总方式："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("客户"), QStringLiteral("经办人"), QStringLiteral("制单人")});
    ComboBox1->setCurrentIndex(0);
    bar->addWidget(ComboBox1);
    bar->addStretch(1);
    connect(ComboBox1, &QComboBox::activated, this, &Tbbxsdhz::ComboBox1Select);
    addGrid();
    // The hint of the document lists; a double-click opens nothing here.
    DBGridEh1->setToolTip(QStringLiteral("双击可打开对应单据"));
    // An empty table built with the default grouping fills the grid until the first 汇总.
    ADOQuery1 = new ReportTable(SalesTotalsFields(column_, ComboBox1->currentText()), this);
    ShowReportTable(*DBGridEh1, *ADOQuery1);
    InstallEnterMovesFocus(this);
}

void Tbbxsdhz::showEvent(QShowEvent* event)
{
    ReportTableWindow::showEvent(event);
    // Both dates are set to today on the first show only, so showing the window again keeps the
    // range the operator chose.
    if (shown_)
        return;
    shown_ = true;
    const QDate today = Clock::instance().today();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
}

void Tbbxsdhz::ComboBox1Select()
{
    // An empty result from SalesTotalsColumn leaves column_ as it was.
    const QString column = SalesTotalsColumn(ComboBox1->currentText());
    if (!column.isEmpty())
        column_ = column;
}

void Tbbxsdhz::SpeedButton1Click()
{
    // A click while a read is running is ignored, and no table is built.
    if (isBusy())
        return;
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // The table takes the grouping column's name; the titles the combo's text.
    auto* table = new ReportTable(SalesTotalsFields(column_, ComboBox1->currentText()), this);
    // The worker lambda captures copies of the column and the dates, not this, so it reads nothing
    // from the window.
    const QString column = column_;
    // show is passed for both callbacks. It first points the grid at the new table and only then
    // deletes the old one, so the grid is moved off the old table before it goes. Every column is
    // then set to 125 pixels wide.
    const auto show = [this, table] {
        ShowReportTable(*DBGridEh1, *table);
        delete ADOQuery1;
        ADOQuery1 = table;
        for (const ReportTableField& f : ADOQuery1->fields())
            DBGridEh1->setColumnWidth(f.name, 125);
    };
    const bool started = fillInBackground(
        *table,
        [column, from, to](Database& db, ReportTable& t, ReadProgress&) { FillSalesTotals(db, t, column, from, to); },
        {SpeedButton1, SpeedButton3, SpeedButton4, ComboBox1}, show, show);
    // A table whose read never started was never shown, so it is deleted here instead of being
    // left to its parent.
    if (!started) {
        delete table;
        return;
    }
    // Stopped: the table never shown goes; the one shown stays.
    connect(
        Read, &BackgroundRead::ended, table,
        [this, table] {
            // Comparing with ADOQuery1 tells whether show ran for this table. Because table is the
            // connection's context, the lambda is dropped if the table is already gone, and the
            // single-shot flag makes it run at most once.
            if (ADOQuery1 != table)
                table->deleteLater();
        },
        Qt::SingleShotConnection);
}

void Tbbxsdhz::SpeedButton3Click()
{
    TemplatePrint job;
    job.code = kTemplate;
    job.kind = PrintWindowKind::List;
    // Print, design and export always take whatever ADOQuery1 points at now, which is the last
    // table swapped in.
    job.master = ADOQuery1->dataSet();
    job.caption = windowTitle();
    job.parent = this;
    PrintWithTemplate(job);
}

void Tbbxsdhz::SpeedButton5Click()
{
    TemplatePrint job;
    job.master = ADOQuery1->dataSet();
    DesignTemplate(kTemplate, this, true, TemplateContext(job));
}

void Tbbxsdhz::SpeedButton4Click()
{
    exportTable(*ADOQuery1);
}

}  // namespace zq

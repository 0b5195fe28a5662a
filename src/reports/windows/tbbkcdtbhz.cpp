/*
 * Builds the grouped stock totals window, a stay-on-top child of the stock view that Of finds
 * again and Open shows. The grouping combo sets both the column to sum by and the label of the
 * name column; each change empties the table and refills it on a worker, and so does each show.
 * The value column follows the operator's right 11 at construction and on every show. When the
 * owner closes, this window closes too.
 */
#include "windows/tbbkcdtbhz.h"

#include "data_module.h"
#include "rights.h"
#include "stock_figures.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

namespace zq {

TBBKCDTBHZ::TBBKCDTBHZ(QWidget* owner) : ReportTableWindow(QStringLiteral("TBBKCDTBHZ"), QStringLiteral("库存明细汇总"), owner)
{
    // Qt::Window makes this a top-level window while owner stays its parent, so Of finds it among
    // the owner's direct children.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    // The window is freed on close, so the next Open builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    SpeedButton4 = addTool("SpeedButton4", "导出[&O]", &TBBKCDTBHZ::SpeedButton4Click);
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);
    QHBoxLayout* bar = addBar();
    bar->addWidget(new QLabel(QStringLiteral("汇总方式："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Being editable, the combo can hold text that matches none of the three items;
    // ComboBox1Change and SpeedButton1Click handle that case.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("按类别"), QStringLiteral("按其他属性"), QStringLiteral("按备注")});
    ComboBox1->setCurrentIndex(0);
    bar->addWidget(ComboBox1);
    bar->addStretch(1);
    addGrid();
    ClientDataSet1 = new ReportTable(GroupedStockFields(ComboBox1->currentText()), this);
    ShowReportTable(*DBGridEh1, *ClientDataSet1);
    InstallEnterMovesFocus(this);

    resize(776, 482);
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window on the primary screen's free area, using the same 776 by 482 that was
        // given to resize.
        move(area.center() - QPoint(776 / 2, 482 / 2));
    }
    // Watching the owner lets eventFilter see the owner's close.
    if (owner)
        owner->installEventFilter(this);
    applyValueRight();
    ComboBox1Change();
    // The signal is connected only after the first ComboBox1Change call, so building the window
    // starts one sum and not two.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TBBKCDTBHZ::ComboBox1Change);
}

TBBKCDTBHZ* TBBKCDTBHZ::Of(QWidget* owner)
{
    if (!owner)
        return nullptr;
    // Only direct children count, and a window already closing is skipped, so a press during a
    // close builds a fresh window.
    for (TBBKCDTBHZ* w : owner->findChildren<TBBKCDTBHZ*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->closing_)
            return w;
    return nullptr;
}

TBBKCDTBHZ* TBBKCDTBHZ::Open(QWidget* owner)
{
    TBBKCDTBHZ* w = Of(owner);
    if (!w)
        w = new TBBKCDTBHZ(owner);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// Without other right 11 the value stays hidden, as in the stock view that opens this.
void TBBKCDTBHZ::applyValueRight()
{
    const bool seesValue = RightInText(CurrentOperatorRightsOrTell(this), QStringLiteral("11"));
    // The table field and the grid column are switched together, so ZJE is visible only to
    // operators with right 11.
    ClientDataSet1->setFieldVisible(QStringLiteral("ZJE"), seesValue);
    DBGridEh1->setColumnHidden(QStringLiteral("ZJE"), !seesValue);
}

void TBBKCDTBHZ::showEvent(QShowEvent* event)
{
    ReportTableWindow::showEvent(event);
    applyValueRight();
    // Every show, including one repeated through Open, refreshes the right and then recomputes.
    SpeedButton1Click();
}

void TBBKCDTBHZ::closeEvent(QCloseEvent* event)
{
    // Setting closing_ before the base close makes Of skip this window and stops eventFilter from
    // calling close a second time.
    closing_ = true;
    ReportTableWindow::closeEvent(event);
}

bool TBBKCDTBHZ::eventFilter(QObject* watched, QEvent* event)
{
    // The stock view closes: so does this window, and the next press starts afresh.
    if (watched == parent() && event->type() == QEvent::Close && !closing_)
        close();
    return ReportTableWindow::eventFilter(watched, event);
}

void TBBKCDTBHZ::ComboBox1Change()
{
    const QString text = ComboBox1->currentText();
    const QString column = GroupedStockColumn(text);
    // Text that names no known grouping keeps the previous column, while the label still takes the
    // typed text.
    if (!column.isEmpty())
        column_ = column;
    ClientDataSet1->clear();
    ClientDataSet1->setFieldLabel(QStringLiteral("MC"), text);
    // The grid is shown again after the label change so its header picks up the new label.
    ShowReportTable(*DBGridEh1, *ClientDataSet1);
    SpeedButton1Click();
}

void TBBKCDTBHZ::SpeedButton1Click()
{
    // Empty combo text clears the table and warns instead of summing.
    if (ComboBox1->currentText().isEmpty()) {
        ClientDataSet1->clear();
        dialogs().message(this, HintColonCaption, QStringLiteral("请选择汇总方式！"), MsgIcon::Warning);
        return;
    }
    // column_ is copied so the worker never reads a member that the window thread may change.
    const QString column = column_;
    fillInBackground(
        *ClientDataSet1, [column](Database& db, ReportTable& table, ReadProgress&) { FillGroupedStockTotals(db, table, column); },
        {SpeedButton4, ComboBox1}, {}, [this] { ClientDataSet1->clear(); });
}

void TBBKCDTBHZ::SpeedButton4Click()
{
    exportTable(*ClientDataSet1);
}

}  // namespace zq

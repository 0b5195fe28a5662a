/*
 * Shows today's cash for each document kind, plus the day's cash income, in nine read-only boxes
 * named Edit1 to Edit9. The figures are computed once, on the first show, inside runBusy; later
 * shows keep them. The window sizes itself to fixed values and ignores what the layout would ask
 * for.
 */
#include "windows/tbbrb.h"

#include "data_module.h"
#include "money_figures.h"
#include "shell/clock.h"
#include "ui/window_habits.h"

#include <QFormLayout>
#include <QLineEdit>

namespace zq {

Tbbrb::Tbbrb(QWidget* parent) : ReportTableWindow(QStringLiteral("Tbbrb"), QStringLiteral("现金日报表"), parent)
{
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);
    auto* form = new QFormLayout;
    const char* labels[] = {"采购入库单：", "采购退货单：", "销售出库单：", "销售退货单：", "收款单：",
                            "付款单：",     "其他收入单：", "其它支出单：", "本日现金收入："};
    for (int i = 0; i < 9; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        e->setReadOnly(true);
        form->addRow(QString::fromUtf8(labels[i]), e);
    }
    outer_->addLayout(form);
    addBusyLine();
    outer_->addStretch(1);
    // The window keeps the fixed sizes it gives itself, whatever its panels would ask.
    outer_->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    resize(320, 515);
    InstallEnterMovesFocus(this);
}

QLineEdit* Tbbrb::box(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

void Tbbrb::showEvent(QShowEvent* event)
{
    ReportTableWindow::showEvent(event);
    // computed_ makes every later show reuse the first figures, so nothing is read again.
    if (!computed_) {
        computed_ = true;
        compute();
    }
}

void Tbbrb::compute()
{
    DailyCashFigures f;
    // The day comes from Clock, so the report covers the date on which the window first appears.
    runBusy([&] { f = DailyCash(db(), Clock::instance().today()); }, {});
    // The boxes Edit1..Edit9 top to bottom, as their captions.
    const Decimal shown[] = {f.purchases, f.purchaseReturns, f.sales,    f.salesReturns, f.receipts,
                             f.payments,  f.otherIncome,     f.expenses, f.dayCash};
    // box() finds each box by object name, so these names must match the Edit%1 names given in the
    // constructor.
    for (int i = 0; i < 9; ++i)
        box(QStringLiteral("Edit%1").arg(i + 1))->setText(FormatMoney(shown[i]));
}

}  // namespace zq

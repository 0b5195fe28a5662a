/*
 * Builds the goods sales ranking window: a date range, three exclusive rank choices and a grid in
 * goods-code order. 汇总 fills the table in a background job whose last callback empties the table.
 * Picking a rank choice ranks the current rows by its field, but only when it differs from the
 * choice ranked last. Whether profit appears, as a column and as the third choice, depends on
 * other right 10, which is checked once when the window is built.
 */
#include "windows/tbbxsdmxtj.h"

#include "data_module.h"
#include "rights.h"
#include "sales_statistics.h"
#include "ui/data_grid.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>

namespace zq {

Tbbxsdmxtj::Tbbxsdmxtj(QWidget* parent)
    : ReportTableWindow(QStringLiteral("Tbbxsdmxtj"), QStringLiteral("商品销售排行"), parent)
{
    SpeedButton1 = addTool("SpeedButton1", "汇总[&H]", &Tbbxsdmxtj::SpeedButton1Click);
    SpeedButton4 = addTool("SpeedButton4", "导出[&O]", &Tbbxsdmxtj::SpeedButton4Click);
    SpeedButton5 = addToolButton("SpeedButton5", "设计[&J]");  // shown, does nothing
    SpeedButton3 = addTool("SpeedButton3", "打印[&P]", &Tbbxsdmxtj::SpeedButton3Click);
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);

    QHBoxLayout* bar = addBar();
    addDateRange(bar);
    // Adding the three radios to one QButtonGroup makes them exclusive; none starts checked.
    auto* group = new QButtonGroup(this);
    const char* names[] = {"RadioButton1", "RadioButton2", "RadioButton3"};
    const char* texts[] = {"销售数排行", "销售金额排行", "销售利润排行"};
    QRadioButton** radios[] = {&RadioButton1, &RadioButton2, &RadioButton3};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(texts[i]), this);
        r->setObjectName(QString::fromLatin1(names[i]));
        group->addButton(r);
        bar->addWidget(r);
        *radios[i] = r;
        connect(r, &QRadioButton::clicked, this, [this, r] { RadioButton1Click(r); });
    }
    bar->addStretch(1);
    addGrid();

    // Without other right 10 the profit is neither shown nor ranked by.
    bool seesProfit = false;
    // A database error during the right check counts as having no right, so the window still
    // opens, without profit.
    try {
        seesProfit = SqlQxHasRight(QStringLiteral("10"));
    } catch (const DbError&) {
        seesProfit = false;
    }
    RadioButton3->setVisible(seesProfit);
    // The same flag decides the table's field set, so the hidden choice and the missing profit
    // column always go together.
    ClientDataSet1 = new ReportTable(SalesRankingFields(seesProfit), this);
    ClientDataSet1->setOrder(QStringLiteral("SPBM"));
    ShowReportTable(*DBGridEh1, *ClientDataSet1);
}

void Tbbxsdmxtj::SpeedButton1Click()
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // Only the dates are captured, so the worker never reads a widget.
    fillInBackground(
        *ClientDataSet1, [from, to](Database& db, ReportTable& table, ReadProgress& progress) {
            FillSalesRanking(db, table, from, to, &progress);
        },
        {SpeedButton1, SpeedButton3, SpeedButton4, RadioButton1, RadioButton2, RadioButton3}, {},
        [this] { ClientDataSet1->clear(); });
}

// Only a change of the choice ranks; a new 汇总 leaves the ranks empty until then.
void Tbbxsdmxtj::RadioButton1Click(QRadioButton* chosen)
{
    if (chosen == ranked_)
        return;
    ranked_ = chosen;
    // Any button other than RadioButton1 or RadioButton2 ranks by SXML. That button is
    // RadioButton3, which is hidden, and so cannot be clicked, without right 10.
    const QString field = chosen == RadioButton1   ? QStringLiteral("SXSL")
                          : chosen == RadioButton2 ? QStringLiteral("SXJE")
                                                   : QStringLiteral("SXML");
    RankSalesBy(*ClientDataSet1, field);
}

void Tbbxsdmxtj::SpeedButton3Click()
{
    printTable(*ClientDataSet1, true);
}

void Tbbxsdmxtj::SpeedButton4Click()
{
    exportTable(*ClientDataSet1);
}

}  // namespace zq

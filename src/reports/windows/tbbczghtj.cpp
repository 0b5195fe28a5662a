/*
 * Builds the rental summary window: a tool bar, a date range, four exclusive state choices, a
 * code-or-name filter, and a grid over a table ordered by goods code. Pressing 汇总, or picking a
 * different state, reads the chosen state's rows for the date range on a worker and hands them to
 * the table. The filter only narrows the rows the table already holds.
 */
#include "windows/tbbczghtj.h"

#include "data_module.h"
#include "sales_statistics.h"
#include "ui/data_grid.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace zq {

Tbbczghtj::Tbbczghtj(QWidget* parent)
    : ReportTableWindow(QStringLiteral("Tbbczghtj"), QStringLiteral("出租情况汇总表"), parent)
{
    SpeedButton1 = addTool("SpeedButton1", "汇总[&H]", &Tbbczghtj::SpeedButton1Click);
    SpeedButton4 = addTool("SpeedButton4", "导出[&O]", &Tbbczghtj::SpeedButton4Click);
    SpeedButton3 = addTool("SpeedButton3", "打印[&P]", &Tbbczghtj::SpeedButton3Click);
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);

    QHBoxLayout* bar = addBar();
    addDateRange(bar);
    auto* group = new QButtonGroup(this);
    const char* names[] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"};
    const char* texts[] = {" 仅预约", " 已出租未归还", " 待清洗", " 损坏"};
    QRadioButton** radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(texts[i]), this);
        r->setObjectName(QString::fromLatin1(names[i]));
        group->addButton(r);
        bar->addWidget(r);
        *radios[i] = r;
        // Every radio goes through RadioButton1Click with its own pointer, so one handler tells
        // the four apart.
        connect(r, &QRadioButton::clicked, this, [this, r] { RadioButton1Click(r); });
    }
    RadioButton1->setChecked(true);
    // chosen_ starts on the checked first radio, so clicking it again does not rerun the sum.
    chosen_ = RadioButton1;
    bar->addStretch(1);

    QHBoxLayout* filter = addBar();
    filter->addWidget(new QLabel(QStringLiteral("过滤："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    filter->addWidget(Edit1, 1);
    connect(Edit1, &QLineEdit::textChanged, this, &Tbbczghtj::Edit1Change);
    addGrid();

    ClientDataSet1 = new ReportTable(RentalStatisticsFields(), this);
    ClientDataSet1->setOrder(QStringLiteral("SPBM"));
    ShowReportTable(*DBGridEh1, *ClientDataSet1);
}

void Tbbczghtj::SpeedButton1Click()
{
    // Anything other than radios 2 to 4 falls through to BookedOnly, which covers the first radio.
    const RentalState state = chosen_ == RadioButton2   ? RentalState::RentedOut
                              : chosen_ == RadioButton3 ? RentalState::AwaitingWash
                              : chosen_ == RadioButton4 ? RentalState::Damaged
                                                        : RentalState::BookedOnly;
    // The dates are read on the window thread and captured by value, because the fill runs on a
    // worker.
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // The radios are disabled along with the buttons, so the state cannot change mid-read. A
    // failed read empties the table instead of leaving earlier rows.
    fillInBackground(
        *ClientDataSet1,
        [state, from, to](Database& db, ReportTable& table, ReadProgress&) {
            FillRentalStatistics(db, table, state, from, to);
        },
        {SpeedButton1, SpeedButton3, SpeedButton4, RadioButton1, RadioButton2, RadioButton3, RadioButton4}, {},
        [this] { ClientDataSet1->clear(); });
}

void Tbbczghtj::RadioButton1Click(QRadioButton* chosen)
{
    // A click on the state already chosen does nothing. A new state is summed straight away.
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    SpeedButton1Click();
}

void Tbbczghtj::Edit1Change()
{
    // Only the filter changes here, and no new read starts.
    ClientDataSet1->setFilter(CodeOrNameContains(Edit1->text()));
}

void Tbbczghtj::SpeedButton3Click()
{
    printTable(*ClientDataSet1, false);
}

void Tbbczghtj::SpeedButton4Click()
{
    exportTable(*ClientDataSet1);
}

}  // namespace zq

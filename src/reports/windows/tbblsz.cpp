/*
 * Builds the cash journal window: a date range, two sort choices, a filter for zero-amount rows, a
 * grid of journal rows and nine read-only boxes. The boxes hold income, expense and balance for
 * three groups: carried in, within the range, and carried out. 汇总 empties the grid and the boxes,
 * then reads the journal and fills the table inside a background job. That job returns a closure
 * that writes the nine totals afterwards. The sort and filter act on the table already filled, so
 * they never start a new read. Print and design hand over that table, plus the nine boxes and the
 * two dates as template variables.
 */
#include "windows/tbblsz.h"

#include "data_module.h"
#include "print_templates.h"
#include "shell/clock.h"
#include "ui/data_grid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace zq {

namespace {
// The print button looks its template up by kTemplate and the design button by kDesignTemplate, so
// the two codes are kept as separate strings.
const QString kTemplate = QStringLiteral("bb_LSZ");
const QString kDesignTemplate = QStringLiteral("bb_lsz");
}  // namespace

Tbblsz::Tbblsz(QWidget* parent) : ReportTableWindow(QStringLiteral("Tbblsz"), QStringLiteral("流水账查询"), parent)
{
    SpeedButton1 = addTool("SpeedButton1", "汇总[&H]", &Tbblsz::SpeedButton1Click);
    SpeedButton4 = addTool("SpeedButton4", "导出[&O]", &Tbblsz::SpeedButton4Click);
    SpeedButton5 = addTool("SpeedButton5", "设计[&J]", &Tbblsz::SpeedButton5Click);
    SpeedButton3 = addTool("SpeedButton3", "打印[&P]", &Tbblsz::SpeedButton3Click);
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);
    QHBoxLayout* bar = addBar();
    addDateRange(bar);
    // RadioButton1 starts checked to match the ID order the table is given below;
    // RadioButton1Click keeps the two in step afterwards.
    RadioButton1 = new QRadioButton(QStringLiteral("按单号排序"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("按单据类型排序"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    CheckBox1 = new QCheckBox(QStringLiteral("不显示金额为零的项目"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    bar->addWidget(RadioButton1);
    bar->addWidget(RadioButton2);
    bar->addWidget(CheckBox1);
    bar->addStretch(1);
    // Both radios run one handler, which reads only RadioButton2, so a click on either one
    // re-applies whichever order is now chosen.
    connect(RadioButton1, &QRadioButton::clicked, this, &Tbblsz::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tbblsz::RadioButton1Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tbblsz::CheckBox1Click);
    addGrid();

    // The nine boxes sit three to a row, each label followed by its box. For example, i = 4 (ZC)
    // goes to row 4/3 = 1, with its label in column 2 and the box in column 3, so each row reads
    // income, expense, balance.
    auto* figures = new QGridLayout;
    const char* labels[] = {"承上结余收入金额：",   "承上结余支出金额：",   "承上结余余额：",
                            "日期范围内收入金额：", "日期范围内支出金额：", "日期范围内余额：",
                            "承下结余收入金额：",   "承下结余支出金额：",   "承下结余余额："};
    const char* names[] = {"CSSR", "CSZC", "CSYE", "SR", "ZC", "YE", "CXSR", "CXZC", "CXYE"};
    // names and boxes share one index, so each member pointer gets the box whose object name
    // matches it; variables() later keys the print values by that object name.
    QLineEdit** boxes[] = {&CSSR, &CSZC, &CSYE, &SR, &ZC, &YE, &CXSR, &CXZC, &CXYE};
    for (int i = 0; i < 9; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(names[i]));
        e->setReadOnly(true);
        *boxes[i] = e;
        figures->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i / 3, (i % 3) * 2);
        figures->addWidget(e, i / 3, (i % 3) * 2 + 1);
    }
    outer_->addLayout(figures);

    // The table stays empty, in ID order, until the first 汇总.
    ClientDataSet1 = new ReportTable(JournalFields(), this);
    ClientDataSet1->setOrder(QStringLiteral("ID"));
    ShowReportTable(*DBGridEh1, *ClientDataSet1);
}

void Tbblsz::SpeedButton1Click()
{
    // The dates and today are read here, on the window's side, and captured by value, so the
    // worker lambda never touches a widget.
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    const QDate today = Clock::instance().today();
    // A click while a read is running does nothing, and the earlier rows and totals stay on
    // screen.
    if (isBusy())
        return;
    // The grid and the boxes are emptied before the read, so figures from the previous range never
    // appear next to a range that is still loading.
    ClientDataSet1->clear();
    for (QLineEdit* e : {CSSR, CSZC, CSYE, SR, ZC, YE, CXSR, CXZC, CXYE})
        e->clear();
    // The table is built once on the worker, in the order and under the filter the
    // window shows, and handed over whole.
    fillInBackgroundThen(
        *ClientDataSet1,
        [this, from, to, today](Database& db, ReportTable& table, ReadProgress& progress) {
            const Journal journal = ReadJournal(db, from, to, today, &progress);
            progress.check();
            FillJournal(table, journal.rows);
            const JournalBalances& b = journal.balances;
            // The three totals are copied out of the journal so that the returned closure holds
            // plain values and nothing inside the worker's data.
            const JournalTotals range = b.range, in = b.carriedIn, out = b.carriedOut;
            // Only this closure writes the boxes, after the table has been filled. Each balance
            // box shows balance() of its own group.
            return std::function<void()>([this, range, in, out] {
                SR->setText(range.income.toPlainString());
                ZC->setText(range.expense.toPlainString());
                YE->setText(range.balance().toPlainString());
                CSSR->setText(in.income.toPlainString());
                CSZC->setText(in.expense.toPlainString());
                CSYE->setText(in.balance().toPlainString());
                CXSR->setText(out.income.toPlainString());
                CXZC->setText(out.expense.toPlainString());
                CXYE->setText(out.balance().toPlainString());
            });
        },
        {SpeedButton1, SpeedButton3, SpeedButton4, RadioButton1, RadioButton2, CheckBox1});
}

void Tbblsz::RadioButton1Click()
{
    // Sorting happens again on the rows already read, with no database access; the totals boxes
    // are left untouched.
    ClientDataSet1->setOrder(RadioButton2->isChecked() ? QStringLiteral("DJLX") : QStringLiteral("ID"));
}

void Tbblsz::CheckBox1Click()
{
    // An empty Predicate is passed when the box is unchecked. The nine totals keep their
    // full-range figures either way.
    ClientDataSet1->setFilter(CheckBox1->isChecked() ? NonZeroJournalRows() : ReportTable::Predicate());
}

QHash<QString, QVariant> Tbblsz::variables() const
{
    QHash<QString, QVariant> v;
    for (QLineEdit* e : {CSSR, CSZC, CSYE, SR, ZC, YE, CXSR, CXZC, CXYE}) {
        // A box whose text does not parse goes to the template as 0 instead of stopping the print.
        const auto n = Decimal::parse(e->text());
        // Each value is keyed by the box's object name, so the template sees CSSR through CXYE.
        v.insert(e->objectName(), n ? QVariant(n->toDouble()) : QVariant(0));
    }
    // The shipped template prints "日期：[CSRQ] 至 [CXRQ]": the range of the journal.
    v.insert(QStringLiteral("CSRQ"), DateTimePicker1->date());
    v.insert(QStringLiteral("CXRQ"), DateTimePicker2->date());
    return v;
}

void Tbblsz::SpeedButton3Click()
{
    TemplatePrint job;
    job.code = kTemplate;
    job.kind = PrintWindowKind::List;
    // The print reads the same table object the grid shows, together with the figures and dates
    // from variables().
    job.master = ClientDataSet1->dataSet();
    job.variables = variables();
    job.caption = windowTitle();
    job.parent = this;
    PrintWithTemplate(job);
}

void Tbblsz::SpeedButton5Click()
{
    TemplatePrint job;
    job.master = ClientDataSet1->dataSet();
    job.variables = variables();
    // For design only master and variables are filled in, because the template code is passed to
    // DesignTemplate directly.
    DesignTemplate(kDesignTemplate, this, true, TemplateContext(job));
}

void Tbblsz::SpeedButton4Click()
{
    exportTable(*ClientDataSet1);
}

}  // namespace zq

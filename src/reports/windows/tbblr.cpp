/*
 * Builds the profit and cash query window: a date range with a 详细 switch, a busy line, and
 * read-only boxes in expense, income, rental and summary panels. 汇总 clears the boxes, computes
 * ProfitFigures for the range on a worker, and writes each filled figure into the box that
 * kFigureBoxes names for it. The switch hides or shows the first three panels and resizes the
 * window. Print and design both hand the same variables, taken from box texts and the dates, to
 * the one template file.
 */
#include "windows/tbblr.h"

#include "data_module.h"
#include "print_templates.h"
#include "shell/clock.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <stdexcept>

namespace zq {

namespace {

// Print and design both use this template file name.
const QString kTemplateFile = QStringLiteral("利润报表打印格式.frf");
// These are the usual width of both views and the heights of the detail and short views; viewSize
// exceeds them only when the layout needs more room.
constexpr int kWidth = 700;
constexpr int kDetailHeight = 630;
constexpr int kShortHeight = 199;

// One row of a panel: its label and the boxes of its columns (empty: no box there).
struct PanelRow {
    const char* label;
    // There is one entry per heading column, five in all; a null entry leaves that cell empty.
    const char* boxes[5];
};

using P = ProfitFigure;

// The box that shows each figure.
const std::pair<ProfitFigure, const char*> kFigureBoxes[] = {
    {P::PurchaseTotal, "Edit1"},
    {P::PurchaseCash, "Edit2"},
    {P::PurchaseArrears, "Edit3"},
    {P::SalesReturnTotal, "Edit12"},
    {P::SalesReturnCash, "Edit11"},
    {P::SalesReturnArrears, "Edit10"},
    {P::SalesReturnProfit, "Edit17"},
    {P::ExpenseTotal, "Edit16"},
    {P::ExpenseCash, "Edit14"},
    {P::PaymentsCash, "Edit25"},
    {P::PurchaseReturnTotal, "Edit4"},
    {P::PurchaseReturnCash, "Edit9"},
    {P::PurchaseReturnArrears, "Edit13"},
    {P::SalesTotal, "Edit5"},
    {P::SalesCash, "Edit8"},
    {P::SalesArrears, "Edit15"},
    {P::SalesProfit, "Edit18"},
    {P::SalesStoredValueCardVouchers, "Edit27"},
    {P::OtherIncomeTotal, "Edit6"},
    {P::OtherIncomeCash, "Edit7"},
    {P::TopUpTotal, "Edit24"},
    {P::TopUpCash, "Edit23"},
    {P::ReceiptsCash, "Edit26"},
    {P::RentalBookingReceipts, "CZ_Edit02"},
    {P::RentalRentingReceipts, "CZ_Edit03"},
    {P::RentalReturnReceipts, "CZ_Edit04"},
    {P::RentalDepositTotal, "CZ_Edit05"},
    {P::RentalRentTotal, "CZ_Edit08"},
    {P::RentalDepositSettled, "CZ_Edit06"},
    {P::RentalRentSettled, "CZ_Edit09"},
    {P::RentalDepositLeft, "CZ_Edit07"},
    {P::RentalRentLeft, "CZ_Edit10"},
    {P::RentalReceipts, "CZ_Edit01"},
    {P::RentalCash, "CZ_Edit11"},
    {P::RentalStoredValue, "CZ_Edit12"},
    {P::RentalOtherMethods, "CZ_Edit13"},
    {P::SummaryTotal, "Edit19"},
    {P::SummaryCash, "Edit20"},
    {P::SummaryArrears, "Edit21"},
    {P::SummaryProfit, "Edit22"},
};
// The assert requires as many entries as there are figures. Duplicates are not checked, and
// box(figure) takes the first match.
static_assert(std::size(kFigureBoxes) == kProfitFigureCount);

}  // namespace

Tbblr::Tbblr(QWidget* parent) : ReportTableWindow(QStringLiteral("Tbblr"), QStringLiteral("利润、现金查询"), parent)
{
    SpeedButton1 = addTool("SpeedButton1", "汇总[&H]", &Tbblr::SpeedButton1Click);
    SpeedButton2 = addTool("SpeedButton2", "退出[&E]", &QWidget::close);
    SpeedButton5 = addTool("SpeedButton5", "设计[&J]", &Tbblr::SpeedButton5Click);
    SpeedButton3 = addTool("SpeedButton3", "打印[&P]", &Tbblr::SpeedButton3Click);
    QHBoxLayout* bar = addBar();
    addDateRange(bar, QStringLiteral("开单日期："));
    CheckBox1 = new QCheckBox(QStringLiteral("详细"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    bar->addWidget(CheckBox1);
    bar->addStretch(1);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tbblr::CheckBox1Click);
    addBusyLine();

    // Every figure box is read-only, and SpeedButton1Click relies on that to find the boxes it
    // clears.
    auto newBox = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    // Row 0 holds the five headings in columns 1 to 5 and each row's label goes in column 0, so
    // box c sits under heading c.
    auto documentPanel = [&](const char* name, const char* title, std::initializer_list<PanelRow> rows) {
        auto* g = new QGroupBox(QString::fromUtf8(title), this);
        g->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(g);
        const char* heads[] = {"总金额", "现金", "欠款", "利润", "充值、刷卡、代金券"};
        for (int c = 0; c < 5; ++c)
            grid->addWidget(new QLabel(QString::fromUtf8(heads[c]), g), 0, c + 1);
        int r = 1;
        for (const PanelRow& row : rows) {
            grid->addWidget(new QLabel(QString::fromUtf8(row.label), g), r, 0);
            for (int c = 0; c < 5; ++c)
                if (row.boxes[c])
                    grid->addWidget(newBox(row.boxes[c]), r, c + 1);
            // Only the row whose profit box is Edit17, the sales return row, gets the （负值） note in
            // column 6. A null box is compared as an empty string.
            if (QString::fromLatin1(row.boxes[3] ? row.boxes[3] : "") == QStringLiteral("Edit17"))
                grid->addWidget(new QLabel(QStringLiteral("（负值）"), g), r, 6);
            ++r;
        }
        // Panels join the outer layout in build order: expense, income, rental, summary.
        outer_->addWidget(g);
        return g;
    };
    GroupBox1 = documentPanel("GroupBox1", " 支出情况 ",
                              {{"采购入库单：", {"Edit1", "Edit2", "Edit3", nullptr, nullptr}},
                               {"销售退货单：", {"Edit12", "Edit11", "Edit10", "Edit17", nullptr}},
                               {"费用支出单：", {"Edit16", "Edit14", nullptr, nullptr, nullptr}},
                               {"付款单：", {nullptr, "Edit25", nullptr, nullptr, nullptr}}});
    GroupBox2 = documentPanel("GroupBox2", " 收入情况 ",
                              {{"采购退货单：", {"Edit4", "Edit9", "Edit13", nullptr, nullptr}},
                               {"销售出库单：", {"Edit5", "Edit8", "Edit15", "Edit18", "Edit27"}},
                               {"其他收入单：", {"Edit6", "Edit7", nullptr, nullptr, nullptr}},
                               {"充值：", {"Edit24", "Edit23", nullptr, nullptr, nullptr}},
                               {"收款单：", {nullptr, "Edit26", nullptr, nullptr, nullptr}}});

    auto labelledPanel = [&](const char* name, const char* title, int columns,
                             std::initializer_list<std::pair<const char*, const char*>> items) {
        auto* g = new QGroupBox(QString::fromUtf8(title), this);
        g->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(g);
        int i = 0;
        for (const auto& [label, name2] : items) {
            // Items run across then down. With 4 columns, index 4 goes to row 1 with its label in
            // column 0 and its box in column 1; index 6 goes to row 1 with columns 4 and 5.
            grid->addWidget(new QLabel(QString::fromUtf8(label), g), i / columns, (i % columns) * 2);
            grid->addWidget(newBox(name2), i / columns, (i % columns) * 2 + 1);
            ++i;
        }
        outer_->addWidget(g);
        return g;
    };
    // The thirteen rental items fill four rows, and the last row holds only 剩余租金.
    GroupBox3 = labelledPanel("GroupBox3", "出租归还收入", 4,
                              {{"共收：", "CZ_Edit01"}, {"现金：", "CZ_Edit11"}, {"抵扣充值：", "CZ_Edit12"},
                               {"其他：", "CZ_Edit13"}, {"预约收款：", "CZ_Edit02"}, {"出租收款：", "CZ_Edit03"},
                               {"归还收款：", "CZ_Edit04"}, {"押金合计：", "CZ_Edit05"}, {"已结押金：", "CZ_Edit06"},
                               {"剩余押金：", "CZ_Edit07"}, {"租金合计：", "CZ_Edit08"}, {"已结租金：", "CZ_Edit09"},
                               {"剩余租金：", "CZ_Edit10"}});
    GroupBox4 = labelledPanel("GroupBox4", " 汇总情况 ", 4,
                              {{"总金额：", "Edit19"}, {"现金：", "Edit20"}, {"欠款：", "Edit21"}, {"利润：", "Edit22"}});
    QFont big = GroupBox4->font();
    big.setBold(true);
    // The summary boxes get a bold font four points larger than the panel's own.
    big.setPointSize(big.pointSize() + 4);
    for (QLineEdit* e : GroupBox4->findChildren<QLineEdit*>())
        e->setFont(big);
    outer_->addStretch(1);
    // The window keeps the sizes it gives itself, whatever its panels would ask.
    outer_->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    // The window starts in the short view, which also hides the first three panels.
    resize(viewSize(false));
    InstallEnterMovesFocus(this);
}

// The short view holds the dates and the summary only: the rental panel's four rows of
// figures cannot be read in its height, so they come with the details. Either view is
// its usual size, or taller where the desktop's font needs it.
QSize Tbblr::viewSize(bool detail)
{
    // Visibility is set and the layout invalidated first, so totalMinimumSize counts only the
    // panels now shown.
    GroupBox1->setVisible(detail);
    GroupBox2->setVisible(detail);
    GroupBox3->setVisible(detail);
    outer_->invalidate();
    const QSize need = outer_->totalMinimumSize();
    // For example, a short view asking for 680 by 240 becomes 700 by 240, and a detail view asking
    // for 690 by 600 stays at 700 by 630.
    return {qMax(kWidth, need.width()), qMax(detail ? kDetailHeight : kShortHeight, need.height())};
}

QLineEdit* Tbblr::box(const QString& name) const
{
    // The box is looked up by object name among all descendants, giving null when no box has that
    // name.
    return findChild<QLineEdit*>(name);
}

QLineEdit* Tbblr::box(ProfitFigure figure) const
{
    // This is a linear search of the table, giving null for a figure that has no entry.
    for (const auto& [f, name] : kFigureBoxes)
        if (f == figure)
            return box(QString::fromLatin1(name));
    return nullptr;
}

void Tbblr::showEvent(QShowEvent* event)
{
    ReportTableWindow::showEvent(event);
    // Only the first show sets both dates to today; later shows keep whatever dates the user
    // chose.
    if (shown_)
        return;
    shown_ = true;
    const QDate today = Clock::instance().today();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
}

void Tbblr::CheckBox1Click()
{
    const QSize size = viewSize(CheckBox1->isChecked());
    // resizeInFrame resizes the work-area frame too, so the frame keeps fitting the window's new
    // size.
    resizeInFrame(size.width(), size.height());
}

void Tbblr::SpeedButton1Click()
{
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // Clearing every read-only box, which means every figure box, stops figures from the previous
    // run sitting beside new ones.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->isReadOnly())
            e->clear();
    // A failing sum stops here: its message, and the figures read so far stay.
    struct Read {
        ProfitFigures figures;
        QString failure;
    };
    runInBackground<Read>(
        [from, to](Database& db, ReadProgress& progress) {
            Read r;
            try {
                r.figures.Compute(db, from, to, &progress);
            } catch (const DbError& e) {
                // A DbError during a stop is rethrown so the read ends as a stop and leaves the
                // window as it was. Other data-layer errors become the message.
                if (progress.stopRequested())
                    throw;
                r.failure = e.message();
            } catch (const std::overflow_error&) {
                r.failure = QStringLiteral("金额超出范围，无法汇总！");
            }
            // The failure travels in the result rather than as an exception, so show still runs
            // and the message comes after the boxes are written.
            return r;
        },
        [this](Read& r) {
            figures_ = std::move(r.figures);
            // Only the figures that filled() lists are written, and one without a box is skipped.
            // figures_ keeps the last result.
            for (ProfitFigure f : figures_.filled())
                if (QLineEdit* e = box(f))
                    e->setText(figures_.text(f));
            // A failure is shown as an error titled with the window caption.
            if (!r.failure.isNull())
                dialogs().message(this, windowTitle(), r.failure, MsgIcon::Error);
        },
        {SpeedButton1, SpeedButton3});
}

QHash<QString, QVariant> Tbblr::variables() const
{
    // Each variable is a box's current text, so printing before 汇总 passes whatever the boxes hold,
    // empty after a clear.
    auto text = [this](const char* name) { return QVariant(box(QString::fromLatin1(name))->text()); };
    // The keys are the template's variable names: kdrq1 and kdrq2 carry the dates as QDate, and
    // the rest carry strings.
    return {{QStringLiteral("JEHJ"), text("CZ_Edit01")}, {QStringLiteral("XJHJ"), text("CZ_Edit11")},
            {QStringLiteral("CZHJ"), text("CZ_Edit12")}, {QStringLiteral("QTHJ"), text("CZ_Edit13")},
            {QStringLiteral("YYSK"), text("CZ_Edit02")}, {QStringLiteral("CZSK"), text("CZ_Edit03")},
            {QStringLiteral("QXSK"), text("CZ_Edit04")}, {QStringLiteral("WTYJ"), text("CZ_Edit07")},
            {QStringLiteral("CZJE"), text("Edit23")},    {QStringLiteral("kdrq1"), DateTimePicker1->date()},
            {QStringLiteral("kdrq2"), DateTimePicker2->date()}};
}

// The fixed template: a missing file is reported, and nothing says "打印成功".
void Tbblr::SpeedButton3Click()
{
    TemplatePrint job;
    job.kind = PrintWindowKind::Document;
    job.variables = variables();
    job.caption = windowTitle();
    job.parent = this;
    // The print gets kind Document, the variables, the window title as caption and this window as
    // parent.
    PrintWithTemplateFile(kTemplateFile, job);
}

void Tbblr::SpeedButton5Click()
{
    TemplatePrint job;
    job.variables = variables();
    // Design gets only the variables, inside a TemplateContext, so the designer works with the
    // same names the print fills.
    DesignTemplateFile(kTemplateFile, this, TemplateContext(job));
}

}  // namespace zq

/*
 * Shows stock rows in a grid beside a category tree, and offers filtering, template printing,
 * design and Excel export. The first real show applies the operator's rights, then fills the tree,
 * whose selection runs HZ. HZ rebuilds the stock query from the current category and range and
 * reapplies the text filter. The rights rule which cost and value columns are shown, and shownRows
 * leaves the hidden ones out of what is printed or exported. The grid displays ADOQuery1 directly,
 * so every read and filter is seen at once.
 */
#include "windows/tkc_kcdtb.h"

#include "data_module.h"
#include "document_form.h"
#include "print_templates.h"
#include "rights.h"
#include "stock_view.h"
#include "table_print.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "windows/category_tree_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString TemplateCode = QStringLiteral("kc_kcdtb");

// The wait cursor while a statement holds the window thread.
class WaitCursor {
public:
    // Restoring in the destructor means the cursor comes back even when the statement throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TKC_KCDTB::TKC_KCDTB(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TKC_KCDTB"));
    setWindowTitle(QStringLiteral("库存明细表"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    SpeedButton2 = MakeToolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("设计[&J]"), bar);
    SpeedButton3 = MakeToolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("打印[&P]"), bar);
    SpeedButton4 = MakeToolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("导出[&O]"), bar);
    SpeedButton6 = MakeToolButton(this, QStringLiteral("SpeedButton6"), QStringLiteral("汇总[&H]"), bar);
    SpeedButton5 = MakeToolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("退出[&E]"), bar);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    bar->addWidget(Edit1);
    bar->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(StockViewRangeTexts());
    // The second range is preselected when there are at least two, otherwise the first.
    ComboBox2->setCurrentIndex(StockViewRangeTexts().size() > 1 ? 1 : 0);
    bar->addWidget(ComboBox2);
    BitBtn1 = MakeToolButton(this, QStringLiteral("BitBtn1"), QStringLiteral("汇总统计"), bar);
    bar->addStretch();
    outer->addLayout(bar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    TV_LB = new QTreeWidget(split);
    TV_LB->setObjectName(QStringLiteral("TV_LB"));
    TV_LB->setHeaderHidden(true);
    TV_LB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1 = new DataGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    split->addWidget(TV_LB);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});
    outer->addWidget(split, 1);

    QStringList fields;
    for (const StockViewColumn& c : StockViewColumns()) {
        const QString field = QString::fromLatin1(c.field);
        fields << field;
        DBGridEh1->setColumnTitle(field, QString::fromUtf8(c.label));
        // An empty format string leaves the column with the grid's default number format.
        if (*c.format)
            DBGridEh1->setNumberFormat(field, QString::fromLatin1(c.format));
        if (c.footerSum)
            DBGridEh1->setFooterSum(field);
    }
    DBGridEh1->setColumns(fields);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFooterVisible(true);
    // ADOQuery1 is a member held by value, and the grid keeps pointing at it for the window's
    // life.
    DBGridEh1->setRecordSet(&ADOQuery1);

    connect(SpeedButton2, &QToolButton::clicked, this, &TKC_KCDTB::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TKC_KCDTB::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TKC_KCDTB::SpeedButton4Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TKC_KCDTB::HZ);
    connect(SpeedButton5, &QToolButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QToolButton::clicked, this, &TKC_KCDTB::BitBtn1Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TKC_KCDTB::Edit1Change);
    // A change of range or of the tree's current item rereads the rows.
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { HZ(); });
    connect(TV_LB, &QTreeWidget::currentItemChanged, this, [this] { HZ(); });
    // A click on the already-current item doesn't change the selection, so this only moves back to
    // the first row without rereading.
    connect(TV_LB, &QTreeWidget::itemClicked, this, [this] {
        if (!ADOQuery1.isEmpty()) {
            ADOQuery1.first();
            DBGridEh1->setCurrentCell(0, QStringLiteral("BM"));
        }
    });
    // The grouped totals come alive once their window is there.
    BitBtn1->setEnabled(bool(DocumentHooks::instance().openGroupedStockTotals));
    InstallEnterMovesFocus(this);
}

TKC_KCDTB::~TKC_KCDTB()
{
    // The grid goes before the set it shows.
    delete DBGridEh1;
    // Members such as ADOQuery1 are destroyed before the QWidget base deletes its children, so the
    // grid must go here while its set still exists.
    DBGridEh1 = nullptr;
}

void TKC_KCDTB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows coming from the window system, such as restoring from minimized, reread neither rights
    // nor rows.
    if (event->spontaneous())
        return;
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    } else {
        // Later shows only reread the rights; the rows stay as they were.
        applyRights();
    }
}

void TKC_KCDTB::FormShow()
{
    // Rights first: the list that the tree's selection builds shows only what may be seen.
    applyRights();
    try {
        FillCategoryTree(TV_LB, db());  // selects the root, which rebuilds the list
    } catch (const std::exception& e) {
        dialogs().message(this, HintCaption, QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    // Tooltips carry each category's full text, which a narrow tree may cut off.
    for (QTreeWidgetItemIterator it(TV_LB); *it; ++it)
        (*it)->setToolTip(0, (*it)->text(0));
    if (!ADOQuery1.isEmpty())
        ADOQuery1.first();
}

void TKC_KCDTB::applyRights()
{
    // Read afresh by the operator's code each time the window is shown.
    const QString rights = CurrentOperatorRightsOrTell(this);
    // Right "10" governs the CBJJ column and right "11" the KCJE column along with its footer
    // total.
    seeCost_ = RightInText(rights, QStringLiteral("10"));
    seeValue_ = RightInText(rights, QStringLiteral("11"));
    DBGridEh1->setColumnHidden(QStringLiteral("CBJJ"), !seeCost_);
    DBGridEh1->setColumnHidden(QStringLiteral("KCJE"), !seeValue_);
    DBGridEh1->setFooterSum(QStringLiteral("KCJE"), seeValue_);
}

void TKC_KCDTB::HZ()
{
    // A tree item without a code, or no current item, passes "%" as the category.
    const QString code = CategoryCodeOf(TV_LB->currentItem());
    const StockViewQuery q =
        BuildStockViewQuery(StockViewRangeAt(ComboBox2->currentIndex()), code.isEmpty() ? QStringLiteral("%") : code);
    {
        // The wait cursor's scope ends before the filter and footer are redone.
        WaitCursor wait;
        try {
            ADOQuery1.openQuery(db(), q.sql, q.params);
        } catch (const std::exception& e) {
            // After a failed read the set is closed, so the old rows aren't left showing and the
            // count below becomes 0.
            ADOQuery1.close();
            dialogs().message(this, HintCaption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        }
    }
    // The filter stays in force over the new rows.
    Edit1Change();
    // The footer count uses totalRowCount, so it stays the same while the text filter narrows the
    // rows.
    const int count = ADOQuery1.isOpen() ? ADOQuery1.totalRowCount() : 0;
    DBGridEh1->setFooterText(QStringLiteral("BM"), QStringLiteral("合计:(%1条)").arg(count));
    if (!ADOQuery1.isEmpty()) {
        ADOQuery1.first();
        DBGridEh1->setCurrentCell(0, QStringLiteral("BM"));
    }
    DBGridEh1->refreshFooter();
}

void TKC_KCDTB::Edit1Change()
{
    // Typing before any successful read does nothing; HZ applies the text later.
    if (!ADOQuery1.isOpen())
        return;
    ADOQuery1.setContainsFilter(StockViewFilterFields(), Edit1->text());
    DBGridEh1->refreshFooter();
}

report::DataSetPtr TKC_KCDTB::shownRows() const
{
    using namespace report;
    auto ds = std::make_shared<MemoryDataSet>();
    QList<int> index;
    for (const StockViewColumn& c : StockViewColumns()) {
        const QString field = QString::fromLatin1(c.field);
        // What the operator may not see is not handed on at all, not even hidden.
        if ((field == QLatin1String("CBJJ") && !seeCost_) || (field == QLatin1String("KCJE") && !seeValue_))
            continue;
        // A column the query did not return gets index -1, and its cells below become empty
        // values.
        const int f = ADOQuery1.isOpen() ? ADOQuery1.fieldIndex(field) : -1;
        index << f;
        QVariantList values;
        for (int r = 0; f >= 0 && r < ADOQuery1.rowCount(); ++r)
            values << ADOQuery1.value(r, f);
        // Each column's type is guessed from its own values, so print and export see numbers as
        // numbers.
        ds->addField({field, QString::fromUtf8(c.label), GuessFieldType(values), true, QString::fromLatin1(c.format)});
    }
    const int rows = ADOQuery1.isOpen() ? ADOQuery1.rowCount() : 0;
    // Rows are copied by rowCount from the set as it stands, which is what the grid currently
    // shows.
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int f : index)
            row << (f >= 0 ? ADOQuery1.value(r, f) : QVariant());
        ds->addRow(row);
    }
    return ds;
}

void TKC_KCDTB::SpeedButton2Click()
{
    TemplatePrint job;
    job.master = shownRows();
    // Design runs against the same rows and columns as printing, so fields the operator can't see
    // are also missing from the designer.
    DesignTemplate(TemplateCode, this, true, TemplateContext(job));
}

void TKC_KCDTB::SpeedButton3Click()
{
    TemplatePrint job;
    job.code = TemplateCode;
    job.kind = PrintWindowKind::List;
    job.master = shownRows();
    job.caption = windowTitle();
    job.parent = this;
    PrintWithTemplate(job);
}

void TKC_KCDTB::SpeedButton4Click()
{
    // The export carries the window title as its heading, in 黑体 at size 18.
    ExportDataSetToExcel(*shownRows(), windowTitle(), QStringLiteral("黑体"), 18, this);
}

void TKC_KCDTB::BitBtn1Click()
{
    // The button is enabled only when this hook exists, and the check is kept here as well.
    if (DocumentHooks::instance().openGroupedStockTotals)
        DocumentHooks::instance().openGroupedStockTotals(this);
}

}  // namespace zq

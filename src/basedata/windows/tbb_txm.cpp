/*
 * Keeps a barcode label list for the logged-in user, with rows of goods code, name, model, count,
 * prices and barcode stored in BM_TXM under the user's code. Rows come from four sources: a typed
 * goods code, the code cell's button (the product picker), the stock of a chosen category, or a
 * goods receipt number. A typed code that matches several goods opens a private match list to ask
 * which one. Changing a row's barcode writes it back to the goods, except while the form itself is
 * filling the row. Printing first saves the list quietly, then hands the expanded rows to the TXM
 * template.
 */
#include "tbb_txm.h"

#include "data_module.h"
#include "db/search_text.h"
#include "label_rules.h"
#include "master_data_form.h"
#include "print_templates.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "windows/category_tree_widget.h"
#include "category_tree.h"
#include "windows/pickers.h"
#include "windows/host_window.h"
#include "windows/txspx.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& kCaption = HintColonCaption;
// More labels than a roll holds is a typing slip, not an order.
constexpr qint64 kMaxLabels = 99999;

// Field names are compared without regard to case, so "txm" and "TXM" both match.
bool isField(int field, const RecordSet& rs, const char* name)
{
    return rs.fieldName(field).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

TBB_TXM::TBB_TXM(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TBB_TXM"));
    setWindowTitle(QStringLiteral("条型码打印"));
    buildUi();
    loadCategories();

    // ID and XH stay hidden: ID holds the user code the list is opened by, and XH is the row's
    // sequence number that the set is ordered by.
    grid_->setColumns({QStringLiteral("ID"), QStringLiteral("XH"), QStringLiteral("SPBM"), QStringLiteral("SPMC"),
                       QStringLiteral("TXH"), QStringLiteral("SL"), QStringLiteral("LSJ"), QStringLiteral("SJ1"),
                       QStringLiteral("TXM")});
    grid_->setColumnHidden(QStringLiteral("ID"));
    grid_->setColumnHidden(QStringLiteral("XH"));
    const std::pair<const char*, const char*> titles[] = {{"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"TXH", "型号"},
                                                          {"SL", "数量"},       {"LSJ", "零售价"},   {"SJ1", "售价一"},
                                                          {"TXM", "条型码"}};
    for (const auto& [field, title] : titles)
        grid_->setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    grid_->setNumberFormat(QStringLiteral("LSJ"), MoneyNumberFormat);
    grid_->setNumberFormat(QStringLiteral("SJ1"), MoneyNumberFormat);
    // The SPBM cell gets an edit button; clicking it opens the product picker for that row through
    // codeButtonClicked.
    grid_->setEditButton(QStringLiteral("SPBM"));
    grid_->setEnterMovesToNextCell(true);
    connect(grid_, &DataGrid::editButtonClicked, this, [this](int row, int) { codeButtonClicked(row); });

    // Returning false keeps the typed text out of the cell; enterCode fills the row from the goods
    // it finds, or leaves the row unchanged when none is found.
    Query_ZB.setTextCheck(QStringLiteral("SPBM"), [this](int row, const QString& text) {
        // The row takes the goods' own code and values, never the typed text.
        enterCode(row, text.trimmed());
        return false;
    });
    // A count passes when it parses as a typed value and, if it is not empty, its whole label
    // count stays within kMaxLabels; an empty count (an invalid value) passes too.
    Query_ZB.setTextCheck(QStringLiteral("SL"), [](int, const QString& text) {
        QVariant v;
        return RecordSet::typedTextValue(text.trimmed(), true, true, v)
               && (!v.isValid() || WholeLabelCount(v) <= kMaxLabels);
    });
    // A new row's XH is the row count at that moment, so rows added to a list of 3 get 4, 5 and so
    // on, which keeps their order when the set is reloaded by XH.
    Query_ZB.setAfterInsert([this](int row) { Query_ZB.setValue(row, QStringLiteral("XH"), Query_ZB.rowCount()); });
    // Every value change passes through barcodeChanged, which acts only on the TXM field.
    connect(&Query_ZB, &RecordSet::valueChanged, this, &TBB_TXM::barcodeChanged);

    // Only the current user's rows are loaded, in XH order.
    Query_ZB.openTable(db(), QStringLiteral("BM_TXM"), QStringLiteral("ID = ?"), {dm().login.CurrentUserCode},
                       QStringLiteral("XH"));
    grid_->setRecordSet(&Query_ZB);
    resize(800, 500);
}

// The after-insert hook captures this form; clearing it here, with the grid already gone, keeps
// the hook from running once the form is being destroyed.
TBB_TXM::~TBB_TXM()
{
    delete grid_;
    grid_ = nullptr;
    Query_ZB.setAfterInsert({});
}

void TBB_TXM::buildUi()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);

    auto* bar1 = new QHBoxLayout;
    auto* categoryLabel = new QLabel(QStringLiteral("商品类别："), this);
    TSPLB = new QComboBox(this);
    TSPLB->setObjectName(QStringLiteral("TSPLB"));
    TSPLB->setMinimumWidth(160);
    categoryLabel->setBuddy(TSPLB);
    auto* generate = new QPushButton(QStringLiteral("提取库存"), this);
    generate->setObjectName(QStringLiteral("btGenerate"));
    connect(generate, &QPushButton::clicked, this, &TBB_TXM::btGenerateClick);
    DBNavigator1 = new DbNavigator(NavigatorButtons::Full, this);
    const std::pair<const char*, const char*> hints[] = {{"nbFirst", "首行"}, {"nbPrior", "上行"}, {"nbNext", "下行"},
                                                         {"nbLast", "尾行"},  {"nbInsert", "增加"}, {"nbDelete", "删除"}};
    for (const auto& [name, hint] : hints)
        DBNavigator1->button(QString::fromLatin1(name))->setToolTip(QString::fromUtf8(hint));
    // Every navigator move commits the cell being edited first, so a typed value is not lost when
    // the current row changes.
    const auto move = [this](void (RecordSet::*step)()) {
        grid_->commitEdit();
        (Query_ZB.*step)();
    };
    connect(DBNavigator1, &DbNavigator::first, this, [move] { move(&RecordSet::first); });
    connect(DBNavigator1, &DbNavigator::prior, this, [move] { move(&RecordSet::prior); });
    connect(DBNavigator1, &DbNavigator::next, this, [move] { move(&RecordSet::next); });
    connect(DBNavigator1, &DbNavigator::last, this, [move] { move(&RecordSet::last); });
    connect(DBNavigator1, &DbNavigator::insert, this, [this] {
        grid_->commitEdit();
        // append() gives a negative row when no row was added; in that case the current cell and
        // focus are left alone.
        const int row = Query_ZB.append();
        if (row >= 0) {
            // The new row's code cell takes the typing at once: the keys go to the
            // grid's table, the grid frame itself takes none.
            grid_->setCurrentCell(row, QStringLiteral("SPBM"));
            grid_->view()->setFocus();
        }
    });
    connect(DBNavigator1, &DbNavigator::remove, this, [this] {
        // Removing cancels the edit instead of committing it, so a half-typed value is neither
        // checked nor written into the row that is about to go.
        grid_->cancelEdit();
        Query_ZB.deleteCurrent();
    });
    bar1->addWidget(categoryLabel);
    bar1->addWidget(TSPLB);
    bar1->addWidget(generate);
    bar1->addWidget(DBNavigator1);
    bar1->addStretch(1);
    main->addLayout(bar1);

    auto* bar2 = new QHBoxLayout;
    const auto button = [this, bar2](const char* name, const char* text, auto handler) {
        QToolButton* b = MakeToolButton(this, QString::fromLatin1(name), QString::fromUtf8(text), bar2);
        connect(b, &QToolButton::clicked, this, handler);
    };
    button("SpeedButton1", "保存[&S]", [this] { Save(); });
    button("SpeedButton3", "删除[&D]", [this] { SpeedButton3Click(); });
    button("SpeedButton4", "设计[&J]", [this] { SpeedButton4Click(); });
    button("SpeedButton6", "打印[&P]", [this] { SpeedButton6Click(); });
    button("SpeedButton5", "退出[&E]", [this] { CloseHostWindow(this); });
    bar2->addStretch(1);
    main->addLayout(bar2);

    auto* bar3 = new QHBoxLayout;
    auto* receiptLabel = new QLabel(QStringLiteral("入库单单号："), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(200);
    receiptLabel->setBuddy(Edit1);
    auto* receipt = new QPushButton(QStringLiteral("按入库单提取"), this);
    receipt->setObjectName(QStringLiteral("Button1"));
    connect(receipt, &QPushButton::clicked, this, &TBB_TXM::Button1Click);
    bar3->addWidget(receiptLabel);
    bar3->addWidget(Edit1);
    bar3->addWidget(receipt);
    bar3->addStretch(1);
    main->addLayout(bar3);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    main->addWidget(grid_, 1);
}

void TBB_TXM::loadCategories()
{
    FillCategoryChoice(TSPLB, db(), QStringLiteral("全部"), CategoryRootCode());
}

// Writes the seven label fields with filling_ set, so barcodeChanged can tell the form's own fills
// from typing; restoring the previous flag keeps nested calls correct.
void TBB_TXM::setRow(int row, const LabelRow& r)
{
    const bool wasFilling = filling_;
    filling_ = true;
    Query_ZB.setValue(row, QStringLiteral("SPBM"), r.SPBM);
    Query_ZB.setValue(row, QStringLiteral("SPMC"), r.SPMC);
    Query_ZB.setValue(row, QStringLiteral("TXH"), r.TXH);
    Query_ZB.setValue(row, QStringLiteral("SL"), r.SL);
    Query_ZB.setValue(row, QStringLiteral("LSJ"), r.LSJ);
    Query_ZB.setValue(row, QStringLiteral("SJ1"), r.SJ1);
    Query_ZB.setValue(row, QStringLiteral("TXM"), r.TXM);
    filling_ = wasFilling;
}

void TBB_TXM::enterCode(int row, const QString& text)
{
    // An empty code, or a row outside the set, does nothing.
    if (text.isEmpty() || row < 0 || row >= Query_ZB.rowCount())
        return;
    QList<LabelRow> found;
    try {
        found = FindLabelGoods(db(), text);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
        return;
    }
    if (found.isEmpty()) {
        dialogs().message(this, kCaption, QStringLiteral("编码不存在！"), MsgIcon::Warning);
        return;
    }
    LabelRow goods = found.first();
    // When several goods match, a private match list for the same search asks which one; closing
    // it, or choosing a code that is not among those found, leaves the row as it was.
    if (found.size() > 1) {
        Txspx matches(this);
        const LabelSearch search = LabelCodeSearch(text);
        RunLookUp([&] { matches.setQuery(search.sql, search.params); });
        matches.chooser()->setTag(QStringLiteral("tTXM"));
        const std::optional<QVariantMap> chosen = matches.chooser()->runModal();
        if (!chosen)
            return;
        const QString code = chosen->value(QStringLiteral("BM")).toString();
        auto it = std::find_if(found.begin(), found.end(), [&](const LabelRow& g) { return g.SPBM == code; });
        if (it == found.end())
            return;
        goods = *it;
    }
    // The row is checked again because the modal list let other actions run in the meantime, and
    // the row may no longer exist.
    if (row >= Query_ZB.rowCount())
        return;
    try {
        // The label count comes from TypedLabelCount for that goods code; when that query fails,
        // the row gets 1 label.
        goods.SL = TypedLabelCount(db(), goods.SPBM);
    } catch (const DbError&) {
        goods.SL = 1;
    }
    setRow(row, goods);
}

void TBB_TXM::codeButtonClicked(int row)
{
    // The picker answers the chosen row, and its BM goes through enterCode like a typed code, so
    // the row is filled in the same way.
    const std::optional<QVariantMap> chosen = ChooseProduct(QStringLiteral("tTXM"));
    if (chosen && row >= 0 && row < Query_ZB.rowCount())
        enterCode(row, chosen->value(QStringLiteral("BM")).toString());
}

void TBB_TXM::barcodeChanged(int row, int field)
{
    if (!isField(field, Query_ZB, "TXM"))
        return;
    const QString barcode = Query_ZB.value(row, field).toString();
    // A filled row without a barcode (a receipt line, goods without one) says
    // nothing about the goods' barcode; only a barcode typed away blanks it.
    if (filling_ && barcode.isEmpty())
        return;
    const QString code = Query_ZB.value(row, QStringLiteral("SPBM")).toString();
    // A barcode on a row without a goods code has no goods to be written back to.
    if (code.isEmpty())
        return;
    try {
        WriteBackBarcode(db(), code, barcode);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
    }
}

void TBB_TXM::appendRows(const QList<LabelRow>& rows)
{
    // The pending cell edit is committed before rows are appended, so it is not lost.
    grid_->commitEdit();
    for (const LabelRow& r : rows) {
        const int row = Query_ZB.append();
        // Stops at the first row the set refuses to add; the rows already added stay.
        if (row < 0)
            break;
        setRow(row, r);
    }
    Query_ZB.first();
}

void TBB_TXM::btGenerateClick()
{
    try {
        // The chosen category's item data selects which stock rows are extracted.
        appendRows(StockLabelRows(db(), TSPLB->currentData().toString()));
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
    }
}

void TBB_TXM::Button1Click()
{
    const QString number = Edit1->text().trimmed();
    QList<LabelRow> rows;
    try {
        rows = ReceiptLabelRows(db(), number);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
        return;
    }
    // A receipt number that does not exist, or that has no lines, is reported and adds nothing.
    if (rows.isEmpty()) {
        dialogs().message(this, kCaption, QStringLiteral("入库单“%1”不存在或没有明细！").arg(number), MsgIcon::Warning);
        return;
    }
    appendRows(rows);
}

// Passing quiet skips only the success message, which printing relies on; a failure is always
// reported and returns false.
bool TBB_TXM::Save(bool quiet)
{
    grid_->commitEdit();
    try {
        SaveLabelList(db(), Query_ZB, dm().login.CurrentUserCode);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, QStringLiteral("保存失败！") + e.message(), MsgIcon::Warning);
        return false;
    }
    if (!quiet)
        dialogs().message(this, kCaption, QStringLiteral("保存成功！"), MsgIcon::Information);
    return true;
}

void TBB_TXM::SpeedButton3Click()
{
    // Any answer other than No goes ahead: the user's whole list is deleted in the database, then
    // the set is reloaded from it.
    if (dialogs().ask(this, kCaption, QStringLiteral("您确信要删除全部商品吗?"), Buttons::YesNo) == Answer::No)
        return;
    grid_->cancelEdit();
    try {
        DeleteLabelList(db(), dm().login.CurrentUserCode);
    } catch (const DbError& e) {
        dialogs().message(this, kCaption, QStringLiteral("删除失败！") + e.message(), MsgIcon::Warning);
        return;
    }
    Query_ZB.requery(db());
    dialogs().message(this, kCaption, QStringLiteral("删除成功！"), MsgIcon::Information);
}

void TBB_TXM::SpeedButton4Click()
{
    DesignTemplate(QStringLiteral("TXM"), this);
}

void TBB_TXM::SpeedButton6Click()
{
    // Printing works from the saved list, so a failed save stops the print.
    if (!Save(true))
        return;
    TemplatePrint job;
    job.code = QStringLiteral("TXM");
    job.kind = PrintWindowKind::Document;  // a bad template is told, never printed as a table
    job.master = ExpandLabelRows(Query_ZB);
    job.caption = windowTitle();
    job.successCaption = kCaption;
    job.successText = QStringLiteral("打印完成！");
    job.parent = this;
    PrintWithTemplate(job);
}

}  // namespace zq

/*
 * Lists returned rental goods awaiting washing, by goods category, in a read-only grid over rows_,
 * and lets the operator wash or write off the current line. The category list is filled once, on
 * first show or first 汇总, and 汇总 runs the washing-list query for "全部" or one category and sets
 * columns and footers afresh. The filter box narrows the open grid in place; wash and damage act
 * on the current line's LINE_ROWID and change its ZT in the grid without re-reading, and a
 * double-click hands the line's number to the rental document window.
 */
#include "windows/tbbczqx.h"

#include "data_module.h"
#include "db/recordset.h"
#include "report/view_dataset.h"
#include "shell_hooks.h"
#include "stock_posting.h"
#include "table_print.h"
#include "ui/column_widths.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "washing.h"
#include "window_registry.h"
#include "windows/tczghd.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& Caption = HintCaption;
// "全部" is both the first category item and the mark for no category filter in SpeedButton1Click.
const QString All = QStringLiteral("全部");

}  // namespace

Tbbczqx::Tbbczqx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tbbczqx"));
    setWindowTitle(QStringLiteral("待清洗商品临时库存表"));
    rows_ = new RecordSet(this);
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* sum = MakeToolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("汇总[&H]"), bar);
    auto* exportButton = MakeToolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("导出[&O]"), bar);
    auto* closeButton = MakeToolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("退出[&E]"), bar);
    bar->addStretch();
    outer->addLayout(bar);
    auto* conditions = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    TLB = new QComboBox(this);
    TLB->setObjectName(QStringLiteral("TLB"));
    auto* wash = MakeToolButton(this, QStringLiteral("Button1"), QStringLiteral("清洗选择行商品"));
    auto* damage = MakeToolButton(this, QStringLiteral("Button2"), QStringLiteral("报损选择行商品"));
    conditions->addWidget(new QLabel(QStringLiteral("过滤："), this));
    conditions->addWidget(Edit1);
    conditions->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    conditions->addWidget(TLB);
    conditions->addWidget(wash);
    conditions->addWidget(damage);
    conditions->addStretch();
    outer->addLayout(conditions);
    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid is read-only; the line state changes only through the wash and damage buttons.
    grid_->setRecordSet(rows_);
    grid_->setReadOnly(true);
    outer->addWidget(grid_, 1);

    connect(sum, &QToolButton::clicked, this, &Tbbczqx::SpeedButton1Click);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(wash, &QToolButton::clicked, this, &Tbbczqx::WashClick);
    connect(damage, &QToolButton::clicked, this, &Tbbczqx::DamageClick);
    connect(exportButton, &QToolButton::clicked, this, [this] {
        ExportDataSetToExcel(*report::ViewDataSet(*grid_->view()), windowTitle(), QStringLiteral("黑体"), 18, this);
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Typing before the first 汇总 does nothing, as no rows are open.
        if (!rows_->isOpen())
            return;
        // Empty text drops the filter; other text keeps rows where ID, KHMC, SPMC or SPBM contains
        // it, and the footer is refreshed either way.
        if (text.isEmpty())
            grid_->clearFilter();
        else
            grid_->setContainsFilter({QStringLiteral("ID"), QStringLiteral("KHMC"), QStringLiteral("SPMC"),
                                      QStringLiteral("SPBM")},
                                     text);
        grid_->refreshFooter();
    });
    // The view's row goes to openDocument, which checks it against rows_.
    connect(grid_->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) { openDocument(index.row()); });
    InstallEnterMovesFocus(this);
}

Tbbczqx::~Tbbczqx()
{
    delete grid_;
    grid_ = nullptr;
}

void Tbbczqx::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Categories are read on the first show only; later shows keep the list and the chosen
    // category.
    if (!filled_)
        fillCategories();
}

void Tbbczqx::fillCategories()
{
    // filled_ is set before the read, so a failed read is not retried and the combo then holds
    // only "全部".
    filled_ = true;
    TLB->clear();
    TLB->addItem(All);
    try {
        Statement s = db().prepare(QStringLiteral("SELECT MC FROM bm_splb ORDER BY rowid"));
        while (s.step())
            TLB->addItem(s.value(0).toString());
    } catch (const std::exception&) {
        dialogs().message(this, Caption, QStringLiteral("请在“基础资料-商品类别”中输入至少一个有名称的类别"),
                          MsgIcon::Information);
    }
    TLB->setCurrentText(All);
}

void Tbbczqx::SpeedButton1Click()
{
    // A 汇总 before any show still gets its categories.
    if (!filled_)
        fillCategories();
    try {
        // The category code is looked up for "全部" too; a failure in the look-up or the query
        // returns silently.
        const QString code = WashingCategoryCode(db(), TLB->currentText());
        const bool byCategory = TLB->currentText() != All;
        rows_->openQuery(db(), WashingListSelect(byCategory), WashingListParams(byCategory, code));
    } catch (const std::exception&) {
        return;  // the grid stays as it was
    }
    // The columns are set again after each successful query.
    const QList<std::pair<const char*, const char*>> columns = {
        {"ID", "单号"},       {"ZT", "商品状态"},   {"SPBM", "商品编码"}, {"SPMC", "商品名称"},   {"TXM", "附加特性"},
        {"DW", "单位"},       {"SCPH", "颜色"},     {"SCPH1", "尺码"},    {"CBJJ", "成本价"},     {"YJ", "押金"},
        {"ZJ", "租金"},       {"SL", "租借数量"},   {"KHMC", "客户姓名"}, {"ZJRQ", "租借日期"},   {"GHRQ", "归还日期"},
        {"TS", "时间（天）"}, {"ZZJ", "租金合计"},  {"BZ", "备注"},       {"YYSH", "预约审核"},   {"SH", "出租审核"},
        {"QX", "归还审核"},
    };
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        grid_->setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    grid_->setColumns(fields);
    OpenDocumentNumberColumns(*grid_, {QStringLiteral("ID")});
    for (const char* f : {"TXM", "DW", "YYSH", "SH"})
        grid_->setColumnHidden(QString::fromLatin1(f));
    for (const char* f : {"CBJJ", "YJ", "ZJ", "ZZJ"})
        grid_->setNumberFormat(QString::fromLatin1(f), MoneyNumberFormat);
    grid_->setFooterVisible(true);
    for (const char* f : {"YJ", "ZJ", "ZZJ"})
        grid_->setFooterSum(QString::fromLatin1(f));
    // The count is the row count at query time; filtering later does not change this text.
    grid_->setFooterText(QStringLiteral("ID"), QStringLiteral("合计:(%1条)").arg(rows_->rowCount()));
    grid_->refreshFooter();
}

int Tbbczqx::currentLine() const
{
    if (!rows_->isOpen())
        return -1;
    const int row = grid_->currentRow();
    // -1 when nothing is open or the grid's current row lies outside the record set, such as no
    // current row.
    return row >= 0 && row < rows_->rowCount() ? row : -1;
}

void Tbbczqx::WashClick()
{
    const int row = currentLine();
    if (row < 0)
        return;
    try {
        // A false result leaves the line as it was with no message; an exception is shown as a
        // warning.
        if (!WashRentalLine(db(), rows_->value(row, QStringLiteral("LINE_ROWID")).toLongLong()))
            return;
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    // Only the shown ZT changes; the line stays in the list until the next 汇总.
    rows_->setValue(row, QStringLiteral("ZT"), QStringLiteral("已清洗并入库"));
    dialogs().message(this, Caption, QStringLiteral("当前行商品状态更改为“已清洗并入库”"), MsgIcon::Information);
}

void Tbbczqx::DamageClick()
{
    const int row = currentLine();
    if (row < 0)
        return;
    try {
        if (!DamageRentalLine(db(), rows_->value(row, QStringLiteral("LINE_ROWID")).toLongLong()))
            return;
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    rows_->setValue(row, QStringLiteral("ZT"), QStringLiteral("损坏"));
    dialogs().message(this, Caption, QStringLiteral("当前行商品状态更改为“损坏”，将不计入库明细明"), MsgIcon::Information);
}

void Tbbczqx::openDocument(int row)
{
    if (row < 0 || row >= rows_->rowCount())
        return;
    const QString number = rows_->value(row, QStringLiteral("ID")).toString();
    // The menu item opens through the shell hook only when one is set; then only a live Tczghd
    // under the same name gets the number, otherwise nothing happens.
    if (ShellHooks::instance().openMenuItem)
        ShellHooks::instance().openMenuItem(QStringLiteral("YW_CZGHD"));
    if (auto* rental = qobject_cast<Tczghd*>(WindowRegistry::instance().live(QStringLiteral("YW_CZGHD"))))
        rental->openNumber(number);
}

}  // namespace zq

#include "document_query_form.h"

#include "db/value_kinds.h"
#include "data_module.h"
#include "db/background_read.h"
#include "db/recordset.h"
#include "print_templates.h"
#include "rights.h"
#include "shell/clock.h"
#include "shell_hooks.h"
#include "table_print.h"
#include "ui/background_read_bar.h"
#include "ui/column_widths.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "window_registry.h"
#include "windows/category_tree_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString kAll = QStringLiteral("全部");
const QString kCountField = QStringLiteral("ID");

// Flag columns show words; the stored value stays for filters, sums and prints.
class FlagWordDelegate : public QStyledItemDelegate {
public:
    FlagWordDelegate(CellKind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return kind_ == CellKind::Returned ? ReturnWord(value) : ApprovalWord(value);
    }

private:
    CellKind kind_;
};

// The list's one emphasised amount: red and bold.
class RedBoldDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::red);
    }
};

QComboBox* StateBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

QLabel* Caption(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

}  // namespace

QueryBusyState::QueryBusyState(QLabel* line, const QString& text, QList<QWidget*> waiting)
    : line_(line), waiting_(std::move(waiting))
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget* w : waiting_)
        w->setEnabled(false);
    if (line_) {
        line_->setText(text);
        line_->show();
        if (line_->isVisible())
            line_->repaint();  // the statement holds the event loop: paint now
    }
}

QueryBusyState::~QueryBusyState()
{
    if (line_)
        line_->hide();
    for (QWidget* w : waiting_)
        w->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

DocumentQueryForm::DocumentQueryForm(const QueryKind& kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setObjectName(kind.windowClass);
    setWindowTitle(kind.caption);
    ADOQuery1 = new RecordSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    read_ = new BackgroundRead(this);
    // A read that failed leaves no half list (and shows no message); one stopped hands
    // over what it read (see showStoppedRows), or, having nothing, ends as a failure;
    // a worker let go because the window read the list itself just ends.
    connect(read_, &BackgroundRead::failed, this, [this] {
        if (workerWanted_)
            failReading();
    });
    connect(read_, &BackgroundRead::stopped, this, [this] {
        if (workerWanted_)
            failReading();
    });
    // A 汇总 asked meanwhile runs once the window has seen this read end.
    connect(read_, &BackgroundRead::ended, this, [this] {
        if (again_)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (again_) {
                        again_ = false;
                        SpeedButton1Click();
                    }
                },
                Qt::QueuedConnection);
    });
    buildControls();
    setupGrid();
    InstallEnterMovesFocus(this);
}

DocumentQueryForm::~DocumentQueryForm()
{
    // The worker is stopped and waited for while the window is still whole.
    delete read_;
    read_ = nullptr;
}

void DocumentQueryForm::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    auto* tools = new QHBoxLayout;
    SpeedButton1 = MakeToolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("汇总[&H]"), tools);
    SpeedButton4 = MakeToolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("导出[&O]"), tools);
    SpeedButton5 = MakeToolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("设计[&J]"), tools);
    SpeedButton3 = MakeToolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("打印[&P]"), tools);
    SpeedButton2 = MakeToolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("退出[&E]"), tools);
    tools->addStretch(1);
    outer->addLayout(tools);
    connect(SpeedButton1, &QToolButton::clicked, this, &DocumentQueryForm::SpeedButton1Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &DocumentQueryForm::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &DocumentQueryForm::SpeedButton5Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &DocumentQueryForm::SpeedButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &QWidget::close);

    const QStringList approval{kAll, QStringLiteral("未审核"), QStringLiteral("已审核")};
    const QStringList payment{kAll, QStringLiteral("欠款单据"), QStringLiteral("未欠款单据")};

    auto* bar = new QHBoxLayout;
    if (kind_.states == StateBoxes::Rental) {
        // The date basis may be typed over; a text that is none of its items lists nothing.
        DBComboBoxEh1 = StateBox(this, "DBComboBoxEh1", kind_.bases);
        DBComboBoxEh1->setEditable(true);
        bar->addWidget(DBComboBoxEh1);
    } else {
        bar->addWidget(Caption(this, QStringLiteral("开单日期：")));
    }
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(ShownDateFormat);
    }
    bar->addWidget(DateTimePicker1);
    bar->addWidget(Caption(this, QStringLiteral("至")));
    bar->addWidget(DateTimePicker2);
    switch (kind_.states) {
    case StateBoxes::None:
        break;
    case StateBoxes::Approval:
    case StateBoxes::ApprovalPayment:
        bar->addWidget(Caption(this, QStringLiteral("审核状态：")));
        ComboBox1 = StateBox(this, "ComboBox1", approval);
        bar->addWidget(ComboBox1);
        if (kind_.states == StateBoxes::Approval)
            break;
        [[fallthrough]];
    case StateBoxes::PaymentOnly:
        bar->addWidget(Caption(this, QStringLiteral("收款状态：")));
        ComboBox2 = StateBox(this, "ComboBox2", payment);
        bar->addWidget(ComboBox2);
        break;
    case StateBoxes::Rental:
        bar->addWidget(Caption(this, QStringLiteral("预约状态：")));
        ComboBox1 = StateBox(this, "ComboBox1", approval);
        bar->addWidget(ComboBox1);
        bar->addWidget(Caption(this, QStringLiteral("租借状态：")));
        ComboBox2 = StateBox(this, "ComboBox2", approval);
        bar->addWidget(ComboBox2);
        bar->addWidget(Caption(this, QStringLiteral("归还状态：")));
        ComboBox3 = StateBox(this, "ComboBox3", approval);
        bar->addWidget(ComboBox3);
        break;
    }
    bar->addStretch(1);
    outer->addLayout(bar);

    auto* filterBar = new QHBoxLayout;
    filterBar->addWidget(Caption(this, QStringLiteral("过滤：")));
    if (kind_.lineChooser) {
        ComboBox3 = StateBox(this, "ComboBox3",
                             {kAll, QStringLiteral("单号"), QStringLiteral("客户名称"), QStringLiteral("商品编码"),
                              QStringLiteral("商品名称"), QStringLiteral("备注")});
        filterBar->addWidget(ComboBox3);
    }
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    filterBar->addWidget(Edit1, 1);
    connect(Edit1, &QLineEdit::textChanged, this, &DocumentQueryForm::Edit1Change);
    if (kind_.categoryBox) {
        filterBar->addWidget(Caption(this, QStringLiteral("商品类别：")));
        TLB = StateBox(this, "TLB", {kAll});
        filterBar->addWidget(TLB);
        connect(TLB, &QComboBox::activated, this, &DocumentQueryForm::TLBSelect);
        Edit2 = new QLineEdit(kAll, this);
        Edit2->setObjectName(QStringLiteral("Edit2"));
        Edit2->hide();
    }
    outer->addLayout(filterBar);

    auto* busyBar = new QHBoxLayout;
    BusyLabel = new QLabel(this);
    BusyLabel->setObjectName(QStringLiteral("BusyLabel"));
    BusyLabel->hide();
    busyBar->addWidget(BusyLabel);
    // How many rows will come is known only at the last: the bar moves without a figure.
    ReadBar = new BackgroundReadBar(*read_, this);
    busyBar->addWidget(ReadBar, 1);
    StoppedLabel = new QLabel(this);
    StoppedLabel->setObjectName(QStringLiteral("StoppedLabel"));
    StoppedLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    StoppedLabel->hide();
    busyBar->addWidget(StoppedLabel, 1);
    outer->addLayout(busyBar);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    if (kind_.gridHint)
        DBGridEh1->setToolTip(QStringLiteral("双击可打开对应单据"));
    outer->addWidget(DBGridEh1, 1);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &DocumentQueryForm::DBGridEh1DblClick);
}

void DocumentQueryForm::setupGrid()
{
    DBGridEh1->setReadOnly(true);
    QStringList fields;
    for (const QueryColumn& c : kind_.columns)
        fields << c.field;
    DBGridEh1->setColumns(fields);
    for (const QueryColumn& c : kind_.columns) {
        DBGridEh1->setColumnTitle(c.field, c.label);
        if (c.kind == CellKind::Money)
            DBGridEh1->setNumberFormat(c.field, MoneyNumberFormat);
        DBGridEh1->setColumnHidden(c.field, c.hidden || !costVisible(c));
        DBGridEh1->setFooterSum(c.field, footerSummed(c));
        if (c.kind == CellKind::Approval || c.kind == CellKind::Returned) {
            auto* d = new FlagWordDelegate(c.kind, this);
            d->setObjectName(c.field);
            delegates_ << d;
        } else if (c.redBold) {
            auto* d = new RedBoldDelegate(this);
            d->setObjectName(c.field);
            delegates_ << d;
        }
    }
    // The list's own number and, in the receipt and payment lines, the settled
    // document's: both open wide enough for a whole number.
    QStringList numbers;
    for (const QueryColumn& c : kind_.columns)
        if (c.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 ||
            c.field.compare(QStringLiteral("DJ_ID"), Qt::CaseInsensitive) == 0)
            numbers << c.field;
    OpenDocumentNumberColumns(*DBGridEh1, numbers);
    DBGridEh1->setFooterVisible(true);
    connect(ADOQuery1, &RecordSet::resetDone, this, &DocumentQueryForm::refreshQuantityFooters);
    // Rows of a query carry no row number worth showing (the header would mark them as new).
    DBGridEh1->view()->verticalHeader()->hide();
    DBGridEh1->setRecordSet(ADOQuery1);
}

bool DocumentQueryForm::costVisible(const QueryColumn& column) const
{
    return !column.cost || !costHidden_;
}

// Money sums are the grid's ("#0.00"); quantity sums are written in their shortest
// form here. Neither while rows still arrive: summing a growing list after every
// chunk costs more than the read.
bool DocumentQueryForm::footerSummed(const QueryColumn& column) const
{
    return column.sum && column.kind == CellKind::Money && costVisible(column) && !isReading();
}

void DocumentQueryForm::refreshQuantityFooters()
{
    for (const QueryColumn& c : kind_.columns) {
        if (!c.sum || c.kind == CellKind::Money || !costVisible(c))
            continue;
        QString text;
        if (ADOQuery1->isOpen() && !isReading() && ADOQuery1->hasField(c.field)) {
            try {
                text = ADOQuery1->sum(c.field).toPlainString();
            } catch (const std::overflow_error&) {
                text = QStringLiteral("#####");
            }
        }
        DBGridEh1->setFooterText(c.field, text);
    }
}

void DocumentQueryForm::applyColumnDelegates()
{
    QTableView* view = DBGridEh1->view();
    for (QStyledItemDelegate* d : delegates_) {
        const int column = DBGridEh1->columnOf(d->objectName());
        if (column >= 0 && view->itemDelegateForColumn(column) != d)
            view->setItemDelegateForColumn(column, d);
    }
}

void DocumentQueryForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    const QDate today = Clock::instance().today();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    // Cost and profit stay hidden for the life of the window without other right 10.
    bool seesCost = false;
    try {
        seesCost = SqlQxHasRight(QStringLiteral("10"));
    } catch (const DbError&) {
        seesCost = false;
    }
    costHidden_ = !seesCost;
    for (const QueryColumn& c : kind_.columns) {
        DBGridEh1->setColumnHidden(c.field, c.hidden || !costVisible(c));
        DBGridEh1->setFooterSum(c.field, footerSummed(c));
    }
    if (TLB)
        fillCategories();
}

void DocumentQueryForm::closeEvent(QCloseEvent* event)
{
    stopReading();
    ADOQuery1->close();
    QWidget::closeEvent(event);
}

ListConditions DocumentQueryForm::conditions() const
{
    ListConditions c;
    c.from = DateTimePicker1->date();
    c.to = DateTimePicker2->date();
    if (kind_.states == StateBoxes::Rental) {
        c.basis = DBComboBoxEh1->currentText();
        c.reservation = ComboBox1->currentText();
        c.rental = ComboBox2->currentText();
        c.giveBack = ComboBox3->currentText();
    } else {
        if (ComboBox1)
            c.approval = ComboBox1->currentText();
        if (ComboBox2)
            c.payment = ComboBox2->currentText();
    }
    if (Edit2)
        c.category = Edit2->text();
    return c;
}

// ---------------------------------------------------------------- 汇总

void DocumentQueryForm::ShowUnapproved()
{
    const QString unapproved = QStringLiteral("未审核");
    if (kind_.states == StateBoxes::Rental) {
        ComboBox1->setCurrentText(kAll);
        ComboBox2->setCurrentText(unapproved);
        ComboBox3->setCurrentText(kAll);
    } else if (kind_.states == StateBoxes::Approval || kind_.states == StateBoxes::ApprovalPayment) {
        ComboBox1->setCurrentText(unapproved);
        if (ComboBox2)
            ComboBox2->setCurrentText(kAll);
    }
    SpeedButton1Click();
}

void DocumentQueryForm::SpeedButton1Click()
{
    if (read_->isRunning()) {  // the running read ends first (F6 of the rental window), then this one
        if (!again_ && !workerWanted_)
            countBefore_ = DBGridEh1->footerText(kCountField);
        again_ = true;
        workerWanted_ = false;
        read_->stop();
        setReading(true);
        ReadBar->show();
        return;
    }
    StoppedLabel->hide();
    stoppedRows_ = -1;
    // The count to come back to should this 汇总 fail (a 汇总 asked again keeps the first's).
    const QString shownCount = DBGridEh1->footerText(kCountField);
    if (shownCount != QStringLiteral("正在读取…"))
        countBefore_ = shownCount;
    const ListStatement statement = BuildListStatement(kind_, conditions());
    if (!statement.isValid()) {
        // An unknown date basis: no statement, an empty list, no message.
        ADOQuery1->close();
        setReading(false);
        DBGridEh1->setFooterText(kCountField, countBefore_);
        return;
    }
    // The window's own connection reads for a moment first: a short list comes whole.
    RecordSet::ReadRows quick;
    try {
        if (QuickReadMs > 0)
            quick = RecordSet::readQuery(db(), statement.sql, statement.params, {}, 0, {}, QuickReadMs);
    } catch (const DbError&) {
        quick = {};  // the worker meets the same failure and says so
    }
    if (quick.rows && quick.complete) {
        ADOQuery1->openReadRows(quick);
        applyColumnDelegates();
        applyFilter();
        finishReading();
        return;
    }
    // A long one shows those rows as its first screen while the worker reads it whole.
    const quint64 run = ++run_;
    firstShown_ = false;
    workerWanted_ = true;
    dropStopped_ = false;
    const QPointer<DocumentQueryForm> self(this);
    // On a shared file the worker reads a long list in date parts and lets the other
    // tills save between them (ReadListRows).
    auto read = [kind = &kind_, conditions = conditions(), run, self](Database& worker, ReadProgress& progress) {
        progress.handOverOnStop();  // a stop keeps the rows read so far
        return ReadListRows(
            worker, *kind, conditions, progress, FirstRows,
            [run, self](RecordSet::ReadRows screen) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [run, self, screen] {
                        if (self)
                            self->showFirstRows(run, screen);
                    },
                    Qt::QueuedConnection);
            });
    };
    read_->start<RecordSet::ReadRows>(db().options(), read, [this](RecordSet::ReadRows& rows) {
        if (rows.complete)
            showAllRows(rows);
        else
            showStoppedRows(rows);
    });
    setReading(true);
    if (quick.rows && quick.rows->rowCount() > 0)
        showFirstRows(run, quick);
}

bool DocumentQueryForm::isReading() const
{
    return again_ || (read_ && read_->isRunning() && workerWanted_);
}

void DocumentQueryForm::showFirstRows(quint64 run, const RecordSet::ReadRows& rows)
{
    if (run != run_ || !isReading() || firstShown_)
        return;  // an older 汇总, the whole list came already, or a first screen is shown
    firstShown_ = true;
    ADOQuery1->openReadRows(rows);
    applyColumnDelegates();
    applyFilter();
    BusyLabel->hide();
}

// Every row replaces the first screen; the row and the place the operator had
// scrolled to meanwhile stay.
void DocumentQueryForm::showAllRows(const RecordSet::ReadRows& rows)
{
    QScrollBar* scroll = DBGridEh1->view()->verticalScrollBar();
    const int place = scroll->value();
    const int row = ADOQuery1->isOpen() ? ADOQuery1->currentRow() : -1;
    ADOQuery1->openReadRows(rows);  // the filter set on the first screen holds
    applyColumnDelegates();
    if (row > 0)
        ADOQuery1->setCurrentRow(row);
    scroll->setValue(place);
    finishReading();
}

// A read broken off by 停止 or Esc keeps the rows it read: they show, the count says the
// list was stopped, and a line says how many rows it holds and that the sums below are
// of those rows only. Nothing is kept when the window is closing or a new 汇总 waits.
void DocumentQueryForm::showStoppedRows(const RecordSet::ReadRows& rows)
{
    if (!workerWanted_ || again_)
        return;  // the 汇总 asked meanwhile follows
    if (dropStopped_) {
        failReading();
        return;
    }
    showAllRows(rows);
    const int read = ADOQuery1->totalRowCount();
    stoppedRows_ = read;
    DBGridEh1->setFooterText(kCountField, QStringLiteral("合计:(%1条，已停止)").arg(read));
    StoppedLabel->setText(QStringLiteral("已停止：已读出 %1 行，合计只含这些行").arg(read));
    StoppedLabel->show();
}

void DocumentQueryForm::finishReading()
{
    setReading(false);
    DBGridEh1->setFooterText(kCountField, QStringLiteral("合计:(%1条)").arg(ADOQuery1->totalRowCount()));
}

// A read the engine broke off counts as a failed 汇总: no rows, the count as it was.
void DocumentQueryForm::failReading()
{
    ADOQuery1->close();
    stoppedRows_ = -1;
    setReading(false);
    DBGridEh1->setFooterText(kCountField, countBefore_);
}

void DocumentQueryForm::setReading(bool reading)
{
    SpeedButton1->setEnabled(!reading);
    SpeedButton3->setEnabled(!reading);
    SpeedButton4->setEnabled(!reading);
    if (reading) {
        BusyLabel->setText(QStringLiteral("正在读取数据，请稍候…"));
        BusyLabel->show();
    } else {
        BusyLabel->hide();
    }
    for (const QueryColumn& c : kind_.columns)
        DBGridEh1->setFooterSum(c.field, footerSummed(c));
    refreshQuantityFooters();
    if (reading)
        DBGridEh1->setFooterText(kCountField, QStringLiteral("正在读取…"));
}

// The window is closing: a 汇总 broken off then leaves nothing behind; once the worker
// ended, the list is empty and the count is the one before.
void DocumentQueryForm::stopReading()
{
    const bool asked = again_;
    again_ = false;
    if (read_ && read_->isRunning()) {
        dropStopped_ = true;
        read_->stop();
        if (workerWanted_)
            return;  // its end empties the list
    }
    if (asked)
        failReading();  // the 汇总 waiting for the last read to end is not made
}

// ---------------------------------------------------------------- filter

void DocumentQueryForm::Edit1Change()
{
    filterText_ = Edit1->text();
    // The sales lines' chooser counts only from the next change of the text.
    filterFields_ = kind_.lineChooser ? SalesLineFilterColumns(ComboBox3->currentText()) : kind_.filterColumns;
    applyFilter();
}

void DocumentQueryForm::applyFilter()
{
    if (!ADOQuery1->isOpen())
        return;
    try {
        if (filterText_.isEmpty() || filterFields_.isEmpty())
            DBGridEh1->clearFilter();
        else
            DBGridEh1->setContainsFilter(filterFields_, filterText_);
    } catch (const DbError&) {
        DBGridEh1->clearFilter();
    }
}

// ---------------------------------------------------------------- categories

void DocumentQueryForm::fillCategories()
{
    FillCategoryChoice(TLB, db(), kAll, kAll);
    Edit2->setText(kAll);
}

void DocumentQueryForm::TLBSelect()
{
    Edit2->setText(TLB->currentIndex() <= 0 ? kAll : TLB->currentData().toString());
}

// ---------------------------------------------------------------- opening a document

void DocumentQueryForm::DBGridEh1DblClick()
{
    if (!ADOQuery1->isOpen())
        return;
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= ADOQuery1->rowCount())
        return;
    const QString id = ADOQuery1->value(row, QStringLiteral("ID")).toString();
    // The menu item opens or brings forward the document window; without the right it
    // does nothing and no window is there.
    if (ShellHooks::instance().openMenuItem)
        ShellHooks::instance().openMenuItem(kind_.documentItem);
    QWidget* window = WindowRegistry::instance().live(kind_.documentItem);
    if (!window)
        return;
    if (auto* box = window->findChild<QLineEdit*>(kind_.numberBox))
        box->setText(id);
}

// ---------------------------------------------------------------- print, design, export

QString DocumentQueryForm::stoppedNote() const
{
    return stoppedRows_ < 0 ? QString() : QStringLiteral("已停止：只含已读出的 %1 行").arg(stoppedRows_);
}

report::DataSetPtr DocumentQueryForm::listDataSet() const
{
    using namespace report;
    // The list's columns first (labels, formats), then the other fields of the statement
    // for templates; costs are left out entirely without the right.
    struct Source {
        QString field;
        QString label;
        QString format;
        bool visible;
    };
    QList<Source> sources;
    QStringList taken;
    for (const QueryColumn& c : kind_.columns) {
        taken << c.field.toUpper();
        if (!costVisible(c))
            continue;
        sources.append({c.field, c.label, c.kind == CellKind::Money ? MoneyNumberFormat : QString(), !c.hidden});
    }
    QStringList costs;
    for (const QueryColumn& c : kind_.columns)
        if (!costVisible(c))
            costs << c.field.toUpper();
    if (ADOQuery1->isOpen()) {
        for (const QString& f : ADOQuery1->fieldNames()) {
            if (taken.contains(f.toUpper()) || costs.contains(f.toUpper()))
                continue;
            taken << f.toUpper();
            sources.append({f, f, QString(), false});
        }
    }
    const int rows = ADOQuery1->isOpen() ? ADOQuery1->rowCount() : 0;
    auto ds = std::make_shared<MemoryDataSet>();
    std::vector<int> index;
    for (const Source& s : sources) {
        const int f = ADOQuery1->isOpen() ? ADOQuery1->fieldIndex(s.field) : -1;
        index.push_back(f);
        QVariantList values;
        for (int r = 0; r < rows && f >= 0; ++r)
            values << ADOQuery1->value(r, f);
        ds->addField({s.field, s.label, GuessFieldType(values), s.visible, s.format});
    }
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int f : index)
            row << (f >= 0 ? ADOQuery1->value(r, f) : QVariant());
        ds->addRow(row);
    }
    return ds;
}

void DocumentQueryForm::SpeedButton3Click()
{
    TemplatePrint job;
    job.code = kind_.templateCode;
    job.kind = PrintWindowKind::List;
    job.master = listDataSet();
    job.caption = windowTitle();
    job.note = stoppedNote();
    job.parent = this;
    PrintWithTemplate(job);
}

void DocumentQueryForm::SpeedButton5Click()
{
    TemplatePrint job;
    job.master = listDataSet();
    DesignTemplate(kind_.templateCode, this, kind_.designWaits, TemplateContext(job));
}

void DocumentQueryForm::SpeedButton4Click()
{
    ExportDataSetToExcel(*listDataSet(), windowTitle(), QStringLiteral("黑体"), 18, this, stoppedNote());
}

}  // namespace zq

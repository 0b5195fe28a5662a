#include "document_form.h"

#include "db/value_kinds.h"
#include "company_record.h"
#include "customer_account.h"
#include "data_module.h"
#include "db/search_text.h"
#include "document_numbering.h"
#include "master_data_form.h"
#include "picker_sinks.h"
#include "print_templates.h"
#include "report/report_dataset.h"
#include "rights.h"
#include "settings_catalog.h"
#include "shared_window_routines.h"
#include "shell/clock.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "windows/host_window.h"

#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zq {

namespace {

const QString Caption = QStringLiteral("提示");
constexpr int MemoLimit = 100;
// A bound box that shows its money column with two decimals.
const char* const kShownAsMoney = "zqShownAsMoney";

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Messages of a failed business action: the action's own text, then the reason.
QString withReason(const QString& text, const std::exception& e)
{
    const QString reason = errorText(e);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// The number whose last five characters, read as a whole number, are `step` away;
// empty when the number does not end in five digits or would leave 00000..99999.
QString steppedNumber(const QString& number, int step)
{
    if (number.size() < 5)
        return {};
    const QString tail = number.right(5);
    for (const QChar c : tail) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const int next = tail.toInt() + step;
    if (next < 0 || next > 99999)
        return {};
    return number.left(number.size() - 5) + QString::number(next).rightJustified(5, QLatin1Char('0'));
}

}  // namespace

namespace {

// The partner's header columns: a customer's code and name, or a supplier's.
std::pair<QString, QString> partnerFields(PartnerKind partner)
{
    switch (partner) {
    case PartnerKind::Customer:
        return {QStringLiteral("KHBM"), QStringLiteral("KHMC")};
    case PartnerKind::Supplier:
        return {QStringLiteral("GHSBM"), QStringLiteral("GHSMC")};
    case PartnerKind::None:
        break;
    }
    return {};
}

}  // namespace

QString DocumentKind::partnerCodeField() const
{
    return partnerFields(partner).first;
}

QString DocumentKind::partnerNameField() const
{
    if (!partnerNameColumn.isEmpty() && partner != PartnerKind::None)
        return partnerNameColumn;
    return partnerFields(partner).second;
}

DocumentHooks& DocumentHooks::instance()
{
    static DocumentHooks hooks;
    return hooks;
}

std::optional<Decimal> ScanBoxQuantityRule(const QString& text, const Decimal& currentQuantity)
{
    if (!IsNumericText(text) || currentQuantity != 1)
        return std::nullopt;
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value || *value >= 101)
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------

DocumentForm::DocumentForm(const DocumentKind& kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setObjectName(kind_.windowClass);
    setWindowTitle(kind_.caption);
    if (kind_.shape == DocumentShape::Voucher) {
        // Fixed size; its frame in the work area offers no maximise.
        setFixedSize(550, 325);
        setProperty(ToolWindowFrameProperty, true);
    }
    if (kind_.shape == DocumentShape::StayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint);
    buildControls();
    connect(&lines_, &RecordSet::valueChanged, this, &DocumentForm::onLineValueChanged);
    // The line set's row events: every road that adds, removes or edits a line (the
    // navigator, the grid's keys, the scan box, a picker) passes through them.
    lines_.setBeforeInsert([this] { return !approved_; });
    lines_.setAfterInsert([this](int row) {
        ++ruleDepth_;
        lines_.setValue(row, QStringLiteral("ID"), number());
        lineDefaults(row);
        --ruleDepth_;
    });
    // While approved no line may go: the cancel reverses the lines as stored.
    lines_.setBeforeDelete([this](int) { return !approved_; });
    lines_.setBeforeEdit([this](int) {
        // A line that was there before entering edit is an unsaved change; a new one is not.
        if (!loading_)
            dirty_ = true;
        return true;
    });
    lines_.setAfterPost([this](int) { updateTotals(); });
}

DocumentForm::~DocumentForm()
{
    for (const QString& tag : kind_.pickerTags)
        PickerSinks::instance().remove(tag, this);
    // The grid goes before the line set it shows.
    delete grid_;
    grid_ = nullptr;
}

void DocumentForm::buildControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    // The single-record vouchers number their tool buttons in an order of their own.
    const bool voucher = kind_.shape == DocumentShape::Voucher;
    auto buttonName = [voucher](int lines, int vouchers) {
        return QStringLiteral("SpeedButton%1").arg(voucher ? vouchers : lines);
    };
    toolBar_ = new QHBoxLayout;
    auto* newButton = MakeToolButton(this, buttonName(2, 1), QStringLiteral("新增[&A]"), toolBar_);
    auto* saveButton = MakeToolButton(this, buttonName(1, 2), QStringLiteral("保存[&S]"), toolBar_);
    auto* deleteButton = MakeToolButton(this, buttonName(3, 6), QStringLiteral("删除[&D]"), toolBar_);
    auto* designButton = MakeToolButton(this, buttonName(4, 4), QStringLiteral("设计[&J]"), toolBar_);
    auto* printButton = MakeToolButton(this, buttonName(6, 5), QStringLiteral("打印[&P]"), toolBar_);
    auto* closeButton = MakeToolButton(this, buttonName(5, 3), QStringLiteral("退出[&E]"), toolBar_);
    toolBar_->addStretch();
    if (voucher) {
        // A click on the tool bar never takes the focus, so no box counts as left by it.
        for (QToolButton* b : {newButton, saveButton, deleteButton, designButton, printButton, closeButton})
            b->setFocusPolicy(Qt::NoFocus);
    }
    outer->addLayout(toolBar_);
    connect(newButton, &QToolButton::clicked, this, &DocumentForm::startNewDocument);
    connect(saveButton, &QToolButton::clicked, this, &DocumentForm::saveClicked);
    connect(deleteButton, &QToolButton::clicked, this, &DocumentForm::deleteClicked);
    connect(designButton, &QToolButton::clicked, this, &DocumentForm::designClicked);
    connect(printButton, &QToolButton::clicked, this, &DocumentForm::printClicked);
    // The exit closes the window's frame in the work area too (its close question may keep both).
    connect(closeButton, &QToolButton::clicked, this, [this] { CloseHostWindow(this); });
    designButton->setEnabled(!kind_.templateCode.isEmpty());
    printButton->setEnabled(!kind_.templateCode.isEmpty());

    headerGrid_ = new QGridLayout;
    outer->addLayout(headerGrid_);
    numberBox_ = new QLineEdit(this);
    numberBox_->setObjectName(kind_.numberBoxName);
    numberBox_->setMaxLength(16);
    headerGrid_->addWidget(HeaderCaption(this, voucher ? QStringLiteral("单号：") : QStringLiteral("单    号：")), 0, 0);
    headerGrid_->addWidget(numberBox_, 0, 1);
    connect(numberBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!loading_ && numberChangeAllowed(text))
            loadNumber(text);
    });
    // Tab and Enter pass over the number box: a key there would load another document.
    PassOverByTab(numberBox_);
    // The number and the date head the order: Tab and Enter never wrap back into them.
    TabNeverReturnsTo(numberBox_);
    SelectFilledTextOnEntry(numberBox_);

    dateBox_ = new QDateEdit(this);
    dateBox_->setObjectName(voucher ? QStringLiteral("RQ") : QStringLiteral("DBDateTimeEditEh2"));
    dateBox_->setDisplayFormat(DateFormat);
    dateBox_->setCalendarPopup(true);
    MakeDateBox(dateBox_);
    TabNeverReturnsTo(dateBox_);
    headerGrid_->addWidget(HeaderCaption(this, QStringLiteral("日期：")), 0, 2);
    headerGrid_->addWidget(dateBox_, 0, 3);
    bindDate(dateBox_, QStringLiteral("RQ"));

    handlerBox_ = new QComboBox(this);
    handlerBox_->setObjectName(QStringLiteral("JBR"));
    handlerBox_->setEditable(true);
    headerGrid_->addWidget(HeaderCaption(this, QStringLiteral("经办人：")), 0, 4);
    headerGrid_->addWidget(handlerBox_, 0, 5);
    bindCombo(handlerBox_, QStringLiteral("JBR"));

    makerBox_ = new QLineEdit(this);
    makerBox_->setObjectName(QStringLiteral("zdr"));
    makerBox_->setReadOnly(true);
    headerGrid_->addWidget(HeaderCaption(this, QStringLiteral("制单人：")), 0, 6);
    headerGrid_->addWidget(makerBox_, 0, 7);
    bindText(makerBox_, QStringLiteral("ZDR"));
    if (kind_.shape != DocumentShape::Lines) {
        // The single-record windows carry their own boxes beside number and date.
        for (QWidget* w : {static_cast<QWidget*>(handlerBox_), static_cast<QWidget*>(makerBox_)}) {
            w->hide();
            if (QLayoutItem* item = headerGrid_->itemAt(headerGrid_->indexOf(w) - 1))
                if (item->widget())
                    item->widget()->hide();
        }
    }

    if (kind_.partner != PartnerKind::None) {
        partnerCode_ = new QLineEdit(this);
        partnerCode_->setObjectName(QStringLiteral("KHBM"));
        partnerName_ = new QLineEdit(this);
        partnerName_->setObjectName(QStringLiteral("KHMC"));
        partnerName_->setReadOnly(true);
        partnerPicker_ = new QToolButton(this);
        partnerPicker_->setObjectName(QStringLiteral("khxz"));
        partnerPicker_->setText(QStringLiteral("..."));
        // The proposed customer or supplier is replaced by what is typed, after a click too.
        SelectFilledTextOnEntry(partnerCode_);
        auto* box = new QHBoxLayout;
        box->addWidget(partnerCode_);
        box->addWidget(partnerPicker_);
        box->addWidget(partnerName_, 1);
        const QString partnerLabel = !kind_.partnerLabel.isEmpty()                  ? kind_.partnerLabel
                                     : kind_.partner == PartnerKind::Customer ? QStringLiteral("客户：")
                                                                              : QStringLiteral("供货商：");
        headerGrid_->addWidget(HeaderCaption(this, partnerLabel), 1, 0);
        headerGrid_->addLayout(box, 1, 1, 1, 3);
        connect(partnerPicker_, &QToolButton::clicked, this, [this] { choosePartner(); });
        bindText(partnerCode_, kind_.partnerCodeField());
        bindText(partnerName_, kind_.partnerNameField());
    }

    memoBox_ = new QPlainTextEdit(this);
    memoBox_->setObjectName(QStringLiteral("DBMemo1"));
    memoBox_->setFixedHeight(memoBox_->fontMetrics().height() * 2 + 12);
    // Tab leaves the memo for the next control; Enter starts a new line in it.
    memoBox_->setTabChangesFocus(true);
    if (voucher) {
        // Below the voucher's own rows (1 to 7), across the width.
        headerGrid_->addWidget(HeaderCaption(this, QStringLiteral("备注：")), 8, 0);
        headerGrid_->addWidget(memoBox_, 8, 1, 1, 3);
    } else {
        headerGrid_->addWidget(HeaderCaption(this, QStringLiteral("备注：")), 1, 4);
        headerGrid_->addWidget(memoBox_, 1, 5, 1, 3);
    }
    bindMemo(memoBox_, QStringLiteral("BZ"));

    if (kind_.shape == DocumentShape::Lines && !kind_.tables.lines.isEmpty()) {
        auto* entry = new QHBoxLayout;
        if (kind_.scanBox != ScanBoxMode::Absent) {
            scanBox_ = new QLineEdit(this);
            scanBox_->setObjectName(QStringLiteral("TXMXZ"));
            scanButton_ = new QToolButton(this);
            scanButton_->setObjectName(QStringLiteral("BitBtn1"));
            scanButton_->setText(QStringLiteral("选择商品"));
            auto* scanLabel = HeaderCaption(this, QStringLiteral("条码/编码："));
            entry->addWidget(scanLabel);
            entry->addWidget(scanBox_);
            entry->addWidget(scanButton_);
            KeepOwnEnter(scanBox_);
            connect(scanBox_, &QLineEdit::returnPressed, this, &DocumentForm::onScan);
            connect(scanButton_, &QToolButton::clicked, this, &DocumentForm::onScan);
            if (kind_.scanBox == ScanBoxMode::Hidden) {
                scanLabel->hide();
                scanBox_->hide();
                scanButton_->hide();
            }
        }
        auto* navigator = new DbNavigator(NavigatorButtons::Full, this);
        navigator_ = navigator;
        navInsert_ = navigator->button(QStringLiteral("nbInsert"));
        navDelete_ = navigator->button(QStringLiteral("nbDelete"));
        auto move = [this](void (RecordSet::*step)()) {
            if (!lines_.isOpen() || lines_.isEmpty())
                return;
            grid_->commitEdit();
            (lines_.*step)();
            grid_->setCurrentCell(lines_.currentRow(), grid_->currentField());
        };
        connect(navigator, &DbNavigator::first, this, [move] { move(&RecordSet::first); });
        connect(navigator, &DbNavigator::prior, this, [move] { move(&RecordSet::prior); });
        connect(navigator, &DbNavigator::next, this, [move] { move(&RecordSet::next); });
        connect(navigator, &DbNavigator::last, this, [move] { move(&RecordSet::last); });
        connect(navigator, &DbNavigator::insert, this, &DocumentForm::navigatorInsert);
        connect(navigator, &DbNavigator::remove, this, &DocumentForm::navigatorDelete);
        entry->addStretch();
        entry->addWidget(navigator_);
        outer->addLayout(entry);

        grid_ = new DataGrid(this);
        grid_->setObjectName(QStringLiteral("DBGridEh1"));
        grid_->setEnterMovesToNextCell(true);
        grid_->setRecordSet(&lines_);
        outer->addWidget(grid_, 1);
        connect(grid_, &DataGrid::columnExited, this, [this](int) {
            if (kind_.postLineOnColumnExit && !loading_)
                postLine();
        });
        // A typed value equal to the stored one runs its field's rule all the same (a rent
        // typed again is written off again); a changed one ran it on the change.
        connect(grid_, &DataGrid::cellCommitted, this, [this](int row, const QString& field, bool changed) {
            const int f = lines_.isOpen() ? lines_.fieldIndex(field) : -1;
            if (!changed && f >= 0 && row >= 0 && row < lines_.rowCount() && !approved_)
                onLineValueChanged(row, f);
        });
        connect(grid_, &DataGrid::currentRowChanged, this, [this](int row, int) {
            if (row >= 0 && row < lines_.rowCount() && lines_.currentRow() != row)
                lines_.setCurrentRow(row);
        });
    } else {
        outer->addStretch(1);
    }

    approvalBar_ = new QHBoxLayout;
    approvalBar_->addStretch();
    approveButton_ = MakeToolButton(this, voucher ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn_sh"),
                                    QStringLiteral("审核通过"), approvalBar_);
    cancelButton_ = MakeToolButton(this, voucher ? QStringLiteral("BitBtn2") : QStringLiteral("BitBtn_fsh"),
                                   QStringLiteral("取消审核"), approvalBar_);
    outer->addLayout(approvalBar_);
    connect(approveButton_, &QToolButton::clicked, this, [this] { approveClicked(true); });
    connect(cancelButton_, &QToolButton::clicked, this, [this] { approveClicked(false); });
    if (!kind_.hasApproval) {
        approveButton_->hide();
        cancelButton_->hide();
    }
    approveButton_->setEnabled(false);
    cancelButton_->setEnabled(false);

    InstallEnterMovesFocus(this);
}

void DocumentForm::finishSetup()
{
    if (grid_)
        configureLineGrid(*grid_);
    for (const QString& tag : kind_.pickerTags)
        registerPickerSink(tag);
    // Until a document is loaded the date boxes show today, not a date box's own start
    // (2000-01-01); a box the window set itself keeps its date.
    const QDate today = Clock::instance().today();
    const QDate unset(2000, 1, 1);  // what a new QDateEdit shows
    for (QDateEdit* box : findChildren<QDateEdit*>()) {
        if (box->date() == unset) {
            const QSignalBlocker block(box);
            box->setDate(today);
        }
    }
    // Ctrl+Up/Down and F12 reach the window from whichever box has the focus, before
    // the box uses them itself (a date box would step its date).
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children)
        w->installEventFilter(this);
}

// ---- header bindings --------------------------------------------------------------

void DocumentForm::headerBoxChanged(const QString& field, const QVariant& value)
{
    if (loading_ || !header_.isOpen() || header_.rowCount() != 1 || !header_.hasField(field))
        return;
    // A stored header entering edit is an unsaved change; a new one is not yet.
    if (!header_.isNewRow(0))
        dirty_ = true;
    header_.setValue(0, field, value);
}

void DocumentForm::bindText(QLineEdit* box, const QString& field)
{
    bindings_.append({box, field});
    connect(box, &QLineEdit::textChanged, this, [this, field](const QString& text) { headerBoxChanged(field, text); });
}

void MarkMoneyBox(QLineEdit* box)
{
    box->setProperty(kShownAsMoney, true);
}

void DocumentForm::bindMoney(QLineEdit* box, const QString& field)
{
    MarkMoneyBox(box);
    bindText(box, field);
}

void DocumentForm::bindDate(QDateEdit* box, const QString& field)
{
    bindings_.append({box, field});
    connect(box, &QDateEdit::dateChanged, this,
            [this, field](const QDate& date) { headerBoxChanged(field, date.toString(DateFormat)); });
}

void DocumentForm::bindCombo(QComboBox* box, const QString& field)
{
    bindings_.append({box, field});
    connect(box, &QComboBox::currentTextChanged, this,
            [this, field](const QString& text) { headerBoxChanged(field, text); });
}

void DocumentForm::bindMemo(QPlainTextEdit* box, const QString& field)
{
    bindings_.append({box, field});
    connect(box, &QPlainTextEdit::textChanged, this, [this, box, field] {
        QString text = box->toPlainText();
        if (text.size() > MemoLimit) {
            text.truncate(MemoLimit);
            const QSignalBlocker block(box);
            box->setPlainText(text);
            box->moveCursor(QTextCursor::End);
        }
        headerBoxChanged(field, text);
    });
}

namespace {

// Shows a header value in its box without the box reporting a change.
void showInBox(QWidget* box, const QVariant& value)
{
    const QSignalBlocker block(box);
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        QString text = value.toString();
        if (e->property(kShownAsMoney).toBool() && !text.isEmpty()) {
            try {
                text = FormatMoney(Decimal::fromVariant(value));
            } catch (const std::exception&) {
                // a stored text that is no number shows as it is
            }
        }
        e->setText(text);
    } else if (auto* d = qobject_cast<QDateEdit*>(box)) {
        const QDate date = QDate::fromString(value.toString().left(10), DateFormat);
        d->setDate(date.isValid() ? date : Clock::instance().today());
    } else if (auto* c = qobject_cast<QComboBox*>(box)) {
        c->setCurrentText(value.toString());
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(box)) {
        m->setPlainText(value.toString());
    }
}

}  // namespace

void DocumentForm::showHeader()
{
    const bool open = header_.isOpen() && header_.rowCount() == 1;
    for (const Binding& b : bindings_)
        showInBox(b.box, open && header_.hasField(b.field) ? header_.value(0, b.field) : QVariant());
}

void DocumentForm::setHeaderValue(const QString& field, const QVariant& value)
{
    if (!header_.isOpen() || header_.rowCount() != 1 || !header_.hasField(field))
        return;
    header_.setValue(0, field, value);
    for (const Binding& b : bindings_) {
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            showInBox(b.box, value);
    }
}

QVariant DocumentForm::headerValue(const QString& field) const
{
    if (!header_.isOpen() || header_.rowCount() != 1 || !header_.hasField(field))
        return {};
    return header_.value(0, field);
}

// ---- loading ------------------------------------------------------------------

QString DocumentForm::number() const
{
    return numberBox_->text();
}

void DocumentForm::openNumber(const QString& number)
{
    if (numberBox_->text() == number) {
        loadNumber(number);  // writing the same text changes nothing, but the lists expect a load
        return;
    }
    const bool wasOpening = openingNumber_;
    openingNumber_ = true;
    numberBox_->setText(number);
    openingNumber_ = wasOpening;
}

bool DocumentForm::numberChangeAllowed(const QString& typed)
{
    // A key in a voucher's number box would load another number over the typing.
    if (kind_.shape != DocumentShape::Voucher || openingNumber_ || !header_.isOpen() || header_.rowCount() != 1)
        return true;
    const QString shown = header_.value(0, QStringLiteral("ID")).toString();
    // An emptied box loads nothing; the next key asks.
    if (shown.isEmpty() || typed.isEmpty() || typed == shown)
        return true;
    if (!hasUnsavedChanges() || confirmClose())
        return true;
    setNumberSilently(shown);
    numberBox_->setFocus();
    return false;
}

void DocumentForm::setNumberSilently(const QString& number)
{
    const bool wasLoading = loading_;
    loading_ = true;
    numberBox_->setText(number);
    loading_ = wasLoading;
}

void DocumentForm::loadNumber(const QString& number)
{
    if (number.isEmpty())
        return;
    loading_ = true;
    try {
        Database& database = db();
        if (!kind_.tables.lines.isEmpty())
            lines_.openTable(database, kind_.tables.lines, QStringLiteral("ID=?"), {number}, QStringLiteral("rowid"));
        header_.openTable(database, kind_.tables.header, QStringLiteral("ID=?"), {number});
        newDocument_ = false;
        dirty_ = false;
        if (header_.isEmpty()) {
            header_.append();
            header_.setValue(0, QStringLiteral("ID"), number);
        } else {
            // Loading an existing document puts its header into edit.
            dirty_ = true;
        }
        bool isNew = false;
        switch (kind_.newNumberTest) {
        case NewNumberTest::FirstLineHasNoGoods:
            isNew = lines_.isEmpty() || lines_.value(0, kind_.lineCodeField).toString().isEmpty();
            break;
        case NewNumberTest::NoLines:
            isNew = lines_.isEmpty();
            break;
        case NewNumberTest::Custom:
            isNew = isNewDocument();
            break;
        }
        if (isNew) {
            header_.setValue(0, QStringLiteral("RQ"), Clock::instance().today().toString(DateFormat));
            if (header_.hasField(QStringLiteral("SH")))
                header_.setValue(0, QStringLiteral("SH"), QStringLiteral("F"));
            if (!kind_.partnerNameField().isEmpty())
                header_.setValue(0, kind_.partnerNameField(), QString());
            header_.setValue(0, QStringLiteral("BZ"), QString());
            newDocument_ = true;
        }
        installNumberChecks();
        if (!lines_.isEmpty())
            lines_.first();
    } catch (const std::exception&) {
        // A number that cannot be read leaves whatever could be opened.
    }
    showHeader();
    refreshPickLists();
    loading_ = false;
    RefreshAuditState();
    afterLoad();
    emit documentLoaded(number);
}

void DocumentForm::RefreshAuditState()
{
    approved_ = false;
    if (kind_.hasApproval && header_.isOpen() && !number().isEmpty()) {
        try {
            approved_ = storedApproved();
        } catch (const std::exception&) {
            approved_ = false;
        }
    }
    const bool open = header_.isOpen();
    approveButton_->setEnabled(open && !approved_ && kind_.hasApproval);
    cancelButton_->setEnabled(open && approved_);
    if (partnerCode_) {
        partnerCode_->setEnabled(!approved_);
        partnerPicker_->setEnabled(!approved_);
    }
    if (grid_)
        grid_->setReadOnly(approved_);
    if (scanBox_) {
        scanBox_->setEnabled(!approved_);
        scanButton_->setEnabled(!approved_);
    }
    // While approved no line may come or go: the cancel reverses the stored lines.
    if (navInsert_) {
        navInsert_->setEnabled(!approved_);
        navDelete_->setEnabled(!approved_);
    }
    refreshExtraControls(approved_);
}

// ---- new document ---------------------------------------------------------------

void DocumentForm::startNewDocument()
{
    resetEntryState();
    QString next;
    try {
        next = NextDocumentNumber(db(), kind_.tables.typeCode);
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, errorText(e), MsgIcon::Warning);
        return;
    }
    openNumber(next);
    if (kind_.newSkipsUsedNumbers) {
        // A number that already holds lines (stored by an older counter) is passed over.
        // The counter digits are the last five (four in short mode); past the last
        // number the day's numbers are used up, as the numbering says.
        const bool isShort = dm().login.ShortNumberMode == QLatin1String("T");
        const int digits = isShort ? 4 : 5;
        const int capacity = isShort ? 9999 : 99999;
        for (int guard = 0; guard <= capacity && filledLineCount() > 0; ++guard) {
            const QString current = number();
            const QString tail = current.right(digits);
            bool ok = current.size() > digits;
            for (const QChar c : tail)
                ok = ok && c >= u'0' && c <= u'9';
            if (!ok)
                break;
            const int next = tail.toInt() + 1;
            if (next > capacity) {
                dialogs().message(this, Caption,
                                  QStringLiteral("今天本操作员的此类单据编号已用完（每天最多 %1 张），不能再新建单据！").arg(capacity),
                                  MsgIcon::Warning);
                break;
            }
            openNumber(current.left(current.size() - digits) + QString::number(next).rightJustified(digits, QLatin1Char('0')));
        }
    }
    if (newDocument_ && scanBox_ && scanBox_->isVisibleTo(this))
        scanBox_->setFocus();
    applyPartnerDefaults();
    if (kind_.shape == DocumentShape::Lines)
        fillHandlers();
    newDocumentDefaults();
}

void DocumentForm::applyPartnerDefaults()
{
    if (kind_.partner == PartnerKind::None)
        return;
    try {
        const CompanyInfo info = ReadCompanyInfo(db());
        const bool customer = kind_.partner == PartnerKind::Customer;
        setHeaderValue(kind_.partnerCodeField(), customer ? info.MR_KH : info.MR_GHS);
        setHeaderValue(kind_.partnerNameField(), customer ? info.MR_KHMC : info.MR_GHSMC);
    } catch (const std::exception&) {
        // No company record: the partner stays empty and the save asks for one.
    }
}

void DocumentForm::fillHandlers()
{
    QString name;
    try {
        const QString current = handlerBox_->currentText();
        {
            const QSignalBlocker block(handlerBox_);
            handlerBox_->clear();
            for (const EmployeeName& e : EmployeeNames(db())) {
                if (!e.MC.isEmpty())
                    handlerBox_->addItem(e.MC);
            }
            handlerBox_->setCurrentText(current);
        }
        // The operator by code, not by a name that two employees may share.
        const OperatorRow row = ReadOperatorRow(db(), dm().login.CurrentUserCode);
        if (row.found)
            name = row.MC;
    } catch (const std::exception&) {
        name.clear();
    }
    if (name.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工"),
                          MsgIcon::Information);
        return;
    }
    setHeaderValue(QStringLiteral("JBR"), name);
    setHeaderValue(QStringLiteral("ZDR"), name);
}

// ---- save -----------------------------------------------------------------------

int DocumentForm::filledLineCount() const
{
    if (!lines_.isOpen())
        return 0;
    int n = 0;
    for (int row = 0; row < lines_.rowCount(); ++row) {
        if (!lines_.value(row, kind_.lineCodeField).toString().isEmpty())
            ++n;
    }
    return n;
}

bool DocumentForm::prepareLinePicker()
{
    if (!lines_.isOpen() || approved_ || !grid_)
        return false;
    grid_->cancelEdit();
    const int row = grid_->currentRow();
    if (row >= 0 && row < lines_.rowCount())
        lines_.setCurrentRow(row);
    return true;
}

bool DocumentForm::checkPartner()
{
    if (kind_.partner == PartnerKind::None)
        return true;
    if (headerValue(kind_.partnerCodeField()).toString().isEmpty() ||
        headerValue(kind_.partnerNameField()).toString().isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请输入客户编码和姓名!"), MsgIcon::Information);
        return false;
    }
    return true;
}

bool DocumentForm::saveChecks()
{
    if (!checkPartner())
        return false;
    if (grid_ && (!lines_.isOpen() || lines_.isEmpty())) {
        dialogs().message(this, Caption, kind_.noLinesMessage, MsgIcon::Information);
        return false;
    }
    return true;
}

bool DocumentForm::approvalChecks(bool approve)
{
    Q_UNUSED(approve);
    return saveChecks();
}

bool DocumentForm::storeNow(bool unapprovedOnly)
{
    const StoreResult result = StoreDocument(db(), kind_.tables, header_,
                                             kind_.tables.lines.isEmpty() ? nullptr : &lines_, newDocument_,
                                             unapprovedOnly);
    if (result.renumbered) {
        setNumberSilently(result.number);
        dialogs().message(this, Caption, RenumberedMessage(result.number), MsgIcon::Information);
    }
    return result.renumbered;
}

void DocumentForm::focusLineGrid(const QString& field)
{
    if (!grid_)
        return;
    const int row = std::max(0, lines_.currentRow());
    if (!field.isEmpty() && lines_.isOpen() && row < lines_.rowCount())
        grid_->setCurrentCell(row, field);
    grid_->view()->setFocus();
}

bool DocumentForm::SaveDocument(const QString& failureText)
{
    const QString failed = failureText.isEmpty() ? QStringLiteral("保存失败！") : failureText;
    if (!header_.isOpen() || header_.rowCount() != 1) {
        dialogs().message(this, Caption, failed, MsgIcon::Information);
        return false;
    }
    // An amount below the cent or a date beyond 1900-2099 still in the box being typed
    // into is refused, not stored.
    if (!BoxesHoldValidEntries(this))
        return false;
    // The value still in an open cell editor belongs to the line.
    if (grid_)
        grid_->commitEdit();
    try {
        if (lines_.isOpen() && !lines_.post())
            return false;  // the line's own check said why
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, withReason(failed, e), MsgIcon::Information);
        return false;
    }
    loading_ = true;
    lastSaveRenumbered_ = false;
    try {
        if (kind_.removeEmptyLines && lines_.isOpen()) {
            for (int row = lines_.rowCount() - 1; row >= 0; --row) {
                if (lines_.value(row, kind_.lineCodeField).toString().isEmpty())
                    lines_.deleteRow(row);
            }
        }
        header_.setValue(0, QStringLiteral("ID"), number());
        if (header_.hasField(QStringLiteral("JBR")))
            header_.setValue(0, QStringLiteral("JBR"), handlerBox_->currentText());
        lastSaveRenumbered_ = storeNow(kind_.hasApproval && !approved_);
    } catch (const DocumentApprovedElsewhere& e) {
        // Saving over it would change what the approval posted and what a cancel takes back.
        loading_ = false;
        dialogs().message(this, Caption, e.message(), MsgIcon::Warning);
        loadNumber(number());
        return false;
    } catch (const std::exception& e) {
        loading_ = false;
        updateTotals();
        dialogs().message(this, Caption, withReason(failed, e), MsgIcon::Information);
        return false;
    }
    loading_ = false;
    dirty_ = false;
    newDocument_ = false;
    afterSave();
    return true;
}

bool DocumentForm::saveBeforeStep(const QString& failureText)
{
    return SaveDocument(failureText) && !lastSaveRenumbered_;
}

void DocumentForm::saveClicked()
{
    if (!header_.isOpen())
        return;
    if (!saveChecks())
        return;
    if (SaveDocument() && kind_.saveShowsSuccess)
        dialogs().message(this, Caption, QStringLiteral("保存成功！"), MsgIcon::None);
}

// ---- approval -------------------------------------------------------------------

void DocumentForm::approvalRule(ApprovalContext& context)
{
    if (!kind_.approvalRule)
        throw DbError(QStringLiteral("此单据没有审核规则。"));
    kind_.approvalRule(context);
}

void DocumentForm::approveClicked(bool approve)
{
    runApproval(approve);
}

void DocumentForm::runApproval(bool approve)
{
    ApprovalStep step;
    step.approve = approve;
    step.needsRight12 = !approve && kind_.cancelNeedsRight12;
    if (approve) {
        step.successText = kind_.approveSuccessText;
        step.failureText = kind_.approveFailureText;
    }
    if (runApprovalStep(step))
        afterApproval(approve);
}

bool DocumentForm::runApprovalStep(const ApprovalStep& step)
{
    if (!header_.isOpen())
        return false;
    // Right 12 is read afresh, by the operator's code, at the moment of the cancel.
    if (step.needsRight12) {
        bool allowed = false;
        try {
            allowed = CurrentOperatorHasRight(QStringLiteral("12"));
        } catch (const std::exception&) {
            allowed = false;
        }
        if (!allowed) {
            dialogs().message(this, kind_.rightRefusalCaption, QStringLiteral("您没有权限取消审核，请联系管理员！"),
                              kind_.rightRefusalCaption.isEmpty() ? MsgIcon::None : MsgIcon::Warning);
            return false;
        }
    }
    if (!approvalChecks(step.approve))
        return false;
    const QString failure = !step.failureText.isEmpty() ? step.failureText
                            : step.approve              ? QStringLiteral("审核通过失败！")
                                                        : QStringLiteral("取消审核失败！");
    // The save is the step's first part: its failure is the step's.
    if (!saveBeforeStep(failure))
        return false;

    const QString doc = number();
    const QString flag = !step.flagValue.isEmpty() ? step.flagValue
                         : step.approve            ? QStringLiteral("T")
                                                   : QStringLiteral("F");
    ApprovalContext context{db(), kind_.tables, doc, step.approve, {}};
    QStringList warnings;
    try {
        const ApprovalRule rule = step.rule ? step.rule : ApprovalRule([this](ApprovalContext& c) { approvalRule(c); });
        warnings = RunApproval(db(), rule, context, [this, &step, &flag] {
            loading_ = true;
            if (!step.flagField.isEmpty() && header_.hasField(step.flagField))
                header_.setValue(0, step.flagField, flag);
            loading_ = false;
            // The rule has just read and written the flag in this transaction.
            storeNow(false);
        });
    } catch (const std::exception& e) {
        loading_ = false;
        // Flag, buttons and lines as they are stored.
        loadNumber(doc);
        // A rule that names its own message (which posting failed) is shown as it is.
        const bool own = dynamic_cast<const ApprovalFailure*>(&e) != nullptr ||
                         dynamic_cast<const AccountShort*>(&e) != nullptr;
        dialogs().message(this, kind_.approvalFailureCaption, own ? errorText(e) : withReason(failure, e),
                          kind_.approvalFailureIcon);
        return false;
    }
    dirty_ = false;
    for (const QString& w : warnings)
        dialogs().message(this, Caption, w, MsgIcon::Warning);
    RefreshAuditState();
    const QString success = !step.successText.isEmpty() ? step.successText
                            : step.approve              ? QStringLiteral("审核通过成功！")
                                                        : QStringLiteral("取消审核成功！");
    dialogs().message(this, kind_.approvalMessageCaption, success, MsgIcon::None);
    if (kind_.lostLinesCheck && !kind_.tables.lines.isEmpty()) {
        bool none = false;
        try {
            none = ReadStoredLines(db(), kind_.tables.lines, doc).isEmpty();
        } catch (const std::exception&) {
            none = false;
        }
        if (none) {
            dialogs().message(this, Caption, QStringLiteral("当前单据存在丢失明细风险！"), MsgIcon::Warning);
            SaveDocument();
        }
    }
    return true;
}

// ---- delete, design, print ----------------------------------------------------------

void DocumentForm::deleteClicked()
{
    const QString doc = number();
    if (doc.isEmpty() || !header_.isOpen())
        return;
    try {
        // The refusal reads the stored state inside the delete's transaction: a document
        // another till approves meanwhile is never deleted with its postings standing.
        Transaction tx(db());
        const QString refusal = deleteRefusalText();
        if (!refusal.isEmpty()) {
            tx.rollback();
            dialogs().message(this, Caption, refusal, MsgIcon::Warning);
            return;
        }
        DeleteDocument(db(), kind_.tables, doc);
        tx.commit();
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, withReason(QStringLiteral("删除失败！"), e), MsgIcon::Warning);
        return;
    }
    dialogs().message(this, Caption, QStringLiteral("删除成功!"), MsgIcon::None);
    loading_ = true;
    header_.close();
    lines_.close();
    newDocument_ = false;
    dirty_ = false;
    numberBox_->clear();
    loading_ = false;
    showHeader();
    RefreshAuditState();
}

QString DocumentForm::deleteRefusalText()
{
    if (kind_.hasApproval && !kind_.deleteWhenApproved &&
        StoredApprovalFlag(db(), kind_.tables.header, number()) == QLatin1String("T"))
        return kind_.deleteRefusal;
    return {};
}

void DocumentForm::designClicked()
{
    DesignTemplate(kind_.templateCode, this);
}

void DocumentForm::printClicked()
{
    if (!header_.isOpen())
        return;
    if (kind_.shape == DocumentShape::Voucher) {
        // A voucher is saved as by "保存", with its messages, and printed whatever came of it.
        saveClicked();
        if (header_.isOpen())
            print();
        return;
    }
    if (kind_.printNeedsApproval && !approved_ && SettingIsT(settings::xsd_dyqx)) {
        dialogs().message(this, Caption, QStringLiteral("本单据未审核，不能打印！"), MsgIcon::Warning);
        return;
    }
    if (kind_.printChecks && !printChecks())
        return;
    if (!SaveDocument())
        return;
    print();
}

void DocumentForm::print()
{
    TemplatePrint job;
    job.code = kind_.templateCode;
    job.kind = PrintWindowKind::Document;
    job.caption = kind_.caption;
    job.parent = this;
    // The single-record vouchers always show the preview.
    job.directPrintSetting = kind_.shape == DocumentShape::Lines && SettingIsT(settings::xsd_yl);
    job.successCaption = kind_.printSuccessCaption;
    try {
        const auto zb = report::QueryDataSet(
            db(), QStringLiteral("SELECT * FROM %1 WHERE ID=?").arg(Database::quoteIdentifier(kind_.tables.header)),
            {number()});
        if (kind_.tables.lines.isEmpty()) {
            job.master = zb;
        } else {
            job.master = report::QueryDataSet(
                db(),
                QStringLiteral("SELECT * FROM %1 WHERE ID=? ORDER BY rowid").arg(Database::quoteIdentifier(kind_.tables.lines)),
                {number()});
            job.masterName = QStringLiteral("MX");
        }
        job.dataSets.append({QStringLiteral("ZB"), zb});
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, withReason(QStringLiteral("打印失败！"), e), MsgIcon::Warning);
        return;
    }
    PrintWithTemplate(job);
}

// ---- lines ------------------------------------------------------------------------

void DocumentForm::configureLineGrid(DataGrid& grid)
{
    const QList<std::pair<const char*, const char*>> columns = {
        {"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"TXM", "条形码"}, {"XH", "型号"}, {"DW", "单位"},
        {"SCPH", "颜色"},     {"SCPH1", "尺码"},    {"SL", "数量"},     {"DJ", "单价"}, {"JE", "金额"},
        {"BZ", "备注"},
    };
    setLineColumns(grid, columns);
    grid.setNumberFormat(QStringLiteral("SL"), QStringLiteral("#0.00"));
    grid.setNumberFormat(QStringLiteral("DJ"), QStringLiteral("#0.00"));
    grid.setNumberFormat(QStringLiteral("JE"), QStringLiteral("#0.00"));
    grid.setFooterVisible(true);
    grid.setFooterText(kind_.lineCodeField, QStringLiteral("合 计："));
    grid.setFooterSum(QStringLiteral("SL"));
    grid.setFooterSum(QStringLiteral("JE"));
}

void DocumentForm::setLineColumns(DataGrid& grid, const QList<std::pair<const char*, const char*>>& columns)
{
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << QString::fromLatin1(field);
        grid.setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    }
    grid.setColumns(fields);
}

void DocumentForm::refreshPickLists()
{
    if (!grid_ || !kind_.colourSizePickLists || !lines_.isOpen())
        return;
    if (!lines_.hasField(QStringLiteral("SCPH")) && !lines_.hasField(QStringLiteral("SCPH1")))
        return;
    const ColourSizeLists lists = FillColourSizeLists(this);
    grid_->setPickList(QStringLiteral("SCPH"), lists.colours);
    grid_->setPickList(QStringLiteral("SCPH1"), lists.sizes);
}

void DocumentForm::lineDefaults(int row)
{
    if (lines_.hasField(QStringLiteral("SCPH")))
        lines_.setValue(row, QStringLiteral("SCPH"), QStringLiteral("通用"));
    if (lines_.hasField(QStringLiteral("SCPH1")))
        lines_.setValue(row, QStringLiteral("SCPH1"), QStringLiteral("均码"));
}

void DocumentForm::lineFieldSet(int row, const QString& field)
{
    Q_UNUSED(row);
    if (field.compare(kind_.lineCodeField, Qt::CaseInsensitive) == 0)
        refreshPickLists();
}

void DocumentForm::updateTotals()
{
    if (!lines_.isOpen() || !header_.isOpen() || header_.rowCount() != 1)
        return;
    try {
        if (lines_.hasField(QStringLiteral("JE")) && header_.hasField(QStringLiteral("ZJE")))
            setHeaderValue(QStringLiteral("ZJE"), lines_.sum(QStringLiteral("JE")).toDouble());
        if (lines_.hasField(QStringLiteral("SL")) && header_.hasField(QStringLiteral("ZSL")))
            setHeaderValue(QStringLiteral("ZSL"), lines_.sum(QStringLiteral("SL")).toDouble());
    } catch (const std::exception&) {
        // A total beyond the money range stays as it was; the line itself was refused.
    }
    if (grid_)
        grid_->refreshFooter();
}

void DocumentForm::installNumberChecks()
{
    // A typed number the money type cannot hold (or no number at all) is refused with
    // a word, instead of silently keeping the old value.
    for (int f = 0; f < lines_.fieldCount(); ++f) {
        if (!lines_.isNumericField(f))
            continue;
        const bool integer = lines_.declaredType(f).contains(QLatin1String("INT"), Qt::CaseInsensitive);
        const bool cents = kind_.centLineFields.contains(lines_.fieldName(f), Qt::CaseInsensitive);
        lines_.setTextCheck(lines_.fieldName(f), [this, integer, cents](int, const QString& text) {
            if (cents && HasMoreThanCents(text)) {
                dialogs().message(this, Caption, QStringLiteral("请输入正确的金额！"), MsgIcon::Information);
                return false;
            }
            QVariant value;
            if (RecordSet::typedTextValue(text.trimmed(), true, integer, value))
                return true;
            dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的数值！").arg(text), MsgIcon::Warning);
            return false;
        });
    }
}

std::optional<Decimal> DocumentForm::typedLineFigure(const QString& label, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("“%1”不能为空，请输入数值！").arg(label), MsgIcon::Warning);
        return std::nullopt;
    }
    QVariant value;
    if (!RecordSet::typedTextValue(text, true, false, value)) {
        dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的数值！").arg(typed), MsgIcon::Warning);
        return std::nullopt;
    }
    try {
        const Decimal v = Decimal::fromVariant(value);
        if (v.abs() < LineEntryLimit)
            return v;
    } catch (const std::exception&) {
    }
    dialogs().message(this, Caption, QStringLiteral("“%1”超出范围！").arg(typed), MsgIcon::Warning);
    return std::nullopt;
}

void DocumentForm::onLineValueChanged(int row, int field)
{
    if (loading_ || ruleDepth_ > 0)
        return;
    ++ruleDepth_;
    try {
        lineFieldSet(row, lines_.fieldName(field));
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, errorText(e), MsgIcon::Warning);
    }
    --ruleDepth_;
}

int DocumentForm::appendLine()
{
    if (!lines_.isOpen())
        return -1;
    if (grid_)
        grid_->commitEdit();
    lineDropped_ = false;
    const int row = lines_.append();  // the after-insert event gives the defaults
    if (row >= 0 && grid_)
        grid_->setCurrentCell(row, kind_.lineCodeField);
    return row;
}

void DocumentForm::setLineField(int row, const QString& field, const QVariant& value)
{
    if (lineDropped_ || !lines_.isOpen() || row < 0 || row >= lines_.rowCount())
        return;
    lines_.setValue(row, field, value);
}

void DocumentForm::removeLineByRule(int row)
{
    if (!lines_.isOpen() || row < 0 || row >= lines_.rowCount())
        return;
    if (grid_)
        grid_->cancelEdit();
    if (!lines_.deleteRow(row))
        return;
    lineDropped_ = true;
    // The round ends when control is back in the event loop.
    QTimer::singleShot(0, this, [this] { lineDropped_ = false; });
    updateTotals();
}

void DocumentForm::postLine()
{
    if (lineDropped_) {
        updateTotals();
        return;
    }
    if (!lines_.isOpen())
        return;
    if (grid_)
        grid_->commitEdit();
    lines_.post();
    updateTotals();
}

void DocumentForm::navigatorInsert()
{
    if (appendLine() >= 0 && grid_)
        grid_->view()->setFocus();
}

void DocumentForm::navigatorDelete()
{
    if (!lines_.isOpen() || lines_.currentRow() < 0)
        return;
    if (grid_)
        grid_->cancelEdit();
    if (lines_.deleteRow(lines_.currentRow()))
        updateTotals();
}

// ---- scan box ----------------------------------------------------------------------

QList<QVariantMap> DocumentForm::scanLookup(const QString& text)
{
    return RunLookUp([&] {
        return QueryRows(db(), {QStringLiteral("SELECT * FROM bm_sp WHERE BM=? OR TXM=? OR JP LIKE ? ESCAPE '\\' ORDER BY BM"),
                                {text, text, LikeContainsPattern(text)}});
    });
}

void DocumentForm::fillLineFromScan(int row, const QVariantMap& goods)
{
    const QList<std::pair<const char*, const char*>> fill = {
        {"SPMC", "MC"}, {"TXM", "TXM"}, {"XH", "XH"}, {"DW", "DW"}, {"JX", "JX"}, {"SCCJ", "SCCJ"},
    };
    for (const auto& [line, master] : fill) {
        if (lines_.hasField(QString::fromLatin1(line)))
            setLineField(row, QString::fromLatin1(line), goods.value(QString::fromLatin1(master)));
    }
    if (lines_.hasField(QStringLiteral("SL")) && Decimal::fromVariant(lines_.value(row, QStringLiteral("SL"))).isZero())
        setLineField(row, QStringLiteral("SL"), 1);
    // The goods code last: its rule sees the rest of the line filled.
    setLineField(row, kind_.lineCodeField, goods.value(QStringLiteral("BM")));
}

void DocumentForm::onScan()
{
    if (!scanBox_ || !header_.isOpen() || !lines_.isOpen() || approved_)
        return;
    if (quickEntry())
        return;
    const QString text = scanBox_->text().trimmed();
    if (text.isEmpty() && !kind_.emptyScanSearches) {
        emptyScan();
        return;
    }
    try {
        const int current = lines_.currentRow();
        if (kind_.scanQuantityRule && current >= 0 && lines_.hasField(QStringLiteral("SL"))) {
            const Decimal quantity = Decimal::fromVariant(lines_.value(current, QStringLiteral("SL")));
            if (const auto q = ScanBoxQuantityRule(text, quantity)) {
                setLineField(current, QStringLiteral("SL"), q->toDouble());
                scanBox_->clear();
                postLine();
                return;
            }
        }
        const QList<QVariantMap> matches = scanLookup(text);
        if (matches.size() == 1) {
            const bool reuse = current >= 0 && lines_.value(current, kind_.lineCodeField).toString().isEmpty();
            const int row = reuse ? current : appendLine();
            if (row < 0)
                return;
            fillLineFromScan(row, matches.first());
            scanBox_->clear();
            postLine();
            scanBox_->setFocus();
        } else if (matches.size() > 1) {
            showScanMatches(text);
        } else {
            dialogs().message(this, Caption, scanNotFoundMessage(), MsgIcon::Warning);
            if (kind_.scanClearsWhenNotFound) {
                scanBox_->clear();
                scanBox_->setFocus();
            }
        }
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, errorText(e), MsgIcon::Warning);
    }
}

// ---- picker sinks --------------------------------------------------------------------

void DocumentForm::registerPickerSink(const QString& tag)
{
    PickerSink sink;
    sink.window = this;
    sink.control = [this](const QString& name) { return findChild<QWidget*>(name); };
    sink.setControlText = [this](const QString& name, const QString& text) {
        QWidget* w = findChild<QWidget*>(name);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // A money box shows what the picker writes as money: two places.
            const std::optional<Decimal> money =
                e->property(kShownAsMoney).toBool() ? Decimal::parse(text.trimmed()) : std::nullopt;
            e->setText(money ? FormatMoney(*money) : text);
        } else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentText(text);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(text);
    };
    sink.lines = [this]() -> RecordSet* { return lines_.isOpen() ? &lines_ : nullptr; };
    sink.insertLine = [this] { appendLine(); };
    sink.setLineField = [this](const QString& field, const QVariant& value) {
        setLineField(lines_.currentRow(), field, value);
    };
    sink.postLine = [this] { postLine(); };
    sink.scanBox = [this] { return scanBox_; };
    sink.setFlag = [this](const QString& name, const QString& value) { pickerFlagSet(name, value); };
    PickerSinks::instance().add(tag, std::move(sink));
}

// ---- keys and closing ------------------------------------------------------------------

void DocumentForm::browse(int step)
{
    if (!kind_.browsingKeys)
        return;
    const QString next = steppedNumber(number(), step);
    if (!next.isEmpty())
        openNumber(next);
}

bool DocumentForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && kind_.browsingKeys) {
            browse(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (ctrl && key->key() == Qt::Key_0 && (key->modifiers() & Qt::KeypadModifier) &&
            kind_.shape == DocumentShape::Voucher) {
            if (DocumentHooks::instance().openStockView)
                DocumentHooks::instance().openStockView(this);
            return true;
        }
        if (key->key() == Qt::Key_F12 && kind_.f12Approves) {
            if (approveButton_->isEnabled())
                approveButton_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentForm::keyPressEvent(QKeyEvent* event)
{
    if (eventFilter(this, event))
        return;
    QWidget::keyPressEvent(event);
}

bool DocumentForm::storedApproved()
{
    return StoredApprovalFlag(db(), kind_.tables.header, number()) != QLatin1String("F");
}

bool DocumentForm::hasUnsavedChanges() const
{
    // A new document is unsaved too once it holds lines.
    return dirty_ || (newDocument_ && filledLineCount() > 0);
}

bool DocumentForm::confirmClose()
{
    return dialogs().ask(this, Caption, QStringLiteral("当前还没有保存，是否关闭当前窗口？"), Buttons::YesNo,
                         kind_.closeQuestionIcon) == Answer::Yes;
}

void DocumentForm::closeEvent(QCloseEvent* event)
{
    // What is being typed counts before the window decides whether to ask: the box is
    // left (its rule marks the typing unsaved) and the open cell goes into its line.
    QWidget* typedIn = nullptr;
    if (!CommitTyping(this, &typedIn)) {
        event->ignore();  // the box refused its text and said why
        return;
    }
    const QPointer<QWidget> box = typedIn;
    if (grid_)
        grid_->commitEdit();
    if (hasUnsavedChanges() && !confirmClose()) {
        event->ignore();
        if (box)
            box->setFocus(Qt::OtherFocusReason);
        return;
    }
    event->accept();
}

QLabel* HeaderCaption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* HeaderBox(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

}  // namespace zq

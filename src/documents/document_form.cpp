// The document shape: its kind, its controls and tool bar, the header boxes bound to the
// header columns, the browsing keys and the close question.
#include "document_form.h"
#include "document_form_parts.h"

#include "db/value_kinds.h"
#include "master_data_form.h"
#include "picker_sinks.h"
#include "shell/clock.h"
#include "ui/data_grid.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "windows/host_window.h"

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
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

using namespace document_form_parts;

namespace {

constexpr int MemoLimit = 100;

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

// ---- construction, tool bar --------------------------------------------------------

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
    dateBox_->setDisplayFormat(ShownDateFormat);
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
        connect(partnerPicker_, &QToolButton::clicked, this, [this] {
            const QWidget* before = focusWidget();
            choosePartner();
            if (focusWidget() == before)  // unless the choice's own rule moved it (a walk-in's name)
                focusAfterPicker(partnerCode_);
        });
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
    if (grid_) {
        configureLineGrid(*grid_);
        openCodeColumns();
    }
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

void ShowTwoPlacesOnWrite(QLineEdit* box)
{
    box->setProperty(kShownAsMoney, true);
}

void DocumentForm::bindMoney(QLineEdit* box, const QString& field)
{
    ShowTwoPlacesOnWrite(box);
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
        // The box reports a change for an input method's event that commits nothing (one
        // comes as the box gets the focus back): the text as stored is not an edit.
        if (headerValue(field).toString() == text)
            return;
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

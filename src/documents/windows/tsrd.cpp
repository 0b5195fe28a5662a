#include "ui/window_habits.h"
#include "windows/tsrd.h"

#include "document_numbering.h"
#include "ui/dialogs.h"
#include "voucher_rules.h"
#include "windows/voucher_shape.h"
#include "windows/pickers.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace zq {

namespace {

const QString& Caption = HintCaption;


bool isIncome(VoucherSide side)
{
    return side == VoucherSide::Income;
}

}  // namespace

DocumentKind TSRD::Kind(VoucherSide side)
{
    const bool income = isIncome(side);
    DocumentKind k = VoucherShapeKind();
    k.windowClass = income ? QStringLiteral("TSRD") : QStringLiteral("TZCD");
    k.caption = income ? QStringLiteral("其它收入单") : QStringLiteral("费用支出单");
    k.menuItem = income ? QStringLiteral("YW_SRD") : QStringLiteral("YW_ZCD");
    k.tables = {income ? QStringLiteral("srd_zb") : QStringLiteral("zcd_zb"), QString(),
                income ? DocumentType::OtherIncome : DocumentType::Expense};
    k.templateCode = income ? QStringLiteral("srd") : QStringLiteral("zcd");
    k.hasApproval = false;
    k.pickerTags = {income ? QStringLiteral("srd") : QStringLiteral("zcd")};
    return k;
}

TSRD::TSRD(VoucherSide side, QWidget* parent) : DocumentForm(Kind(side), parent), side_(side)
{
    const QString prefix = isIncome(side_) ? QStringLiteral("SRD") : QStringLiteral("ZCD");

    item_ = new QLineEdit(this);
    item_->setObjectName(prefix + QStringLiteral("_XM"));
    item_->setMaxLength(50);
    picker_ = new QToolButton(this);
    picker_->setObjectName(QStringLiteral("xmxz"));
    picker_->setText(QStringLiteral("..."));
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(item_, 1);
    itemRow->addWidget(picker_);
    headerGrid()->addWidget(VoucherLabel(this, QStringLiteral("项目：")), 1, 0);
    headerGrid()->addLayout(itemRow, 1, 1, 1, 3);
    bindText(item_, QStringLiteral("XM"));
    connect(picker_, &QToolButton::clicked, this, &TSRD::xmxzClick);

    amount_ = new QLineEdit(this);
    amount_->setObjectName(prefix + QStringLiteral("_JE"));
    GuardMoneyEntry(amount_);
    headerGrid()->addWidget(VoucherLabel(this, QStringLiteral("金额：")), 2, 0);
    headerGrid()->addWidget(amount_, 2, 1);
    headerGrid()->addWidget(new QLabel(QStringLiteral("元"), this), 2, 2);
    connect(amount_, &QLineEdit::textChanged, this, [this] {
        if (filling_)
            return;
        // A typed number goes into the row at once (as a bound box does); other text
        // waits for the check on leaving the box or at the save.
        if (header().isOpen() && header().rowCount() == 1) {
            if (const auto value = ParseVoucherAmount(amount_->text()))
                header().setValue(0, QStringLiteral("JE"), value->toDouble());
        }
        showAmountColour();
    });

    // Tab and Enter go 单号, 日期, 项目, 金额, 备注; the item's "..." is for the mouse (Tab
    // and Enter never stop on it), like the voucher's tool bar.
    picker_->setFocusPolicy(Qt::NoFocus);
    setTabOrder(dateBox(), item_);
    setTabOrder(item_, amount_);
    setTabOrder(amount_, memoBox());

    finishSetup();
    // Enter in the item box moves on like everywhere else; the boxes' exits are
    // watched by eventFilter (finishSetup made the window the filter of its controls).
}

bool TSRD::isNewDocument()
{
    return headerValue(QStringLiteral("XM")).toString().isEmpty();
}

void TSRD::afterLoad()
{
    dirtyFlag_ = false;  // a voucher just loaded holds no typing
    filling_ = true;
    amount_->setText(VoucherAmountText(headerValue(QStringLiteral("JE")), 2));
    filling_ = false;
    showAmountColour();
}

void TSRD::refreshExtraControls(bool approved)
{
    Q_UNUSED(approved);
    // A deleted voucher's row is closed: its amount goes with the other boxes.
    if (!header().isOpen()) {
        filling_ = true;
        amount_->clear();
        filling_ = false;
        showAmountColour();
    }
}

void TSRD::showAmountColour()
{
    // Red while the amount is negative, the normal colour otherwise.
    const std::optional<Decimal> value = ParseVoucherAmount(amount_->text());
    QPalette p = amount_->palette();
    p.setColor(QPalette::Text, value && value->isNegative() ? QColor(Qt::red) : palette().color(QPalette::Text));
    amount_->setPalette(p);
}

bool TSRD::storeAmount()
{
    const std::optional<Decimal> value = ParseVoucherAmount(amount_->text());
    if (!value) {
        dialogs().message(this, Caption, QStringLiteral("请输入正确的金额！"), MsgIcon::Information);
        amount_->setFocus();
        return false;
    }
    if (header().isOpen() && header().rowCount() == 1)
        header().setValue(0, QStringLiteral("JE"), value->toDouble());
    return true;
}

bool TSRD::amountExit()
{
    if (amount_->text().isEmpty())
        return true;
    if (!storeAmount())
        return false;
    showAmountColour();
    dirtyFlag_ = true;
    return true;
}

bool TSRD::saveChecks()
{
    // An amount below the cent or a wrong year still being typed is refused once, by its box.
    if (!BoxesHoldValidEntries(this))
        return false;
    if (item_->text().isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请输入项目名称!"), MsgIcon::Information);
        return false;
    }
    return storeAmount();
}

void TSRD::afterSave()
{
    dirtyFlag_ = false;
    // The amount or memo still holding the focus was saved with the rest: 退出 does not
    // count it as typing left in the box.
    TypingSaved(this);
}

bool TSRD::hasUnsavedChanges() const
{
    // An empty number box has nothing to keep.
    return dirtyFlag_ && !number().isEmpty();
}

QWidget* TSRD::firstEntryBox() const
{
    return item_;
}

void TSRD::xmxzClick()
{
    const bool income = isIncome(side_);
    // The choice is written into the item box through the window's sink.
    if (ShowItemPicker(income ? QStringLiteral("srd") : QStringLiteral("zcd"), !income))
        dirtyFlag_ = true;
    focusAfterPicker(item_);
}

bool TSRD::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box runs its exit rule.
    if (LeavesBox(event) && isVisible() && header().isOpen()) {
        if (watched == amount_)
            amountExit();
        else if (watched == item_ || watched == memoBox())
            dirtyFlag_ = true;
    }
    return DocumentForm::eventFilter(watched, event);
}

}  // namespace zq

#include "ui/window_habits.h"
#include "windows/tczd.h"

#include "data_module.h"
#include "document_numbering.h"
#include "recharge_rules.h"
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
#include <QToolButton>

namespace zq {

namespace {

const QString& Caption = HintCaption;
const QString Tag = QStringLiteral("TCZD");


}  // namespace

DocumentKind TCZD::Kind()
{
    DocumentKind k = VoucherShapeKind();
    k.windowClass = QStringLiteral("TCZD");
    k.caption = QStringLiteral("客户充值单");
    k.menuItem = QStringLiteral("JC_CZD");
    k.tables = {QStringLiteral("czd_zb"), QString(), DocumentType::Recharge};
    k.templateCode = QStringLiteral("czd");
    k.cancelNeedsRight12 = false;
    k.deleteWhenApproved = true;
    k.saveShowsSuccess = false;
    k.approveSuccessText = QStringLiteral("审核成功！");
    k.approveFailureText = QStringLiteral("审核失败！");
    k.pickerTags = {Tag};
    k.approvalRule = RechargeApprovalRule;
    return k;
}

TCZD::TCZD(QWidget* parent) : DocumentForm(Kind(), parent)
{
    auto box = [this](const char* name, bool enabled) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEnabled(enabled);
        return e;
    };
    QGridLayout* grid = headerGrid();

    code_ = box("KHBM", true);
    code_->setMaxLength(50);
    picker_ = new QToolButton(this);
    picker_->setObjectName(QStringLiteral("xmxz"));
    picker_->setText(QStringLiteral("..."));
    name_ = box("KHMC", false);
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(code_);
    customerRow->addWidget(picker_);
    customerRow->addWidget(name_, 1);
    grid->addWidget(VoucherLabel(this, QStringLiteral("客户：")), 1, 0);
    grid->addLayout(customerRow, 1, 1, 1, 3);

    amount_ = box("SRD_JE", true);
    bonus_ = box("ZS_JE", true);
    total_ = box("ZJE", false);
    balance_ = box("TYE", false);
    ShowTwoPlacesOnWrite(balance_);  // the picker writes the balance here too
    points_ = box("ZS_JF", true);
    left_ = box("TSYJF", false);
    // The recharge shows its amounts as plain decimals, its total too.
    GuardMoneyEntry(amount_, MoneyShown::AsTyped);
    GuardMoneyEntry(bonus_, MoneyShown::AsTyped);
    SelectFilledTextOnEntry(points_);
    // A loaded or chosen customer's code is replaced by what is typed, after a click too.
    SelectFilledTextOnEntry(code_);
    const QList<std::tuple<const char*, QLineEdit*, bool, int, int>> figures = {
        {"金额：", amount_, true, 2, 0},  {"赠送：", bonus_, true, 2, 2},  {"总金额：", total_, true, 3, 0},
        {"余额：", balance_, false, 3, 2}, {"赠送积分：", points_, false, 4, 0}, {"剩余积分：", left_, false, 4, 2},
    };
    for (const auto& [caption, edit, yuan, row, column] : figures) {
        grid->addWidget(VoucherLabel(this, QString::fromUtf8(caption)), row, column);
        if (yuan) {
            auto* withUnit = new QHBoxLayout;
            withUnit->addWidget(edit, 1);
            withUnit->addWidget(new QLabel(QStringLiteral("元"), this));
            grid->addLayout(withUnit, row, column + 1);
        } else {
            grid->addWidget(edit, row, column + 1);
        }
    }

    // Tab and Enter go 客户, 金额, 赠送, 赠送积分, 备注 and never wrap back into 单号 or
    // 日期; the customer's "..." is for the mouse, so an amount typed after Enter on the
    // customer lands in 金额.
    picker_->setFocusPolicy(Qt::NoFocus);
    setTabOrder(dateBox(), code_);
    setTabOrder(code_, amount_);
    setTabOrder(amount_, bonus_);
    setTabOrder(bonus_, points_);
    setTabOrder(points_, memoBox());

    connect(picker_, &QToolButton::clicked, this, &TCZD::xmxzClick);
    // The name box is never typed into: whatever writes it (a look-up, a choice in the
    // picker) has just put that customer's code into the code box.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& name) { resolvedCode_ = name.isEmpty() ? QString() : code_->text(); });
    for (QLineEdit* e : {code_, amount_, bonus_, points_}) {
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!filling_)
                edited_ = true;
        });
    }
    finishSetup();
}

bool TCZD::isNewDocument()
{
    // A number with no stored row.
    return header().isOpen() && header().rowCount() == 1 && header().isNewRow(0);
}

void TCZD::setBoxText(QLineEdit* box, const QString& text)
{
    filling_ = true;
    box->setText(text);
    filling_ = false;
}

void TCZD::showCustomer(const QString& code, const QString& name, const QVariant& balance, const QVariant& points)
{
    setBoxText(code_, code);
    setBoxText(name_, name);
    setBoxText(balance_, VoucherAmountText(balance, 2));  // money: two places
    setBoxText(left_, VoucherAmountText(points));
    resolvedCode_ = name.isEmpty() ? QString() : code;
}

void TCZD::refreshCustomerFigures()
{
    // The stored customer's balance and points as they are now.
    try {
        if (const auto c = ReadRechargeCustomer(db(), code_->text())) {
            setBoxText(balance_, VoucherAmountText(c->ZHYE, 2));
            setBoxText(left_, VoucherAmountText(c->SYJF));
            return;
        }
    } catch (const std::exception& e) {
        // Figures that could not be read are no figures: the boxes stay empty and say why.
        setBoxText(balance_, QString());
        setBoxText(left_, QString());
        TellReadFailure(this, QStringLiteral("客户余额和积分"), e);
        return;
    }
    setBoxText(balance_, QString());
    setBoxText(left_, QString());
}

void TCZD::afterLoad()
{
    const bool stored = header().isOpen() && header().rowCount() == 1 && !header().isNewRow(0);
    setBoxText(amount_, VoucherAmountText(headerValue(QStringLiteral("JE")), 2));  // money: two places
    setBoxText(bonus_, VoucherAmountText(headerValue(QStringLiteral("ZS")), 2));
    setBoxText(total_, VoucherAmountText(headerValue(QStringLiteral("ZJE"))));
    setBoxText(points_, VoucherAmountText(headerValue(QStringLiteral("ZSJF"))));
    if (stored) {
        showCustomer(headerValue(QStringLiteral("KHBM")).toString(), headerValue(QStringLiteral("KH")).toString(), {},
                     {});
        refreshCustomerFigures();
    } else {
        showCustomer(QString(), QString(), {}, {});
        if (header().isOpen())
            code_->setFocus();
    }
    edited_ = false;
}

void TCZD::refreshExtraControls(bool approved)
{
    // What the approval credited stays as it is until the approval is cancelled.
    for (QLineEdit* e : {code_, amount_, bonus_, points_})
        e->setReadOnly(approved);
    picker_->setEnabled(!approved);
    // A deleted recharge's row is closed: the figures of the row go with it.
    if (!header().isOpen()) {
        for (QLineEdit* e : {amount_, bonus_, total_, points_})
            setBoxText(e, QString());
    }
}

void TCZD::afterApproval(bool approve)
{
    Q_UNUSED(approve);
    refreshCustomerFigures();
}

bool TCZD::hasUnsavedChanges() const
{
    // While the row is being inserted or edited.
    if (!header().isOpen() || number().isEmpty())
        return false;
    return state().newDocument || edited_ || header().hasPendingUpdates();
}

std::optional<Decimal> TCZD::readBox(QLineEdit* box, bool points)
{
    const std::optional<Decimal> value = ParseVoucherAmount(box->text());
    if (!value) {
        dialogs().message(this, Caption, points ? QStringLiteral("请输入正确的积分！") : QStringLiteral("请输入正确的金额！"),
                          MsgIcon::Information);
        box->setFocus();
    }
    return value;
}

bool TCZD::amountExit(QLineEdit* left)
{
    if (left->text().isEmpty())
        return true;
    const std::optional<Decimal> value = readBox(left, false);
    if (!value)
        return false;
    QLineEdit* other = left == amount_ ? bonus_ : amount_;
    Decimal total = *value;
    if (!other->text().isEmpty()) {
        const std::optional<Decimal> more = ParseVoucherAmount(other->text());
        if (!more)
            return true;  // the other box says so when it is left or saved
        total = RechargeTotal(*value, *more);
    }
    setBoxText(total_, total.toPlainString());
    return true;
}

bool TCZD::pointsExit()
{
    return points_->text().isEmpty() || readBox(points_, true).has_value();
}

bool TCZD::KHBMExit()
{
    const QString text = code_->text();
    if (text.isEmpty())
        return false;
    if (text == resolvedCode_)
        return true;  // the customer shown already
    QList<RechargeCustomer> found;
    try {
        found = FindRechargeCustomers(db(), text, 2);
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return false;
    }
    if (found.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("您所输入的编码不存在！"), MsgIcon::Information);
        showCustomer(QString(), QString(), {}, {});
        code_->setFocus();
        return false;
    }
    if (found.size() > 1) {
        // The picker starts filtered by the text and writes its choice into the boxes.
        if (!ShowCustomerPicker(Tag, text))
            return false;
        resolvedCode_ = code_->text();
        return true;
    }
    const RechargeCustomer& c = found.first();
    showCustomer(c.BM, c.MC, c.ZHYE, c.SYJF);
    resolvedCode_ = c.BM;
    return true;
}

QWidget* TCZD::firstEntryBox() const
{
    return code_;
}

void TCZD::xmxzClick()
{
    if (ShowCustomerPicker(Tag))
        resolvedCode_ = code_->text();
    focusAfterPicker(code_);
}

bool TCZD::saveChecks()
{
    // An amount below the cent or a wrong year still being typed is refused once, by its box.
    if (!BoxesHoldValidEntries(this))
        return false;
    if (code_->text().isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请输入姓名!"), MsgIcon::Information);
        return false;
    }
    // A code typed just before a tool-bar click was never looked up.
    if (!state().approved && code_->text() != resolvedCode_ && !KHBMExit())
        return false;
    const std::optional<Decimal> amount = readBox(amount_, false);
    if (!amount)
        return false;
    const std::optional<Decimal> bonus = readBox(bonus_, false);
    if (!bonus)
        return false;
    const std::optional<Decimal> points = readBox(points_, true);
    if (!points)
        return false;
    // A saved recharge has no empty amounts.
    for (QLineEdit* e : {amount_, bonus_, points_}) {
        if (e->text().trimmed().isEmpty())
            setBoxText(e, QStringLiteral("0"));
    }
    setHeaderValue(QStringLiteral("JE"), amount->toDouble());
    setHeaderValue(QStringLiteral("ZS"), bonus->toDouble());
    setHeaderValue(QStringLiteral("ZSJF"), points->toDouble());
    // The total credited is always the amount plus the bonus, also when the bonus box
    // was never left; what an approval credited stays until it is cancelled.
    if (!state().approved) {
        const Decimal total = RechargeTotal(*amount, *bonus);
        setHeaderValue(QStringLiteral("ZJE"), total.toDouble());
        setBoxText(total_, total.toPlainString());
    }
    setHeaderValue(QStringLiteral("KH"), name_->text());
    setHeaderValue(QStringLiteral("KHBM"), code_->text());
    return true;
}

bool TCZD::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box runs its exit rule.
    if (LeavesBox(event) && isVisible() && header().isOpen()) {
        if (watched == code_ && !code_->isReadOnly())
            KHBMExit();
        else if (watched == amount_ || watched == bonus_)
            amountExit(static_cast<QLineEdit*>(watched));
        else if (watched == points_)
            pointsExit();
    }
    return DocumentForm::eventFilter(watched, event);
}

}  // namespace zq

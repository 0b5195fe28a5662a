// The rental window's stage buttons and the stage runner (rent out, return, cancel).
#include "windows/tczghd.h"
#include "windows/tczghd_parts.h"

#include "cash_drawer.h"
#include "customer_account.h"
#include "data_module.h"
#include "rental_approval.h"
#include "rental_document.h"
#include "reservation_check.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "windows/tformczdtx.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace zq {

using namespace rental_window;

// ---- stage buttons ---------------------------------------------------------------

void Tczghd::refreshExtraControls(bool approved)
{
    Q_UNUSED(approved);
    // For a closed header or an unsaved number, the default flags are used and all six buttons are
    // disabled; a failed read also falls back to the default flags.
    RentalFlags flags;
    const bool open = header().isOpen() && !number().isEmpty();
    if (open) {
        try {
            flags = ReadRentalFlags(db(), number());
        } catch (const std::exception&) {
            flags = {};
        }
    }
    rentedFlag_ = flags.rented;
    flags_ = flags;
    stored_ = open;
    const RentalButtons b = RentalButtonsFor(flags);
    BitBtn_YY->setEnabled(open && b.reserve);
    BitBtn_FYY->setEnabled(open && b.cancelReserve);
    approveButton()->setEnabled(open && b.rent);
    cancelButton()->setEnabled(open && b.cancelRent);
    BitBtn_qx->setEnabled(open && b.giveBack);
    BitBtn_fqx->setEnabled(open && b.cancelGiveBack);
    // A locked entry disables the name box; otherwise walkInRule decides the customer boxes.
    TTJKH->setEnabled(open && !b.entryLocked);
    if (b.entryLocked)
        partnerNameBox()->setEnabled(false);
    else
        walkInRule();
    ShowCustomerAccount();
}

QString Tczghd::deleteRefusalText()
{
    return RentalDeleteRefusal(db(), number());
}

// ---- stages -----------------------------------------------------------------------

void Tczghd::showReservationCheck(const QList<ReservationShortage>& shortages)
{
    // For each shortage, the warning comes first, then its bookings in the list window, and the
    // clash refusal only when that line has bookings.
    for (const ReservationShortage& s : shortages) {
        dialogs().message(this, Caption, s.warning, MsgIcon::Warning);
        ShowClashList(s.query, s.bookings, this);
        if (!s.bookings.isEmpty())
            dialogs().message(this, Caption, ReservationClashMessage, MsgIcon::Warning);
    }
}

void Tczghd::reloadQuietly()
{
    // quietLoad_ is set only for this reload so that openNumber asks no question, and it is
    // cleared straight after.
    quietLoad_ = true;
    openNumber(number());
    quietLoad_ = false;
}

namespace {

// What a stage is called when it fails, from its first part (the save) to the last.
QString stageFailureText(RentalStage stage)
{
    // CancelRent and CancelReturn break out of the switch to the shared text at the end.
    switch (stage) {
    case RentalStage::Reserve:
        return QStringLiteral("预约失败！");
    case RentalStage::CancelReserve:
        return QStringLiteral("取消失败！");
    case RentalStage::Rent:
    case RentalStage::Return:
        return QStringLiteral("审核通过失败！");
    case RentalStage::CancelRent:
    case RentalStage::CancelReturn:
        break;
    }
    return QStringLiteral("取消审核失败！");
}

}  // namespace

void Tczghd::runStage(RentalStage stage)
{
    if (!header().isOpen())
        return;
    // Only reserve, rent and return read the typed amount; the cancel stages run with a
    // default-constructed Decimal and never look at Edit1.
    const bool approval = stage == RentalStage::Reserve || stage == RentalStage::Rent || stage == RentalStage::Return;
    // The typed text is kept so that it can be put back after a failed stage's reload replaces
    // Edit1.
    const QString typed = Edit1->text();
    Decimal amount;
    if (approval) {
        const std::optional<Decimal> parsed = ParseRentalAmount(typed);
        if (!parsed) {
            dialogs().message(this, Caption, QStringLiteral("请输入正确的金额！"), MsgIcon::Warning);
            return;
        }
        amount = *parsed;
    }
    const QDate today = Clock::instance().today();
    // Only a return in timed mode, dated other than today and confirmed by the user, runs
    // Button2Click before the save.
    if (stage == RentalStage::Return && GHRQ->date() != today && SFFS->currentText() == RentalTimedMode &&
        dialogs().ask(this, Caption, QStringLiteral("归还日期不是今天日期 是否自动修改？"), Buttons::YesNo,
                      MsgIcon::Question) == Answer::Yes)
        Button2Click();
    // The plain save first: a refusal below keeps it, as the stage never started.
    if (!saveChecks() || !saveBeforeStep(stageFailureText(stage)))
        return;
    // The settlement check takes the header's YYSK, SS and YSZJ as saved, plus the typed amount; a
    // refusal leaves the plain save in place.
    if (stage == RentalStage::Return &&
        !ReturnSettles(money(headerValue(QStringLiteral("YYSK"))), money(headerValue(QStringLiteral("SS"))), amount,
                       money(headerValue(QStringLiteral("YSZJ"))))) {
        dialogs().message(this, Caption, QStringLiteral("审核后存在欠款，欠款单据不允许审核！"), MsgIcon::Warning);
        return;
    }

    const QString failure = stageFailureText(stage);
    QString success, caption = HintColonCaption;
    switch (stage) {
    case RentalStage::Reserve:
        success = QStringLiteral("预约成功！");
        caption = Caption;
        break;
    case RentalStage::CancelReserve:
        success = QStringLiteral("取消成功！");
        caption = Caption;
        break;
    case RentalStage::Rent:
    case RentalStage::Return:
        success = QStringLiteral("审核通过成功！");
        break;
    case RentalStage::CancelRent:
    case RentalStage::CancelReturn:
        success = QStringLiteral("取消审核成功！");
        break;
    }
    // The last field is true unless the xsd_CZQX setting is exactly "F", so an empty or missing
    // setting counts as true.
    const RentalStageInput input{number(), amount, TSKFS->currentText(), today,
                                 ReadSetting(settings::xsd_CZQX) != QLatin1String("F")};
    RentalStageResult result;
    try {
        // The commit happens only after RunRentalStage returns; either exception path reloads the
        // stored document instead.
        Transaction tx(db());
        result = RunRentalStage(db(), stage, input);
        tx.commit();
    } catch (const ReservationRefused& refused) {
        // Goods booked in the period: nothing of the reservation stays.
        reloadQuietly();
        Edit1->setText(typed);
        showReservationCheck(refused.shortages());
        return;
    } catch (const std::exception& e) {
        // Nothing of the stage stays: the window shows the stored document again.
        reloadQuietly();
        Edit1->setText(typed);
        // A balance too small for the stored value paid is said as it is.
        const bool own = dynamic_cast<const AccountShort*>(&e) != nullptr;
        const QString reason = QString::fromUtf8(e.what());
        dialogs().message(this, caption, own ? reason : failure + QLatin1Char('\n') + reason, MsgIcon::Warning);
        return;
    }
    // On success, the reloaded document's Edit1 gets the result's amount text in place of what was
    // typed.
    reloadQuietly();
    Edit1->setText(result.amountText);
    showReservationCheck(result.shortages);
    dialogs().message(this, caption, success, MsgIcon::None);
    // When no filled line is left after the reload, the window warns and saves the document again.
    if (filledLineCount() == 0) {
        dialogs().message(this, Caption, QStringLiteral("当前单据存在丢失明细风险！"), MsgIcon::Warning);
        SaveDocument();
    }
    // Only rent and cancel rent lead to the print, drawer and new-document steps.
    if (stage == RentalStage::Rent || stage == RentalStage::CancelRent)
        afterRentalStep();
}

void Tczghd::afterRentalStep()
{
    if (SettingIsT(settings::xsd_skdy)) {
        // Clicking the window's own print button runs the same path as a user's click; without
        // that button, no print happens.
        if (auto* printButton = findChild<QToolButton*>(QStringLiteral("SpeedButton6")))
            printButton->click();
    }
    if (SettingIsT(settings::xsd_tcqx)) {
        try {
            OpenCashDrawerFromSettings();
        } catch (const std::exception& e) {
            // The step is committed; only the drawer stayed shut.
            dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        }
    }
    // The new document comes last, after the print and the cash drawer.
    if (SettingIsT(settings::xsd_zdkd))
        startNewDocument();
}

}  // namespace zq

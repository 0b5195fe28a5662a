// The document shape's store: loading a number, the new document, the save and the delete.
#include "document_form.h"
#include "document_form_parts.h"

#include "company_record.h"
#include "data_module.h"
#include "db/value_kinds.h"
#include "document_numbering.h"
#include "operator_rights.h"
#include "shell/clock.h"
#include "ui/data_grid.h"
#include "ui/window_habits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

namespace zq {

using namespace document_form_parts;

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
        dialogs().message(this, Caption, withReason(QStringLiteral("新增失败！"), e), MsgIcon::Warning);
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
    applyPartnerDefaults();
    if (kind_.shape == DocumentShape::Lines)
        fillHandlers();
    // The operator starts typing at once, into the first box to fill (a default the
    // program put there selected, so the keys replace it), never into the number just
    // drawn, where a key would replace the number.
    if (newDocument_) {
        if (QWidget* box = firstEntryBox())
            box->setFocus(Qt::OtherFocusReason);
    }
    newDocumentDefaults();
}

QWidget* DocumentForm::firstEntryBox() const
{
    const auto usable = [this](QWidget* box) { return box && box->isVisibleTo(this) && box->isEnabled(); };
    if (usable(scanBox_))
        return scanBox_;
    if (usable(partnerCode_))
        return partnerCode_;
    if (grid_ && usable(grid_))
        return grid_->view();
    return nullptr;
}

void DocumentForm::focusAfterPicker(QLineEdit* box)
{
    if (!box || !box->isVisibleTo(this) || !box->isEnabled())
        return;
    if (box->text().isEmpty()) {
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* first = firstEntryBox();
    if (first && first != box)
        first->setFocus(Qt::OtherFocusReason);
    else
        FocusNextControl(box);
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
    } catch (const std::exception& e) {
        // A read that failed is told as the failure: the employees may well be there.
        TellReadFailure(this, QStringLiteral("员工资料"), e);
        return;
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

// ---- delete ------------------------------------------------------------------------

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

}  // namespace zq

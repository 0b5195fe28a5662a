#include "windows/tskd.h"

#include "data_module.h"
#include "document_numbering.h"
#include "picker_tags.h"
#include "ui/column_widths.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "windows/pickers.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace zq {

namespace {

const QString& Caption = HintCaption;
const QString ReceiptTag = QStringLiteral("TSKD");
const QString PaymentTag = QStringLiteral("TFKD");

// The two windows differ only in their side.
DocumentKind SettlementDocumentKind(bool receipt)
{
    DocumentKind k;
    k.windowClass = receipt ? QStringLiteral("Tskd") : QStringLiteral("Tfkd");
    k.caption = receipt ? QStringLiteral("收款单") : QStringLiteral("付款单");
    k.menuItem = receipt ? QStringLiteral("YW_SKD") : QStringLiteral("YW_FKD");
    k.tables = (receipt ? ReceiptSettlement() : PaymentSettlement()).tables;
    k.templateCode = receipt ? QStringLiteral("skd") : QStringLiteral("fkd");
    k.partner = receipt ? PartnerKind::Customer : PartnerKind::Supplier;
    k.partnerLabel = receipt ? QStringLiteral("客    户：") : QStringLiteral("供货商：");
    k.pickerTags = {receipt ? ReceiptTag : PaymentTag};
    k.approvalRule = [receipt](ApprovalContext& c) {
        SettleDocuments(c, receipt ? ReceiptSettlement() : PaymentSettlement());
    };
    k.browsingKeys = false;
    k.scanBox = ScanBoxMode::Absent;
    k.colourSizePickLists = false;
    k.removeEmptyLines = false;  // a blank line is kept; it counts nowhere
    k.deleteRefusal = QStringLiteral("当前单据已“收款确认”不能删除！");
    k.noLinesMessage = QStringLiteral("请先选择单据！");
    k.newNumberTest = NewNumberTest::NoLines;
    k.lineCodeField = QStringLiteral("DJ_ID");
    k.centLineFields = {QStringLiteral("BCSK")};
    k.approvalMessageCaption = Caption;
    k.rightRefusalCaption = QString();  // a plain box
    k.printSuccessCaption = QString();  // "打印成功" too
    return k;
}

QString amountText(const QVariant& value)
{
    return Decimal::fromVariant(value).toString(2);
}

}  // namespace

DocumentKind ReceiptKind()
{
    return SettlementDocumentKind(true);
}

DocumentKind PaymentKind()
{
    return SettlementDocumentKind(false);
}

SettlementWindow::SettlementWindow(bool receipt, QWidget* parent)
    : DocumentForm(receipt ? ReceiptKind() : PaymentKind(), parent),
      receipt_(receipt),
      settlement_(receipt ? ReceiptSettlement() : PaymentSettlement())
{
    if (receipt_) {
        balanceBox_ = new QLineEdit(this);
        balanceBox_->setObjectName(QStringLiteral("TYE"));
        balanceBox_->setReadOnly(true);
        ShowTwoPlacesOnWrite(balanceBox_);  // the picker writes the balance here too
        auto* balanceLabel = new QLabel(QStringLiteral("预存款："), this);
        balanceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        headerGrid()->addWidget(balanceLabel, 2, 0);
        headerGrid()->addWidget(balanceBox_, 2, 1);

        storedValueBox_ = new QCheckBox(QStringLiteral("使用预存款抵扣欠款"), this);
        storedValueBox_->setObjectName(QStringLiteral("CheckBox3"));
        headerGrid()->addWidget(storedValueBox_, 2, 2, 1, 2);
        // The choice is the operator's, not the document's: it stays when another
        // receipt is loaded.
        connect(storedValueBox_, &QCheckBox::clicked, this, [this] { computeTotal(); });
    }

    // The totals at the bottom, large and bold, beside the approval buttons.
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    int at = 0;
    auto addTotal = [&](const QString& caption, const QString& name) {
        auto* l = new QLabel(caption, this);
        l->setFont(big);
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setFont(big);
        box->setAlignment(Qt::AlignRight);
        box->setFocusPolicy(Qt::NoFocus);
        approvalBar()->insertWidget(at++, l);
        approvalBar()->insertWidget(at++, box);
        return box;
    };
    cashBox_ = addTotal(receipt_ ? QStringLiteral("实收：") : QStringLiteral("实付："), QStringLiteral("SS"));
    if (receipt_)
        fromBalanceBox_ = addTotal(QStringLiteral("预存抵扣："), QStringLiteral("CS"));

    connect(partnerNameBox(), &QLineEdit::textChanged, this, [this] { partnerNameChanged(); });
    finishSetup();
}

void SettlementWindow::pickerFlagSet(const QString& name, const QString& value)
{
    // The customer picker raises the receipt's flag, the supplier picker the payment's.
    if (name == (receipt_ ? QLatin1String("ReceiptPartnerReload") : QLatin1String("PaymentPartnerReload")))
        reloadFlag_ = value;
}

void SettlementWindow::configureLineGrid(DataGrid& grid)
{
    const QList<std::pair<const char*, const char*>> columns = {
        {"DJLX", "单据类型"}, {"DJ_ID", "单号"}, {"RQ", "日期"},  {"JBR", "经办人"}, {"ZDR", "制单人"}, {"ZSL", "总数量"},
        {"ZJE", "总金额"},    {"SS", "实收"},    {"QK", "欠款"},  {"BCSK", "本次收款"}, {"BZ", "备注"},
    };
    QStringList fields;
    for (const auto& [field, title] : columns) {
        const QString f = QString::fromLatin1(field);
        fields << f;
        grid.setColumnTitle(f, QString::fromUtf8(title));
        // Only the amount settled now and the remark are the operator's.
        grid.setColumnReadOnly(f, f != QLatin1String("BCSK") && f != QLatin1String("BZ"));
    }
    if (!receipt_)
        grid.setColumnTitle(QStringLiteral("BCSK"), QStringLiteral("本次付款"));
    grid.setColumns(fields);
    OpenDocumentNumberColumns(grid, {QStringLiteral("DJ_ID")});
    for (const char* f : {"ZSL", "ZJE", "SS", "QK", "BCSK"})
        grid.setNumberFormat(QString::fromLatin1(f), MoneyNumberFormat);
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("DJLX"), QStringLiteral("合计："));
    for (const char* f : {"ZJE", "SS", "QK", "BCSK"})
        grid.setFooterSum(QString::fromLatin1(f));
    grid.setFooterColour(QStringLiteral("QK"), Qt::red);
    grid.setFooterColour(QStringLiteral("BCSK"), Qt::red);
    grid.setColumnStyle(QStringLiteral("BCSK"), Qt::red, true);
}

// ---- the partner ----------------------------------------------------------------

void SettlementWindow::choosePartner()
{
    // The picker sets the reload flag, then writes code, name (which reloads) and balance.
    if (receipt_)
        ShowCustomerPicker(ReceiptTag);
    else
        ShowSupplierPicker(PaymentTag);
}

bool SettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == partnerCodeBox() && event->type() == QEvent::FocusOut) {
        // Leaving the box, not the program: another window or a popup taking the focus is no exit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            partnerCodeLeft();
    }
    return DocumentForm::eventFilter(watched, event);
}

void SettlementWindow::partnerCodeLeft()
{
    if (!header().isOpen() || state().approved || !partnerCodeBox()->isEnabled())
        return;
    const QString code = partnerCodeBox()->text();
    if (code.isEmpty())
        return;
    std::optional<SettlementPartner> partner;
    try {
        partner = FindSettlementPartner(db(), settlement_, code);
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    if (!partner) {
        dialogs().message(this, QString(), QStringLiteral("您所输入的编码不存在！"), MsgIcon::None);
        partnerCodeBox()->clear();
        partnerNameBox()->clear();
        if (balanceBox_)
            balanceBox_->clear();
        partnerCodeBox()->setFocus();
        return;
    }
    reloadFlag_ = QStringLiteral("T");
    // The same name again changes nothing and reloads nothing.
    partnerNameBox()->setText(partner->name);
    if (balanceBox_)
        balanceBox_->setText(partner->balance.toString(2));
}

void SettlementWindow::partnerNameChanged()
{
    if (reloadFlag_ != QLatin1String("F"))
        LoadOpenDocuments();
}

void SettlementWindow::showPartnerBalance()
{
    if (!balanceBox_)
        return;
    const QString code = headerValue(settlement_.partnerCodeField).toString();
    std::optional<SettlementPartner> partner;
    try {
        if (!code.isEmpty())
            partner = FindSettlementPartner(db(), settlement_, code);
    } catch (const std::exception& e) {
        // A balance that could not be read is no figure: the box stays empty and says why.
        balanceBox_->clear();
        TellReadFailure(this, QStringLiteral("预存款"), e);
        return;
    }
    balanceBox_->setText(partner ? partner->balance.toString(2) : QString());
}

// ---- lines ------------------------------------------------------------------------

void SettlementWindow::LoadOpenDocuments()
{
    if (!header().isOpen() || header().rowCount() != 1 || state().approved || number().isEmpty())
        return;
    try {
        grid()->cancelEdit();
        RecordSet& set = lines();
        set.openTable(db(), settlement_.tables.lines, QStringLiteral("ID=?"), {number()}, QStringLiteral("rowid"));
        // A document already on a line of this receipt is not listed twice: it would be
        // settled twice.
        QSet<QString> listed;
        auto key = [](const QVariant& kind, const QVariant& doc) {
            return kind.toString() + QLatin1Char('\x1f') + doc.toString().toUpper();
        };
        for (int row = 0; row < set.rowCount(); ++row)
            listed.insert(key(set.value(row, QStringLiteral("DJLX")), set.value(row, QStringLiteral("DJ_ID"))));
        const QString code = headerValue(settlement_.partnerCodeField).toString();
        for (const QVariantMap& doc : OpenDocumentLines(db(), settlement_, code)) {
            if (listed.contains(key(doc.value(QStringLiteral("DJLX")), doc.value(QStringLiteral("DJ_ID")))))
                continue;
            const int row = appendLine();
            if (row < 0)
                break;
            setLineField(row, QStringLiteral("DJLX"), doc.value(QStringLiteral("DJLX")));
            for (auto it = doc.cbegin(); it != doc.cend(); ++it) {
                if (it.key() != QLatin1String("DJLX"))
                    setLineField(row, it.key(), it.value());
            }
        }
        set.post();
        if (!set.isEmpty()) {
            set.first();
            grid()->setCurrentCell(0, QStringLiteral("BCSK"));
        }
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
    updateTotals();
}

void SettlementWindow::lineFieldSet(int row, const QString& field)
{
    DocumentForm::lineFieldSet(row, field);
    // Query_MXDJLXChange: a line belongs to the shown number.
    if (field.compare(QStringLiteral("DJLX"), Qt::CaseInsensitive) == 0)
        lines().setValue(row, QStringLiteral("ID"), number());
}

void SettlementWindow::updateTotals()
{
    DocumentForm::updateTotals();
    computeTotal();
}

void SettlementWindow::computeTotal()
{
    // An approved document keeps the amounts it was approved with: its cancel reverses them.
    if (!header().isOpen() || header().rowCount() != 1 || state().approved)
        return;
    Decimal total;
    try {
        total = SettlementTotal(lines());
    } catch (const std::exception&) {
        return;  // beyond the money range: the line itself was refused
    }
    // One of the two carries the total and the other is 0, so the total is never counted twice.
    const bool fromBalance = storedValueBox_ && storedValueBox_->isChecked();
    const Decimal cash = fromBalance ? Decimal() : total;
    const Decimal balance = fromBalance ? total : Decimal();
    const bool changed =
        Decimal::fromVariant(headerValue(QStringLiteral("SS"))) != cash ||
        (receipt_ && Decimal::fromVariant(headerValue(QStringLiteral("CS"))) != balance);
    if (changed) {
        setHeaderValue(QStringLiteral("SS"), cash.toDouble());
        if (receipt_)
            setHeaderValue(QStringLiteral("CS"), balance.toDouble());
        if (!header().isNewRow(0))
            markDirty();
    }
    showTotals();
}

void SettlementWindow::showTotals()
{
    const bool open = header().isOpen() && header().rowCount() == 1;
    cashBox_->setText(open ? amountText(headerValue(QStringLiteral("SS"))) : QString());
    if (fromBalanceBox_)
        fromBalanceBox_->setText(open ? amountText(headerValue(QStringLiteral("CS"))) : QString());
}

// ---- the document -----------------------------------------------------------------

void SettlementWindow::afterLoad()
{
    // Edit_idChange: a stored receipt reloads nothing until its partner is chosen again.
    reloadFlag_ = state().newDocument ? QStringLiteral("T") : QStringLiteral("F");
    if (state().newDocument) {
        setHeaderValue(QStringLiteral("SS"), 0);
        if (receipt_)
            setHeaderValue(QStringLiteral("CS"), 0);
    }
    showPartnerBalance();
    showTotals();
}

void SettlementWindow::newDocumentDefaults()
{
    // Receipts and payments start without a partner.
    setHeaderValue(settlement_.partnerCodeField, QString());
    setHeaderValue(settlement_.partnerNameField, QString());
    if (balanceBox_)
        balanceBox_->clear();
    partnerCodeBox()->setFocus();
}

bool SettlementWindow::saveChecks()
{
    if (!DocumentForm::saveChecks())
        return false;
    computeTotal();
    return true;
}

bool SettlementWindow::approvalChecks(bool approve)
{
    // The cancel reverses the stored document as it is, without the checks.
    return approve ? saveChecks() : true;
}

bool SettlementWindow::printChecks()
{
    if (receipt_) {
        if (headerValue(settlement_.partnerNameField).toString().isEmpty()) {
            dialogs().message(this, Caption, QStringLiteral("请输入客户姓名!"), MsgIcon::Information);
            return false;
        }
    } else if (!checkPartner()) {
        return false;
    }
    if (!lines().isOpen() || lines().isEmpty()) {
        dialogs().message(this, Caption, kind().noLinesMessage, MsgIcon::Information);
        return false;
    }
    computeTotal();
    return true;
}

void SettlementWindow::refreshExtraControls(bool approved)
{
    // The split between cash and stored value is what the cancel reverses: fixed while approved.
    if (storedValueBox_)
        storedValueBox_->setEnabled(!approved);
    showTotals();
}

}  // namespace zq

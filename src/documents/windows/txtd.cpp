/*
 * Builds the sales-return window on DocumentForm and fills its hooks. SalesReturnKind names its
 * tables, template, customer partner and approval rule; the constructor adds the price column box
 * and the totals row YS, SS, WF, JF and wires the customer and refund edits. Lines are filled from
 * the goods in fillLine and recomputed by RecomputeSalesRow, and updateTotals rewrites the header
 * totals, paying the whole amount back and leaving nothing open. Typing in SS, once armed by
 * entering it, writes SF and QK live, and a bad value is refused when the box is left. Store and
 * customer factors are read again at every showing.
 */
#include "ui/window_habits.h"
#include "db/value_kinds.h"
#include "windows/txtd.h"

#include "company_record.h"
#include "data_module.h"
#include "db/search_text.h"
#include "document_numbering.h"
#include "rights.h"
#include "sales_approval.h"
#include "sales_lines.h"
#include "shell/clock.h"
#include "stocktaking_rules.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "windows/pickers.h"
#include "windows/sales_line_grid.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace zq {

namespace {

const QString& Caption = HintCaption;
// The tag the goods picker and match list use to send their choice back to this window.
const QString SinkTag = QStringLiteral("txtd");
// The tag of the customer picker; both tags are registered in the kind's pickerTags.
const QString CustomerTag = QStringLiteral("TXTD");
const QString NotFound = QStringLiteral("您输入的编码不存！");

// Field names compare without case, so "spbm" matches "SPBM".
bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

DocumentKind SalesReturnKind()
{
    DocumentKind k;
    k.windowClass = QStringLiteral("Txtd");
    k.caption = QStringLiteral("销售退货单");
    k.menuItem = QStringLiteral("YW_XTD");
    k.tables = {QStringLiteral("xtd_zb"), QStringLiteral("xtd_mx"), DocumentType::SalesReturn};
    k.templateCode = QStringLiteral("xtd");
    k.partner = PartnerKind::Customer;
    k.lostLinesCheck = true;
    k.pickerTags = {SinkTag, CustomerTag};
    k.approvalRule = ApproveSalesReturn;
    k.approvalFailureCaption = HintColonCaption;
    return k;
}

Txtd::Txtd(QWidget* parent) : DocumentForm(SalesReturnKind(), parent)
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The text chosen here is turned into a goods price field by PriceColumnField when a line is
    // filled.
    ComboBox1->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4"), QStringLiteral("5")});
    auto* extra = new QHBoxLayout;
    extra->addWidget(HeaderCaption(this, QStringLiteral("价格：")));
    extra->addWidget(ComboBox1);
    extra->addStretch();
    // The price row spans all eight columns of header row 2, with the entry hint on row 3.
    headerGrid()->addLayout(extra, 2, 0, 1, 8);
    headerGrid()->addWidget(new QLabel(QStringLiteral("选择商品：  可直接输入编码、条码、简拼进行选择！也可直接输入数量！"), this),
                            3, 0, 1, 8);

    YS = HeaderBox(this, "YS", true);
    SS = HeaderBox(this, "SS", false);
    GuardMoneyEntry(SS);
    WF = HeaderBox(this, "WF", true);
    JF = HeaderBox(this, "JF", true);
    JF->setStyleSheet(QStringLiteral("background-color: #D8D8D8;"));
    auto* totals = new QGridLayout;
    totals->addWidget(HeaderCaption(this, QStringLiteral("应收：")), 0, 0);
    totals->addWidget(YS, 0, 1);
    totals->addWidget(HeaderCaption(this, QStringLiteral("实付：")), 0, 2);
    totals->addWidget(SS, 0, 3);
    totals->addWidget(HeaderCaption(this, QStringLiteral("未结：")), 0, 4);
    totals->addWidget(WF, 0, 5);
    totals->addWidget(HeaderCaption(this, QStringLiteral("本单积分:")), 0, 6);
    totals->addWidget(JF, 0, 7);
    // The totals row goes first in the approval bar, ahead of what the base put there.
    approvalBar()->insertLayout(0, totals);

    connect(partnerNameBox(), &QLineEdit::textChanged, this, [this] { customerFactor(); });
    // Each keystroke may write SF and QK at once; the check with its message waits for
    // editingFinished.
    connect(SS, &QLineEdit::textChanged, this, [this] { refundChanged(); });
    connect(SS, &QLineEdit::editingFinished, this, [this] { refundFinished(); });
    finishSetup();
    // Read without telling failures while the window is made; showEvent reads both again and
    // tells.
    readStoreFactors(false);
    applyRights(false);
}

void Txtd::configureLineGrid(DataGrid& grid)
{
    // Every column typable here, subject to rights 10 and 14.
    SetSalesLineColumns(grid, "扣出毛利");
    connect(&grid, &DataGrid::editButtonClicked, this, [this](int, int) {
        // Nothing opens while the lines are closed or the return is approved.
        if (!lines().isOpen() || state().approved)
            return;
        // The record's current row follows the grid's, so the picked goods land on the clicked
        // line.
        const int row = this->grid()->currentRow();
        if (row >= 0 && row < lines().rowCount())
            lines().setCurrentRow(row);
        ShowProductPicker(SinkTag);
    });
}

void Txtd::applyRights(bool tell)
{
    ApplySalesPriceRights(*grid(), tell);
}

void Txtd::readStoreFactors(bool tell)
{
    // ReadStoreSalesFactors also fills amountPerPoint_ through its first argument; the discount
    // factor starts from the store's until a customer's replaces it.
    storeFactor_ = ReadStoreSalesFactors(amountPerPoint_, this, tell);
    discountFactor_ = storeFactor_;
}

void Txtd::showEvent(QShowEvent* event)
{
    // Store factors come first, since customerFactor falls back to storeFactor_.
    readStoreFactors();
    applyRights();
    customerFactor();
    DocumentForm::showEvent(event);
}

// ---- customer -----------------------------------------------------------------------------

void Txtd::LookupCustomer(bool exact)
{
    // Totals are redone only after a successful lookup with at least one filled line, since
    // SalesTotalsOfRows takes the customer code.
    if (LookupSalesCustomer({this, partnerCodeBox(), partnerNameBox(), ComboBox1, CustomerTag}, exact) &&
        filledLineCount() > 0)
        updateTotals();
}

void Txtd::customerFactor()
{
    // Each customer's own factor, never one inherited from the customer before.
    if (partnerNameBox()->text().isEmpty())
        return;
    const auto pricing = ReadCustomerPricing(partnerCodeBox()->text(), storeFactor_, this, QStringLiteral("客户折扣"));
    // A customer without pricing gets the store factor, not the previous customer's.
    discountFactor_ = pricing ? pricing->factor : storeFactor_;
}

void Txtd::choosePartner()
{
    if (!header().isOpen())
        return;
    // The picker's choice is then looked up by exact code.
    ShowCustomerPicker(CustomerTag, {});
    LookupCustomer(true);
}

// ---- starting and loading -------------------------------------------------------------------

void Txtd::resetEntryState()
{
    // Each new entry state disarms the refund, so SF is not written before SS is entered.
    refundArmed_ = false;
}

void Txtd::newDocumentDefaults()
{
    // The default customer read once: its price column and its factor.
    const auto pricing = ReadCustomerPricing(partnerCodeBox()->text(), storeFactor_, this, QStringLiteral("客户资料"));
    // Without pricing for the default customer the price column falls back to "0".
    ComboBox1->setCurrentText(pricing ? pricing->column : QStringLiteral("0"));
    // The name box is enabled and editable only for the walk-in customer code.
    partnerNameBox()->setEnabled(partnerCodeBox()->text() == WalkInCustomerCode);
    partnerNameBox()->setReadOnly(partnerCodeBox()->text() != WalkInCustomerCode);
    if (!partnerNameBox()->text().isEmpty())  // each customer's own factor, as customerFactor() takes it
        discountFactor_ = pricing ? pricing->factor : storeFactor_;
}

void Txtd::afterLoad()
{
    // The checks get a pointer, so they see amountPerPoint_ as later showings read it again.
    InstallSalesLineChecks(this, lines(), &amountPerPoint_);
    showBoxes();
    customerFactor();
}

void Txtd::showBoxes()
{
    YS->setText(StoredMoneyText(headerValue(QStringLiteral("ZJE"))));
    WF->setText(StoredMoneyText(headerValue(QStringLiteral("QK"))));
    JF->setText(StoredPlainText(headerValue(QStringLiteral("JF"))));
    const QString refund = StoredMoneyText(headerValue(QStringLiteral("SF")));
    shownRefund_ = refund;
    // Blocking signals keeps this write from reaching refundChanged; shownRefund_ keeps the text
    // to restore after a refusal.
    const QSignalBlocker block(SS);
    SS->setText(refund);
}

void Txtd::refreshExtraControls(bool approved)
{
    // A read-only SS makes every refund handler return at once.
    SS->setReadOnly(approved || !header().isOpen());
    // An approved return shows its money as stored, two decimals beside two decimals.
    if (approved)
        showBoxes();
}

// ---- refund -------------------------------------------------------------------------------

bool Txtd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == SS
        && EntersFromAnotherControl(static_cast<QFocusEvent*>(event), SS))
        refundEntered();  // not again when a refused amount takes the focus back
    // Leaving the code box with changed, non-blank text runs a non-exact lookup; the modified flag
    // is cleared first so a second focus-out does not repeat it.
    if (event->type() == QEvent::FocusOut && watched == partnerCodeBox() && partnerCodeBox()->isModified() &&
        !partnerCodeBox()->text().trimmed().isEmpty()) {
        partnerCodeBox()->setModified(false);
        LookupCustomer(false);
    }
    return DocumentForm::eventFilter(watched, event);
}

void Txtd::refundEntered()
{
    if (SS->isReadOnly() || !header().isOpen())
        return;
    refundArmed_ = true;
    // An empty box is filled with ZJE in money form, or "0" when ZJE is null; being armed already,
    // that write goes through refundChanged into SF and QK.
    if (SS->text().trimmed().isEmpty()) {
        const QVariant total = headerValue(QStringLiteral("ZJE"));
        SS->setText(total.isNull() ? QStringLiteral("0") : FormatMoney(Decimal::fromVariant(total)));
    }
}

void Txtd::refundChanged()
{
    if (!refundArmed_ || SS->isReadOnly() || !header().isOpen())
        return;
    const QString text = SS->text().trimmed();
    // While typing an empty box counts as zero.
    const std::optional<Decimal> refund = text.isEmpty() ? Decimal() : Decimal::parse(text);
    // Unparsable text or an amount whose size reaches LineEntryLimit writes nothing to the header.
    if (!refund || refund->abs() >= LineEntryLimit)
        return;  // said when the box is left
    try {
        setHeaderValue(QStringLiteral("SF"), refund->toDouble());
        // QK comes from SalesReturnOpenAmount over ZJE and the refund; a throw stops before WF is
        // updated.
        setHeaderValue(QStringLiteral("QK"), SalesReturnOpenAmount(headerValue(QStringLiteral("ZJE")), *refund).toDouble());
        markDirty();
        shownRefund_ = SS->text();
    } catch (const std::exception&) {
        return;
    }
    WF->setText(FormatMoney(Decimal::fromVariant(headerValue(QStringLiteral("QK")))));
}

void Txtd::refundFinished()
{
    if (SS->isReadOnly() || !header().isOpen())
        return;
    const QString text = SS->text().trimmed();
    const std::optional<Decimal> refund = Decimal::parse(text);
    // Unlike typing, an empty box is refused here too; the box gets back the last accepted text
    // without a new refundChanged.
    if (text.isEmpty() || !refund || refund->abs() >= LineEntryLimit) {
        dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的实付金额！").arg(SS->text()), MsgIcon::Warning);
        const QSignalBlocker block(SS);
        SS->setText(shownRefund_);
    }
}

// ---- lines --------------------------------------------------------------------------------

void Txtd::lineFieldSet(int row, const QString& field)
{
    // The base handles the field first; a goods code then fills the line, and quantity, price,
    // discount or amount recompute that row.
    DocumentForm::lineFieldSet(row, field);
    if (is(field, "SPBM"))
        fillLine(row);
    else if (is(field, "SL") || is(field, "DJ") || is(field, "ZK") || is(field, "JE"))
        RecomputeSalesRow(this, lines(), row, field, amountPerPoint_);
}

void Txtd::fillLine(int row)
{
    RecordSet& mx = lines();
    const QString code = mx.value(row, QStringLiteral("SPBM")).toString();
    if (code.isEmpty())
        return;
    try {
        // An unknown code makes GoodsRowOf throw, which ends in the not-found message and the line
        // removed by rule.
        const QVariantMap goods = GoodsRowOf(db(), code);
        // The price comes from the chosen column, the cost from the goods' JJ, scaled by the
        // current discount factor; the date passed is today plus 730 days.
        FillSalesLineFromGoods(mx, row, number(), goods, PriceColumnField(ComboBox1->currentText()),
                               Decimal::fromVariant(goods.value(QStringLiteral("JJ"))), discountFactor_,
                               amountPerPoint_, StoredDate(Clock::instance().today().addDays(730)));
    } catch (const std::exception&) {
        dialogs().message(this, Caption, NotFound, MsgIcon::Information);
        removeLineByRule(row);
    }
}

void Txtd::updateTotals()
{
    // Totals are written only with both tables open and exactly one header row.
    if (!lines().isOpen() || !header().isOpen() || header().rowCount() != 1)
        return;
    try {
        const SalesTotals t = SalesTotalsOfRows(lines(), partnerCodeBox()->text(), Decimal());
        setHeaderValue(QStringLiteral("ZJE"), t.ZJE.toDouble());
        setHeaderValue(QStringLiteral("ZSL"), t.ZSL.toDouble());
        setHeaderValue(QStringLiteral("ZML"), t.ZML.toDouble());
        // The points come back as text and are parsed before storing.
        setHeaderValue(QStringLiteral("JF"), Decimal::fromString(t.JF).toDouble());
        // Every line change pays the whole amount back again.
        setHeaderValue(QStringLiteral("SF"), t.ZJE.toDouble());
        setHeaderValue(QStringLiteral("QK"), 0.0);
    } catch (const std::exception&) {
    }
    showBoxes();
    if (grid())
        grid()->refreshFooter();
}

bool Txtd::quickEntry()
{
    RecordSet& mx = lines();
    const QString text = scanBox()->text().trimmed();
    try {
        const int current = mx.currentRow();
        if (current >= 0 && !text.isEmpty()) {
            // Text that ScanBoxQuantityRule reads as a quantity for the current line sets its SL,
            // clears the scan box and posts the line instead of searching.
            if (const auto q = ScanBoxQuantityRule(text, Decimal::fromVariant(mx.value(current, QStringLiteral("SL"))))) {
                setLineField(current, QStringLiteral("SL"), q->toDouble());
                scanBox()->clear();
                postLine();
                return true;
            }
        }
        const BoundStatement q = ReturnGoodsQuery(text);
        // The same query is counted as a subquery with the same parameters, through RunLookUp.
        const int count = RunLookUp(
            [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM (") + q.sql + QLatin1Char(')'), q.params).toInt(); });
        if (count == 1) {
            Statement s = db().prepare(q.sql);
            s.bindAll(q.params);
            // Goods gone between the count and the read end in the not-found message.
            if (!s.step())
                throw DbError(QStringLiteral("goods gone"));
            const QString code = s.value(QStringLiteral("BM")).toString();
            // A current line with no goods code is reused; otherwise a new line is appended, and a
            // failed append stops quietly.
            const bool reuse = current >= 0 && mx.value(current, QStringLiteral("SPBM")).toString().isEmpty();
            const int row = reuse ? current : appendLine();
            if (row < 0)
                return true;
            mx.setValue(row, QStringLiteral("ID"), number());
            // The fill prices the line; it stays in edit and the box keeps its text.
            setLineField(row, QStringLiteral("SPBM"), code);
        } else if (count > 1) {
            ShowMatchList(SinkTag, q.sql, q.params);
        } else {
            dialogs().message(this, Caption, NotFound, MsgIcon::Information);
        }
    } catch (const std::exception&) {
        dialogs().message(this, Caption, NotFound, MsgIcon::Information);
    }
    // Every path reports the entry as handled, found or not.
    return true;
}

}  // namespace zq

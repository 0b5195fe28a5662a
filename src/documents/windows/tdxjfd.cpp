/*
 * Runs the points-redemption document: a customer header, lines of gifts each priced in points,
 * and header totals of points (BCJF) and quantity (ZSL). Each change of the customer name box
 * refreshes the read-only redeemable-points box from the member's stored points, and leaving the
 * code box for another control looks the member up. Picking a gift code fills the line's name,
 * unit and points with quantity 1; a quantity change reprices the line from the gift's points per
 * piece. Approval reads the member's points again and refuses when BCJF is not covered.
 */
#include "windows/tdxjfd.h"

#include "data_module.h"
#include "document_numbering.h"
#include "picker_tags.h"
#include "points_redemption.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"
#include "windows/pickers.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zq {

namespace {

const QString& Caption = HintCaption;
const QString CustomerTag = QStringLiteral("TDXD");

bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The kind gives DocumentForm the tables djf_zb and djf_mx, template djf, no scan box, no colour
// or size pick lists, and the customer and points-goods picker tags.
DocumentKind TDXJFD::Kind()
{
    DocumentKind k;
    k.windowClass = QStringLiteral("TDXJFD");
    k.caption = QStringLiteral("兑换积分单");
    k.menuItem = QStringLiteral("JC_DXJF");
    k.tables = {QStringLiteral("djf_zb"), QStringLiteral("djf_mx"), DocumentType::PointsRedemption};
    k.templateCode = QStringLiteral("djf");
    k.partner = PartnerKind::Customer;
    k.partnerLabel = QStringLiteral("客    户：");
    k.partnerNameColumn = QStringLiteral("KH");
    k.browsingKeys = false;
    k.scanBox = ScanBoxMode::Absent;
    k.colourSizePickLists = false;
    k.pickerTags = {CustomerTag, PointsGoodsSinkTag()};
    k.approvalRule = ApprovePointsRedemption;
    return k;
}

// The header and approval-bar controls are created before finishSetup, which comes last in the
// constructor.
TDXJFD::TDXJFD(QWidget* parent) : DocumentForm(Kind(), parent)
{
    auto* label = new QLabel(QStringLiteral("可兑换积分："), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TYE = new QLineEdit(this);
    TYE->setObjectName(QStringLiteral("TYE"));
    TYE->setReadOnly(true);
    headerGrid()->addWidget(label, 2, 0);
    headerGrid()->addWidget(TYE, 2, 1);

    auto* total = new QLabel(QStringLiteral("总积分："), this);
    YS = new QLineEdit(this);
    YS->setObjectName(QStringLiteral("YS"));
    YS->setEnabled(false);
    zsl = new QLineEdit(this);
    zsl->setObjectName(QStringLiteral("zsl"));
    zsl->hide();
    // The total caption, YS and the hidden zsl go at the front of the approval bar; their bindings
    // to BCJF and ZSL show the totals set by updateTotals.
    approvalBar()->insertWidget(0, total);
    approvalBar()->insertWidget(1, YS);
    approvalBar()->insertWidget(2, zsl);
    bindText(YS, QStringLiteral("BCJF"));
    bindText(zsl, QStringLiteral("ZSL"));

    // The name is only ever written by a look-up, a choice, the default customer or a
    // load: each time the redeemable points follow the member now named.
    connect(partnerNameBox(), &QLineEdit::textChanged, this, [this] { refreshRedeemable(); });
    finishSetup();
}

void TDXJFD::configureLineGrid(DataGrid& grid)
{
    setLineColumns(grid, {{"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"DW", "单位"},
                          {"SL", "数量"},       {"JF", "积分"},       {"BZ", "备注"}});
    // Name, unit and points are read-only because giftChosen and quantityChanged write them.
    for (const char* f : {"SPMC", "DW", "JF"})
        grid.setColumnReadOnly(QString::fromLatin1(f));
    grid.setNumberFormat(QStringLiteral("SL"), MoneyNumberFormat);
    grid.setNumberFormat(QStringLiteral("JF"), MoneyNumberFormat);
    grid.setEditButtonAlwaysShown(QStringLiteral("SPBM"));
    // The edit button opens the gift picker whatever row or column it was clicked in.
    connect(&grid, &DataGrid::editButtonClicked, this, [this](int, int) { chooseGift(); });
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("SPBM"), QStringLiteral("合 计："));
    grid.setFooterSum(QStringLiteral("SL"));
    grid.setFooterSum(QStringLiteral("JF"));
    // The filter set here lets eventFilter see the code box lose focus.
    partnerCodeBox()->installEventFilter(this);
}

void TDXJFD::afterLoad()
{
    refreshRedeemable();
    // A quantity is a number above zero; anything else leaves the cell as it was.
    lines().setTextCheck(QStringLiteral("SL"), [this](int, const QString& typed) {
        const std::optional<Decimal> q = Decimal::parse(typed.trimmed());
        if (q && *q > Decimal(0))
            return true;
        dialogs().message(this, Caption, QStringLiteral("“%1”不是有效的数量！").arg(typed), MsgIcon::Warning);
        return false;
    });
}

void TDXJFD::newDocumentDefaults()
{
    refreshRedeemable();
}

void TDXJFD::refreshRedeemable()
{
    QString text;
    const QString code = partnerCodeBox()->text();
    // Points are shown only when there is both a code and a name; no member, or either box empty,
    // leaves TYE empty.
    if (!code.isEmpty() && !partnerNameBox()->text().isEmpty()) {
        try {
            if (const auto m = ReadMemberPoints(db(), code))
                text = m->SYJF.toPlainString();
        } catch (const std::exception& e) {
            // Points that could not be read are no figure: the box stays empty and the
            // reason (another till holding the file) is said.
            TYE->clear();
            TellReadFailure(this, QStringLiteral("可兑换积分"), e);
            return;
        }
    }
    TYE->setText(text);
}

bool TDXJFD::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box for another control of the window, not the window losing the
    // focus to a message or another program.
    if (watched == partnerCodeBox() && event->type() == QEvent::FocusOut &&
        LeavesForAnotherControl(static_cast<QFocusEvent*>(event)))
        memberLeft();
    return DocumentForm::eventFilter(watched, event);
}

void TDXJFD::memberLeft()
{
    const QString code = partnerCodeBox()->text();
    // No lookup happens for an empty code, a closed header or an approved document.
    if (code.isEmpty() || !header().isOpen() || state().approved)
        return;
    std::optional<MemberPoints> m;
    try {
        m = ReadMemberPoints(db(), code);
    } catch (const std::exception& e) {
        // Not read is not "not there": the code stays for another try.
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    if (m) {
        // Writing the name also fires the name box's refresh through textChanged; the explicit
        // refresh after it covers a name that did not change.
        setHeaderValue(kind().partnerNameField(), m->MC);
        refreshRedeemable();
        return;
    }
    // An unknown code clears both code and name, refreshes TYE (to empty), and puts the focus back
    // in the code box.
    dialogs().message(this, Caption, QStringLiteral("您所输入的编码不存在！"), MsgIcon::Information);
    partnerCodeBox()->clear();
    setHeaderValue(kind().partnerNameField(), QString());
    refreshRedeemable();
    partnerCodeBox()->setFocus();
}

void TDXJFD::choosePartner()
{
    ShowCustomerPicker(CustomerTag);
    refreshRedeemable();
}

void TDXJFD::chooseGift()
{
    // The gift picker opens only when prepareLinePicker allows it.
    if (prepareLinePicker())
        ShowPointsGoodsPicker();
}

bool TDXJFD::approvalChecks(bool approve)
{
    if (approve) {
        // The quantity still in the cell's editor counts.
        postLine();
        // The member's points as they stand now; the approval checks them once more.
        std::optional<MemberPoints> m;
        const QString code = partnerCodeBox()->text();
        try {
            if (!code.isEmpty() && !partnerNameBox()->text().isEmpty())
                m = ReadMemberPoints(db(), code);
        } catch (const std::exception& e) {
            // A read that fails is the approval failing for that reason, not a member
            // without points.
            dialogs().message(this, Caption, QStringLiteral("审核通过失败！\n") + QString::fromUtf8(e.what()),
                              MsgIcon::Warning);
            return false;
        }
        // With no member found, the remaining points are 0, and TYE shows exactly the figure the
        // check uses.
        const Decimal remaining = m ? m->SYJF : Decimal(0);
        TYE->setText(remaining.toPlainString());
        const Decimal points = Decimal::fromVariant(headerValue(QStringLiteral("BCJF")));
        if (!RedemptionCovered(points, remaining)) {
            dialogs().message(this, Caption, QStringLiteral("可兑换积分不足以兑换本单商品！"), MsgIcon::Information);
            return false;
        }
    }
    // The base approval checks run only after the points check has passed, or directly when
    // cancelling.
    return DocumentForm::approvalChecks(approve);
}

void TDXJFD::afterApproval(bool approve)
{
    Q_UNUSED(approve);
    refreshRedeemable();
}

void TDXJFD::lineDefaults(int row)
{
    Q_UNUSED(row);  // no colour or size
}

void TDXJFD::lineFieldSet(int row, const QString& field)
{
    if (is(field, "SPBM"))
        giftChosen(row);
    else if (is(field, "SL"))
        quantityChanged(row);
}

void TDXJFD::giftChosen(int row)
{
    RecordSet& mx = lines();
    const QString code = mx.value(row, QStringLiteral("SPBM")).toString();
    // An empty code leaves the row untouched.
    if (code.isEmpty())
        return;
    std::optional<PointsGift> gift;
    QString failure;  // a gift that could not be read is not "not there"
    try {
        gift = ReadPointsGift(db(), code);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // An unknown gift or a failed read cancels the cell edit and removes the row; the totals are
    // recomputed only when the delete succeeds.
    if (!gift) {
        if (failure.isEmpty())
            dialogs().message(this, Caption, QStringLiteral("您输入的编码不存！"), MsgIcon::Information);
        else
            dialogs().message(this, Caption, failure, MsgIcon::Warning);
        if (grid())
            grid()->cancelEdit();
        if (mx.deleteRow(row))
            updateTotals();
        return;
    }
    // The line takes the document number as its ID, the gift's points per piece and a quantity of
    // 1.
    mx.setValue(row, QStringLiteral("ID"), number());
    mx.setValue(row, QStringLiteral("SPMC"), gift->MC);
    mx.setValue(row, QStringLiteral("JF"), gift->JF.toDouble());
    mx.setValue(row, QStringLiteral("DW"), gift->DW);
    mx.setValue(row, QStringLiteral("SL"), 1.0);
}

void TDXJFD::quantityChanged(int row)
{
    RecordSet& mx = lines();
    Decimal perPiece(0);
    // The gift is read again by code; when no gift is found, the points per piece stay 0, so the
    // line's points come out as computed from 0.
    if (const auto gift = ReadPointsGift(db(), mx.value(row, QStringLiteral("SPBM")).toString()))
        perPiece = gift->JF;
    const Decimal quantity = Decimal::fromVariant(mx.value(row, QStringLiteral("SL")));
    mx.setValue(row, QStringLiteral("JF"), RedemptionLinePoints(quantity, perPiece).toDouble());
}

void TDXJFD::updateTotals()
{
    // Totals are written only with both record sets open and exactly one header row.
    if (!lines().isOpen() || !header().isOpen() || header().rowCount() != 1)
        return;
    try {
        // If the BCJF write succeeds and the quantity sum then throws, BCJF keeps its new value
        // while ZSL keeps its old one.
        setHeaderValue(QStringLiteral("BCJF"), lines().sum(QStringLiteral("JF")).toDouble());
        setHeaderValue(QStringLiteral("ZSL"), lines().sum(QStringLiteral("SL")).toDouble());
    } catch (const std::exception&) {
        // A total beyond the money range stays as it was.
    }
    // The footer is refreshed even when a total was left as it was.
    if (grid())
        grid()->refreshFooter();
}

}  // namespace zq

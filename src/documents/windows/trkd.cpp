/*
 * Builds the purchase receipt window on PurchaseForm. Kind sets its tables, supplier partner, F12
 * approval and the picker tags for supplier and goods. A code entered for a line goes through
 * fillLine: fillFromGoods copies the goods' data, price and expiry, and with CheckBox1 checked the
 * size dialog's answer replaces that line with one line per size through applySizes. Scan-box
 * lookups and match lists both use ReceiptScanQuery, and quick add and the opening-stock import
 * hand goods codes to the same line fill. applyingSizes_ keeps the dialog from opening again while
 * applySizes writes its lines.
 */
#include "windows/trkd.h"
#include "db/value_kinds.h"

#include "data_module.h"
#include "document_numbering.h"
#include "goods_rules.h"
#include "purchase_rules.h"
#include "windows/pickers.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "windows/tnewbm_sp.h"
#include "windows/txsdcm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace zq {

namespace {
// Goods come into stock valid for two years.
constexpr int ValidDays = 730;
}  // namespace

DocumentKind Trkd::Kind()
{
    DocumentKind k;
    k.windowClass = QStringLiteral("Trkd");
    k.caption = QStringLiteral("采购入库单");
    k.menuItem = QStringLiteral("YW_RKD");
    k.tables = {QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), DocumentType::PurchaseReceipt};
    k.templateCode = QStringLiteral("rkd");
    k.partner = PartnerKind::Supplier;
    k.f12Approves = true;
    k.postLineOnColumnExit = false;
    k.lostLinesCheck = true;
    k.emptyScanSearches = true;
    k.pickerTags = {QStringLiteral("TXSD"), QStringLiteral("trkd")};
    k.approvalRule = ApprovePurchaseReceipt;
    k.approvalFailureIcon = MsgIcon::Information;
    return k;
}

// SF is the paid-now header field, with the payable and paid captions.
Trkd::Trkd(QWidget* parent)
    : PurchaseForm(Kind(), QStringLiteral("SF"), QStringLiteral("应付："), QStringLiteral("实付："), parent)
{
    // The base form's label is found by its exact text; if the text differs, no label is renamed.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("条码/编码："))
            l->setText(QStringLiteral("选择商品："));
    }
    scanBox()->setToolTip(QStringLiteral("可直接输入编码、条码、简拼进行选择！也可直接输入数量！"));
    scanBox()->setPlaceholderText(scanBox()->toolTip());

    // The new controls go on a fresh row below the rows already in the header grid.
    const int row = headerGrid()->rowCount();
    SpeedButton7 = new QToolButton(this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(QStringLiteral("快速添加新商品"));
    Button1 = new QToolButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("导入期初库存"));
    CheckBox1 = new QCheckBox(QStringLiteral("弹出尺码选择框"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The checkbox follows the RKD_TCM setting, "T" meaning checked, and every toggle writes the
    // setting back at once.
    CheckBox1->setChecked(ReadSetting(settings::RKD_TCM) == QLatin1String("T"));
    headerGrid()->addWidget(SpeedButton7, row, 1);
    headerGrid()->addWidget(Button1, row, 3);
    headerGrid()->addWidget(CheckBox1, row, 5);
    connect(SpeedButton7, &QToolButton::clicked, this, &Trkd::SpeedButton7Click);
    connect(Button1, &QToolButton::clicked, this, &Trkd::Button1Click);
    connect(CheckBox1, &QCheckBox::toggled, this,
            [](bool on) { WriteSetting(settings::RKD_TCM, on ? QStringLiteral("T") : QStringLiteral("F")); });
    SpeedButton7->setEnabled(false);
    Button1->setEnabled(false);
    finishSetup();
}

void Trkd::refreshExtraControls(bool approved)
{
    // The base controls are refreshed before this window's own.
    PurchaseForm::refreshExtraControls(approved);
    const bool open = header().isOpen();
    SpeedButton7->setEnabled(open && !approved);
    // Lines imported into an approved receipt were never posted, yet its cancel
    // would take them out of stock: no import while approved.
    Button1->setEnabled(open && !approved);
}

// ---- line fill -------------------------------------------------------------------

bool Trkd::fillFromGoods(int row, const QString& code, QString* name)
{
    std::optional<QVariantMap> goods;
    // A failed read is handled like an unknown code: the line is removed and false returned.
    try {
        goods = ReadGoodsRow(db(), code);
    } catch (const std::exception&) {
        goods.reset();
    }
    if (!goods) {
        removeLine(row);
        return false;
    }
    copyGoods(row, *goods);
    // The goods' JJ is rounded to the cent and used as both unit price and amount, the amount of a
    // single unit.
    const Decimal price = RoundHalfUp2(Decimal::fromVariant(goods->value(QStringLiteral("JJ"))));
    lines().setValue(row, QStringLiteral("DJ"), price.toDouble());
    lines().setValue(row, QStringLiteral("JE"), price.toDouble());
    lines().setValue(row, QStringLiteral("YXQZ"),
                     StoredDate(Clock::instance().today().addDays(ValidDays)));
    // The name is returned only to a caller that asks for it.
    if (name)
        *name = goods->value(QStringLiteral("MC")).toString();
    return true;
}

bool Trkd::fillLine(int row, const QString& code)
{
    QString name;
    if (!fillFromGoods(row, code, &name))
        return false;
    // The dialog opens only when the checkbox is on and applySizes is not running; totals are
    // updated whether it is accepted or cancelled.
    if (CheckBox1->isChecked() && !applyingSizes_) {
        TXSDCM* dialog = SizeDialog();
        dialog->setProduct(code, name);
        if (dialog->exec() == QDialog::Accepted)
            applySizes(row, code, dialog->colour(), dialog->sizes());
        updateTotals();
    }
    return true;
}

void Trkd::applySizes(int row, const QString& code, const QString& colour, const QList<SizeQuantity>& sizes)
{
    applyingSizes_ = true;
    // The edit in progress is cancelled before its line is deleted.
    if (grid())
        grid()->cancelEdit();
    // The first line is deleted before any size is added, so when every quantity is 0 no line is
    // left for the code.
    lines().deleteRow(row);
    for (const SizeQuantity& s : sizes) {
        // Sizes with 0 or less are skipped: sizes S 2, M 0, L 3 give two lines, with quantities 2
        // and 3.
        if (s.quantity <= Decimal(0))
            continue;
        const int added = appendLine();
        // The loop stops at the first line that cannot be added or filled.
        if (added < 0 || !fillFromGoods(added, code))
            break;
        lines().setValue(added, QStringLiteral("SPBM"), code);
        lines().setValue(added, QStringLiteral("SCPH"), colour);
        lines().setValue(added, QStringLiteral("SCPH1"), s.size);
        lines().setValue(added, QStringLiteral("SL"), s.quantity.toDouble());
        setLineAmount(added);
    }
    applyingSizes_ = false;
}

// ---- scan box, pickers, quick add, import ------------------------------------------

QList<QVariantMap> Trkd::scanLookup(const QString& text)
{
    try {
        // Any read failure is turned into DbError(NotFound), which the caller receives in place of
        // the rows.
        return QueryRows(db(), ReceiptScanQuery(text));
    } catch (const std::exception&) {
        throw DbError(NotFound);
    }
}

void Trkd::fillLineFromScan(int row, const QVariantMap& goods)
{
    // Only the code is set; setLineField leads on to the rest of the fill.
    setLineField(row, QStringLiteral("SPBM"), goods.value(QStringLiteral("BM")));
}

void Trkd::showScanMatches(const QString& text)
{
    const BoundStatement q = ReceiptScanQuery(text);
    ShowMatchList(QStringLiteral("trkd"), q.sql, q.params);
}

void Trkd::chooseGoods()
{
    ShowProductPicker(QStringLiteral("trkd"));
}

void Trkd::choosePartner()
{
    ShowSupplierPicker(QStringLiteral("TXSD"));
}

void Trkd::SpeedButton7Click()
{
    // The callback may run after the window is gone; QPointer then makes it do nothing.
    QPointer<Trkd> self(this);
    OpenQuickAdd([self](const QString& code) {
        if (!self || !self->scanBox())
            return;
        // The new goods enter as a line by the scan-box road.
        self->scanBox()->setText(code);
        // If there is no button named BitBtn1, the code stays typed in the scan box and no line is
        // added.
        if (auto* scan = self->findChild<QToolButton*>(QStringLiteral("BitBtn1")))
            scan->click();
    });
}

void Trkd::Button1Click()
{
    if (!header().isOpen() || !lines().isOpen() || state().approved)
        return;
    // Unchecking keeps the size dialog from opening for each imported goods, and through toggled
    // also writes "F" to the setting.
    CheckBox1->setChecked(false);
    QList<QVariantMap> goods;
    try {
        goods = OpeningStockGoods(db());
    } catch (const std::exception& e) {
        dialogs().message(this, HintCaption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    for (const QVariantMap& g : goods) {
        const int row = appendLine();
        if (row < 0)
            break;
        setLineField(row, QStringLiteral("SPBM"), g.value(QStringLiteral("BM")));
        // A code that removed its line leaves fewer rows, so the quantity is set only when the row
        // still exists.
        if (row < lines().rowCount())
            setLineField(row, QStringLiteral("SL"), g.value(QStringLiteral("QCKC")));
    }
    postLine();
}

}  // namespace zq

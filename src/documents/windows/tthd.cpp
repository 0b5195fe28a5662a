/*
 * Configures the purchase-return window on the shared purchase form and fills its lines from stock
 * rows. A typed goods code uses the first stock row of that code for its cost and expiry. A code
 * with no stock row removes the line. A scanned text is looked up among stock rows, and the
 * matched row's fields are written through setLineField. Several matches open a list instead. The
 * goods and supplier pickers use tags listed in Kind.
 */
#include "windows/tthd.h"

#include "data_module.h"
#include "document_numbering.h"
#include "goods_rules.h"
#include "purchase_rules.h"
#include "windows/pickers.h"

namespace zq {

DocumentKind Tthd::Kind()
{
    DocumentKind k;
    k.windowClass = QStringLiteral("Tthd");
    k.caption = QStringLiteral("采购退货单");
    k.menuItem = QStringLiteral("YW_THD");
    k.tables = {QStringLiteral("thd_zb"), QStringLiteral("thd_mx"), DocumentType::PurchaseReturn};
    k.templateCode = QStringLiteral("thd");
    k.partner = PartnerKind::Supplier;
    k.lostLinesCheck = true;
    k.pickerTags = {QStringLiteral("Tthd"), QStringLiteral("tthd")};
    k.approvalRule = ApprovePurchaseReturn;
    k.approvalFailureIcon = MsgIcon::Information;
    return k;
}

Tthd::Tthd(QWidget* parent)
    : PurchaseForm(Kind(), QStringLiteral("SS"), QStringLiteral("应收："), QStringLiteral("实收："), parent)
{
    finishSetup();
}

bool Tthd::fillLine(int row, const QString& code)
{
    std::optional<QVariantMap> stock;
    std::optional<QVariantMap> goods;
    // A failed read counts as no stock row, so the line is removed and false is returned.
    try {
        stock = FirstStockRow(db(), code);
        if (stock)
            goods = ReadGoodsRow(db(), code);
    } catch (const std::exception&) {
        stock.reset();
    }
    if (!stock) {
        removeLine(row);
        return false;
    }
    // The goods row is read only when a stock row exists; if it is missing, an empty map is copied
    // instead.
    copyGoods(row, goods.value_or(QVariantMap()));
    // Example: a stored CBJJ of 12.345 rounds half up to 12.35, which becomes both DJ and JE.
    const Decimal cost = RoundHalfUp2(Decimal::fromVariant(stock->value(QStringLiteral("CBJJ"))));
    lines().setValue(row, QStringLiteral("DJ"), cost.toDouble());
    lines().setValue(row, QStringLiteral("JE"), cost.toDouble());
    lines().setValue(row, QStringLiteral("YXQZ"), stock->value(QStringLiteral("YXQZ")));
    return true;
}

QList<QVariantMap> Tthd::scanLookup(const QString& text)
{
    try {
        return QueryRows(db(), ReturnScanQuery(text));
    } catch (const std::exception&) {
        // The current line, which the scan was filling, is removed before the failure is reported
        // as NotFound.
        const int current = lines().currentRow();
        if (current >= 0)
            lines().deleteRow(current);
        throw DbError(NotFound);
    }
}

void Tthd::fillLineFromScan(int row, const QVariantMap& stockRow)
{
    setLineField(row, QStringLiteral("SPBM"), stockRow.value(QStringLiteral("SPBM")));
    // Setting the code can leave fewer than row+1 rows; the other fields are then not written.
    if (row >= lines().rowCount())
        return;
    // The matched stock row's colour, size, expiry and cost, not the code's first row.
    for (const char* field : {"SCPH", "SCPH1", "YXQZ"})
        setLineField(row, QString::fromLatin1(field), stockRow.value(QString::fromLatin1(field)));
    // The matched stock row's own cost goes into the price.
    setLineField(row, QStringLiteral("DJ"), stockRow.value(QStringLiteral("CBJJ")));
}

void Tthd::showScanMatches(const QString& text)
{
    const BoundStatement q = ReturnMatchListQuery(text);
    ShowStockMatchList(QStringLiteral("tthd"), q.sql, q.params);
}

void Tthd::chooseGoods()
{
    ShowStockPicker(QStringLiteral("tthd"));
}

void Tthd::choosePartner()
{
    ShowSupplierPicker(QStringLiteral("Tthd"));
}

}  // namespace zq

/*
 * Holds the picker table, which maps each picker kind and caller tag to the steps a choice
 * replays. The table is built once from small step helpers that compose line, control, flag and
 * scan-box steps in a fixed order; that order matters because each caller's rule sees the fields
 * written before it. FindPickerTag scans the table for an exact tag and falls back to the picker's
 * empty-tag entry. PickerStepValue then gives each step its value, either from the chosen row or
 * from its literal.
 */
#include "picker_tags.h"

namespace zq {

QString PointsGoodsSinkTag()
{
    // The points-goods entry of the table has an empty tag, so the points redemption window
    // receives that picker's choice under this fixed key instead.
    return QStringLiteral("TXZJFSP");
}

QVariant PickerStepValue(const PickerStep& step, const QVariantMap& row)
{
    // An empty source marks a literal step, such as the quantity 1 of stockRowLine or the "T" of a
    // flag.
    if (step.source.isEmpty())
        return step.literal;
    // Row keys are upper case (PickerRowValues upper-cases them), so the source is upper-cased to
    // match. A field missing from the row yields a null QVariant, not a failure.
    const auto it = row.constFind(step.source.toUpper());
    return it == row.constEnd() ? QVariant() : it.value();
}

namespace {

using K = PickerKind;

// Only the kind matters for these four steps; name, source and literal stay empty.
PickerStep insert() { return {PickerStepKind::InsertLine, {}, {}, {}}; }
PickerStep post() { return {PickerStepKind::PostLine, {}, {}, {}}; }
PickerStep scanBox() { return {PickerStepKind::ClearScanBox, {}, {}, {}}; }
PickerStep answer() { return {PickerStepKind::Answer, {}, {}, {}}; }
PickerStep line(const char* field, const char* source) { return {PickerStepKind::LineField, QString::fromLatin1(field), QString::fromLatin1(source), {}}; }
PickerStep lineValue(const char* field, const QVariant& value) { return {PickerStepKind::LineField, QString::fromLatin1(field), {}, value}; }
PickerStep control(const char* name, const char* source) { return {PickerStepKind::Control, QString::fromLatin1(name), QString::fromLatin1(source), {}}; }
// A flag step always writes the literal "T" to the named flag.
PickerStep flag(const char* name) { return {PickerStepKind::Flag, QString::fromLatin1(name), {}, QStringLiteral("T")}; }

// The stock row's goods, colour, size and expiry, as the sales and return lines take them.
QList<PickerStep> stockRowLine(const char* costField)
{
    // The caller's cost field ("jj" for sales, "DJ" for purchase returns) takes the row's CBJJ,
    // and the quantity is the literal 1. The post comes last, so the line is stored only after all
    // its fields are set.
    return {line("spbm", "SPBM"), line("scph", "SCPH"), line("scph1", "SCPH1"), line("yxqz", "YXQZ"),
            line(costField, "CBJJ"), lineValue("sl", 1), post()};
}
// Stocktaking: colour, size and quantities first, the goods code last.
QList<PickerStep> stocktakingLine()
{
    // The goods code is written after the colour, size, stock quantity and amounts, so its rule
    // runs with those already on the line.
    return {line("scph", "SCPH"), line("scph1", "SCPH1"), line("yxqz", "YXQZ"), line("sl", "KCSL"),
            line("je", "KCJE"), line("xje", "CBJJ"), line("spbm", "SPBM"), post()};
}
// Rental: colour and size before the code.
QList<PickerStep> rentalLine()
{
    return {line("scph", "SCPH"), line("scph1", "SCPH1"), line("spbm", "SPBM"), post()};
}
QList<PickerStep> goodsLine() { return {line("spbm", "BM"), post()}; }
QList<PickerStep> partner(const char* code = "KHBM", const char* name = "KHMC")
{
    return {control(code, "BM"), control(name, "MC")};
}
// The insert goes first and, in newLineFromScan, the scan-box step goes last. For the purchase
// receipt's match list the steps are: insert, spbm := BM, post, clear scan box.
QList<PickerStep> newLine(const QList<PickerStep>& steps) { return QList<PickerStep>{insert()} + steps; }
QList<PickerStep> newLineFromScan(const QList<PickerStep>& steps) { return newLine(steps) + QList<PickerStep>{scanBox()}; }

QList<PickerTagEntry> buildTable()
{
    // Tags are Latin-1 literals; caller names are UTF-8, because they are Chinese text.
    auto e = [](K picker, const char* tag, const char* caller, QList<PickerStep> steps) {
        return PickerTagEntry{picker, QString::fromLatin1(tag), QString::fromUtf8(caller), std::move(steps)};
    };
    return {
        e(K::Product, "trkd", "采购入库单", goodsLine()),
        e(K::Product, "txtd", "销售退货单", goodsLine()),
        e(K::Product, "tTXM", "条码打印", {answer()}),

        e(K::MatchList, "trkd", "采购入库单", newLineFromScan(goodsLine())),
        e(K::MatchList, "txtd", "销售退货单", newLineFromScan(goodsLine())),
        e(K::MatchList, "tpdd", "盘点单", newLineFromScan(goodsLine())),
        e(K::MatchList, "tTXM", "条码打印", {answer()}),

        e(K::Stock, "txsd", "销售单", stockRowLine("jj")),
        e(K::Stock, "tthd", "采购退货单", stockRowLine("DJ")),
        e(K::Stock, "tpdd", "盘点单", stocktakingLine()),
        e(K::Stock, "tczghd", "租赁单", rentalLine()),

        e(K::StockMatchList, "txsd", "销售单", newLineFromScan(stockRowLine("jj"))),
        e(K::StockMatchList, "tthd", "采购退货单", newLineFromScan(stockRowLine("DJ"))),
        e(K::StockMatchList, "tczghd", "租赁单", newLineFromScan(rentalLine())),

        e(K::Customer, "TXSD", "销售单", partner()),
        e(K::Customer, "TXTD", "销售退货单", partner()),
        e(K::Customer, "TCZGHD", "租赁单", partner()),
        e(K::Customer, "TSKD", "收款单", QList<PickerStep>{flag("ReceiptPartnerReload")} + partner() +
                                              QList<PickerStep>{control("TYE", "ZHYE")}),
        e(K::Customer, "TCZD", "会员卡充值", partner() + QList<PickerStep>{control("TYE", "ZHYE"), control("TSYJF", "SYJF")}),
        e(K::Customer, "TDXD", "积分兑换", partner() + QList<PickerStep>{control("TYE", "SYJF")}),
        e(K::Customer, "TTJKH", "添加会员（介绍人）", partner()),
        e(K::Customer, "TGSXX", "公司信息", partner("MR_KH", "KHMC")),

        e(K::Supplier, "TXSD", "采购入库单", partner()),
        e(K::Supplier, "Tthd", "采购退货单", partner()),
        e(K::Supplier, "TFKD", "付款单", QList<PickerStep>{flag("PaymentPartnerReload")} + partner()),
        e(K::Supplier, "TGSXX", "公司信息", partner("MR_GHS", "GHSMC")),

        e(K::Item, "srd", "其他收入单", {control("SRD_XM", "MC")}),
        // Every other tag writes the expense voucher's item.
        e(K::Item, "", "费用支出单", {control("ZCD_XM", "MC")}),

        e(K::PointsGoods, "", "积分兑换", goodsLine()),
    };
}

}  // namespace

const QList<PickerTagEntry>& PickerTagTable()
{
    // Built on the first call and shared afterwards. The list is never changed after that, so the
    // entry pointers that FindPickerTag returns stay valid.
    static const QList<PickerTagEntry> table = buildTable();
    return table;
}

const PickerTagEntry* FindPickerTag(PickerKind picker, const QString& tag)
{
    // The empty-tag entry is only remembered, not returned at once, so an exact entry later in the
    // table still wins. For example, Item with "srd" gives the income entry, Item with "xyz" gives
    // the expense entry, and Product with "xyz" gives null.
    const PickerTagEntry* anyTag = nullptr;
    for (const PickerTagEntry& entry : PickerTagTable()) {
        if (entry.picker != picker)
            continue;
        if (entry.tag.isEmpty())
            anyTag = &entry;
        else if (entry.tag == tag)  // exact: letters as written
            return &entry;
    }
    return anyTag;
}

}  // namespace zq

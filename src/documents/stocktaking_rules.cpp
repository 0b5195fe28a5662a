/*
 * Reads the rows a stocktaking starts from, with column names upper-cased, does the difference
 * arithmetic, and posts an approval or its cancel. ApproveStocktaking re-reads the stored header
 * and lines inside the caller's transaction. Each line goes through a StockPosting that warns
 * instead of refusing. SH is written only after every line has posted, and the collected warnings
 * are handed to the context.
 */
#include "stocktaking_rules.h"

#include "stock_posting.h"

namespace zq {

namespace {

StockRow upperRow(const Statement& s)
{
    StockRow row;
    for (int i = 0; i < s.columnCount(); ++i)
        row.insert(s.columnName(i).toUpper(), s.value(i));
    return row;
}

Decimal number(const QVariantMap& row, const char* field)
{
    return Decimal::fromVariant(row.value(QString::fromLatin1(field)));
}

}  // namespace

QList<StockRow> StockRowsToCount(Database& db, bool includeZeroStock)
{
    // KCSL<>0 leaves out rows whose only stock is JCSL.
    Statement s = db.prepare(includeZeroStock ? QStringLiteral("SELECT * FROM kc_kcdtb ORDER BY rowid")
                                              : QStringLiteral("SELECT * FROM kc_kcdtb WHERE KCSL<>0 ORDER BY rowid"));
    QList<StockRow> rows;
    while (s.step())
        rows << upperRow(s);
    return rows;
}

std::optional<StockRow> FirstStockRowOf(Database& db, const QString& goodsCode)
{
    // With several colour or size rows for one code, the one inserted first is returned.
    Statement s = db.prepare(QStringLiteral("SELECT * FROM kc_kcdtb WHERE SPBM=? ORDER BY rowid LIMIT 1"));
    s.bind(1, goodsCode);
    if (!s.step())
        return std::nullopt;
    return upperRow(s);
}

QVariantMap GoodsRowOf(Database& db, const QString& goodsCode)
{
    Statement s = db.prepare(QStringLiteral("SELECT * FROM bm_sp WHERE BM=? ORDER BY rowid LIMIT 1"));
    s.bind(1, goodsCode);
    return s.step() ? upperRow(s) : QVariantMap();
}

const QList<LineFromGoods>& StocktakingGoodsFields()
{
    static const QList<LineFromGoods> fields = {
        {"SPMC", "MC"}, {"TXM", "TXM"}, {"XH", "XH"}, {"DW", "DW"}, {"SCCJ", "SCCJ"}, {"JX", "JX"},
    };
    return fields;
}

Decimal CountedDifference(const Decimal& counted, const Decimal& book)
{
    return counted - book;
}

Decimal CountedDifferenceValue(const Decimal& difference, const Decimal& unitCost)
{
    // Example: -0.5 x 33.33 = -16.665, which becomes -16.67.
    return RoundHalfUp2(difference * unitCost);
}

void ApproveStocktaking(ApprovalContext& c)
{
    // A document another installation deleted meanwhile is not approved.
    ReadStoredHeader(c.db, c.tables.header, c.number);
    StockPosting posting(c.db, NegativeStock::WarnStocktaking);
    for (const QVariantMap& stored : ReadStoredLines(c.db, c.tables.lines, c.number)) {
        QVariantMap line;
        // Keys are upper-cased so the lookups below work whatever case the stored line uses.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            line.insert(it.key().toUpper(), it.value());
        StockMove m;
        m.SPBM = line.value(QStringLiteral("SPBM")).toString();
        m.SCPH = line.value(QStringLiteral("SCPH")).toString();
        m.SCPH1 = line.value(QStringLiteral("SCPH1")).toString();
        // This always holds a text, an empty one when the line has no YXQZ, so the row's expiry is
        // always replaced by the line's.
        m.YXQZ = line.value(QStringLiteral("YXQZ")).toString();
        const Decimal quantity = number(line, "YKSL");
        // The stored figure is already to the cent; rounding again keeps a value typed
        // elsewhere from posting a fraction that the cancel could not take back.
        const Decimal value = RoundHalfUp2(number(line, "YKJE"));
        // A line with YKSL -2 posts -2 on approval and +2 on cancel, so the two cancel out
        // exactly.
        m.dQ = c.approve ? quantity : -quantity;
        m.dV = c.approve ? value : -value;
        posting.post(m);
    }
    // If any post throws, this is never reached and the caller's transaction discards the rows
    // already posted.
    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
    c.warnings << posting.warnings();
}

}  // namespace zq

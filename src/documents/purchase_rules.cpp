/*
 * Supplies purchase receipts and returns with line and owed amounts, scan look-ups built as bound
 * LIKE queries, and the two approval rules. Both rules share postPurchase, which works from the
 * stored document. It posts each line into stock through StockPosting, moves the supplier's LJJE
 * and ZHQK by ZJE and QK, writes SH, and hands StockPosting's warnings to the context. The sign
 * alone decides between receipt, return and cancel.
 */
#include "purchase_rules.h"

#include "db/search_text.h"
#include "stock_posting.h"

namespace zq {

namespace {

// A shared SELECT of stock rows with non-zero KCSL joined to their goods. It ends with a space and
// its WHERE still open, so callers append "AND (...)" and an ORDER BY.
const QString StockRowColumns = QStringLiteral(
    "SELECT k.SPBM AS SPBM, s.MC AS SPMC, s.TXM AS TXM, s.XH AS XH, s.JX AS JX, s.SCCJ AS SCCJ, s.PZWH AS PZWH, "
    "k.SCPH AS SCPH, k.SCPH1 AS SCPH1, k.YXQZ AS YXQZ, s.BZ AS BZ, k.KCSL AS KCSL, s.YJ AS YJ, s.ZJ AS ZJ, "
    "k.CBJJ AS CBJJ, k.KCJE AS KCJE, s.LSJ AS LSJ, s.SJ1 AS SJ1, s.SJ2 AS SJ2, s.SJ3 AS SJ3, s.SJ4 AS SJ4, "
    "s.SJ5 AS SJ5, s.LB AS LB, s.JP AS JP FROM bm_sp s, kc_kcdtb k WHERE k.KCSL<>0 AND k.SPBM=s.BM ");

// One direction of the purchase postings: +1 a receipt's approval, -1 its cancel or
// a return's approval.
void postPurchase(ApprovalContext& c, int sign)
{
    const QVariantMap header = ReadStoredHeader(c.db, c.tables.header, c.number);
    StockPosting posting(c.db, NegativeStock::WarnPurchase);
    for (const QVariantMap& line : ReadStoredLines(c.db, c.tables.lines, c.number)) {
        StockMove move;
        move.SPBM = line.value(QStringLiteral("SPBM")).toString();
        move.SCPH = line.value(QStringLiteral("SCPH")).toString();
        move.SCPH1 = line.value(QStringLiteral("SCPH1")).toString();
        move.YXQZ = line.value(QStringLiteral("YXQZ")).toString();
        const Decimal quantity = Decimal::fromVariant(line.value(QStringLiteral("SL")));
        // Amounts are rounded to the cent before posting, so stock values move by the same cents
        // the stored amounts show.
        const Decimal amount = RoundHalfUp2(Decimal::fromVariant(line.value(QStringLiteral("JE"))));
        // A sign of +1 posts SL and JE as they are; -1 posts their negatives. On a return's
        // approval, a line with SL 5 and JE 12.50 moves stock by -5 and -12.50.
        move.dQ = sign > 0 ? quantity : -quantity;
        move.dV = sign > 0 ? amount : -amount;
        posting.post(move);
    }

    const QString supplier = header.value(QStringLiteral("GHSBM")).toString();
    const Decimal total = RoundHalfUp2(Decimal::fromVariant(header.value(QStringLiteral("ZJE"))));
    const Decimal open = RoundHalfUp2(Decimal::fromVariant(header.value(QStringLiteral("QK"))));
    const int changed = c.db.exec(
        QStringLiteral("UPDATE bm_ghs SET LJJE=round(LJJE+?,2), ZHQK=round(ZHQK+?,2) WHERE BM=?"),
        {(sign > 0 ? total : -total).toDouble(), (sign > 0 ? open : -open).toDouble(), supplier});
    // A supplier row that no longer exists fails the rule. The throw leaves the stock already
    // posted to the caller's rollback.
    if (changed == 0)
        throw DbError(QStringLiteral("供货商编码“%1”不存在，可能已被删除，请重新选择供货商！").arg(supplier));

    // Warnings are added only after the flag is written, so a failed approval reports none of
    // them.
    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
    c.warnings << posting.warnings();
}

}  // namespace

Decimal PurchaseLineAmount(const Decimal& quantity, const Decimal& price)
{
    // For example, 3 x 4.335 = 13.005 rounds half up to 13.01.
    return RoundHalfUp2(quantity * price);
}

Decimal OwedAmount(const Decimal& total, const std::optional<Decimal>& paid)
{
    // No paid value means nothing was paid. A total of 100 with 30 paid owes 70; with 120 paid it
    // owes 0.
    const Decimal d = paid ? total - *paid : total;
    return d < Decimal(0) ? Decimal(0) : d;
}

std::optional<QVariantMap> FirstStockRow(Database& db, const QString& code)
{
    const QList<QVariantMap> rows =
        QueryRows(db, {QStringLiteral("SELECT * FROM kc_kcdtb WHERE SPBM=? ORDER BY rowid LIMIT 1"), {code}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

BoundStatement ReceiptScanQuery(const QString& text)
{
    const QString pattern = LikeContainsPattern(text);
    // The code is matched exactly, while initials and barcode use the contains pattern, which is
    // bound twice.
    return {QStringLiteral("SELECT * FROM bm_sp WHERE JP LIKE ? ESCAPE '\\' OR BM=? OR TXM LIKE ? ESCAPE '\\' "
                           "ORDER BY rowid"),
            {pattern, text, pattern}};
}

BoundStatement ReturnScanQuery(const QString& text)
{
    const QString pattern = LikeContainsPattern(text);
    // Unlike ReturnMatchListQuery, the code also matches by containment here, so the two queries
    // can count different rows for the same text.
    return {StockRowColumns + QStringLiteral("AND (s.JP LIKE ? ESCAPE '\\' OR k.SPBM LIKE ? ESCAPE '\\' "
                                             "OR s.TXM LIKE ? ESCAPE '\\') ORDER BY k.rowid"),
            {pattern, pattern, pattern}};
}

BoundStatement ReturnMatchListQuery(const QString& text)
{
    const QString pattern = LikeContainsPattern(text);
    return {StockRowColumns + QStringLiteral("AND (s.JP LIKE ? ESCAPE '\\' OR k.SPBM=? "
                                             "OR s.TXM LIKE ? ESCAPE '\\') ORDER BY k.SPBM ASC"),
            {pattern, text, pattern}};
}

QList<QVariantMap> OpeningStockGoods(Database& db)
{
    return QueryRows(db, {QStringLiteral("SELECT * FROM bm_sp WHERE QCKC<>0 ORDER BY rowid"), {}});
}

void ApprovePurchaseReceipt(ApprovalContext& context)
{
    // Approving posts with +1 and cancelling with -1; ApprovePurchaseReturn uses the opposite
    // signs.
    postPurchase(context, context.approve ? 1 : -1);
}

void ApprovePurchaseReturn(ApprovalContext& context)
{
    postPurchase(context, context.approve ? -1 : 1);
}

}  // namespace zq

/*
 * Lists returned rental lines that are waiting for washing or damaged, and moves one line on.
 * WashingListSelect and WashingListParams belong together: the SQL uses ?1 and ?2 for the two
 * states and ?3 for the category, and the params list fills them in that order. WashRentalLine and
 * DamageRentalLine each open a transaction and re-read the line through readLine. They act only
 * when waiting() holds, so a line handled elsewhere in the meantime gives false and nothing is
 * written.
 */
#include "washing.h"

#include "money/decimal.h"
#include "rental_approval.h"
#include "stock_posting.h"

namespace zq {

namespace {

QString flagWord(const char* column, const char* yes, const char* no)
{
    // For example, flagWord("SH", ...) gives CASE WHEN z.SH='T' THEN '已审核' ELSE '未审核' END AS SH.
    // The alias keeps the column's own name.
    return QStringLiteral("CASE WHEN z.%1='T' THEN '%2' ELSE '%3' END AS %1")
        .arg(QString::fromLatin1(column), QString::fromUtf8(yes), QString::fromUtf8(no));
}

}  // namespace

QString WashingListSelect(bool byCategory)
{
    QString sql = QStringLiteral("SELECT x.ID, x.ZT, x.SPBM, x.SPMC, x.TXM, x.DW, x.SCPH, x.SCPH1, x.CBJJ, x.YJ, x.ZJ, x.SL, "
                                 "z.KHMC, z.ZJRQ, z.GHRQ, x.TS, x.ZZJ, x.BZ, %1, %2, %3, z.RQ, x.rowid AS LINE_ROWID "
                                 "FROM czghd_mx x, czghd_zb z WHERE x.ID=z.ID AND (x.ZT=?1 OR x.ZT=?2) AND z.QX='T'")
                      .arg(flagWord("YYSH", "已审核", "未审核"), flagWord("SH", "已审核", "未审核"),
                           flagWord("QX", "已审核", "未审核"));
    if (byCategory)
        sql += QStringLiteral(" AND x.SPBM IN (SELECT BM FROM bm_sp WHERE LB=?3)");
    return sql + QStringLiteral(" ORDER BY x.ID, x.rowid");
}

QVariantList WashingListParams(bool byCategory, const QString& categoryCode)
{
    // This order fixes which state ?1 and ?2 stand for.
    QVariantList params{WaitingForWashing, DamagedGoods};
    if (byCategory)
        params << categoryCode;
    return params;
}

QString WashingCategoryCode(Database& db, const QString& name)
{
    // "全部" returns an empty code without reading the table.
    if (name == QStringLiteral("全部"))
        return {};
    return db.scalar(QStringLiteral("SELECT BM FROM bm_splb WHERE MC=? ORDER BY rowid LIMIT 1"), {name}).toString();
}

namespace {

struct WaitingLine {
    bool found = false;
    QString SPBM, SCPH, SCPH1, ZT;
    Decimal SL, CBJJ;
};

WaitingLine readLine(Database& db, qint64 rowid)
{
    // Only a line of a document whose return still stands: after the return was
    // cancelled (another window, another installation) its goods are lent out again
    // and washing them in would count them twice once the return is approved anew.
    Statement s = db.prepare(QStringLiteral(
        "SELECT x.SPBM, x.SCPH, x.SCPH1, x.ZT, x.SL, x.CBJJ FROM czghd_mx x "
        "WHERE x.rowid=? AND EXISTS (SELECT 1 FROM czghd_zb z WHERE z.ID=x.ID AND z.QX='T')"));
    s.bindAll({rowid});
    WaitingLine l;
    // found stays false when no line matches: the rowid is gone, or its document's QX is no longer
    // 'T'.
    if (!s.step())
        return l;
    l.found = true;
    l.SPBM = s.value(0).toString();
    l.SCPH = s.value(1).toString();
    l.SCPH1 = s.value(2).toString();
    l.ZT = s.value(3).toString();
    l.SL = Decimal::fromVariant(s.value(4));
    l.CBJJ = Decimal::fromVariant(s.value(5));
    return l;
}

bool waiting(const WaitingLine& l)
{
    // A line already washed (WashedBackInStock), or in any other state, fails this test.
    return l.found && (l.ZT == WaitingForWashing || l.ZT == DamagedGoods);
}

}  // namespace

bool WashRentalLine(Database& db, qint64 lineRowId)
{
    Transaction tx(db);
    const WaitingLine l = readLine(db, lineRowId);
    // Returning before commit writes nothing.
    if (!waiting(l))
        return false;
    StockPosting posting(db, NegativeStock::RefuseWhenSet);
    // The stock move comes before the state change. If post throws, commit is never reached.
    posting.post(RentalStockMove(l.SPBM, l.SCPH, l.SCPH1, l.SL, l.CBJJ, false));
    db.exec(QStringLiteral("UPDATE czghd_mx SET ZT=? WHERE rowid=?"), {WashedBackInStock, lineRowId});
    tx.commit();
    return true;
}

bool DamageRentalLine(Database& db, qint64 lineRowId)
{
    Transaction tx(db);
    // An already damaged line passes too, so marking it damaged again still gives true.
    if (!waiting(readLine(db, lineRowId)))
        return false;
    db.exec(QStringLiteral("UPDATE czghd_mx SET ZT=? WHERE rowid=?"), {DamagedGoods, lineRowId});
    tx.commit();
    return true;
}

}  // namespace zq

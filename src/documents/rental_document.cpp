/*
 * Reads a rental document's stored state and turns it into what its window needs: the stage flags,
 * the enabled buttons, the amount still owed, a line's stock and goods rows, the stock search, the
 * refusal to delete and the ticket's placeholder values. ReadRentalFlags is the one reader of
 * YYSH, SH and QX. RentalButtonsFor, RentalOpenAmount and RentalDeleteRefusal all decide from its
 * result, so a change in how a flag is read reaches all three. The stock search joins
 * RentalStockSelect, RentalStockNarrowing and an ORDER BY, and binds a single pattern.
 */
#include "rental_document.h"

#include "db/search_text.h"
#include "document_store.h"
#include "voucher_rules.h"

#include <QDateTime>

namespace zq {

namespace {

// The compare ignores case, so "t" also counts. A NULL reads as an empty string and gives false.
bool isT(const QVariant& v)
{
    return v.toString().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

QString money(const QVariant& v)
{
    return Decimal::fromVariant(v).toString(2);
}

}  // namespace

RentalFlags ReadRentalFlags(Database& db, const QString& number)
{
    Statement s = db.prepare(QStringLiteral("SELECT YYSH, SH, QX FROM czghd_zb WHERE ID=?"));
    s.bindAll({number});
    RentalFlags f;
    // When no row has the number, all three flags stay false, which gives the buttons of a new
    // document.
    if (s.step()) {
        f.reserved = isT(s.value(0));
        f.rented = isT(s.value(1));
        f.returned = isT(s.value(2));
    }
    return f;
}

RentalButtons RentalButtonsFor(const RentalFlags& f)
{
    RentalButtons b;
    // Rented outranks reserved. A document with YYSH "T", SH "T" and QX "F" gets cancelRent and
    // giveBack, not cancelReserve. Returned is only looked at once the document is rented.
    if (f.rented) {
        b.entryLocked = true;
        if (f.returned)
            b.cancelGiveBack = true;
        else
            b.cancelRent = b.giveBack = true;
    } else if (f.reserved) {
        b.cancelReserve = b.rent = true;
    } else {
        b.reserve = b.rent = true;
    }
    return b;
}

Decimal RentalOwed(const RentalMoney& m)
{
    // Nothing clamps the result, so takings above the total give a negative figure. Example: YS
    // 500, YYSK 100, SS 300 and QXSK 0 leave 100 owed.
    return m.YS - m.YYSK - m.SS - m.QXSK;
}

std::optional<Decimal> RentalOpenAmount(const RentalFlags& f, bool stored, const RentalMoney& m)
{
    // A number not yet stored always gets a figure, whatever its flags say.
    if (stored && !f.reserved && !f.rented)
        return std::nullopt;
    return RentalOwed(m);
}

std::optional<QVariantMap> RentalStockRow(Database& db, const QString& spbm, const QString& scph, const QString& scph1)
{
    // IFNULL lets a stock row with a NULL colour or size match an empty key. ORDER BY rowid with
    // LIMIT 1 takes the earliest row when several share the keys.
    const QList<QVariantMap> rows = QueryRows(db, {QStringLiteral(
        "SELECT SPBM, SCPH, SCPH1, KCSL, CBJJ, KCJE, JCSL FROM kc_kcdtb WHERE SPBM=? AND IFNULL(SCPH,'')=? COLLATE NOCASE "
        "AND IFNULL(SCPH1,'')=? COLLATE NOCASE ORDER BY rowid LIMIT 1"),
                                                   {spbm, scph, scph1}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariantMap RentalGoodsRow(Database& db, const QString& spbm)
{
    const QList<QVariantMap> rows =
        QueryRows(db, {QStringLiteral("SELECT BM, MC, DW, LSJ, YJ, ZJ, TP, JP, TXM FROM bm_sp WHERE BM=?"), {spbm}});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QString RentalStockSelect(bool onlyInStock)
{
    QString sql = QStringLiteral(
        "SELECT k.SPBM, s.MC AS SPMC, s.TXM, s.XH, s.JX, s.SCCJ, s.PZWH, k.SCPH, k.SCPH1, k.YXQZ, s.BZ, k.KCSL, "
        "s.YJ, s.ZJ, k.CBJJ, k.KCJE, s.LSJ, s.SJ1, s.SJ2, s.SJ3, s.SJ4, s.SJ5, s.LB, s.JP "
        "FROM bm_sp s, kc_kcdtb k WHERE k.SPBM = s.BM");
    // KCSL <> 0 keeps rows with negative stock as well as positive ones.
    if (onlyInStock)
        sql += QStringLiteral(" AND k.KCSL <> 0");
    return sql;
}

QString RentalStockNarrowing()
{
    // The numbered ?1 lets one bound pattern serve all three LIKEs. A backslash in the pattern
    // escapes the character after it.
    return QStringLiteral(" AND (s.JP LIKE ?1 ESCAPE '\\' OR k.SPBM LIKE ?1 ESCAPE '\\' OR s.TXM LIKE ?1 ESCAPE '\\')");
}

QList<QVariantMap> FindRentalStock(Database& db, const QString& text, bool onlyInStock)
{
    return RunLookUp([&] {
        // Ordering by code and then rowid keeps the rows of one goods together, in the order they
        // were stored.
        return QueryRows(db, {RentalStockSelect(onlyInStock) + RentalStockNarrowing() +
                                  QStringLiteral(" ORDER BY k.SPBM, k.rowid"),
                              {LikeContainsPattern(text)}});
    });
}

QString RentalDeleteRefusal(Database& db, const QString& number)
{
    const RentalFlags f = ReadRentalFlags(db, number);
    // Rented is tested first, so a document that is both rented and reserved gets the rented
    // message.
    if (f.rented)
        return QStringLiteral("当前单据已“收款确认”不能删除！");
    if (f.reserved)
        return QStringLiteral("当前单据已预约，请先取消预约再删除！");
    return {};
}

RentalTicket RentalTicketValues(Database& db, const QString& number, const QString& operatorCode, const QDateTime& now)
{
    RentalTicket t;
    const QList<QVariantMap> rows =
        QueryRows(db, {QStringLiteral("SELECT ID, KHBM, KHMC, QX, SS, QK, YS, YSZJ FROM czghd_zb WHERE ID=?"), {number}});
    // A missing header throws, so no ticket is built for it.
    if (rows.isEmpty())
        throw DbError(QStringLiteral("单据表头不存在。"));
    const QVariantMap& zb = rows.first();
    t.header.insert(QStringLiteral("id"), zb.value(QStringLiteral("ID")));
    t.header.insert(QStringLiteral("khbm"), zb.value(QStringLiteral("KHBM")));
    t.header.insert(QStringLiteral("khmc"), zb.value(QStringLiteral("KHMC")));
    t.header.insert(QStringLiteral("qx"), zb.value(QStringLiteral("QX")).toString());
    t.header.insert(QStringLiteral("ss"), money(zb.value(QStringLiteral("SS"))));
    // QVariantMap keys are case-sensitive, so the upper-case "QK" and "JF" must be written the
    // same way in the template.
    t.header.insert(QStringLiteral("QK"), money(zb.value(QStringLiteral("QK"))));
    // A shared ticket template may ask for the sales total: the rental's total due.
    t.header.insert(QStringLiteral("zje"), money(zb.value(QStringLiteral("YS"))));
    // A rental gives no change: the shared template's 找零 line reads 0.00.
    t.header.insert(QStringLiteral("zl"), QStringLiteral("0"));
    // The shared template's points line: what the rental adds to the customer's points.
    t.header.insert(QStringLiteral("JF"), TruncatePoints(Decimal::fromVariant(zb.value(QStringLiteral("YSZJ")))).toPlainString());
    // The title's document word ("婚纱服装[djmc]小票"), as the sale's receipt says "销售".
    t.header.insert(QStringLiteral("djmc"), QStringLiteral("租赁"));
    t.header.insert(QStringLiteral("now"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    t.header.insert(QStringLiteral("czybm"), operatorCode);
    for (const QVariantMap& mx :
         QueryRows(db, {QStringLiteral("SELECT SPBM, SPMC, SL, BZ, ZJ, ZZJ FROM czghd_mx WHERE ID=? ORDER BY rowid"), {number}})) {
        QVariantMap line;
        line.insert(QStringLiteral("spbm"), mx.value(QStringLiteral("SPBM")));
        line.insert(QStringLiteral("spmc"), mx.value(QStringLiteral("SPMC")));
        // The quantity is a plain decimal, e.g. "1" or "1.5".
        line.insert(QStringLiteral("sl"), Decimal::fromVariant(mx.value(QStringLiteral("SL"))).toPlainString());
        line.insert(QStringLiteral("bz"), mx.value(QStringLiteral("BZ")).toString());
        // The sales price and amount of a shared template: the piece's rent and the line's.
        line.insert(QStringLiteral("dj"), money(mx.value(QStringLiteral("ZJ"))));
        line.insert(QStringLiteral("je"), money(mx.value(QStringLiteral("ZZJ"))));
        t.lines << line;
    }
    return t;
}

}  // namespace zq

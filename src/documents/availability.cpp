#include "availability.h"

#include "document_store.h"

namespace zq {

namespace {

Decimal sumOf(Database& db, const QString& sql, const QVariantList& params)
{
    return Decimal::fromVariant(db.scalar(sql, params));
}

}  // namespace

Decimal ReservedNotRented(Database& db, const QString& spbm, const QString& scph, const QString& scph1)
{
    return sumOf(db,
                 QStringLiteral("SELECT IFNULL(SUM(SL),0) FROM czghd_mx WHERE SPBM=? AND SCPH=? AND SCPH1=? AND ID IN "
                                "(SELECT ID FROM czghd_zb WHERE YYSH='T' AND (SH IS NULL OR SH='F'))"),
                 {spbm, scph, scph1});
}

Decimal StockOnHand(Database& db, const QString& spbm, const QString& scph, const QString& scph1)
{
    return sumOf(db, QStringLiteral("SELECT IFNULL(SUM(KCSL),0) FROM kc_kcdtb WHERE SPBM=? AND SCPH=? AND SCPH1=?"),
                 {spbm, scph, scph1});
}

QString BookingSelect()
{
    return QStringLiteral(
        "SELECT * FROM czghd_zb WHERE ID IN (SELECT ID FROM czghd_mx WHERE SPBM=?1) "
        "AND (YYSH='T' OR SH='T') AND (QX<>'T' OR QX IS NULL) "
        "AND ((date(ZJRQ)<=date(?3) AND date(GHRQ)>=date(?2)) "
        "OR (date(ZJRQ)>=date(?2) AND date(ZJRQ)<=date(?3)) "
        "OR (date(GHRQ)>=date(?2) AND date(GHRQ)<=date(?3))) ORDER BY ID");
}

QList<QVariantMap> Bookings(Database& db, const QString& spbm, const QDate& from, const QDate& to)
{
    return QueryRows(db, {BookingSelect(),
                          {spbm, from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))}});
}

QString ReservedWarning(const Decimal& reserved, const Decimal& stock)
{
    return QStringLiteral("本商品已预约出%1件，库存量为%2件，请慎重选择！").arg(reserved.toPlainString(), stock.toPlainString());
}

QString LineAvailabilityWarning(Database& db, const QString& spbm, const QString& scph, const QString& scph1)
{
    const Decimal reserved = ReservedNotRented(db, spbm, scph, scph1);
    const Decimal stock = StockOnHand(db, spbm, scph, scph1);
    return stock > reserved ? QString() : ReservedWarning(reserved, stock);
}

}  // namespace zq

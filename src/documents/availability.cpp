/*
 * Looks up the rental headers that book a goods code in a period by running BookingSelect with its
 * three numbered parameters.
 */
#include "availability.h"

#include "document_store.h"

namespace zq {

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
    // List position gives ?1 the code, ?2 the start date and ?3 the end date, both as yyyy-MM-dd.
    return QueryRows(db, {BookingSelect(),
                          {spbm, from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))}});
}

}  // namespace zq

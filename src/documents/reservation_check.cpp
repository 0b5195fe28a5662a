/*
 * Weighs the reserved quantity of a goods, colour and size against its stock, and finds the other
 * rental documents that hold the goods in a period. ReservationFiguresOf feeds ReservationWarning.
 * ReservationShortages reuses that warning, with each line's own quantity in place of the reserved
 * sum. ReservationCheck reads a stored document's dates and lines, keeps the lines that fall
 * short, and gives each the bookings of its goods code that Bookings finds, leaving out the
 * document itself. ReservationClashes then tells whether any booking was found.
 */
#include "reservation_check.h"

#include "db/value_kinds.h"

namespace zq {

ReservationFigures ReservationFiguresOf(Database& db, const QString& goodsCode, const QString& colour,
                                        const QString& size)
{
    ReservationFigures f;
    // Only documents with YYSH 'T' and SH NULL or 'F' count, so goods already rented out drop out
    // of this sum.
    f.reserved = Decimal::fromVariant(db.scalar(
        QStringLiteral("SELECT SUM(SL) FROM czghd_mx WHERE SPBM=? AND SCPH=? AND SCPH1=? AND ID IN "
                       "(SELECT ID FROM czghd_zb WHERE YYSH='T' AND (SH IS NULL OR SH='F'))"),
        {goodsCode, colour, size}));
    f.inStock = Decimal::fromVariant(db.scalar(
        QStringLiteral("SELECT SUM(KCSL) FROM kc_kcdtb WHERE SPBM=? AND SCPH=? AND SCPH1=?"), {goodsCode, colour, size}));
    return f;
}

std::optional<QString> ReservationWarning(const ReservationFigures& figures)
{
    // Stock must be strictly above the reservations. Stock 3 against 2 reserved passes; stock 2
    // against 2 warns "已预约出2件，库存量为2件".
    if (figures.inStock > figures.reserved)
        return std::nullopt;
    return QStringLiteral("本商品已预约出%1件，库存量为%2件，请慎重选择！")
        .arg(figures.reserved.toPlainString(), figures.inStock.toPlainString());
}

std::optional<QString> ReservationWarning(Database& db, const QString& goodsCode, const QString& colour,
                                          const QString& size)
{
    return ReservationWarning(ReservationFiguresOf(db, goodsCode, colour, size));
}

// ---- bookings -----------------------------------------------------------------------

namespace {

QVariant dateValue(const QDate& d)
{
    // An invalid date binds NULL. Every date() comparison with it is then NULL, so no booking
    // matches.
    return d.isValid() ? QVariant(d.toString(DateFormat)) : QVariant();
}

QDate storedDate(const QVariant& v)
{
    // left(10) keeps the date part of a stored date-time text. Text that is not an ISO date gives
    // an invalid QDate.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

}  // namespace

const QStringList& BookingColumns()
{
    // The list is built once. Bookings reads each value by its index in this list, so the list
    // order must match the select order.
    static const QStringList columns = {
        QStringLiteral("ID"),   QStringLiteral("RQ"), QStringLiteral("KHMC"), QStringLiteral("ZJRQ"),
        QStringLiteral("GHRQ"), QStringLiteral("YYSK"), QStringLiteral("SS"), QStringLiteral("QXSK"),
        QStringLiteral("BZ"),   QStringLiteral("YYSH"), QStringLiteral("SH"), QStringLiteral("QX"),
    };
    return columns;
}

QList<QVariantMap> Bookings(Database& db, const BookingQuery& query)
{
    // The overlap of the two periods; a booking stored with its dates the wrong way
    // round (older data) still counts when one of its dates lies in the period.
    Statement s = db.prepare(
        QStringLiteral("SELECT %1 FROM czghd_zb WHERE ID IN (SELECT ID FROM czghd_mx WHERE SPBM=?1) "
                       "AND ID<>IFNULL(?4,'') AND (YYSH='T' OR SH='T') AND (QX<>'T' OR QX IS NULL) "
                       "AND ((date(ZJRQ)<=date(?3) AND date(GHRQ)>=date(?2)) "
                       "OR (date(ZJRQ)>=date(?2) AND date(ZJRQ)<=date(?3)) "
                       "OR (date(GHRQ)>=date(?2) AND date(GHRQ)<=date(?3))) ORDER BY ID")
            .arg(BookingColumns().join(QStringLiteral(", "))));
    // The values bind by position: ?1 the goods code, ?2 the start, ?3 the end and ?4 the number
    // to leave out.
    s.bindAll({query.goodsCode, dateValue(query.from), dateValue(query.to), query.exceptNumber});
    QList<QVariantMap> rows;
    while (s.step()) {
        QVariantMap row;
        for (int i = 0; i < BookingColumns().size(); ++i)
            row.insert(BookingColumns()[i], s.value(i));
        rows << row;
    }
    return rows;
}

// ---- the reservation check ------------------------------------------------------------

QList<ReservationShortage> ReservationShortages(Database& db, const QList<ReservationLine>& lines)
{
    QList<ReservationShortage> out;
    for (const ReservationLine& l : lines) {
        if (l.code.isEmpty())
            continue;
        // Against the line's own quantity: the message names it in place of the reserved sum.
        const ReservationFigures figures{l.quantity, ReservationFiguresOf(db, l.code, l.colour, l.size).inStock};
        // A line warns when its quantity is not below the stock. A line of 1 against stock 1
        // warns; against stock 2 it does not. The query and bookings stay empty here.
        if (const std::optional<QString> warning = ReservationWarning(figures))
            out.append({l.code, *warning, {}, {}});
    }
    return out;
}

QList<ReservationShortage> ReservationCheck(Database& db, const QString& number)
{
    Statement head = db.prepare(QStringLiteral("SELECT ZJRQ, GHRQ FROM czghd_zb WHERE ID=?"));
    head.bindAll({number});
    // A number with no header gives an empty list, the same as a document with no shortage.
    if (!head.step())
        return {};
    const QDate from = storedDate(head.value(0));
    const QDate to = storedDate(head.value(1));

    Statement s = db.prepare(
        QStringLiteral("SELECT SPBM, SCPH, SCPH1, SL FROM czghd_mx WHERE ID=? ORDER BY rowid"));
    s.bindAll({number});
    QList<ReservationLine> lines;
    while (s.step())
        lines.append({s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                      Decimal::fromVariant(s.value(3))});

    // Bookings are looked up only for the lines that fall short. Each query leaves out this
    // number, so the document never finds itself.
    QList<ReservationShortage> out = ReservationShortages(db, lines);
    for (ReservationShortage& shortage : out) {
        shortage.query = {shortage.code, from, to, number};
        shortage.bookings = Bookings(db, shortage.query);
    }
    return out;
}

bool ReservationClashes(const QList<ReservationShortage>& shortages)
{
    for (const ReservationShortage& s : shortages) {
        // A shortage with no bookings is not a clash.
        if (!s.bookings.isEmpty())
            return true;
    }
    return false;
}

}  // namespace zq

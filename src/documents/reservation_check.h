#pragma once
// Whether rental goods are free: the reservation warning shared by the sales lines
// and the rental lines (goods reserved by approved reservations that are not yet
// rented out, against what is in stock for the same goods, colour and size), and
// the bookings behind the reservation check of a rental document and the list
// "商品已出租提示框".
//
// A booking is another rental document with a line of the goods code (any colour
// and size), reserved or rented, not returned, whose period [ZJRQ, GHRQ] overlaps
// the period asked about (both ends included). A booking that begins before the
// period and ends after it holds the goods all through it, so the overlap is the
// test, not whether one of the booking's two dates falls inside the period.
#include "db/database.h"
#include "money/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace zq {

struct ReservationFigures {
    Decimal reserved;  // czghd_mx.SL of reservations approved (YYSH "T") and not rented (SH empty or "F")
    Decimal inStock;   // kc_kcdtb.KCSL of the goods, colour and size
};

// The two sums (an empty sum counts as 0). Throws DbError.
ReservationFigures ReservationFiguresOf(Database& db, const QString& goodsCode, const QString& colour,
                                        const QString& size);

// "本商品已预约出…件，库存量为…件，请慎重选择！" unless the stock is above the
// reservations; plain decimals ("2", "1.5").
std::optional<QString> ReservationWarning(const ReservationFigures& figures);
// Both at once. Throws DbError.
std::optional<QString> ReservationWarning(Database& db, const QString& goodsCode, const QString& colour,
                                          const QString& size);

// ---- bookings -----------------------------------------------------------------------

// The bookings of a goods code in a period, leaving out the document asking.
struct BookingQuery {
    QString goodsCode;
    QDate from, to;
    QString exceptNumber;
};
// The columns of a booking as the list shows them, in order.
const QStringList& BookingColumns();
// The booking headers, in number order, each under the names of BookingColumns().
// Throws DbError.
QList<QVariantMap> Bookings(Database& db, const BookingQuery& query);

// ---- the reservation check ------------------------------------------------------------

// A line about to be reserved, and the warning of a line its stock cannot cover.
struct ReservationLine {
    QString code, colour, size;
    Decimal quantity;
};
struct ReservationShortage {
    QString code;
    QString warning;  // as ReservationWarning, naming the line's own quantity
    // Filled by ReservationCheck only: what was looked for and the bookings found.
    BookingQuery query;
    QList<QVariantMap> bookings;
};
// The lines whose quantity is not below the stock of their colour and size, in
// line order; lines without a code are passed over. Throws DbError.
QList<ReservationShortage> ReservationShortages(Database& db, const QList<ReservationLine>& lines);

// The check of a stored rental document before its reservation: every line its
// stock does not cover, with the bookings of that goods in the document's period.
// Run inside the reservation's transaction, so a booking another till committed
// just before counts. Throws DbError (a failed read is never "no booking").
QList<ReservationShortage> ReservationCheck(Database& db, const QString& number);
// True when a line found a booking.
bool ReservationClashes(const QList<ReservationShortage>& shortages);

inline const QString ReservationClashMessage =
    QStringLiteral("本行商品已在当前选持日期段预约过，请更改出租日期后重试！");

// The reservation refused because goods are booked in the period; carries what the
// check found so the window can show the warnings and the bookings.
class ReservationRefused : public DbError {
public:
    explicit ReservationRefused(QList<ReservationShortage> shortages)
        : DbError(ReservationClashMessage), shortages_(std::move(shortages))
    {
    }
    const QList<ReservationShortage>& shortages() const { return shortages_; }

private:
    QList<ReservationShortage> shortages_;
};

}  // namespace zq

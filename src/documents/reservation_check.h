#pragma once
// The reservation warning shared by the sales lines and the rental availability:
// goods reserved by approved reservations that are not yet rented out, against
// what is in stock for the same goods, colour and size. The line is never refused;
// the operator is only warned.
#include "db/database.h"
#include "money/decimal.h"

#include <QList>
#include <QString>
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

// A line about to be reserved, and the warning of a line its stock cannot cover.
struct ReservationLine {
    QString code, colour, size;
    Decimal quantity;
};
struct ReservationShortage {
    QString code;
    QString warning;  // as ReservationWarning, naming the line's own quantity
};
// The lines whose quantity is not below the stock of their colour and size, in
// line order; lines without a code are passed over. Throws DbError.
QList<ReservationShortage> ReservationShortages(Database& db, const QList<ReservationLine>& lines);

}  // namespace zq

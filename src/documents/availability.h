#pragma once
// Whether rental goods are free for a period: the one rule behind the warning
// when a line is entered (rental or sale), the reservation check of the rental
// document and the list of bookings "商品已出租提示框".
//
// A booking is a rental document with a line of the goods code (any colour and
// size), reserved or rented, not returned, whose period [ZJRQ, GHRQ] overlaps
// [from, to] or one of whose two dates lies in it (both ends included).
#include "db/database.h"
#include "money/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace zq {

// Quantity of the goods, colour and size on documents reserved but not yet rented.
Decimal ReservedNotRented(Database& db, const QString& spbm, const QString& scph, const QString& scph1);
// On-hand quantity of the goods, colour and size (0 without a stock row).
Decimal StockOnHand(Database& db, const QString& spbm, const QString& scph, const QString& scph1);

// The booking headers of a goods code in the period, in number order (fields upper case).
QString BookingSelect();  // with three parameters: code, from, to (yyyy-MM-dd)
QList<QVariantMap> Bookings(Database& db, const QString& spbm, const QDate& from, const QDate& to);

// "本商品已预约出" n "件，库存量为" s "件，请慎重选择！", numbers in their shortest form.
QString ReservedWarning(const Decimal& reserved, const Decimal& stock);

// The warning at line entry: empty when the stock is above what reservations hold.
QString LineAvailabilityWarning(Database& db, const QString& spbm, const QString& scph, const QString& scph1);

}  // namespace zq

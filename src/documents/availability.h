#pragma once
// Whether rental goods are free for a period: the bookings behind the reservation
// check of the rental document and the list "商品已出租提示框". The quantity
// reserved against the stock (the line-entry warning of rentals and sales) is
// reservation_check.h.
//
// A booking is a rental document with a line of the goods code (any colour and
// size), reserved or rented, not returned, whose period [ZJRQ, GHRQ] overlaps
// [from, to] or one of whose two dates lies in it (both ends included).
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace zq {

// The booking headers of a goods code in the period, in number order (fields upper case).
QString BookingSelect();  // with three parameters: code, from, to (yyyy-MM-dd)
QList<QVariantMap> Bookings(Database& db, const QString& spbm, const QDate& from, const QDate& to);

}  // namespace zq

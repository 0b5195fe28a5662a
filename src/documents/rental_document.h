#pragma once
// The database side of the rental document that its window needs besides the
// shared document store: the three stage flags, the stock row and goods of a
// line, why a document may not be deleted, and the placeholder values of its
// text ticket.
#include "db/database.h"
#include "money/decimal.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace zq {

inline const QString RentalHeaderTable = QStringLiteral("czghd_zb");
inline const QString RentalLineTable = QStringLiteral("czghd_mx");

// The stored stage flags of a number ("T" or "F"; NULL, empty and a number not
// stored yet read "F").
struct RentalFlags {
    bool reserved = false;  // YYSH
    bool rented = false;    // SH
    bool returned = false;  // QX
};
RentalFlags ReadRentalFlags(Database& db, const QString& number);

// Which of the six stage buttons are enabled, and whether entry is locked.
struct RentalButtons {
    bool reserve = false;        // "预约审核"
    bool cancelReserve = false;  // "取消预约"
    bool rent = false;           // "出租审核"
    bool cancelRent = false;     // "取消出租"
    bool giveBack = false;       // "归还审核"
    bool cancelGiveBack = false; // "取消归还"
    bool entryLocked = false;    // grid, customer name, "添加新客户"
};
RentalButtons RentalButtonsFor(const RentalFlags& flags);

// The header money a rental's open amount is worked from.
struct RentalMoney {
    Decimal YS;    // total due
    Decimal YYSK;  // taken at reservation
    Decimal SS;    // taken at renting
    Decimal QXSK;  // taken at return
};

// What the customer still owes: the total less what the three stages took in.
Decimal RentalOwed(const RentalMoney& m);

// The open amount ("QK") the window shows while the lines change. A stored
// document neither reserved nor rented owes nothing yet, so it has none (the box
// keeps its figure); a number not stored, or one reserved or rented, owes the rest.
std::optional<Decimal> RentalOpenAmount(const RentalFlags& flags, bool stored, const RentalMoney& m);

// The stock row of a goods code, colour and size (exact keys, without regard to
// case). Fields upper case.
std::optional<QVariantMap> RentalStockRow(Database& db, const QString& spbm, const QString& scph, const QString& scph1);
// The goods row (bm_sp) of a code; empty when there is none.
QVariantMap RentalGoodsRow(Database& db, const QString& spbm);

// The goods a scanned text finds: stock rows joined with their goods whose
// initials, code or barcode contain the text literally; only rows with stock
// when `onlyInStock` ([xsd] NOFKC "T"). The select is the stock match list's.
QString RentalStockSelect(bool onlyInStock);
QString RentalStockNarrowing();  // " AND (...)" with one parameter, the LIKE pattern
QList<QVariantMap> FindRentalStock(Database& db, const QString& text, bool onlyInStock);

// Why a stored rental may not be deleted: rented, or reserved (its postings would
// stay on the customer); empty when it may.
QString RentalDeleteRefusal(Database& db, const QString& number);

// The placeholder values of the rental text ticket.
struct RentalTicket {
    QVariantMap header;        // id, khbm, khmc, qx, ss, QK, zje, zl, JF, djmc, now, czybm
    QList<QVariantMap> lines;  // spbm, spmc, sl, bz, dj, je
};
RentalTicket RentalTicketValues(Database& db, const QString& number, const QString& operatorCode,
                                const QDateTime& now);

}  // namespace zq

#pragma once
// The six stages of a rental document (reservation, rental, return and their
// cancels), without widgets. Each runs inside the caller's open transaction: it
// re-reads the stored header, refuses a move the stage table does not allow,
// moves the goods between on-hand and lent-out stock, posts the customer's account
// and writes the header's money, flags, dates and methods. It throws to refuse;
// the caller rolls everything back.
//
// Every cancel refunds stored value by the method stored with its stage, never by
// what the method box shows at the moment of the cancel.
//
// The reservation checks the goods inside its transaction (reservation_check.h): a
// line its stock does not cover with goods booked in the period refuses it with
// ReservationRefused, so two tills cannot book the same dress for the same days.
#include "db/database.h"
#include "money/decimal.h"
#include "reservation_check.h"

#include <QDate>
#include <QString>

namespace zq {

// The rental's collection methods: cash, and the member's stored value.
inline const QString RentalCashMethod = QStringLiteral("现金");
inline const QString RentalStoredValueMethod = QStringLiteral("充值金额");
inline const QString WaitingForWashing = QStringLiteral("待清洗");
inline const QString WashedBackInStock = QStringLiteral("已清洗并入库");
inline const QString DamagedGoods = QStringLiteral("损坏");

enum class RentalStage { Reserve, CancelReserve, Rent, CancelRent, Return, CancelReturn };

struct RentalStageInput {
    QString number;
    Decimal amount;   // "收  款：" (approvals only)
    QString method;   // "收款方式：" (approvals only)
    QDate today;
    bool washing = false;  // [xsd] CZQX: returned goods wait for washing
};

struct RentalStageResult {
    // What the amount box shows afterwards: empty after an approval, the stage's
    // former money after a cancel.
    QString amountText;
    // "本单应收押金为：" once rented: YSZJ - YYSK - SS; empty otherwise.
    QString label11;
    // The reservation: the lines its stock did not cover, none of them booked.
    QList<ReservationShortage> shortages;
};

// The stage's refusal when the stored flags do not allow it; empty when it may run.
QString RentalStageRefusal(Database& db, RentalStage stage, const QString& number);

// The settlement rule of the return: YYSK + SS + amount equals YSZJ exactly.
bool ReturnSettles(const Decimal& yysk, const Decimal& ss, const Decimal& amount, const Decimal& yszj);

// Runs one stage in the caller's transaction. Throws DbError (StockRefused for
// stock below zero under [xsd] NOFKC; ReservationRefused for goods booked in the
// period; the state refusal "单据状态已改变，请重新打开单据！").
RentalStageResult RunRentalStage(Database& db, RentalStage stage, const RentalStageInput& input);

// The move of rented goods: out (rental, return cancel) takes them from on hand to
// lent out at the line's cost; in (rental cancel, return, washing) the reverse. The
// stock row's expiry stays.
struct StockMove;
StockMove RentalStockMove(const QString& spbm, const QString& scph, const QString& scph1, const Decimal& sl,
                          const Decimal& cbjj, bool out);

// The amount typed into "收  款：": empty is 0; nullopt for text that is no number
// or has more than two decimal places.
std::optional<Decimal> ParseRentalAmount(const QString& text);

}  // namespace zq

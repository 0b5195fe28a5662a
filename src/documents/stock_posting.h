#pragma once
// The one rule by which every goods approval moves its lines into the stock rows
// of kc_kcdtb (one row per goods code, colour and size), and by which its cancel
// moves them back with the opposite signs.
//
// A StockPosting works inside the caller's open transaction: each post() writes
// its row at once, so a refusal or any later failure of the approval rolls every
// row back with the rest of it. Warnings are only collected; the window shows
// them after the commit, never while the transaction holds the database.
#include "db/database.h"
#include "money/decimal.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zq {

// What happens when a row's quantity would end below zero.
enum class NegativeStock {
    WarnPurchase,     // purchase receipt and return: "当前行数量不足，销售库存为负！", the row is written
    WarnStocktaking,  // stocktaking: "当前行数量不足，审核后库存将为负！", the row is written
    RefuseWhenSet,    // sales, returns, rental, washing: refused when [xsd] NOFKC is "T", else silent
};

// One line's change of one stock row. Callers round a line amount once and then
// sign it, so that an approval and its cancel post exactly opposite amounts.
struct StockMove {
    QString SPBM;
    QString SCPH;   // colour name; a null text is the "" row
    QString SCPH1;  // size name; a null text is the "" row
    // The line's expiry, written over the row's; nothing (rental, washing) keeps the row's.
    std::optional<QString> YXQZ;
    Decimal dQ;  // KCSL
    Decimal dV;  // KCJE
    Decimal dL;  // JCSL (out on rental, waiting for washing, damaged)
};

// A refused posting; its text is the one shown to the operator.
class StockRefused : public DbError {
public:
    explicit StockRefused(const QString& message) : DbError(message) {}
};

inline const QString StockNegativePurchaseWarning = QStringLiteral("当前行数量不足，销售库存为负！");
inline const QString StockNegativeStocktakingWarning = QStringLiteral("当前行数量不足，审核后库存将为负！");
inline const QString StockNegativeRefusal = QStringLiteral("当前行数量不足，操作后库存将为负！");

class StockPosting {
public:
    StockPosting(Database& db, NegativeStock behaviour);

    // Finds the row of the key (without regard to case) or appends it in the move's
    // spelling, sets YXQZ when the move carries one, adds dQ, dV and dL, and sets
    // CBJJ to KCJE / KCSL rounded to the cent while KCSL is above 0 (else keeps it).
    // Throws StockRefused (nothing of this move written), DbError when no transaction
    // is open or the database fails, std::overflow_error past Decimal's range.
    void post(const StockMove& move);

    // The warnings of the moves posted so far, one per line that went below zero.
    const QStringList& warnings() const { return warnings_; }

private:
    Database& db_;
    NegativeStock behaviour_;
    QStringList warnings_;
};

// CBJJ of a row: the exact KCJE / KCSL rounded half up to the cent (sign kept).
// Only meaningful for kcsl > 0. Throws std::overflow_error past Decimal's range.
Decimal AverageCost(const Decimal& kcje, const Decimal& kcsl);

}  // namespace zq

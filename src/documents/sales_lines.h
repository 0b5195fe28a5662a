#pragma once
// The line side of a sale, without widgets: how a line is priced when its goods
// are set, how it is recomputed when the operator changes a figure, the header
// totals with the points the document earns, double points, the customer's price
// column and discount factor, and the look-ups of the quick entry and the
// customer box. The sales return takes the same arithmetic.
//
// Two cent roundings meet here on purpose: the fill prices a line with ties to
// the even cent (RoundHalfEven2: 0.5 x 0.25 = 0.12), every recomputation after an
// edit rounds half up (RoundHalfUp2).
#include "db/database.h"
#include "money/decimal.h"
#include "db/search_text.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

namespace zq {

// The goods lack what a line needs (a points divisor of 0 or none):
// "您选择的商品部分资料未输入完整！".
class SalesLineIncomplete : public std::runtime_error {
public:
    SalesLineIncomplete();
};

struct SalesLine {
    Decimal ZQDJ;   // list price of the customer's price column
    Decimal SL;     // quantity
    Decimal ZK{1};  // discount factor
    Decimal DJ;     // unit price
    Decimal JE;     // amount
    Decimal JJ;     // unit cost
    Decimal ML;     // margin
    Decimal TJFJE;  // amount earning points
    Decimal MXJF;   // points of the line
    bool TDZ = false;  // discountable
    bool TJF = false;  // earns points
    QString JFGZ;      // money per point of the goods, or anything else for the store's
};

// The goods price a price column ("0".."5") names: LSJ, SJ1 .. SJ5; empty otherwise.
QString PriceColumnField(const QString& column);
// The price column of a customer's price level (bm_kh.JG): "原价" "0", "售价一" "1" ...
// "售价五" "5"; nothing for any other text (the column stays as it is).
std::optional<QString> PriceColumnOfLevel(const QString& level);
// The factor discountable goods get for a customer: the store's (bm_gsxx.TZK, 1 when
// empty), lowered to the customer's own (bm_kh.ZK) when that is smaller.
Decimal CustomerDiscountFactor(const QVariant& storeFactor, const QVariant& customerFactor);

// The line's points: TJFJE / JFGZ when JFGZ is a number text, else TJFJE / the store's
// money per point. Throws SalesLineIncomplete for a divisor of 0.
Decimal SalesLinePoints(const SalesLine& line, const Decimal& amountPerPoint);

// A line whose goods were just set: SL 1, ZK the factor for discountable goods (else
// 1), DJ = JE = the discounted list price to the even cent, ML, TJFJE (when the goods
// earn points) and MXJF. Throws SalesLineIncomplete.
void FillSalesLinePrices(SalesLine& line, const Decimal& listPrice, const Decimal& unitCost,
                         const Decimal& discountFactor, const Decimal& amountPerPoint);

enum class SalesLineChange {
    QuantityOrPrice,  // SL or DJ: JE, ML, points
    Discount,         // ZK (F11): DJ from the list price, then as above
    Amount,           // JE (F12): ML and points, DJ stays
    Cost,             // JJ: ML
    ListPrice,        // ZQDJ: nothing until the discount changes
};
// Recomputes a line after a change, every figure half up to the cent. Throws
// SalesLineIncomplete (points) and std::overflow_error (a figure out of range).
void RecomputeSalesLine(SalesLine& line, SalesLineChange change, const Decimal& amountPerPoint);

struct SalesTotals {
    Decimal ZJE, ZSL, ZML;
    QString JF;  // whole points as text; "0" for the walk-in customer "999"
    Decimal QK, ZL;
};
// The header after the lines: sums, points, and the open amount or change against
// what was paid in cash (`paid`, 0 when empty).
SalesTotals ComputeSalesTotals(const QList<SalesLine>& lines, const QString& customerCode, const Decimal& paid);

// What a sales return leaves open when `refund` of its `total` is paid back: the
// rest, never below 0; nothing open when the return has no total yet. The approval
// posts this figure from the stored document; the window shows it.
Decimal SalesReturnOpenAmount(const QVariant& total, const Decimal& refund);

// "双倍积分" and "取消双倍": the points text doubled or halved, as a plain decimal;
// nothing when the text is no number.
std::optional<QString> DoublePointsText(const QString& points);
std::optional<QString> HalvePointsText(const QString& points);

// ---- look-ups (every value bound; "%" and "_" typed are taken literally) ----

// Stock rows with a quantity (KCSL <> 0) whose goods' initials, code or barcode contain the text.
int CountSalesStockMatches(Database& db, const QString& text);
// The first of them (goods and stock fields in upper case), nothing when none.
std::optional<QVariantMap> FirstSalesStockMatch(Database& db, const QString& text);
// The match list's query: as above, but the code must equal the text.
BoundStatement SalesStockMatchListQuery(const QString& text);

// The return's quick entry over goods (no stock needed): initials or barcode
// containing the text, or the code equal to it.
BoundStatement ReturnGoodsQuery(const QString& text);

// Customers by code only ("999" and after the picker), or where code, card number,
// name, initials or telephone contain the text.
QList<QVariantMap> FindCustomers(Database& db, const QString& text, bool exact);

// The text itself for LIKE ... ESCAPE '\' (an equality that ignores case as the look-ups do).
QString LikeExactPattern(const QString& text);

}  // namespace zq

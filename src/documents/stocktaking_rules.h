#pragma once
// Stocktaking without widgets: which stock rows a count starts from, what a line
// takes from its goods and stock row, the difference arithmetic, and the approval
// that adds the counted differences to the stock rows.
//
// The approval adds each line's difference to its stock row as the row stands at
// the moment of approval; it never sets a row to the counted quantity. Stock
// moved by other documents after the lines were made therefore stays counted.
#include "db/database.h"
#include "document_store.h"
#include "money/decimal.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace zq {

// The rows of a query keyed by upper-case column name.
using StockRow = QVariantMap;

// The stock rows a count is made of, in the table's own order: every row, or only
// those whose quantity on hand is not 0 (rows whose goods are all out on rental
// included among the left-out ones).
QList<StockRow> StockRowsToCount(Database& db, bool includeZeroStock);

// The first stock row of a goods code (nothing when the code has none).
std::optional<StockRow> FirstStockRowOf(Database& db, const QString& goodsCode);

// The goods row of a code (empty when there is none).
QVariantMap GoodsRowOf(Database& db, const QString& goodsCode);

// The line's fields taken from its goods, with the goods column each comes from.
struct LineFromGoods {
    const char* lineField;
    const char* goodsField;
};
const QList<LineFromGoods>& StocktakingGoodsFields();

// YKSL of a line: the counted quantity less the book quantity.
Decimal CountedDifference(const Decimal& counted, const Decimal& book);
// YKJE of a line: the difference quantity times the unit cost, kept to the cent (the
// magnitude rounded half up, the sign restored: -0.5 x 33.33 is -16.67), so that an
// approval and its cancel post the same figure. Throws std::overflow_error past the
// money range.
Decimal CountedDifferenceValue(const Decimal& difference, const Decimal& unitCost);

// The approval rule of the stocktaking document (inside the approval's transaction):
// every line moves its stock row by YKSL and YKJE (the reverse on cancel), the row's
// expiry becomes the line's, a row left below zero is written and warned about; then
// SH is written.
void ApproveStocktaking(ApprovalContext& context);

}  // namespace zq

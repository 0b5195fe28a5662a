#pragma once
// The monthly stock sums (table kc_spyhz): per goods and month of the document date,
// the net quantity of the approved stock documents' lines. Triggers on the five
// document kinds keep them whatever writes the documents (approvals, cancels,
// deletions, imports, the initialisation, the SQL console).
#include "db/database.h"

#include <QStringList>
#include <array>

namespace zq {

// A document kind that moves stock: its header and lines tables, the quantity
// column of its lines and its direction: +1 adds to the stock, -1 takes from it,
// 0 by the sign of the quantity (stocktaking differences).
struct StockSource {
    const char* header;
    const char* lines;
    const char* quantity;
    int direction;
};
const std::array<StockSource, 5>& StockSources();

// The CREATE TRIGGER IF NOT EXISTS statements that keep kc_spyhz.
QStringList StockMonthSumTriggers();
// Creates the triggers (those missing) and counts kc_spyhz anew from the documents.
// Run inside the caller's transaction. Throws DbError.
void RebuildStockMonthSums(Database& db);

}  // namespace zq

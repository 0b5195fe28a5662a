#pragma once
// Returned rental goods waiting to be washed: the list of waiting and damaged lines
// of returned documents, washing a line back into stock, and writing one off as
// damaged. Without widgets.
#include "db/database.h"

#include <QString>

namespace zq {

// The lines of approved returns waiting to be washed or damaged, with their header's
// date, customer, rental and return dates and flags (as "已审核"/"未审核"; the return
// flag too), and the line's rowid as LINE_ROWID. With `byCategory` one more parameter:
// the goods category code, matched exactly.
QString WashingListSelect(bool byCategory);
QVariantList WashingListParams(bool byCategory, const QString& categoryCode);

// The category code of a category name ("全部" or an unknown name: empty).
QString WashingCategoryCode(Database& db, const QString& name);

// Both act only on a line of a document whose return is approved as stored.
// Washed: in ONE transaction, re-reads the line; when it still waits or is damaged,
// its goods go back on hand (KCSL, KCJE up, JCSL down; the expiry kept) and its state
// becomes "已清洗并入库". False when the line was not waiting (already washed by
// someone else): nothing written. Throws StockRefused / DbError (nothing written).
bool WashRentalLine(Database& db, qint64 lineRowId);
// Damaged: the state becomes "损坏" when it waits or is damaged already; the goods stay
// lent out. False when the line was in no such state.
bool DamageRentalLine(Database& db, qint64 lineRowId);

}  // namespace zq

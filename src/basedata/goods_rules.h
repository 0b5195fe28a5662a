#pragma once
// The rules of the goods catalogue, without widgets: numbering of new goods,
// the delete guard, clearing the catalogue, the opening-stock reset, the
// category points-rule push, pinyin regeneration, row copy and paste, pictures
// and the quick add.
#include "db/database.h"
#include "db/recordset.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace zq {

// ---- numbering ---------------------------------------------------------------

// The code proposed for a goods appended under `category`: the category code +
// "0001" when the list showed no row, else the code after the list's last code.
QString ProposeGoodsCode(const QString& category, bool listHadRows, const QString& lastCode);
// The quick add's proposal: the code after the highest code of the goods of exactly
// that category ("" when it has none).
QString ProposeQuickAddCode(Database& db, const QString& category);

// ---- delete guard -----------------------------------------------------------

// The name of the first kind of document (or the stock) that still names the goods,
// or "" when it may be deleted. Purchase receipts, sales and stocktaking are asked
// first, then purchase returns, sales returns, rentals and stock rows that hold a
// quantity: deleting goods that these name would orphan their lines and stock.
QString GoodsInUseBy(Database& db, const QString& code);
// "当前商品在" + name + "使用过，无法删除！"
QString GoodsInUseMessage(const QString& usedBy);

// ---- whole-catalogue actions ------------------------------------------------------

// Deletes every goods (one transaction).
void ClearGoodsCatalogue(Database& db);
// Sets every goods' opening stock to 0 (one transaction).
void ResetOpeningStock(Database& db);
// Gives every goods whose category code equals a category exactly that category's
// points rule; the others keep theirs. Returns the number of goods changed.
int PushCategoryPointsRules(Database& db);

// ---- rows ---------------------------------------------------------------------------

// Sets JP := PinyinInitials(MC) on every row of the set, calling progress(n) with the
// row number from 1 after each, and stores the rows in one transaction. The set must
// be updatable; rows it holds as pending changes are stored with it. Throws DbError,
// changing nothing, when the initials of a name do not fit JP (50 characters).
void RegenerateGoodsPinyin(Database& db, RecordSet& goods, const std::function<void(int)>& progress = {});

// A goods row by code, every column by name (nullopt when there is none).
std::optional<QVariantMap> ReadGoodsRow(Database& db, const QString& code);
// Copies every column of `source` but the code into row `row` of the goods set (the
// category, prices, points rule, picture path and opening stock included); fields the
// set does not have are skipped.
void PasteGoodsRow(RecordSet& goods, int row, const QVariantMap& source);

// ---- pictures ---------------------------------------------------------------------------

struct GoodsPicture {
    bool found = false;  // the goods exists
    QString path;        // its TP ("" when none)
};
GoodsPicture ReadGoodsPicture(Database& db, const QString& code);
// Stores the path in the goods' TP; false (nothing written) when the goods does not exist.
bool StoreGoodsPicture(Database& db, const QString& code, const QString& path);

// ---- quick add ------------------------------------------------------------------------

struct CategoryChoice {
    QString code;
    QString name;
    QString pointsRule;
};
// Every category in table order, for the quick add's list.
std::vector<CategoryChoice> CategoriesInTableOrder(Database& db);
// The first category with that name (nullopt when none).
std::optional<CategoryChoice> CategoryByName(Database& db, const QString& name);

bool GoodsCodeExists(Database& db, const QString& code);

struct NewGoods {
    QString BM, MC, TXM, XH, DW, SCCJ, BZ;
    QString JJ, LSJ;  // as typed: a text that is no number stores 0
    QString LB, JFGZ;
};
// The first text of the new goods that is longer than its column allows ("" when all fit).
QString NewGoodsProblem(Database& db, const NewGoods& goods);
// One bound insert of the goods with TDZ and TJF set and JP from the name. Throws DbError.
void AddGoods(Database& db, const NewGoods& goods);

}  // namespace zq

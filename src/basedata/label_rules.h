#pragma once
// The label list's data rules (the window TBB_TXM in windows/tbb_txm.h): finding
// goods for a typed code, the number of labels a goods gets, the rows of the two
// fills, the barcode written back to the catalogue and the label rows a print
// gets (one per copy).
#include "report/report_dataset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace zq {

class Database;
class RecordSet;

// One row for the label list, as the fills and the code entry make it.
struct LabelRow {
    QString SPBM;
    QString SPMC;
    QString TXH;
    qint64 SL = 0;
    QVariant LSJ;
    QVariant SJ1;
    QString TXM;
};

// The goods a typed code names: the exact code, or pinyin initials containing the
// text (its "%" and "_" keep their LIKE meaning). Columns BM, MC, XH, LSJ, SJ1, TXM.
struct LabelSearch {
    QString sql;
    QVariantList params;
};
LabelSearch LabelCodeSearch(const QString& text);
QList<LabelRow> FindLabelGoods(Database& db, const QString& text);

// A stock quantity as a whole number of labels, rounded half up (NULL is 0).
qint64 WholeLabelCount(const QVariant& quantity);
// Labels for a typed goods: its total stock, at least 1.
qint64 TypedLabelCount(Database& db, const QString& code);

// "提取库存": one row per goods with stock rows (totals of 0 or below included), of
// the category and its subcategories ("%" = all), by category and code.
QList<LabelRow> StockLabelRows(Database& db, const QString& category);
// "按入库单提取": one row per line of the purchase receipt, priced at the goods'
// retail price (a customer-facing label never shows the purchase price; goods no
// longer in the catalogue print 0).
QList<LabelRow> ReceiptLabelRows(Database& db, const QString& receipt);

// The catalogue takes a label's barcode at once (no transaction of its own).
void WriteBackBarcode(Database& db, const QString& code, const QString& barcode);

// "全部删除": every label row of the operator, in one transaction. Throws DbError.
void DeleteLabelList(Database& db, const QString& owner);
// "保存": drops the rows without a goods code, numbers the others from 1 (XH) under the
// operator (ID) and writes the list's pending changes in one transaction. Throws DbError,
// with nothing written.
void SaveLabelList(Database& db, RecordSet& list, const QString& owner);

// The print's rows: every row of the list repeated SL times (none when SL <= 0),
// all of the list's columns.
std::shared_ptr<report::MemoryDataSet> ExpandLabelRows(const RecordSet& list);

}  // namespace zq

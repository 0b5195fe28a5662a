#pragma once
// The stock view's list without widgets: the stock rows joined with their goods,
// narrowed by a quantity range and a goods category, and the columns it shows.
// A stock row whose goods were deleted has nothing to join and is not listed.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zq {

enum class StockViewRange {
    All,      // "全部商品"
    NonZero,  // "不显示数量为零的商品": stock on hand or out on rental
    ZeroOnly, // "只显示数量为零的商品": neither
};

// The range choices in their drop-down order, and the preselected one.
QStringList StockViewRangeTexts();
StockViewRange DefaultStockViewRange();
StockViewRange StockViewRangeAt(int index);

struct StockViewColumn {
    const char* field;
    const char* label;
    const char* format;      // "" when shown as read
    const char* right = "";  // other right needed to see it ("" none)
    bool footerSum = false;
};
// Every field of the list in grid order.
const QList<StockViewColumn>& StockViewColumns();

struct StockViewQuery {
    QString sql;
    QVariantList params;
};
// The list of a range and a category node: "%" (the root) lists every goods, a code
// lists the goods whose category code begins with it, taken literally ("_" and "%" in
// a code are characters, not wildcards). Ordered by category, then goods code.
StockViewQuery BuildStockViewQuery(StockViewRange range, const QString& categoryCode);

// Fields the live filter looks in.
QStringList StockViewFilterFields();

}  // namespace zq

#pragma once
// The goods categories as the goods window and the goods pickers show them: a
// root standing for every goods, with one flat node per category beneath it.
// A category's goods are those whose category code begins with its code, so a
// category also shows the goods of its sub-categories.
#include "db/database.h"

#include <QString>
#include <QVariantList>
#include <vector>

namespace zq {

struct CategoryNode {
    QString code;
    QString name;
    // "code.name", the node's text.
    QString label() const { return code + QLatin1Char('.') + name; }
};

// The root node: its text and the code it carries.
QString CategoryRootCaption();  // "商品类别"
QString CategoryRootCode();     // "%"
bool IsCategoryRoot(const QString& code);

// Every category in code order (one level: sub-categories stand beside their parents).
std::vector<CategoryNode> ReadCategoryNodes(Database& db);

// The WHERE text over bm_sp and its bound values for the goods of a node. The code
// keeps LIKE's meaning ("%" and "_" in a code match as wildcards); the root also
// shows goods without any category, so no goods is out of reach.
struct GoodsOfCategory {
    QString where;
    QVariantList params;
};
GoodsOfCategory GoodsOfCategoryFilter(const QString& code);

// The points rule (JFGZ) of the category with exactly that code ("" when none).
QString CategoryPointsRule(Database& db, const QString& code);

}  // namespace zq

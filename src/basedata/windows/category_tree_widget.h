#pragma once
// Fills a tree control with the goods categories (see category_tree.h): the root
// "商品类别" expanded and selected, one node "code.name" per category under it.
#include "db/database.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace zq {

// Replaces the tree's nodes; returns the root.
QTreeWidgetItem* FillCategoryTree(QTreeWidget* tree, Database& db);
// The category code a node carries ("%" for the root, "" for none).
QString CategoryCodeOf(const QTreeWidgetItem* item);
// The node carrying that code (null when none).
QTreeWidgetItem* FindCategoryNode(QTreeWidget* tree, const QString& code);

}  // namespace zq

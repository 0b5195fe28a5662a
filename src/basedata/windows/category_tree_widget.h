#pragma once
// Fills a tree control with the goods categories (see category_tree.h): the root
// "商品类别" expanded and selected, one node "code.name" per category under it; and
// the category choice of the lists and the label window.
#include "db/database.h"

#include <QString>
#include <QVariant>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace zq {

// Replaces the tree's nodes; returns the root.
QTreeWidgetItem* FillCategoryTree(QTreeWidget* tree, Database& db);
// The category code a node carries ("%" for the root, "" for none).
QString CategoryCodeOf(const QTreeWidgetItem* item);
// The node carrying that code (null when none).
QTreeWidgetItem* FindCategoryNode(QTreeWidget* tree, const QString& code);

// Fills a category choice: first `allText` carrying `allKey`, then every category by
// code (its name shown, its code carried), and chooses the first entry. When the
// categories cannot be read the operator is told to enter one ("提示：") and only the
// first entry is offered.
void FillCategoryChoice(QComboBox* box, Database& db, const QString& allText, const QVariant& allKey);

}  // namespace zq

/*
 * Fills the goods-category tree and the category choice box from the categories read from the
 * database, and maps tree nodes to category codes. Each node keeps its code under Qt::UserRole in
 * column 0; CategoryCodeOf reads it and FindCategoryNode matches on it.
 */
#include "windows/category_tree_widget.h"

#include "category_tree.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace zq {

QTreeWidgetItem* FillCategoryTree(QTreeWidget* tree, Database& db)
{
    // The categories are read before the tree is cleared, so a read that throws leaves the old
    // tree as it was.
    const std::vector<CategoryNode> nodes = ReadCategoryNodes(db);
    QTreeWidgetItem* root = nullptr;
    {
        // The selection is set once, at the end, so the owner reloads once.
        const QSignalBlocker quiet(tree);
        tree->clear();
        tree->setHeaderHidden(true);
        root = new QTreeWidgetItem(tree, QStringList{CategoryRootCaption()});
        root->setData(0, Qt::UserRole, CategoryRootCode());
        for (const CategoryNode& node : nodes) {
            auto* item = new QTreeWidgetItem(root, QStringList{node.label()});
            item->setData(0, Qt::UserRole, node.code);
        }
        root->setExpanded(true);
    }
    tree->setCurrentItem(root);
    return root;
}

QString CategoryCodeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem* FindCategoryNode(QTreeWidget* tree, const QString& code)
{
    // Walks every node depth-first, root included, so the root's "%" code finds the root. The
    // first match is returned.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (CategoryCodeOf(*it) == code)
            return *it;
    }
    return nullptr;
}

void FillCategoryChoice(QComboBox* box, Database& db, const QString& allText, const QVariant& allKey)
{
    box->clear();
    box->addItem(allText, allKey);
    try {
        for (const CategoryNode& node : ReadCategoryNodes(db))
            box->addItem(node.name, node.code);
    } catch (const DbError&) {
        // Entries added before the throw are removed, so only the "all" entry remains.
        while (box->count() > 1)
            box->removeItem(box->count() - 1);
        dialogs().message(box->window(), HintColonCaption,
                          QStringLiteral("请在“基础资料-商品类别”中输入至少一个有名称的类别"), MsgIcon::Information);
    }
    // The first entry is chosen in both cases, success and failure.
    box->setCurrentIndex(0);
}

}  // namespace zq

#include "windows/category_tree_widget.h"

#include "category_tree.h"

#include <QSignalBlocker>
#include <QTreeWidget>

namespace zq {

QTreeWidgetItem* FillCategoryTree(QTreeWidget* tree, Database& db)
{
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
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (CategoryCodeOf(*it) == code)
            return *it;
    }
    return nullptr;
}

}  // namespace zq

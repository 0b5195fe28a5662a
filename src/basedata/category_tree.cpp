/*
 * Reads the goods categories from bm_splb and turns a chosen node into a goods filter. The root
 * carries "%", so its pattern "%%" matches every category code, and the root filter also takes
 * goods whose LB is NULL.
 */
#include "category_tree.h"

namespace zq {

QString CategoryRootCaption()
{
    return QStringLiteral("商品类别");
}

QString CategoryRootCode()
{
    return QStringLiteral("%");
}

bool IsCategoryRoot(const QString& code)
{
    return code == CategoryRootCode();
}

std::vector<CategoryNode> ReadCategoryNodes(Database& db)
{
    std::vector<CategoryNode> nodes;
    Statement st = db.prepare(QStringLiteral("SELECT BM, MC FROM bm_splb ORDER BY BM"));
    while (st.step())
        nodes.push_back({st.value(0).toString(), st.value(1).toString()});
    return nodes;
}

GoodsOfCategory GoodsOfCategoryFilter(const QString& code)
{
    // A category's pattern also matches its sub-categories: code "01" gives "01%", which matches
    // "0101".
    const QString pattern = code + QLatin1Char('%');
    if (IsCategoryRoot(code))
        return {QStringLiteral("LB LIKE ? OR LB IS NULL"), {pattern}};
    return {QStringLiteral("LB LIKE ?"), {pattern}};
}

QString CategoryPointsRule(Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT JFGZ FROM bm_splb WHERE BM = ?"), {code}).toString();
}

}  // namespace zq

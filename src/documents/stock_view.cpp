/*
 * Builds the stock view's list: the range choices and their index mapping, the column table, and
 * the SQL that joins kc_kcdtb to bm_sp. BuildStockViewQuery walks StockViewColumns and prefixes
 * each field through sourceOf, so the SELECT list keeps the grid's column order. The chosen range
 * adds its quantity test, and a category other than the root adds a prefix match with one bound
 * parameter.
 */
#include "stock_view.h"

#include "category_tree.h"
#include "db/search_text.h"

namespace zq {

QStringList StockViewRangeTexts()
{
    return {QStringLiteral("全部商品"), QStringLiteral("不显示数量为零的商品"), QStringLiteral("只显示数量为零的商品")};
}

StockViewRange DefaultStockViewRange()
{
    return StockViewRange::NonZero;
}

StockViewRange StockViewRangeAt(int index)
{
    // Index 0 is All and 2 is ZeroOnly. Any other index, such as 1, -1 or one past the list, falls
    // to NonZero, which is also the default.
    switch (index) {
    case 0:
        return StockViewRange::All;
    case 2:
        return StockViewRange::ZeroOnly;
    default:
        return StockViewRange::NonZero;
    }
}

const QList<StockViewColumn>& StockViewColumns()
{
    // Built once on first call. The fourth member is the right and the fifth is footerSum, so only
    // KCSL, KCJE and JCSL are summed in the footer.
    static const QList<StockViewColumn> columns = {
        {"BM", "商品编码", ""},
        {"MC", "商品名称", ""},
        {"TXM", "条形码", ""},
        {"XH", "型号", ""},
        {"SCCJ", "其他属性", ""},
        {"BZ", "备注", ""},
        {"SCPH", "颜色", ""},
        {"SCPH1", "尺码", ""},
        {"CBJJ", "成本均价", "0.00", "10"},
        {"KCSL", "库存数量", "", "", true},
        {"KCJE", "库存金额", "0.00", "11", true},
        {"JCSL", "借出和损坏数量", "", "", true},
        {"LSJ", "零售价", "0.00"},
        {"SJ1", "售价一", "0.00"},
        {"SJ2", "售价二", "0.00"},
        {"SJ3", "售价三", "0.00"},
        {"SJ4", "售价四", "0.00"},
        {"SJ5", "售价五", "0.00"},
        {"JP", "简拼", ""},
        {"LB", "类别", ""},
    };
    return columns;
}

namespace {

// Which table each field of the list comes from.
QString sourceOf(const QString& field)
{
    static const QStringList stock = {QStringLiteral("SCPH"), QStringLiteral("SCPH1"), QStringLiteral("CBJJ"),
                                      QStringLiteral("KCSL"), QStringLiteral("KCJE"), QStringLiteral("JCSL")};
    // Stock-row fields take alias K (kc_kcdtb) and all others take S (bm_sp): "KCSL" gives
    // "K.KCSL" and "MC" gives "S.MC".
    return (stock.contains(field) ? QStringLiteral("K.") : QStringLiteral("S.")) + field;
}

}  // namespace

StockViewQuery BuildStockViewQuery(StockViewRange range, const QString& categoryCode)
{
    QStringList fields;
    for (const StockViewColumn& c : StockViewColumns())
        fields << sourceOf(QString::fromLatin1(c.field));
    StockViewQuery q;
    // The "WHERE 1=1" lets every optional condition below start with " AND".
    q.sql = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM kc_kcdtb K JOIN bm_sp S ON K.SPBM=S.BM WHERE 1=1");
    switch (range) {
    case StockViewRange::All:
        break;
    case StockViewRange::NonZero:
        // A row with KCSL 0 and JCSL 3 is still listed, because its goods are out on rental.
        q.sql += QStringLiteral(" AND (K.KCSL<>0 OR K.JCSL<>0)");
        break;
    case StockViewRange::ZeroOnly:
        q.sql += QStringLiteral(" AND K.KCSL=0 AND K.JCSL=0");
        break;
    }
    // The root stands for every goods, those without a category too.
    if (!IsCategoryRoot(categoryCode)) {
        // The code is bound and '%' is appended in SQL, so "01" matches "01", "0101" and so on.
        // ESCAPE names the backslash as the escape character for the text that LikeLiteral
        // produces.
        q.sql += QStringLiteral(" AND S.LB LIKE ? || '%' ESCAPE '\\'");
        q.params << LikeLiteral(categoryCode);
    }
    // rowid last keeps the colour and size rows of one goods in insertion order.
    q.sql += QStringLiteral(" ORDER BY S.LB, S.BM, K.rowid");
    return q;
}

QStringList StockViewFilterFields()
{
    return {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("TXM"), QStringLiteral("JP")};
}

}  // namespace zq

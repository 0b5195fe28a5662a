/*
 * Builds the stock picker: a read-only grid of kc_kcdtb rows joined to their bm_sp goods, loaded
 * by the category chosen in a tree. The first query matches nothing. A change of tree item or of
 * the zero-stock box reloads through loadList, which rebuilds the whole query each time. Each
 * showing reads the operator's rights and hides the average cost and stock value columns when
 * rights "10" and "11" are absent, and the export leaves out the same fields.
 */
#include "windows/txzsp_xs.h"

#include "ui/data_grid.h"
#include "category_tree.h"
#include "data_module.h"
#include "rights.h"
#include "windows/category_tree_widget.h"
#include "windows/code_tables.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTreeWidget>

namespace zq {

// The join is written in the WHERE clause and left open for callers to append with " AND". A stock
// row whose SPBM has no bm_sp row never appears.
QString StockRowSelect()
{
    return QStringLiteral(
        "SELECT k.rowid AS __rowid, k.SPBM, s.MC AS SPMC, s.TXM, s.XH, s.JX, s.SCCJ, s.PZWH, k.SCPH, k.SCPH1, "
        "k.YXQZ, s.BZ, k.KCSL, s.YJ, s.ZJ, k.CBJJ, k.KCJE, s.LSJ, s.SJ1, s.SJ2, s.SJ3, s.SJ4, s.SJ5, s.LB, s.JP "
        "FROM bm_sp s, kc_kcdtb k WHERE (k.SPBM = s.BM)");
}

namespace {

MasterDataConfig stockPickerConfig()
{
    MasterDataConfig c;
    c.windowClass = QStringLiteral("TXZSP_XS");
    c.caption = QStringLiteral("商品选择");
    c.table = QStringLiteral("kc_kcdtb");
    c.sql = StockRowSelect() + QStringLiteral(" AND 0");  // every showing loads the chosen category
    c.mode = MasterWriteMode::Cached;
    c.dirtyOn = DirtyNever;
    c.navigator = NavigatorButtons::None;
    c.filterFields = {QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("JP")};
    c.fixedSize = QSize(900, 565);
    const QString& number = MoneyNumberFormat;
    MasterColumn expiry = TitledColumn(QStringLiteral("YXQZ"), QStringLiteral("有效期至"));
    expiry.hidden = true;
    c.columns = {TitledColumn(QStringLiteral("SPBM"), QStringLiteral("商品编码")),
                 TitledColumn(QStringLiteral("SPMC"), QStringLiteral("商品名称")),
                 TitledColumn(QStringLiteral("TXM"), QStringLiteral("条形码")),
                 TitledColumn(QStringLiteral("XH"), QStringLiteral("型号")),
                 TitledColumn(QStringLiteral("JX"), QStringLiteral("剂型")),
                 TitledColumn(QStringLiteral("SCCJ"), QStringLiteral("其他属性")),
                 TitledColumn(QStringLiteral("PZWH"), QStringLiteral("备注")),
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注")),
                 TitledColumn(QStringLiteral("SCPH"), QStringLiteral("颜色")),
                 TitledColumn(QStringLiteral("SCPH1"), QStringLiteral("尺码")),
                 expiry,
                 TitledColumn(QStringLiteral("KCSL"), QStringLiteral("库存数量"), number),
                 TitledColumn(QStringLiteral("YJ"), QStringLiteral("押金"), number),
                 TitledColumn(QStringLiteral("ZJ"), QStringLiteral("租金"), number),
                 TitledColumn(QStringLiteral("CBJJ"), QStringLiteral("成本均价"), number),
                 TitledColumn(QStringLiteral("KCJE"), QStringLiteral("库存金额"), number)};
    c.columns << SellingPriceColumns(true) << TitledColumn(QStringLiteral("LB"), QStringLiteral("类别"));
    // The goods code of a stock row is in SPBM, not in BM.
    c.codeField = QStringLiteral("SPBM");
    return c;
}

}  // namespace

TXZSP_XS::TXZSP_XS(QWidget* parent) : PickerForm(stockPickerConfig(), PickerKind::Stock, GoodsPickerKeys(), parent)
{
    grid()->setReadOnly(true);
    // The export asks for the withheld fields when it runs, so it follows the flags set by the
    // latest showing.
    AddPickerExportButton(this, [this] { return withheldFields(); });
    CheckBox1 = new QCheckBox(QStringLiteral("显示库存数量为零的商品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The box goes just before the last item of the filter bar.
    filterBar()->insertWidget(filterBar()->count() - 1, CheckBox1);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { loadList(); });
    TV_LB = AddCategoryTree(this, [this] { loadList(); });
}

void TXZSP_XS::pickerShown()
{
    ShowGoodsPicker(this, TV_LB);
    // Rights are read afresh from the operator's row; a column once hidden stays so.
    const QString rights = CurrentOperatorRightsOrTell(this);
    if (!RightInText(rights, QStringLiteral("10")))
        costHidden_ = true;
    if (!RightInText(rights, QStringLiteral("11")))
        valueHidden_ = true;
    // This is applied on every showing, so the grid matches the flags each time it is shown.
    grid()->setColumnHidden(QStringLiteral("CBJJ"), costHidden_);
    grid()->setColumnHidden(QStringLiteral("KCJE"), valueHidden_);
}

QStringList TXZSP_XS::withheldFields() const
{
    QStringList fields;
    // The list is empty when both rights are held; otherwise CBJJ comes before KCJE.
    if (costHidden_)
        fields << QStringLiteral("CBJJ");
    if (valueHidden_)
        fields << QStringLiteral("KCJE");
    return fields;
}

void TXZSP_XS::loadList()
{
    if (!TV_LB->currentItem())
        return;
    const GoodsOfCategory goods = GoodsOfCategoryFilter(CategoryCodeOf(TV_LB->currentItem()));
    QString sql = StockRowSelect();
    // Negative stock is listed; the box adds the rows at zero.
    if (!CheckBox1->isChecked())
        sql += QStringLiteral(" AND (k.KCSL <> 0)");
    // With the box unchecked and a filter text F, the query ends "WHERE (k.SPBM = s.BM) AND
    // (k.KCSL <> 0) AND (F) ORDER BY k.SPBM ASC"; the filter's parameters are bound by reload.
    sql += QStringLiteral(" AND (%1) ORDER BY k.SPBM ASC").arg(goods.where);
    reload(sql, goods.params);
}

}  // namespace zq

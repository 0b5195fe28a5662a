/*
 * Builds the product picker: a read-only grid over bm_sp whose rows come from the category chosen
 * in a tree beside it. The configuration starts with a query that matches nothing. Each showing
 * goes through ShowGoodsPicker, and each change of tree item reloads the grid with that category's
 * filter and parameters. The colour and size name lists are read once, when the picker is made.
 */
#include "windows/txzsp.h"

#include "ui/data_grid.h"
#include "category_tree.h"
#include "data_module.h"
#include "shared_window_routines.h"
#include "windows/category_tree_widget.h"
#include "windows/code_tables.h"

#include <QHBoxLayout>
#include <QTreeWidget>

namespace zq {

namespace {

// The goods fields the picker selects, in this order (the export writes them all).
const char* const kFields = "BM, MC, TXM, XH, DW, JX, SCCJ, BZ, JJ, LSJ, SJ1, SJ2, SJ3, SJ4, SJ5, JP, LB";

// Wraps the condition in brackets after WHERE: goodsSql("0") gives "... WHERE (0) ORDER BY BM",
// which returns no row, so the grid stays empty until a category is loaded.
QString goodsSql(const QString& where)
{
    return QStringLiteral("SELECT rowid AS __rowid, %1 FROM bm_sp WHERE (%2) ORDER BY BM").arg(QLatin1String(kFields), where);
}

MasterDataConfig productPickerConfig()
{
    MasterDataConfig c;
    c.windowClass = QStringLiteral("TXZSP");
    c.caption = QStringLiteral("商品选择");
    c.table = QStringLiteral("bm_sp");
    c.sql = goodsSql(QStringLiteral("0"));  // every showing loads the chosen category
    c.mode = MasterWriteMode::Cached;
    c.dirtyOn = DirtyNever;
    c.navigator = NavigatorButtons::None;
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP")};
    c.fixedSize = QSize(900, 565);
    const QString& money = MoneyNumberFormat;
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("商品编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("商品名称")),
                 TitledColumn(QStringLiteral("TXM"), QStringLiteral("条形码")),
                 TitledColumn(QStringLiteral("XH"), QStringLiteral("型号")),
                 TitledColumn(QStringLiteral("DW"), QStringLiteral("单位")),
                 TitledColumn(QStringLiteral("SCCJ"), QStringLiteral("其他属性")),
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注")),
                 TitledColumn(QStringLiteral("JJ"), QStringLiteral("进价"), money)};
    c.columns << SellingPriceColumns(true);
    c.columns << TitledColumn(QStringLiteral("JP"), QStringLiteral("简拼")) << TitledColumn(QStringLiteral("LB"), QStringLiteral("类别"));
    return c;
}

}  // namespace

TXZSP::TXZSP(QWidget* parent) : PickerForm(productPickerConfig(), PickerKind::Product, GoodsPickerKeys(), parent)
{
    grid()->setReadOnly(true);
    AddPickerExportButton(this);
    // The tree's change callback reloads the grid; the colour and size lists read below are kept
    // for SM() and CM().
    TV_LB = AddCategoryTree(this, [this] { TV_LBChange(); });
    const ColourSizeLists lists = FillColourSizeLists(this);
    SM_ = lists.colours;
    CM_ = lists.sizes;
}

void TXZSP::pickerShown()
{
    ShowGoodsPicker(this, TV_LB);
}

void TXZSP::TV_LBChange()
{
    // With no current item the grid keeps what it already shows.
    if (!TV_LB->currentItem())
        return;
    const GoodsOfCategory goods = GoodsOfCategoryFilter(CategoryCodeOf(TV_LB->currentItem()));
    reload(goodsSql(goods.where), goods.params);
}

}  // namespace zq

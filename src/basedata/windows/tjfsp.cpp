/*
 * Builds the points-goods window over table bm_jfsp, written row by row with the short navigator.
 * Its columns come from PointsGoodsColumns, which also hands them to other callers.
 */
#include "tjfsp.h"

#include "ui/data_grid.h"
#include "code_tables.h"

namespace zq {

namespace {

MasterDataConfig pointsGoodsConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TJFSP"), QStringLiteral("积分兑换商品"), QStringLiteral("bm_jfsp"),
                                         MasterWriteMode::RowByRow, NavigatorButtons::Short);
    c.columns = PointsGoodsColumns();
    return c;
}

}  // namespace

QList<MasterColumn> PointsGoodsColumns()
{
    // Stock quantity and required points both use the money number format.
    const QString& number = MoneyNumberFormat;
    return {TitledColumn(QStringLiteral("BM"), QStringLiteral("商品编码")),
            TitledColumn(QStringLiteral("MC"), QStringLiteral("商品名称")),
            TitledColumn(QStringLiteral("XH"), QStringLiteral("型号")),
            TitledColumn(QStringLiteral("DW"), QStringLiteral("单位")),
            TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注")),
            TitledColumn(QStringLiteral("KCSL"), QStringLiteral("库存数量"), number),
            TitledColumn(QStringLiteral("JF"), QStringLiteral("所需积分"), number)};
}

TJFSP::TJFSP(QWidget* parent) : MasterDataForm(pointsGoodsConfig(), parent) {}

}  // namespace zq

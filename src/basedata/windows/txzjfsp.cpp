#include "windows/txzjfsp.h"

#include "windows/code_tables.h"

namespace zq {

namespace {

MasterDataConfig pointsGoodsPickerConfig()
{
    MasterDataConfig c;
    c.windowClass = QStringLiteral("TXZJFSP");
    c.caption = QStringLiteral("积分兑换商品选择");
    c.table = QStringLiteral("bm_jfsp");
    c.sql = QStringLiteral("SELECT rowid AS __rowid, * FROM bm_jfsp ORDER BY BM ASC");
    // A delete is stored at once; an appended row cannot be typed into and is never stored.
    c.mode = MasterWriteMode::RowByRow;
    c.dirtyOn = DirtyNever;
    c.navigator = NavigatorButtons::Short;
    c.fixedSize = QSize(800, 465);
    const QString number = QStringLiteral("#0.00");
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("商品编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("商品名称")),
                 TitledColumn(QStringLiteral("XH"), QStringLiteral("型号")),
                 TitledColumn(QStringLiteral("DW"), QStringLiteral("单位")),
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注")),
                 TitledColumn(QStringLiteral("KCSL"), QStringLiteral("库存数量"), number),
                 TitledColumn(QStringLiteral("JF"), QStringLiteral("所需积分"), number)};
    return c;
}

PickerKeys pointsGoodsKeys()
{
    PickerKeys k;  // double-click only
    k.plusChooses = false;
    k.escCloses = false;
    return k;
}

}  // namespace

TXZJFSP::TXZJFSP(QWidget* parent)
    : PickerForm(pointsGoodsPickerConfig(), PickerKind::PointsGoods, pointsGoodsKeys(), parent)
{
    grid()->setReadOnly(true);
}

void TXZJFSP::pickerShown()
{
    reload();
    setDirty(false);
    PlaceCentred(this);
}

}  // namespace zq

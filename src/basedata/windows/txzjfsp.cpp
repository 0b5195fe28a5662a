#include "windows/txzjfsp.h"

#include "windows/code_tables.h"
#include "windows/shared_dialogs.h"
#include "windows/tjfsp.h"

namespace zq {

namespace {

MasterDataConfig pointsGoodsPickerConfig()
{
    // A delete is stored at once; an appended row cannot be typed into and is never stored.
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TXZJFSP"), QStringLiteral("积分兑换商品选择"), QStringLiteral("bm_jfsp"),
                                         MasterWriteMode::RowByRow, NavigatorButtons::Short);
    c.dirtyOn = DirtyNever;
    c.fixedSize = QSize(800, 465);
    c.columns = PointsGoodsColumns();
    return c;
}

}  // namespace

TXZJFSP::TXZJFSP(QWidget* parent)
    : PickerForm(pointsGoodsPickerConfig(), PickerKind::PointsGoods, DoubleClickOnlyKeys(), parent)
{
    grid()->setReadOnly(true);
}

void TXZJFSP::pickerShown()
{
    reload();
    setDirty(false);
    CentreOnScreen(this);
}

}  // namespace zq

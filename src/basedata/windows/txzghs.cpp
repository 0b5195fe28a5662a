#include "windows/txzghs.h"

#include "windows/code_tables.h"

#include <QLineEdit>

namespace zq {

namespace {

MasterDataConfig supplierPickerConfig()
{
    MasterDataConfig c;
    c.windowClass = QStringLiteral("Txzghs");
    c.caption = QStringLiteral("供货商选择");
    c.table = QStringLiteral("bm_ghs");
    c.sql = QStringLiteral("SELECT rowid AS __rowid, * FROM bm_ghs ORDER BY BM ASC");
    c.mode = MasterWriteMode::Cached;
    c.dirtyOn = DirtyNever;
    c.navigator = NavigatorButtons::None;
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC")};
    c.fixedSize = QSize(708, 465);
    MasterColumn purchases = TitledColumn(QStringLiteral("LJJE"), QString());
    purchases.hidden = true;
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("名称")),
                 TitledColumn(QStringLiteral("LXR"), QStringLiteral("联系人")),
                 TitledColumn(QStringLiteral("DH"), QStringLiteral("电话")),
                 TitledColumn(QStringLiteral("DZ"), QStringLiteral("地址")),
                 purchases,
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注"))};
    return c;
}

}  // namespace

Txzghs::Txzghs(QWidget* parent) : PickerForm(supplierPickerConfig(), PickerKind::Supplier, PartnerPickerKeys(), parent)
{
    grid()->setReadOnly(true);
    PlaceCentred(this);
}

void Txzghs::pickerShown()
{
    setDirty(false);
    reload();
    if (QLineEdit* filter = filterBox())
        filter->clear();
    grid()->view()->setFocus();
}

}  // namespace zq

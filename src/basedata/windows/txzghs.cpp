/*
 * Sets up the supplier picker: a read-only, cached, fixed-size list of bm_ghs, filtered by code
 * and name and centred on screen. Each time it is shown, it reloads, clears the filter and puts
 * the focus on the grid.
 */
#include "windows/txzghs.h"

#include "windows/code_tables.h"
#include "windows/shared_dialogs.h"

#include <QLineEdit>

namespace zq {

namespace {

MasterDataConfig supplierPickerConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("Txzghs"), QStringLiteral("供货商选择"), QStringLiteral("bm_ghs"),
                                         MasterWriteMode::Cached, NavigatorButtons::None);
    c.dirtyOn = DirtyNever;
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC")};
    c.fixedSize = QSize(708, 465);
    // LJJE stays among the columns, hidden and without a title.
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
    CentreOnScreen(this);
}

void Txzghs::pickerShown()
{
    // The dirty mark is cleared before the reload. The filter is emptied so that an earlier search
    // does not narrow the new list, and the grid takes the keys.
    setDirty(false);
    reload();
    if (QLineEdit* filter = filterBox())
        filter->clear();
    grid()->view()->setFocus();
}

}  // namespace zq

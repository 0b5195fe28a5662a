/*
 * Builds the supplier window from the cached code-table configuration over bm_ghs, with filtering
 * on code and name, an export button and money-formatted amount columns. It then adds a read-only
 * supplier count to the filter bar. The count is read when the window is made and again by
 * afterSave, so it follows each successful save. A failed query empties the box so that no old
 * number is left showing.
 */
#include "tbm_ghs.h"

#include "ui/data_grid.h"
#include "code_tables.h"
#include "data_module.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zq {

namespace {

MasterDataConfig supplierConfig()
{
    // Cached mode with the full navigator: edits stay in the list until saved, and afterSave runs
    // once they are written.
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TBM_GHS"), QStringLiteral("供货商信息"), QStringLiteral("bm_ghs"),
                                         MasterWriteMode::Cached, NavigatorButtons::Full);
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC")};
    c.exportButton = true;
    const QString& money = MoneyNumberFormat;
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("名称")),
                 TitledColumn(QStringLiteral("LXR"), QStringLiteral("联系人")),
                 TitledColumn(QStringLiteral("DH"), QStringLiteral("电话")),
                 TitledColumn(QStringLiteral("DZ"), QStringLiteral("地址")),
                 TitledColumn(QStringLiteral("LJJE"), QStringLiteral("累计金额"), money),
                 TitledColumn(QStringLiteral("ZHQK"), QStringLiteral("合计欠款"), money),
                 TitledColumn(QStringLiteral("BZ"), QStringLiteral("备注"))};
    return c;
}

}  // namespace

TBM_GHS::TBM_GHS(QWidget* parent) : MasterDataForm(supplierConfig(), parent)
{
    auto* label = new QLabel(QStringLiteral("客户数量："), this);
    label->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setMaximumWidth(80);
    label->setBuddy(Edit2);
    // Beside the filter box, before the navigator.
    filterBar()->insertWidget(2, label);
    filterBar()->insertWidget(3, Edit2);
    RefreshSupplierCount();
}

void TBM_GHS::RefreshSupplierCount()
{
    try {
        // count(bm) skips rows whose code is null, so the box shows the number of suppliers that
        // have a code.
        Edit2->setText(db().scalar(QStringLiteral("select count(bm) as s from bm_ghs")).toString());
    } catch (const DbError&) {
        Edit2->clear();
    }
}

void TBM_GHS::afterSave()
{
    RefreshSupplierCount();
}

}  // namespace zq

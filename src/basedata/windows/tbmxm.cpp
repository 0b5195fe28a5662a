/*
 * Sets up the income and expense item window over table bm_xm. itemConfig builds a cached
 * code-table configuration with filtering on code and name, an export button and the checkbox
 * column SZ, and afterInsert fills SZ on each new row.
 */
#include "tbmxm.h"

#include "code_tables.h"

namespace zq {

namespace {

MasterDataConfig itemConfig()
{
    MasterDataConfig c = CodeTableConfig(QStringLiteral("TBMXM"), QStringLiteral("收支项目资料"), QStringLiteral("bm_xm"),
                                         MasterWriteMode::Cached, NavigatorButtons::Full);
    c.filterFields = {QStringLiteral("BM"), QStringLiteral("MC")};
    c.exportButton = true;
    MasterColumn expense = TitledColumn(QStringLiteral("SZ"), QStringLiteral("支出"));
    expense.checkBox = true;
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("名称")), expense};
    return c;
}

}  // namespace

TBMXM::TBMXM(QWidget* parent) : MasterDataForm(itemConfig(), parent) {}

void TBMXM::afterInsert(int row)
{
    recordSet()->setValue(row, QStringLiteral("SZ"), 1);
}

}  // namespace zq

/*
 * Builds the collection-method window from the small code-table configuration over bm_skfs.
 */
#include "tbm_fkfs.h"

#include "code_tables.h"

namespace zq {

TBM_FKFS::TBM_FKFS(QWidget* parent)
    : MasterDataForm(SmallCodeTableConfig(QStringLiteral("TBM_FKFS"), QStringLiteral("收款方式"), QStringLiteral("bm_skfs")), parent)
{
}

}  // namespace zq

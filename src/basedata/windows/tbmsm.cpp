/*
 * Builds the colour window from the small code-table configuration over table bm_SM.
 */
#include "tbmsm.h"

#include "code_tables.h"

namespace zq {

TBMSM::TBMSM(QWidget* parent)
    : MasterDataForm(SmallCodeTableConfig(QStringLiteral("TBMSM"), QStringLiteral("色码资料"), QStringLiteral("bm_SM")), parent)
{
}

}  // namespace zq

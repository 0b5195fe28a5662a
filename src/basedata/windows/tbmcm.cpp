/*
 * Builds the size window from the small code-table configuration over table bm_CM.
 */
#include "tbmcm.h"

#include "code_tables.h"

namespace zq {

TBMCM::TBMCM(QWidget* parent)
    : MasterDataForm(SmallCodeTableConfig(QStringLiteral("TBMCM"), QStringLiteral("尺码资料"), QStringLiteral("bm_CM")), parent)
{
}

}  // namespace zq

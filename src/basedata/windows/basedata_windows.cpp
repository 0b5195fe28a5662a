/*
 * Registers the master-data windows of the basic-data menu with the window registry. Each goes
 * under a menu key, with a factory that builds a new window and a placement: the small code tables
 * open at the top left, the larger ones fill the work area. The add-member dialog and the pickers
 * are registered last, through their own functions.
 */
#include "basedata_windows.h"

#include "tbb_txm.h"
#include "tbm_fkfs.h"
#include "tbm_ghs.h"
#include "tbm_kh.h"
#include "tbm_khjb.h"
#include "tbm_yg.h"
#include "tbmcm.h"
#include "tbmsm.h"
#include "tbmxm.h"
#include "tbm_splb.h"
#include "tformsp.h"
#include "tjfsp.h"
#include "pickers.h"
#include "ttjkh.h"
#include "window_registry.h"

namespace zq {

void RegisterBasedataWindows()
{
    WindowRegistry& registry = WindowRegistry::instance();
    // Each factory lambda builds a fresh window every time it is called.
    registry.add(QStringLiteral("JC_SM"), [] { return new TBMSM; }, Placement::TopLeft);
    registry.add(QStringLiteral("JC_CM"), [] { return new TBMCM; }, Placement::TopLeft);
    registry.add(QStringLiteral("N12"), [] { return new TBM_FKFS; }, Placement::TopLeft);
    registry.add(QStringLiteral("JC_SZXM"), [] { return new TBMXM; }, Placement::Fill);
    registry.add(QStringLiteral("JC_GHS"), [] { return new TBM_GHS; }, Placement::Fill);
    registry.add(QStringLiteral("JC_YG"), [] { return new TBM_YG; }, Placement::Fill);
    registry.add(QStringLiteral("JC_SPLB"), [] { return new TBM_SPLB; }, Placement::TopLeft);
    registry.add(QStringLiteral("JC_SP"), [] { return new TFormSP; }, Placement::Fill);
    registry.add(QStringLiteral("JC_JFSP"), [] { return new TJFSP; }, Placement::Fill);
    registry.add(QStringLiteral("JC_KH"), [] { return new TBM_KH; }, Placement::Fill);
    registry.add(QStringLiteral("JC_KHJB"), [] { return new TBM_KHJB; }, Placement::TopLeft);
    registry.add(QStringLiteral("YW_TMDY"), [] { return new TBB_TXM; }, Placement::Fill);
    // The dialog and the pickers register themselves, so the registry only needs these two calls.
    RegisterAddMemberDialog();
    RegisterPickers();
}

}  // namespace zq

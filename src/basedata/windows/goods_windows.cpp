/*
 * Registers the picture window and the quick-add goods dialog as startup dialogs, each built with
 * the main window as parent.
 */
#include "windows/goods_windows.h"

#include "startup.h"
#include "windows/tbm_tp.h"
#include "windows/tnewbm_sp.h"

#include <QWidget>

namespace zq {

void RegisterGoodsWindows()
{
    RegisterStartupDialog(QStringLiteral("TBM_TP"), [](QWidget* main) { return new TBM_TP(main); });
    RegisterStartupDialog(QStringLiteral("TNEWBM_SP"), [](QWidget* main) { return new TNEWBM_SP(main); });
}

}  // namespace zq

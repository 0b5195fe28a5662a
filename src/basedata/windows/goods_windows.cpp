#include "windows/goods_windows.h"

#include "windows/tbm_tp.h"
#include "windows/tnewbm_sp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zq {

void RegisterGoodsWindows()
{
    RegisterStartupDialog(QStringLiteral("TBM_TP"), [](QWidget* main) { return new TBM_TP(main); });
    RegisterStartupDialog(QStringLiteral("TNEWBM_SP"), [](QWidget* main) { return new TNEWBM_SP(main); });
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace zq

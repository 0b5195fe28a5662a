/*
 * Registers each statistics window with the window registry under its menu key, as a factory that
 * builds a new window, together with its placement. It also points the document hooks' grouped
 * stock totals entry at that window's opener.
 */
#include "windows/statistics_windows.h"

#include "document_form.h"
#include "window_registry.h"
#include "windows/tbbkcdtbhz.h"
#include "windows/tbbkchz.h"
#include "windows/tbblr.h"
#include "windows/tbblsz.h"
#include "windows/tbbrb.h"
#include "windows/tbbczghtj.h"
#include "windows/tbbxsdhz.h"
#include "windows/tbbxsdmxtj.h"

namespace zq {

void RegisterStatisticsWindows()
{
    WindowRegistry& registry = WindowRegistry::instance();
    // Each lambda builds its window only when the registry calls it. BB_LR and BB_RB are placed at
    // the top left, and the other keys fill the area.
    registry.add(QStringLiteral("BB_XSPH"), [] { return new Tbbxsdmxtj; }, Placement::Fill);
    registry.add(QStringLiteral("BB_XSYJCX"), [] { return new Tbbxsdhz; }, Placement::Fill);
    registry.add(QStringLiteral("N4"), [] { return new Tbbczghtj; }, Placement::Fill);
    registry.add(QStringLiteral("N2"), [] { return new TBBKCHZ; }, Placement::Fill);
    registry.add(QStringLiteral("BB_LR"), [] { return new Tbblr; }, Placement::TopLeft);
    registry.add(QStringLiteral("BB_RB"), [] { return new Tbbrb; }, Placement::TopLeft);
    registry.add(QStringLiteral("N1"), [] { return new Tbblsz; }, Placement::Fill);
    // Going through TBBKCDTBHZ::Open lets repeated requests from one owner reuse that owner's open
    // window rather than stack new ones.
    DocumentHooks::instance().openGroupedStockTotals = [](QWidget* owner) { TBBKCDTBHZ::Open(owner); };
}

}  // namespace zq

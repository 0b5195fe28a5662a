#include "windows/report_windows.h"

#include "windows/tgg_dj.h"
#include "window_registry.h"

namespace zq {

void RegisterReportWindows()
{
    // The template window lives for the whole run; the registry hands out that one window.
    WindowRegistry::instance().add(QStringLiteral("TGG_DJ"), [] { return static_cast<QWidget*>(&TemplateWindow()); });
    TemplateWindow();
}

}  // namespace zq

#include "windows/document_windows.h"

#include "window_registry.h"

namespace zq {

void AddDocumentWindow(const DocumentKind& kind, std::function<DocumentForm*()> factory)
{
    Placement placement = Placement::Fill;
    switch (kind.shape) {
    case DocumentShape::Lines:
        placement = Placement::Fill;
        break;
    case DocumentShape::Voucher:
        placement = Placement::TopLeft;
        break;
    case DocumentShape::StayOnTop:
        placement = Placement::Screen;
        break;
    }
    WindowRegistry::instance().add(kind.menuItem, [factory = std::move(factory)]() -> QWidget* { return factory(); },
                                   placement);
}

void RegisterDocumentWindows()
{
}

}  // namespace zq

#include "windows/query_windows.h"

#include "document_query_form.h"
#include "query_kinds.h"
#include "window_registry.h"

namespace zq {

void RegisterQueryWindows()
{
    WindowRegistry& registry = WindowRegistry::instance();
    for (const QueryKind& kind : QueryKinds()) {
        const QueryKind* k = &kind;
        registry.add(kind.menuItem, [k] { return new DocumentQueryForm(*k); }, Placement::Fill);
    }
}

}  // namespace zq

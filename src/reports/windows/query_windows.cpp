#include "windows/query_windows.h"

#include "document_form.h"
#include "document_query_form.h"
#include "query_kinds.h"
#include "shell_hooks.h"
#include "window_registry.h"

namespace zq {

void RegisterQueryWindows()
{
    WindowRegistry& registry = WindowRegistry::instance();
    for (const QueryKind& kind : QueryKinds()) {
        const QueryKind* k = &kind;
        registry.add(kind.menuItem, [k] { return new DocumentQueryForm(*k); }, Placement::Fill);
    }
    // A document window asks for its unapproved documents through the list's menu item,
    // so the operator's right to the list applies.
    DocumentHooks::instance().showUnapprovedList = [](const QString& listMenuItem) {
        if (ShellHooks::instance().openMenuItem)
            ShellHooks::instance().openMenuItem(listMenuItem);
        if (auto* list = qobject_cast<DocumentQueryForm*>(WindowRegistry::instance().live(listMenuItem)))
            list->ShowUnapproved();
    };
}

}  // namespace zq

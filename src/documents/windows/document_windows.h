#pragma once
#include "document_form.h"

#include <functional>

namespace zq {

// Registers the document windows with the main window's registry. Each document
// window adds its own line here (its menu item comes alive with it).
void RegisterDocumentWindows();

// Registers one document window under its kind's menu item, placed by its shape:
// line documents fill the work area, the single-record vouchers sit at the top left
// with their 550 x 325, the stay-on-top windows are centred on the screen.
void AddDocumentWindow(const DocumentKind& kind, std::function<DocumentForm*()> factory);

}  // namespace zq

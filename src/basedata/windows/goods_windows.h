#pragma once
// The goods catalogue's dialogs that live for the whole run: the picture window and
// the quick-add dialog. (The category and goods windows of the menu are registered
// with the other master-data windows.)
#include "startup.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace zq {

void RegisterGoodsWindows();

// The start-up dialog of a class, or one made on first use where the program did
// not create it at start (tests, a tool that opens it alone).
template <typename Dialog>
Dialog* SharedGoodsDialog(const QString& className)
{
    if (auto* shared = qobject_cast<Dialog*>(StartupDialog(className)))
        return shared;
    static QPointer<Dialog> own;
    if (!own)
        own = new Dialog;
    return own;
}

// Puts a window in the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

}  // namespace zq

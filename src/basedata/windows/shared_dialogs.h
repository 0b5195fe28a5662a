#pragma once
// The dialogs that live for the whole run (pickers, the picture window, the
// quick-add dialog): where one comes from and where it shows.
#include "startup.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace zq {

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

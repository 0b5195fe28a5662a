/*
 * Centres a window on the free area of its own screen, or of the primary screen when the window
 * has no screen yet.
 */
#include "windows/shared_dialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zq {

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace zq

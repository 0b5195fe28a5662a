/*
 * Treats a window's parent QMdiSubWindow as its work-area frame, and marks the program's close
 * question with a private QCloseEvent subclass.
 */
#include "windows/host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace zq {

const char* const ToolWindowFrameProperty = "zqToolWindowFrame";

namespace {
// The question of the program's close, sent to every open work-area window.
class CloseQueryEvent final : public QCloseEvent {};
}  // namespace

QMdiSubWindow* HostFrame(QWidget* window)
{
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

bool IsCloseQuery(const QCloseEvent* event)
{
    // Only the events built by AskCloseQuery have the subclass type; a real close arrives as a
    // plain QCloseEvent.
    return dynamic_cast<const CloseQueryEvent*>(event) != nullptr;
}

bool AskCloseQuery(QWidget* window)
{
    CloseQueryEvent query;
    // sendEvent delivers at once, and a close event starts out accepted, so a window that never
    // calls ignore() answers true.
    QCoreApplication::sendEvent(window, &query);
    return query.isAccepted();
}

void PlaceInMainWindow(QWidget* window)
{
    QMdiSubWindow* sub = HostFrame(window);
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    // For example, a viewport of 800×600 gives a frame of 794×596; neither side of the frame drops
    // below 100.
    sub->setGeometry(0, 0, qMax(area.width() - 6, 100), qMax(area.height() - 4, 100));
}

void CloseHostWindow(QWidget* window)
{
    if (!window)
        return;
    if (QMdiSubWindow* sub = HostFrame(window))
        sub->close();
    else
        window->close();
}

}  // namespace zq

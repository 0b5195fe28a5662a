#pragma once
// How a window lives in the main window's work area: placing it, closing it
// with its frame, and the program's close question. The shapes and the windows
// use these without knowing the main window itself.

class QCloseEvent;
class QMdiSubWindow;
class QWidget;

namespace zq {

// A work-area window with this property set to true gets a tool-window frame
// (title and close button only).
extern const char* const ToolWindowFrameProperty;

// The work-area frame around a window (null for a window outside the work area).
QMdiSubWindow* HostFrame(QWidget* window);
// Places a work-area window so that it fills the work area.
void PlaceInMainWindow(QWidget* window);
// Closes a window together with the work-area frame around it.
void CloseHostWindow(QWidget* window);
// True for the close event by which the program's close asks an open window
// whether it may close (Tform1::CloseQuery). A window answers it like any close
// (ignore() keeps the program running) but does its closing work, such as
// applying what it edited elsewhere, only on a real close.
bool IsCloseQuery(const QCloseEvent* event);
// Asks a window the program's close question; true when it may close.
bool AskCloseQuery(QWidget* window);

}  // namespace zq

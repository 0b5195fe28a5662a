#pragma once
// The program's fixed names and the dialogs that live for the whole run.
//
// Windows that exist from the start (pickers, the checkout dialog, the
// reminders, ...) register a creator here; the main program creates them, in
// the one order kept below, right after the main window and its login.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace zq {

// Title of the application (task bar, plain message boxes, single-instance lock).
QString ApplicationTitle();
// Caption of the login dialog, the main window, the navigator and the About box.
QString ProductTitle();
QString ProductVersion();

// Builds a start-up dialog owned by the main window; it stays hidden until used.
using StartupDialogCreator = std::function<QWidget*(QWidget* mainWindow)>;

// The creation order of the start-up dialogs, by window class name.
const QStringList& StartupDialogOrder();
// Registers (or replaces) the creator of a start-up dialog. A class name that is
// not in StartupDialogOrder() is created after all listed ones, in registration order.
void RegisterStartupDialog(const QString& className, StartupDialogCreator creator);
// Creates every registered dialog in order and keeps it; returns the class names created.
QStringList CreateStartupDialogs(QWidget* mainWindow);
// The created dialog of a class (null when not registered or not yet created).
QWidget* StartupDialog(const QString& className);
// Forgets every registration and created dialog (tests).
void ClearStartupDialogs();

}  // namespace zq

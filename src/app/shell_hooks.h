#pragma once
// What windows of the shell ask of the main window and of one another without
// including each other. The main window and the later subsystems fill these in;
// an empty hook does nothing.
#include <QString>
#include <QStringList>
#include <functional>

class QUrl;
class QWidget;

namespace zq {

struct ShellHooks {
    // The company window's close: background picture path and heading text.
    std::function<void(const QString& picture, const QString& heading)> applyCompanyLook;
    // Reads the company's look (heading, background) again from the database (after a restore).
    std::function<void()> reloadCompanyLook;
    // Re-reads the current operator's menu rights (the rights editor's close).
    std::function<void()> reloadRights;
    // Opens the window of a menu item as if it had been clicked (respecting rights).
    std::function<void(const QString& menuItem)> openMenuItem;
    // Opens (or brings forward) the window of a menu item for the program's own work,
    // whatever the menu rights; the window, or null when there is none.
    std::function<QWidget*(const QString& menuItem)> openWindow;
    // Close protocol: the backup question; false keeps the program running.
    std::function<bool(QWidget* parent)> askBackupOnClose;
    // Close protocol: the weekday copy of the database.
    std::function<void()> weekdayCopy;

    static ShellHooks& instance();
};

// Starting other programs and opening documents. They never go through a shell;
// tests replace them to see what would have been started.
struct ShellLauncher {
    // Starts a program detached; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDir)> startProgram;
    // Opens a file or folder with the desktop's application for it.
    std::function<bool(const QUrl& url)> openUrl;

    static ShellLauncher& instance();
    // Back to the real launchers.
    void reset();
};

}  // namespace zq

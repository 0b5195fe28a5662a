/*
 * Holds the two program-wide hook objects as function-local statics, each made on its first use.
 */
#include "shell_hooks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace zq {

ShellHooks& ShellHooks::instance()
{
    static ShellHooks hooks;
    return hooks;
}

ShellLauncher& ShellLauncher::instance()
{
    // Filled by reset() before it is first returned, so callers find the real launchers until a
    // test replaces them.
    static ShellLauncher launcher = [] {
        ShellLauncher l;
        l.reset();
        return l;
    }();
    return launcher;
}

void ShellLauncher::reset()
{
    startProgram = [](const QString& program, const QStringList& arguments, const QString& workingDir) {
        return QProcess::startDetached(program, arguments, workingDir);
    };
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

}  // namespace zq

/*
 * Runs a settings command line as a detached process through a replaceable process-wide starter,
 * which begins as a file-local real one.
 */
#include "devices/program_starter.h"

#include <QProcess>
#include <QtDebug>

namespace zq {

namespace {
ProgramStarter realStarter;
ProgramStarter* current = &realStarter;
}  // namespace

bool ProgramStarter::start(const QString& commandLine)
{
    // Splitting follows QProcess quoting, so "tool \"arg two\"" gives program "tool" and the
    // single argument "arg two". Empty or blank text yields no program, so the call answers false.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    if (!QProcess::startDetached(program, arguments)) {
        qWarning().noquote() << "cannot start" << program;
        return false;
    }
    return true;
}

ProgramStarter& ProgramStarter::instance()
{
    return *current;
}

void ProgramStarter::setInstance(ProgramStarter* starter)
{
    current = starter ? starter : &realStarter;
}

bool StartProgram(const QString& commandLine)
{
    return ProgramStarter::instance().start(commandLine);
}

}  // namespace zq

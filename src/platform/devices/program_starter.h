#pragma once
// Starting a program named in the settings (a drawer tool, a program on the
// navigator page): split into program and arguments and started detached,
// never through a shell, so nothing in the text is interpreted as shell syntax.
#include <QString>

namespace zq {

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // True when the program was started.
    virtual bool start(const QString& commandLine);

    static ProgramStarter& instance();
    // Replaces it (not owned); nullptr restores the real one.
    static void setInstance(ProgramStarter* starter);
};

// Starts the command line ("program arg1 \"arg two\"") through the process-wide
// starter; false when the text is empty or the program cannot be started.
bool StartProgram(const QString& commandLine);

}  // namespace zq

#pragma once
#include <QString>

namespace zq {

// The program folder: $ZELQUA_HOME when set, else the executable's folder when
// it is writable, else the per-user data folder (seeded from the shipped files).
QString ProgramDir();
// Forgets the cached folder (tests change ZELQUA_HOME between cases).
void ResetProgramDir();
// A path of the shop's settings resolved for this system: backslashes become
// slashes, a relative name is taken from the program folder, and every part of
// it is matched without regard to case when the exact name does not exist.
QString ResolvePath(const QString& name);
// Case-blind look-up of an existing path; returns the path unchanged when nothing matches.
QString FindPathIgnoringCase(const QString& path);

}  // namespace zq

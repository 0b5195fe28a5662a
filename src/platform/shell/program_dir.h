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
// Case-blind look-up of a path: an existing path is returned unchanged; otherwise
// each part is matched without regard to case as far as the folders exist, and the
// rest (say, a file about to be written) is kept as given. A relative path is
// taken from the current folder.
QString FindPathIgnoringCase(const QString& path);
// Fills a new program folder from the shipped files: folders and plain files,
// never the programs; files already in the target are kept.
void SeedProgramDir(const QString& shipped, const QString& target);

}  // namespace zq

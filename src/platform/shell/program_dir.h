#pragma once
#include <QString>

namespace zq {

// The program folder, where the shop's files live: $ZELQUA_HOME when set, else
// the per-user data folder ($XDG_DATA_HOME/zelqua, by default
// ~/.local/share/zelqua). Never the build or install tree: the shop's data must
// outlive both. The folder is made when missing.
QString ProgramDir();
// The shipped files (templates, navigator page, pictures, the data/ and backup/
// folders): <executable's folder>/../share/zelqua, both after the build
// (build/bin, build/share/zelqua) and after the install (bin, share/zelqua).
// Empty when there is no such folder.
QString ShippedFilesDir();
// Puts every shipped file or folder that the program folder lacks into it,
// never over an existing file. Run at every start.
void PrepareProgramDir();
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
// Fills a program folder from the shipped files: folders and plain files, never
// programs; files already in the target are kept, but for an unchanged copy of an
// earlier shipped version named in the shipped ".superseded" list, which the current
// file replaces.
void SeedProgramDir(const QString& shipped, const QString& target);

}  // namespace zq

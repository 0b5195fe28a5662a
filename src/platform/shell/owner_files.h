#pragma once
// The shop's database, its copies, its settings and their folders belong to the
// account that runs the program: nobody else on the machine may read them.
#include <QString>

namespace zq {

// Makes an existing folder 0700 or file 0600; a missing path is left alone.
// False when the permissions could not be changed.
bool RestrictToOwner(const QString& path);
// Writes a file's content (or a folder's entries, after a rename) through to
// the disk, so that a power cut cannot undo what the program reported as done.
bool SyncToDisk(const QString& path);

}  // namespace zq

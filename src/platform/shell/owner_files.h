#pragma once
// The shop's database, its copies, its settings and their folders belong to the
// account that runs the program: nobody else on the machine may read them.
#include <QString>

#include <functional>

namespace zq {

// Makes an existing folder 0700 or file 0600; a missing path is left alone.
// False when the permissions could not be changed.
bool RestrictToOwner(const QString& path);
// Writes a file's content (or a folder's entries, after a rename) through to
// the disk, so that a power cut cannot undo what the program reported as done.
bool SyncToDisk(const QString& path);
// The bytes the program may still write on the disk that holds `path` (a file or
// a folder); -1 when the file system cannot tell.
qint64 FreeDiskSpace(const QString& path);
// True when the disk that holds `path` has no room left for a database page.
bool DiskIsFull(const QString& path);

// Tests only: a disk that fails as told. `syncFails` makes SyncToDisk of the paths
// it names answer false; `freeSpace` answers FreeDiskSpace. Empty members (or a
// default-made value) bring back the real disk.
struct DiskFaultsForTests {
    std::function<bool(const QString& path)> syncFails;
    std::function<qint64(const QString& path)> freeSpace;
};
void SetDiskFaultsForTests(DiskFaultsForTests faults);

}  // namespace zq

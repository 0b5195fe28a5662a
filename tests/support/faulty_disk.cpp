/*
 * Wraps the engine's default VFS so that writes, truncations and syncs can be made to fail on
 * demand. The constructor copies the real VFS, replaces only xOpen, and registers the copy as the
 * default. Each file opened through it gets a FaultyFile header followed by the real file, and
 * every method forwards to that inner file unless failure is nonzero. real, failure and faulty are
 * file-level state shared by every FaultyDisk.
 */
#include "support/faulty_disk.h"

#include <sqlcipher/sqlite3.h>

#include <cstring>

namespace zq::test {

namespace {

sqlite3_vfs* real = nullptr;
// Zero lets every call through; any other value is returned as the engine result code of each
// write, truncate and sync.
int failure = 0;

struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* inner;  // the real file, right after this header
};

sqlite3_file* in(sqlite3_file* f)
{
    return reinterpret_cast<FaultyFile*>(f)->inner;
}

int xClose(sqlite3_file* f)
{
    return in(f)->pMethods->xClose(in(f));
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    // Reads pass straight through, so data already written stays readable while writes fail.
    return in(f)->pMethods->xRead(in(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    return failure ? failure : in(f)->pMethods->xWrite(in(f), buf, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return failure ? failure : in(f)->pMethods->xTruncate(in(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return failure ? failure : in(f)->pMethods->xSync(in(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return in(f)->pMethods->xFileSize(in(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return in(f)->pMethods->xLock(in(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return in(f)->pMethods->xUnlock(in(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return in(f)->pMethods->xCheckReservedLock(in(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return in(f)->pMethods->xFileControl(in(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return in(f)->pMethods->xSectorSize(in(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return in(f)->pMethods->xDeviceCharacteristics(in(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return in(f)->pMethods->xShmMap(in(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return in(f)->pMethods->xShmLock(in(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    in(f)->pMethods->xShmBarrier(in(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return in(f)->pMethods->xShmUnmap(in(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return in(f)->pMethods->xFetch(in(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    return in(f)->pMethods->xUnfetch(in(f), offset, p);
}

// Version 3 makes the engine also use the shared-memory and fetch methods, and all of them forward
// to the real file.
const sqlite3_io_methods methods = {3,         xClose,      xRead,         xWrite,       xTruncate,
                                    xSync,     xFileSize,   xLock,         xUnlock,      xCheckReservedLock,
                                    xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                    xShmBarrier, xShmUnmap, xFetch,        xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<FaultyFile*>(f);
    // The room right after the header is where szOsFile reserved space for the real file.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // Methods are set only when the real open set its own, since the engine calls xClose on any
    // file whose pMethods is non-null, even after a failed open.
    file->base.pMethods = file->inner->pMethods ? &methods : nullptr;
    return rc;
}

sqlite3_vfs faulty;

}  // namespace

FaultyDisk::FaultyDisk()
{
    real = sqlite3_vfs_find(nullptr);
    faulty = *real;
    faulty.iVersion = real->iVersion;
    faulty.szOsFile = int(sizeof(FaultyFile)) + real->szOsFile;
    faulty.zName = "zq-faulty-disk";
    faulty.pNext = nullptr;
    faulty.xOpen = xOpen;
    failure = 0;
    // The 1 makes it the default, so connections opened afterwards without a named VFS go through
    // it until the destructor restores the real one.
    sqlite3_vfs_register(&faulty, 1);
}

FaultyDisk::~FaultyDisk()
{
    failure = 0;
    sqlite3_vfs_unregister(&faulty);
    sqlite3_vfs_register(real, 1);
}

void FaultyDisk::fail(int engineCode)
{
    failure = engineCode;
}

}  // namespace zq::test

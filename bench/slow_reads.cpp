/*
 * Installs a file layer over the engine's default one that paces reads of one chosen main database
 * file to a set byte rate, with all threads queuing on one shared link. The constructor copies the
 * default layer into a wrapper that differs only in Open and its name. Open lets the default layer
 * open its file just behind our header and marks the file as paced when its path ends with the
 * configured name. Read then waits in Pace before forwarding, and every other file method forwards
 * unchanged. The destructor clears the settings and makes the default layer the default again.
 */
#include "slow_reads.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zq::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Settings shared by all threads, used only under the lock; linkFree is when the link is next
// idle, so one thread's read queues behind another's.
struct Pacing {
    std::mutex lock;
    QByteArray fileName;  // empty: nothing paced
    double bytesPerSecond = 0;
    Clock::time_point linkFree{};
};

Pacing& pacing()
{
    // Allocated once and never freed.
    static auto* p = new Pacing;
    return *p;
}

// Set by exemptThisThread and never reset, so the thread stays exempt for its whole life.
thread_local bool exempt = false;

// Filled only on the first construction and kept, so later constructions reuse the same wrapper
// and the destructor can restore it.
sqlite3_vfs* original = nullptr;
sqlite3_vfs wrapper;

// Our file: the methods pointer, whether it is paced, then the default layer's file.
struct SlowFile {
    // The engine gives each file szOsFile bytes, sized in the constructor as this header plus the
    // default layer's file, so real() points just past it.
    sqlite3_file base;
    bool paced;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

SlowFile* Slow(sqlite3_file* f)
{
    return reinterpret_cast<SlowFile*>(f);
}

// Waits as long as `bytes` take on the shared link.
void Pace(int bytes)
{
    Pacing& p = pacing();
    Clock::time_point done;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        if (p.bytesPerSecond <= 0)
            return;
        const auto now = Clock::now();
        const auto start = std::max(now, p.linkFree);
        // Example: at 1,000,000 bytes per second a 4096-byte read takes 4.096 ms; if the link is
        // busy for 10 ms more, this read ends 14.096 ms from now.
        p.linkFree = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bytes / p.bytesPerSecond));
        done = p.linkFree;
    }
    // Sleeping outside the lock lets other threads reserve their own slots meanwhile.
    std::this_thread::sleep_until(done);
}

int Close(sqlite3_file* f)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    // Paced by the amount asked for, before the read is forwarded.
    if (Slow(f)->paced && !exempt)
        Pace(amount);
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xRead(real, buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xWrite(real, buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xTruncate(real, size);
}
int Sync(sqlite3_file* f, int flags)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xSync(real, flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xFileSize(real, size);
}
int Lock(sqlite3_file* f, int level)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xLock(real, level);
}
int Unlock(sqlite3_file* f, int level)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xUnlock(real, level);
}
int CheckReservedLock(sqlite3_file* f, int* out)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xCheckReservedLock(real, out);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xFileControl(real, op, arg);
}
int SectorSize(sqlite3_file* f)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xSectorSize(real);
}
int DeviceCharacteristics(sqlite3_file* f)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xDeviceCharacteristics(real);
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* f)
{
    sqlite3_file* real = Slow(f)->real();
    real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* f, int deleteFlag)
{
    sqlite3_file* real = Slow(f)->real();
    return real->pMethods->xShmUnmap(real, deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    // No memory-mapped reads: every page comes through Read and is paced.
    *out = nullptr;
    (void)f, (void)offset, (void)amount;
    return SQLITE_OK;
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    (void)f, (void)offset, (void)page;
    return SQLITE_OK;
}

// A version 3 table; Fetch never hands out a mapping.
const sqlite3_io_methods kMethods = {3,        Close,      Read,        Write,    Truncate,    Sync,       FileSize,
                                     Lock,     Unlock,     CheckReservedLock, FileControl, SectorSize,
                                     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    SlowFile* file = Slow(f);
    // Cleared first, so a failed inner open leaves no methods and the engine does not call Close
    // on this file.
    file->base.pMethods = nullptr;
    file->paced = false;
    const int rc = original->xOpen(original, name, file->real(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Only named main database files are paced; journals and temporary files pass at full speed.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        std::lock_guard<std::mutex> guard(pacing().lock);
        // Example: with fileName "shop.db", the path "/srv/share/shop.db" is paced; an empty name
        // paces nothing.
        file->paced = !pacing().fileName.isEmpty() && QByteArray(name).endsWith(pacing().fileName);
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

}  // namespace

SlowReads::SlowReads(const QString& fileName, double bytesPerSecond)
{
    if (!original) {
        original = sqlite3_vfs_find(nullptr);
        wrapper = *original;
        wrapper.iVersion = std::min(original->iVersion, 3);
        wrapper.zName = "zq-bench-slow";
        // Makes room for the SlowFile header plus the default layer's file.
        wrapper.szOsFile = int(sizeof(SlowFile)) + original->szOsFile;
        wrapper.pNext = nullptr;
        wrapper.xOpen = Open;
    }
    {
        std::lock_guard<std::mutex> guard(pacing().lock);
        pacing().fileName = fileName.toUtf8();
        pacing().bytesPerSecond = bytesPerSecond;
    }
    // Registered as the default, so connections opened from now on go through the wrapper.
    if (sqlite3_vfs_register(&wrapper, 1) != SQLITE_OK)
        throw std::runtime_error("cannot register the slow file layer");
}

SlowReads::~SlowReads()
{
    {
        std::lock_guard<std::mutex> guard(pacing().lock);
        pacing().fileName.clear();
        // A zero rate makes Pace return at once, so files still open through the wrapper read
        // unpaced.
        pacing().bytesPerSecond = 0;
    }
    sqlite3_vfs_register(original, 1);
}

void SlowReads::exemptThisThread()
{
    // Affects only the calling thread.
    exempt = true;
}

}  // namespace zq::bench

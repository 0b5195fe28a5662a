#include "shell/owner_files.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zq {

namespace {
DiskFaultsForTests& faults()
{
    static DiskFaultsForTests set;
    return set;
}
}  // namespace

bool RestrictToOwner(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return true;  // the file a link points to is not ours to change
    const mode_t wanted = S_ISDIR(info.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    if ((info.st_mode & 07777) == wanted)
        return true;
    return ::chmod(name.constData(), wanted) == 0;
}

bool SyncToDisk(const QString& path)
{
    if (faults().syncFails && faults().syncFails(path))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

qint64 FreeDiskSpace(const QString& path)
{
    if (faults().freeSpace)
        return faults().freeSpace(path);
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

bool DiskIsFull(const QString& path)
{
    // A page of the largest size the engine writes: less than that and no write of a
    // database or of its copy can go through.
    constexpr qint64 kRoomForAPage = 65536;
    const qint64 free = FreeDiskSpace(path);
    return free >= 0 && free < kRoomForAPage;
}

void SetDiskFaultsForTests(DiskFaultsForTests set)
{
    faults() = std::move(set);
}

}  // namespace zq

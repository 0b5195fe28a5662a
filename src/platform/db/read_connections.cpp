#include "db/read_connections.h"

#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace zq {

namespace {

constexpr size_t kKept = 2;
constexpr auto kIdleLimit = std::chrono::minutes(5);

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

bool IdOf(const QString& path, FileId& id)
{
    struct stat st {};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

struct Kept {
    std::unique_ptr<Database> db;
    FileId file;
    std::chrono::steady_clock::time_point since;
};

bool SameOptions(const Database::Options& a, const Database::Options& b)
{
    return a.path == b.path && a.key == b.key && a.shared == b.shared && a.busyTimeoutMs == b.busyTimeoutMs;
}

std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

std::vector<Kept>& Pool()
{
    static std::vector<Kept> pool;
    return pool;
}

}  // namespace

std::unique_ptr<Database> TakeReadConnection(const Database::Options& options)
{
    FileId now;
    const bool known = IdOf(options.path, now);
    std::vector<Kept> stale;
    std::unique_ptr<Database> found;
    {
        std::lock_guard lock(Lock());
        auto& pool = Pool();
        const auto t = std::chrono::steady_clock::now();
        for (auto it = pool.begin(); it != pool.end();) {
            const bool fits = known && it->file == now && SameOptions(it->db->options(), options);
            if (t - it->since > kIdleLimit || (!fits && it->db->options().path == options.path)) {
                stale.push_back(std::move(*it));  // closed outside the lock
                it = pool.erase(it);
            } else if (fits && !found) {
                found = std::move(it->db);
                it = pool.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (found)
        return found;
    return Database::open(options);
}

void KeepReadConnection(std::unique_ptr<Database> db)
{
    if (!db || db->transactionDepth() != 0 || sqlite3_get_autocommit(db->handle()) == 0)
        return;
    Kept k;
    if (!IdOf(db->path(), k.file))
        return;
    k.db = std::move(db);
    k.since = std::chrono::steady_clock::now();
    std::vector<Kept> out;
    {
        std::lock_guard lock(Lock());
        auto& pool = Pool();
        pool.push_back(std::move(k));
        while (pool.size() > kKept) {
            out.push_back(std::move(pool.front()));
            pool.erase(pool.begin());
        }
    }
}

void DropReadConnections()
{
    std::vector<Kept> out;
    std::lock_guard lock(Lock());
    out.swap(Pool());
}

}  // namespace zq

#include "db/read_connections.h"

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace zq {

namespace {

constexpr size_t kKept = 2;
constexpr auto kIdleLimit = std::chrono::minutes(5);

struct Kept {
    std::unique_ptr<Database> db;
    std::chrono::steady_clock::time_point since;
};

bool SameOptions(const Database::Options& a, const Database::Options& b)
{
    return a.path == b.path && a.key == b.key && a.shared == b.shared && a.busyTimeoutMs == b.busyTimeoutMs;
}

// Both live until the process ends: the program's connection may be closed from a
// static destructor, after whatever was made later is gone.
std::mutex& Lock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::vector<Kept>& Pool()
{
    static auto* pool = new std::vector<Kept>;
    return *pool;
}

}  // namespace

std::unique_ptr<Database> TakeReadConnection(const Database::Options& options)
{
    std::vector<Kept> stale;
    std::unique_ptr<Database> found;
    {
        std::lock_guard lock(Lock());
        auto& pool = Pool();
        const auto t = std::chrono::steady_clock::now();
        for (auto it = pool.begin(); it != pool.end();) {
            const bool samePath = it->db->options().path == options.path;
            // The file a connection holds, not what its path names now: a restore renames
            // a new file over the path, and a connection on the old one reads the shop as
            // it was before.
            const bool fits = SameOptions(it->db->options(), options) && !it->db->fileReplaced();
            if (t - it->since > kIdleLimit || (samePath && !fits)) {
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
    if (!db || db->transactionDepth() != 0 || sqlite3_get_autocommit(db->handle()) == 0 || db->fileReplaced())
        return;
    Kept k;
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

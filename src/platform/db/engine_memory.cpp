#include "db/engine_memory.h"

#include <sqlcipher/sqlite3.h>

namespace zq {

// The engine's own allocator, wrapped: every allocation and release on a thread that
// holds a ceiling is counted against it. The wrapper has to be in place before the
// engine starts, so it is set up while the program loads.
struct EngineMemoryAccount {
    static inline sqlite3_mem_methods engine{};
    static inline bool installed = false;
    static inline thread_local EngineMemoryCeiling* ceiling = nullptr;

    // Whether `bytes` more fit below the ceiling of this thread (always, without one).
    static bool fits(std::int64_t bytes)
    {
        EngineMemoryCeiling* c = ceiling;
        if (!c || c->used_ + bytes <= c->budget_)
            return true;
        c->reached_ = true;
        return false;
    }
    static void count(std::int64_t bytes)
    {
        if (EngineMemoryCeiling* c = ceiling)
            c->used_ += bytes;
    }

    static void* allocate(int n)
    {
        if (!fits(n))
            return nullptr;
        void* p = engine.xMalloc(n);
        if (p)
            count(engine.xSize(p));
        return p;
    }
    static void release(void* p)
    {
        if (p)
            count(-std::int64_t(engine.xSize(p)));
        engine.xFree(p);
    }
    static void* reallocate(void* p, int n)
    {
        const int before = p ? engine.xSize(p) : 0;
        if (n > before && !fits(n - before))
            return nullptr;
        void* q = engine.xRealloc(p, n);
        if (q)
            count(std::int64_t(engine.xSize(q)) - before);
        return q;
    }
    static int size(void* p) { return engine.xSize(p); }
    static int roundup(int n) { return engine.xRoundup(n); }
    static int init(void* data) { return engine.xInit(data); }
    static void shutdown(void* data) { engine.xShutdown(data); }

    EngineMemoryAccount()
    {
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &engine) != SQLITE_OK)
            return;
        sqlite3_mem_methods counted{&allocate, &release, &reallocate, &size, &roundup, &init, &shutdown, engine.pAppData};
        installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
    }
};

namespace {
const EngineMemoryAccount installAtLoad;
}

EngineMemoryCeiling::EngineMemoryCeiling(std::int64_t bytes)
    : outer_(EngineMemoryAccount::ceiling), budget_(bytes)
{
    EngineMemoryAccount::ceiling = this;
}

EngineMemoryCeiling::~EngineMemoryCeiling()
{
    EngineMemoryAccount::ceiling = outer_;
}

bool EngineMemoryCeiling::reached() const
{
    return reached_;
}

bool EngineMemoryCeiling::available()
{
    return EngineMemoryAccount::installed;
}

}  // namespace zq

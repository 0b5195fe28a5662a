#pragma once
// A ceiling on the memory the database engine may take for one piece of work on
// the calling thread (the operator's console statements: a sort over an endless
// query would otherwise grow until the machine gives out).
#include <cstdint>

namespace zq {

// While one lives, the engine's allocations made on this thread may add up to at
// most `bytes` more than when it was made; past that the engine is refused memory and
// the statement ends with an out-of-memory error. Other threads are not touched.
class EngineMemoryCeiling {
public:
    explicit EngineMemoryCeiling(std::int64_t bytes);
    ~EngineMemoryCeiling();
    EngineMemoryCeiling(const EngineMemoryCeiling&) = delete;
    EngineMemoryCeiling& operator=(const EngineMemoryCeiling&) = delete;

    // True once the engine asked for memory past the ceiling.
    bool reached() const;
    // False when the engine was already started before the ceiling could be set up
    // (then nothing is limited).
    static bool available();

private:
    EngineMemoryCeiling* outer_;
    std::int64_t budget_;
    std::int64_t used_ = 0;
    bool reached_ = false;
    friend struct EngineMemoryAccount;
};

}  // namespace zq

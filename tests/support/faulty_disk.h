#pragma once
// A disk that fails on demand, for the database's fault messages: while it lives, its
// file layer is the engine's default, so every database opened meanwhile writes
// through it; fail() makes each write, truncation and sync of those files answer
// with the given engine code (SQLITE_FULL, SQLITE_IOERR_WRITE, ...), 0 heals it.
namespace zq::test {

class FaultyDisk {
public:
    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    void fail(int engineCode);
};

}  // namespace zq::test

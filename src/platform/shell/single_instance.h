#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace zq {

// One running copy per user and machine, keyed by the application title.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const QString& title);
    // False when another copy holds the lock.
    bool acquired() const { return acquired_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

}  // namespace zq

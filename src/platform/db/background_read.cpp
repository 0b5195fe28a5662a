#include "db/background_read.h"

#include "db/read_connections.h"

#include <sqlcipher/sqlite3.h>

#include <QThread>
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>
#include <stdexcept>

namespace zq {

struct ReadProgress::Shared {
    std::atomic<bool> stop{false};
    std::atomic<int> percent{-1};
    std::atomic<bool> progressPosted{false};
    BackgroundRead* owner = nullptr;
    quint64 run = 0;
    // Written by the worker before it ends, read on the owner's thread after it ended.
    std::function<void()> apply;
    std::exception_ptr error;
    bool stopped = false;
    std::atomic<bool> handOver{false};  // the job's result counts on a stop too
    // The job's connection while its read transaction is open (slices end it there),
    // and whether ending it lets writers in (not on a WAL file).
    Database* db = nullptr;
    bool slicesLetWritersIn = false;
};

namespace {

// The engine asks every so many of its steps: a non-zero answer interrupts the
// running statement, which then fails with SQLITE_INTERRUPT.
int StopRequested(void* shared)
{
    return static_cast<ReadProgress::Shared*>(shared)->stop.load(std::memory_order_relaxed) ? 1 : 0;
}

constexpr int kStepsBetweenChecks = 1000;

// Every BackgroundRead alive, so that the shop's file can be let go of by all of them.
std::mutex& ReadsLock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::set<BackgroundRead*>& AllReads()
{
    static auto* reads = new std::set<BackgroundRead*>;
    return *reads;
}

// The read transaction of a job: deferred (a plain BEGIN takes no write lock), the
// snapshot fixed by its first read, ended by a rollback, as nothing was written.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db, ReadProgress::Shared* shared) : db_(db)
    {
        // Under WAL a reader holds no writer up; under the rollback journal its lock
        // keeps every commit out until the read transaction ends.
        const QString journal = db_.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
        shared->slicesLetWritersIn = journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0;
        db_.exec(QStringLiteral("BEGIN"));
        db_.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        sqlite3_progress_handler(db_.handle(), kStepsBetweenChecks, &StopRequested, shared);
        shared->db = &db_;
        shared_ = shared;
    }
    ~ReadSnapshot()
    {
        shared_->db = nullptr;
        sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database& db_;
    ReadProgress::Shared* shared_ = nullptr;
};

std::mutex sliceHookMutex;
std::function<void()> sliceHook;

QString FailureMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DbError& e) {
        return e.message();
    } catch (const std::overflow_error&) {
        // A sum beyond any real amount (a damaged or imported figure): said, never a crash.
        return QStringLiteral("金额超出范围，无法汇总！");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("读取失败。");
}

}  // namespace

void ReadProgress::report(qint64 done, qint64 total)
{
    if (total <= 0)
        return;
    const qint64 clamped = std::clamp<qint64>(done, 0, total);
    const int percent = int(clamped * 100 / total);
    if (shared_->percent.exchange(percent, std::memory_order_relaxed) == percent)
        return;
    // One message in flight at a time: the window reads the latest figure when it comes.
    if (shared_->progressPosted.exchange(true))
        return;
    BackgroundRead* owner = shared_->owner;
    const quint64 run = shared_->run;
    QMetaObject::invokeMethod(owner, [owner, run] { owner->postProgress(run); }, Qt::QueuedConnection);
}

bool ReadProgress::stopRequested() const
{
    return shared_->stop.load(std::memory_order_relaxed);
}

void ReadProgress::check() const
{
    if (stopRequested())
        throw ReadStopped();
}

void ReadProgress::handOverOnStop()
{
    shared_->handOver = true;
}

void ReadProgress::endSlice()
{
    check();
    Database* db = shared_->db;
    const bool letGo = db && shared_->slicesLetWritersIn;
    // Letting the shared lock go is enough: a till waiting to commit holds the lock
    // that keeps new readers out, so it commits before the next slice's first read,
    // which waits for it within the busy time-out.
    if (letGo)
        db->exec(QStringLiteral("ROLLBACK"));
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(sliceHookMutex);
        hook = sliceHook;
    }
    if (hook)
        hook();
    if (letGo)
        db->exec(QStringLiteral("BEGIN"));
    check();
}

bool ReadProgress::slicesLetWritersIn() const
{
    return shared_->db && shared_->slicesLetWritersIn;
}

void ReadProgress::setSliceHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(sliceHookMutex);
    sliceHook = std::move(hook);
}

BackgroundRead::BackgroundRead(QObject* parent) : QObject(parent)
{
    std::lock_guard lock(ReadsLock());
    AllReads().insert(this);
}

BackgroundRead::~BackgroundRead()
{
    {
        std::lock_guard lock(ReadsLock());
        AllReads().erase(this);
    }
    if (thread_) {
        shared_->stop = true;
        thread_->wait();
        delete thread_;
    }
}

void BackgroundRead::stopAndWait()
{
    if (!thread_)
        return;
    if (shared_)
        shared_->stop = true;
    thread_->wait();
}

void StopAllReads()
{
    std::vector<BackgroundRead*> reads;
    {
        std::lock_guard lock(ReadsLock());
        reads.assign(AllReads().begin(), AllReads().end());
    }
    for (BackgroundRead* read : reads)
        read->stopAndWait();
    // A worker keeps its connection as it ends: the pool is emptied after the last one.
    DropReadConnections();
}

bool BackgroundRead::startJob(const Database::Options& options, Job job)
{
    if (running_)
        return false;
    running_ = true;
    error_ = nullptr;
    const quint64 run = ++run_;
    shared_ = std::make_shared<ReadProgress::Shared>();
    shared_->owner = this;
    shared_->run = run;
    std::shared_ptr<ReadProgress::Shared> shared = shared_;
    thread_ = QThread::create([shared, options, job = std::move(job)] {
        // A connection kept from an earlier read saves the key derivation; it is kept
        // again once its snapshot is let go of (a stopped read's too).
        std::unique_ptr<Database> db;
        try {
            db = TakeReadConnection(options);
            // A read never writes, whatever the job's statements say.
            db->scalar(QStringLiteral("PRAGMA query_only=1"));
            ReadSnapshot snapshot(*db, shared.get());
            ReadProgress progress(shared);
            shared->apply = job(*db, progress);
        } catch (const ReadStopped&) {
            shared->stopped = true;
        } catch (...) {
            // An interrupted statement fails with the engine's own error.
            if (shared->stop.load())
                shared->stopped = true;
            else
                shared->error = std::current_exception();
        }
        KeepReadConnection(std::move(db));
    });
    connect(thread_, &QThread::finished, this, [this, run] { deliver(run); }, Qt::QueuedConnection);
    emit started();
    emit progressChanged(-1);
    thread_->start();
    return true;
}

void BackgroundRead::stop()
{
    if (running_ && shared_)
        shared_->stop = true;
}

void BackgroundRead::postProgress(quint64 run)
{
    if (run != run_ || !shared_ || !running_)
        return;
    shared_->progressPosted = false;
    emit progressChanged(shared_->percent.load());
}

void BackgroundRead::deliver(quint64 run)
{
    if (run != run_ || !thread_)
        return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    const std::shared_ptr<ReadProgress::Shared> shared = std::move(shared_);
    running_ = false;
    if (shared->stopped || (shared->stop && !shared->error)) {
        if (!deliverPartly(*shared))
            emit stopped();
        emit ended();
        return;
    }
    std::exception_ptr error = shared->error;
    if (!error) {
        emit progressChanged(100);
        try {
            if (shared->apply)
                shared->apply();
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) {
        error_ = error;
        emit failed(FailureMessage(error));
    } else {
        emit finished();
    }
    emit ended();
}

// A stopped job that returned what it had read (it asked for that) has it handed over
// as a finished one's result is; one that threw on the stop has nothing to give.
bool BackgroundRead::deliverPartly(ReadProgress::Shared& shared)
{
    if (shared.stopped || shared.error || !shared.handOver || !shared.apply)
        return false;
    try {
        shared.apply();
    } catch (...) {
        error_ = std::current_exception();
        emit failed(FailureMessage(error_));
        return true;
    }
    emit finishedPartly();
    return true;
}

}  // namespace zq

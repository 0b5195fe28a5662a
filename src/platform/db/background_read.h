#pragma once
// Long reads off the window thread. A job runs on a worker thread with a connection
// of its own to the shop's database (opened with the main connection's path, key and
// journal settings), inside one read transaction, so every figure it returns comes
// from one snapshot even while the tills go on saving. The job says how far it is;
// a stop ends it at the engine's next step; the result is handed to the thread that
// started the job, which alone touches windows.
//
// On a shared file (rollback journal) a reader keeps every other till from
// committing, so a long job reads in slices and marks the end of each with
// endSlice(): there the read transaction ends, a till waiting to commit goes first,
// and the next slice reads in a new transaction. On the local file (WAL) readers
// never hold a writer up and endSlice() changes nothing: the job stays one snapshot.
//
//     read_->start<Rows>(db().options(),
//         [from, to](Database& db, ReadProgress& progress) { return ReadRows(db, from, to, progress); },
//         [this](Rows& rows) { show(rows); });
#include "db/database.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThread;

namespace zq {

// Thrown inside a job once a stop was asked (by ReadProgress::check; a statement the
// engine interrupted throws DbError, which the runner also takes as the stop).
class ReadStopped : public std::exception {
public:
    const char* what() const noexcept override { return "read stopped"; }
};

// A job's view of its run: how far it is, and whether to stop.
class ReadProgress {
public:
    // Done parts of total (clamped to 0..total). Cheap enough for every row of a loop:
    // the window hears of it only when the whole percent changes.
    void report(qint64 done, qint64 total);
    // A job of several steps: step `index` (from 0) of `count` is under way.
    void step(int index, int count) { report(index, count); }
    bool stopRequested() const;
    // Throws ReadStopped once a stop was asked.
    void check() const;
    // For a job whose result so far is worth having when stopped (the rows read until
    // then): once stopRequested() turns true it returns what it has rather than
    // throwing, and that result is handed over as well, followed by finishedPartly()
    // in place of stopped().
    void handOverOnStop();

    // The end of one slice of a long read (see the top of this file). On a shared file
    // the next slice may see what other tills committed meanwhile; the job must then
    // read what each slice needs within the slice. Throws ReadStopped once a stop was
    // asked, DbError when the connection fails.
    void endSlice();
    // True when endSlice() lets writers in (each slice its own snapshot); false on the
    // local file, where the whole job is one snapshot.
    bool slicesLetWritersIn() const;
    // Tests only: called on the worker at every endSlice() (on a shared file after the
    // read transaction ended, before the next one begins). Empty to remove it.
    static void setSliceHook(std::function<void()> hook);

    // What the job and its runner share (the stop, the last percent); opaque here.
    struct Shared;

private:
    friend class BackgroundRead;
    explicit ReadProgress(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

class BackgroundRead : public QObject {
    Q_OBJECT

public:
    explicit BackgroundRead(QObject* parent = nullptr);
    // Stops a running job and waits for its worker (a stopped read ends within one
    // step of the engine); nothing more is delivered.
    ~BackgroundRead() override;

    // Starts a job; false, and nothing started, while another one runs. `read` runs on
    // the worker with its own connection and returns the result; `done` then gets it on
    // this object's thread. A failure arrives as failed(), a stop as stopped().
    template <typename R>
    bool start(const Database::Options& options, std::function<R(Database&, ReadProgress&)> read,
               std::function<void(R&)> done)
    {
        return startJob(options, [read = std::move(read), done = std::move(done)](Database& db, ReadProgress& progress) {
            auto result = std::make_shared<R>(read(db, progress));
            return std::function<void()>([done, result] { done(*result); });
        });
    }

    // Asks the running job to stop (also at once inside a running statement).
    void stop();
    bool isRunning() const { return running_; }
    // The failure of the last job that failed (DbError, std::overflow_error, ...).
    std::exception_ptr lastError() const { return error_; }

    // A job's work: the read on the worker, returning what to do on this thread.
    using Job = std::function<std::function<void()>(Database&, ReadProgress&)>;
    bool startJob(const Database::Options& options, Job job);

signals:
    void started();
    // 0..100; -1 while the job said nothing yet.
    void progressChanged(int percent);
    void finished();  // the result was handed over
    void stopped();   // a stop ended the job before its result
    // A stop ended a job that handed over what it had by then (see
    // ReadProgress::handOverOnStop); the result was handed over.
    void finishedPartly();
    // The job failed: the data layer's message, or "金额超出范围，无法汇总！" for a sum
    // beyond any real amount.
    void failed(const QString& message);
    // After each of the three above: the window may become idle.
    void ended();

private:
    friend class ReadProgress;
    friend void StopAllReads();
    // Asks the job to stop and waits for its worker to end (the result still comes as stopped()).
    void stopAndWait();
    void deliver(quint64 run);
    bool deliverPartly(ReadProgress::Shared& shared);
    void postProgress(quint64 run);

    std::shared_ptr<ReadProgress::Shared> shared_;
    QThread* thread_ = nullptr;
    bool running_ = false;
    quint64 run_ = 0;
    std::exception_ptr error_;
};

// Stops every running read of the program, waits for its worker, and closes the
// connections kept for later reads: afterwards only the program's own connection
// holds the shop's file, which may then be replaced or closed. Call on the thread
// that started the reads; each window hears of its read as stopped.
void StopAllReads();

}  // namespace zq

#include "backup.h"

#include "company_record.h"
#include "data_module.h"
#include "db/background_read.h"
#include "db/database.h"
#include "schema_upgrade.h"
#include "shell/owner_files.h"
#include "shell/clock.h"
#include "shell/program_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QRegularExpression>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zq {

namespace {

Database::Options checkOptions(const QString& path, const QString& key)
{
    Database::Options options;
    options.path = path;
    options.key = key;
    options.shared = true;  // keep the rollback journal: no -wal files beside a backup
    return options;
}

void removeWithSidecars(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}

// Atomic replace within one folder.
void renameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法写入文件：") + to);
}

// A second name for a closed database file: a hard link (the file itself stays in
// place), or on a file system without links a copy written through to the disk.
bool keepUnderSecondName(const QString& file, const QString& second)
{
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()) == 0)
        return true;
    if (!QFile::copy(file, second))
        return false;
    RestrictToOwner(second);
    if (!SyncToDisk(second)) {
        QFile::remove(second);
        return false;
    }
    return true;
}

QString weekdayName(const QDate& date)
{
    static const char* names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

// A folder named by the shop (possibly a Windows path ending in "\") that exists.
QString existingFolder(const QString& name)
{
    if (name.trimmed().isEmpty())
        return {};
    const QString path = ResolvePath(name);
    return QFileInfo(path).isDir() ? path : QString();
}

// What a failed write of a copy is told as. A full disk is named with the folder it
// holds and what did not happen; the write may have gone through in part without an
// error of its own (the disk filled in the middle of it).
DbError writeFailure(const QString& file, bool diskSaidFull, const QString& notDone)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (diskSaidFull || DiskIsFull(folder))
        return DbError(QStringLiteral("磁盘已满：文件夹 %1 所在的磁盘没有空间了，%2。").arg(folder, notDone));
    return DbError(QStringLiteral("无法写入文件：") + file);
}

bool isDiskFullText(const QString& text)
{
    return text.startsWith(QStringLiteral("磁盘已满："));
}

// A rename that is done but whose folder did not reach the disk.
QString notOnDiskText(const QString& done, const QString& folder, const QString& what)
{
    return QStringLiteral("%1，但文件夹 %2 没能写入磁盘，停电或断电后%3可能丢失。").arg(done, folder, what);
}

const QString& backupNotDone()
{
    static const QString text = QStringLiteral("备份没有完成，原有的备份文件没有改变");
    return text;
}

const QString& restoreNotDone()
{
    static const QString text = QStringLiteral("账套没有恢复，原有的数据没有改变");
    return text;
}

// Writes `n` bytes at `at`. A write cut short is tried once more for the rest, so that
// the file system says why (a full disk says so only then).
void writeAt(QFile& out, qint64 at, const char* data, qint64 n, const QString& notDone)
{
    if (!out.seek(at))
        throw writeFailure(out.fileName(), false, notDone);
    qint64 written = out.write(data, n);
    if (written > 0 && written < n) {
        const qint64 more = out.write(data + written, n - written);
        written = more < 0 ? more : written + more;
    }
    if (written != n)
        throw writeFailure(out.fileName(), out.error() == QFileDevice::ResourceError, notDone);
}

// Runs `work` on a thread of its own while the caller's thread calls `meanwhile` every
// few milliseconds, so that the windows keep painting; without `meanwhile` it runs
// right here. What `work` throws is thrown again here.
void runAside(const std::function<void()>& work, const std::function<void()>& meanwhile)
{
    if (!meanwhile) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        finished = true;
        ended.notify_one();
    });
    try {
        std::unique_lock lock(mutex);
        while (!finished) {
            lock.unlock();
            meanwhile();
            lock.lock();
            ended.wait_for(lock, std::chrono::milliseconds(30), [&finished] { return finished; });
        }
    } catch (...) {
        worker.join();
        throw;
    }
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

// The copy is the shop's file as it lies: its pages, encrypted under the shop's key
// (whose salt the file carries, so the copy opens with the same key), read through
// the engine's own handle of the file while a read transaction holds one state of it.
// Nothing is decrypted or encrypted again, so the copy costs what copying the bytes
// costs. On a shared file the read transaction ends between two steps of a few
// megabytes, and a step also ends after a quarter of a second of reading (a slow
// share): a till that waits to save gets in after at most one such step (its pending
// lock keeps the next step out until it has committed).
constexpr qint64 kBytesPerStep = qint64(4) << 20;
constexpr qint64 kStepMilliseconds = 250;
// The unit in which a copy of a shared file is kept up to date: a save of another till
// between two steps changes a few pages, and only the blocks whose bytes changed are
// written again.
constexpr qint64 kBlockBytes = qint64(256) << 10;
// How many times the whole file may be read again after the first copy before the
// backup gives up: other tills that never leave the file alone for the time one
// reading of it takes would otherwise keep it going for ever.
constexpr int kRereadsBeforeGivingUp = 4;
// For the engine's own page copy (only of a file with a write-ahead log, whose readers
// keep no save out): after this many starts over the rest is copied in one step.
constexpr int kStartsOverBeforeOneStep = 3;

std::function<void(qint64)>& readHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}

// A read transaction of `reader`, ended on leaving the scope.
class ReadTransaction {
public:
    explicit ReadTransaction(Database& reader) : reader_(reader)
    {
        reader_.exec(QStringLiteral("BEGIN"));
        try {
            version_ = reader_.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();  // takes the read lock
        } catch (...) {
            end();
            throw;
        }
    }
    ~ReadTransaction() { end(); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    // The same in two transactions exactly when no other connection committed between them.
    qint64 version() const { return version_; }

private:
    void end()
    {
        try {
            reader_.exec(QStringLiteral("COMMIT"));
        } catch (const DbError&) {
        }
    }
    Database& reader_;
    qint64 version_ = 0;
};

// The engine's handle of the file the reader has open.
sqlite3_file* engineFile(Database& reader)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(reader.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        throw DbError(QStringLiteral("无法读取数据库文件。"));
    return file;
}

void readBytes(sqlite3_file* file, char* into, qint64 from, qint64 length)
{
    const int rc = file->pMethods->xRead(file, into, int(length), from);
    if (rc != SQLITE_OK)
        throw EngineError(nullptr, rc);
}

// Reads the shop file's bytes through the engine's handle, writes them to `out`.
void copyBytes(Database& reader, QFile& out, qint64 from, qint64 length, QByteArray& buffer)
{
    sqlite3_file* file = engineFile(reader);
    for (qint64 at = from; at < from + length;) {
        const qint64 n = std::min<qint64>(buffer.size(), from + length - at);
        readBytes(file, buffer.data(), at, n);
        writeAt(out, at, buffer.constData(), n, backupNotDone());
        at += n;
    }
}

// The size of the database in the state the reader's transaction holds.
qint64 databaseBytes(Database& reader)
{
    return reader.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() *
           reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
}

// The copy of a shared file, in steps bounded in bytes and in time, each its own read
// transaction. A block read in one state of the file is right for every later step
// that sees the same state; once another till has saved, every block is read again
// (in steps, as before), and written again only when its bytes changed. The copy is
// whole when every block has been read in the state the last step sees: it then
// holds that one state of the file.
class SharedFileCopy {
public:
    SharedFileCopy(Database& reader, QFile& out, const std::function<void(qint64, qint64)>& report)
        : reader_(reader), out_(out), report_(report), buffer_(int(kBlockBytes), Qt::Uninitialized)
    {
    }

    void run()
    {
        qint64 version = -1;
        for (;;) {
            qint64 total = 0;
            qint64 stepBytes = 0;
            bool whole = false;
            {
                ReadTransaction state(reader_);
                total = databaseBytes(reader_);
                if (state.version() != version || blockCount(total) != qint64(hashes_.size()))
                    newState(total, version == -1);
                version = state.version();
                stepBytes = step(total);
                whole = seen_ == qint64(hashes_.size());
            }
            if (readHook())
                readHook()(stepBytes);
            if (whole) {
                if (!out_.resize(total))
                    throw writeFailure(out_.fileName(), out_.error() == QFileDevice::ResourceError, backupNotDone());
                report_(total, total);
                return;
            }
            report_(std::min(copiedOnce_, total), total);
            if (readAgain_ > kRereadsBeforeGivingUp * total)
                throw DbError(QStringLiteral("其他电脑一直在保存数据，备份没能取得账套某一时刻的完整内容，%1。"
                                             "请在其他电脑暂停保存时再备份。")
                                  .arg(backupNotDone()));
        }
    }

private:
    static qint64 blockCount(qint64 total) { return (total + kBlockBytes - 1) / kBlockBytes; }

    // Another till saved (or this is the first step): no block is known to hold this state.
    void newState(qint64 total, bool first)
    {
        const size_t blocks = size_t(blockCount(total));
        hashes_.resize(blocks, 0);
        copied_.resize(blocks, false);
        seenIn_.assign(blocks, -1);
        seen_ = 0;
        if (!first)
            ++generation_;
        if (cursor_ >= blocks)
            cursor_ = 0;
    }

    // Reads the next blocks not yet read in this state, up to the step's bytes and time.
    qint64 step(qint64 total)
    {
        sqlite3_file* file = engineFile(reader_);
        QElapsedTimer clock;
        clock.start();
        qint64 bytes = 0;
        const size_t blocks = hashes_.size();
        while (seen_ < qint64(blocks) && bytes < kBytesPerStep && !(bytes > 0 && clock.elapsed() >= kStepMilliseconds)) {
            if (seenIn_[cursor_] != generation_) {
                const qint64 at = qint64(cursor_) * kBlockBytes;
                const qint64 n = std::min(kBlockBytes, total - at);
                readBytes(file, buffer_.data(), at, n);
                const size_t hash = qHashBits(buffer_.constData(), size_t(n), size_t(n));
                if (!copied_[cursor_] || hashes_[cursor_] != hash) {
                    writeAt(out_, at, buffer_.constData(), n, backupNotDone());
                    hashes_[cursor_] = hash;
                }
                if (copied_[cursor_]) {
                    readAgain_ += n;
                } else {
                    copied_[cursor_] = true;
                    copiedOnce_ += n;
                }
                seenIn_[cursor_] = generation_;
                ++seen_;
                bytes += n;
            }
            cursor_ = (cursor_ + 1) % blocks;
        }
        return bytes;
    }

    Database& reader_;
    QFile& out_;
    const std::function<void(qint64, qint64)>& report_;
    QByteArray buffer_;
    std::vector<size_t> hashes_;   // of the bytes each block holds in the copy
    std::vector<bool> copied_;     // the block is in the copy (in some state)
    std::vector<qint64> seenIn_;   // the state (generation) it was last read in
    qint64 generation_ = 0;
    qint64 seen_ = 0;              // blocks read in the current state
    size_t cursor_ = 0;
    qint64 copiedOnce_ = 0;        // bytes copied at least once: the progress shown
    qint64 readAgain_ = 0;         // bytes read again after a save of another till
};

// Copies the shop's file as it lies to `temp` (a new file). False when the file
// cannot be copied so: a write-ahead log that cannot be emptied into the file
// first (a list still reading an older state); the caller then copies through
// the engine.
bool copyFileAsItLies(Database& db, const QString& temp, const BackupProgress& progress)
{
    auto reader = Database::open(db.options());
    const qint64 pageSize = reader->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const bool logged = reader->scalar(QStringLiteral("PRAGMA journal_mode")).toString() == QLatin1String("wal");
    if (logged) {
        // Everything the log holds goes into the file, and the log is emptied. A reader
        // that then finds the log empty reads the file alone, and while it reads, the
        // file stays as it is: only a checkpoint writes it, and none runs under such a
        // reader (the program's own saves meanwhile go to the log).
        Statement checkpoint = reader->prepare(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (!checkpoint.step() || checkpoint.value(0).toInt() != 0)
            return false;
    }
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw writeFailure(temp, out.error() == QFileDevice::ResourceError, backupNotDone());
    const std::function<void(qint64, qint64)> report = [&progress, pageSize](qint64 done, qint64 total) {
        if (progress)
            progress(done / pageSize, total / pageSize);
    };
    if (!logged) {
        SharedFileCopy(*reader, out, report).run();
        return true;
    }
    // A log reader never keeps a writer out: one transaction for the whole copy.
    QByteArray buffer(int(kBytesPerStep), Qt::Uninitialized);
    ReadTransaction state(*reader);
    if (QFileInfo(db.path() + QStringLiteral("-wal")).size() > 0)
        return false;  // a save came in between
    const qint64 total = databaseBytes(*reader);
    for (qint64 done = 0; done < total;) {
        const qint64 step = std::min(kBytesPerStep, total - done);
        copyBytes(*reader, out, done, step, buffer);
        done += step;
        if (done < total)
            report(done, total);
    }
    if (!out.resize(total))
        throw writeFailure(temp, out.error() == QFileDevice::ResourceError, backupNotDone());
    report(total, total);
    return true;
}

// Where the file cannot be copied as it lies, the engine copies it page by page
// (its online backup, decrypting and encrypting every page again), in the same steps.
class OnlineBackup {
public:
    OnlineBackup(Database& source, Database& copy)
        : backup_(sqlite3_backup_init(copy.handle(), "main", source.handle(), "main"))
    {
        if (!backup_)
            throw EngineError(copy.handle(), sqlite3_errcode(copy.handle()));
    }
    ~OnlineBackup()
    {
        if (backup_)
            sqlite3_backup_finish(backup_);
    }
    OnlineBackup(const OnlineBackup&) = delete;
    OnlineBackup& operator=(const OnlineBackup&) = delete;
    sqlite3_backup* get() const { return backup_; }
    void finish()
    {
        const int rc = sqlite3_backup_finish(backup_);
        backup_ = nullptr;
        if (rc != SQLITE_OK)
            throw EngineError(nullptr, rc);
    }

private:
    sqlite3_backup* backup_;
};

// Copies every page of the connected shop into `copy`, a new, empty file under the
// same key. The copy is of no use until it has been checked and renamed, so it keeps
// no journal and waits for no disk while it is written; the caller syncs it once.
void copyThroughEngine(Database& db, Database& copy, const BackupProgress& progress)
{
    const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    // Pages are copied as they lie, encrypted again under the copy's key: both files
    // must have the same page layout.
    if (pageSize <= 0 || copy.scalar(QStringLiteral("PRAGMA page_size")).toLongLong() != pageSize)
        throw DbError(QStringLiteral("备份文件的页面大小与数据库不同，无法复制。"));
    copy.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    copy.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    OnlineBackup backup(db, copy);
    int pages = int(std::max<qint64>(1, kBytesPerStep / pageSize));
    int startsOver = 0;  // each start over doubles the step
    qint64 done = 0;
    for (;;) {
        const int rc = sqlite3_backup_step(backup.get(), startsOver >= kStartsOverBeforeOneStep ? -1 : pages);
        const qint64 total = sqlite3_backup_pagecount(backup.get());
        const qint64 now = total - sqlite3_backup_remaining(backup.get());
        if (rc == SQLITE_DONE) {
            if (progress)
                progress(total, total);
            break;
        }
        if (rc != SQLITE_OK)
            throw EngineError(nullptr, rc);
        if (now < done + pages) {  // started over
            ++startsOver;
            pages *= 2;
        }
        done = now;
        if (progress)
            progress(done, total);
    }
    backup.finish();
}

// Checks the finished copy and writes it through to the disk. The check reads the
// whole copy, seconds on a large shop: when the caller shows progress, it runs on a
// thread of its own while the caller's thread calls `meanwhile` every few
// milliseconds, so that the windows keep painting.
void checkAndSync(const QString& temp, const QString& key, const std::function<void()>& meanwhile)
{
    runAside(
        [&temp, &key] {
            {
                // Opened as a single file with a rollback journal (a copy of a file with a
                // write-ahead log says so in its header until then), and checked.
                auto copy = Database::open(checkOptions(temp, key));
                const QString check = copy->scalar(QStringLiteral("PRAGMA quick_check")).toString();
                if (check != QLatin1String("ok"))
                    throw DbError(QStringLiteral("备份文件检查未通过：") + check);
            }
            if (!SyncToDisk(temp))
                throw writeFailure(temp, false, backupNotDone());
        },
        meanwhile);
}

// Copies the chosen backup to `target` (a new file) in steps, reporting how far it came.
void copyInSteps(const QString& source, const QString& target, const std::function<void(qint64, qint64)>& report)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取备份文件：") + source);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw writeFailure(target, out.error() == QFileDevice::ResourceError, restoreNotDone());
    const qint64 total = in.size();
    QByteArray buffer(int(std::min(kBytesPerStep, std::max<qint64>(total, 1))), Qt::Uninitialized);
    for (qint64 done = 0; done < total;) {
        const qint64 n = in.read(buffer.data(), std::min<qint64>(buffer.size(), total - done));
        if (n <= 0)
            throw DbError(QStringLiteral("无法读取备份文件：") + source);
        writeAt(out, done, buffer.constData(), n, restoreNotDone());
        done += n;
        if (report)
            report(done, total);
    }
}

// The exclusive lock of a shared file, held by a connection of its own in an exclusive
// transaction: it waits (the busy time-out) for a save of another till that runs, and
// keeps every other till from reading or saving until it is released.
class ExclusiveHold {
public:
    ExclusiveHold() = default;
    ~ExclusiveHold() { release(); }
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;

    void take(const Database::Options& options)
    {
        db_ = Database::open(options);
        db_->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    void release()
    {
        if (!db_)
            return;
        try {
            db_->exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        db_.reset();
    }

private:
    std::unique_ptr<Database> db_;
};

}  // namespace

void RemoveStaleBackupParts(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    static const QRegularExpression part(QStringLiteral("^\\..+\\.part(-journal|-wal|-shm)?$"));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (part.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
}

void BackupDatabaseTo(Database& db, const QString& target, const BackupProgress& progress)
{
    if (db.transactionDepth() > 0)
        throw DbError(QStringLiteral("复制数据库时不能有未完成的事务。"));
    const QFileInfo info(target);
    if (info.exists() && info.canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath())
        throw DbError(QStringLiteral("备份文件不能是正在使用的数据库文件：") + target);  // would be replaced under the connection
    if (!info.absoluteDir().exists())
        throw DbError(QStringLiteral("备份文件夹不存在：") + info.absolutePath());
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    RemoveStaleBackupParts(info.absolutePath());  // left by a backup killed while writing
    const QString key = db.options().key;
    try {
        qint64 pages = 0;
        BackupProgress report;
        if (progress)
            report = [&pages, &progress](qint64 done, qint64 total) {
                pages = total;
                progress(done, total);
            };
        if (!copyFileAsItLies(db, temp, report)) {
            removeWithSidecars(temp);
            auto copy = Database::create(checkOptions(temp, key));
            copyThroughEngine(db, *copy, report);
        }
        std::function<void()> meanwhile;
        if (progress)
            meanwhile = [&pages, &progress] { progress(pages, pages); };
        checkAndSync(temp, key, meanwhile);
        renameOver(temp, target);
    } catch (const DbError& e) {
        removeWithSidecars(temp);
        // The engine tells a full disk while it writes the copy (the page copy, the check
        // that writes the copy's header) as a disk fault of the database: the backup's
        // disk is named instead.
        if (!isDiskFullText(e.message()) && DiskIsFull(info.absolutePath()))
            throw writeFailure(temp, true, backupNotDone());
        throw;
    } catch (...) {
        removeWithSidecars(temp);
        throw;
    }
    if (!SyncToDisk(info.absolutePath()))  // the new name survives a power cut
        throw NotOnDiskError(notOnDiskText(QStringLiteral("备份文件 %1 已写好并检查无误").arg(target), info.absolutePath(),
                                           QStringLiteral("这份备份")));
}

void SetBackupReadHook(std::function<void(qint64 bytesRead)> hook)
{
    readHook() = std::move(hook);
}

void UpgradeSchema(Database& db, const QString& backupCopyPath)
{
    if (backupCopyPath.isEmpty())
        UpgradeSchema(db);
    else
        UpgradeSchema(db, [&backupCopyPath](Database& live) {
            try {
                BackupDatabaseTo(live, backupCopyPath);
            } catch (const NotOnDiskError&) {
                // The copy is there and whole; the upgrade need not wait for the disk.
            }
        });
}

QString CompanyBackupFolder(Database& db)
{
    try {
        return existingFolder(ReadCompanyInfo(db).BF);
    } catch (const DbError&) {
        return {};
    }
}

void WeekdayBackupTo(Database& db, const BackupProgress& progress)
{
    QString folder = CompanyBackupFolder(db);
    if (folder.isEmpty())
        folder = ResolvePath(QStringLiteral("Backup"));
    BackupDatabaseTo(db, folder + QLatin1Char('/') + weekdayName(Clock::instance().today()) + QStringLiteral(".bak"),
                     progress);
}

void CheckRestoreSource(const QString& file, const QString& key)
{
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("文件不存在：") + file);
    auto source = Database::open(checkOptions(file, key));
    const QString check = source->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (check != QLatin1String("ok"))
        throw DbError(QStringLiteral("备份文件已损坏：") + check);
    if (!IsShopDatabase(*source))
        throw DbError(NotShopDatabaseMessage());
    if (SchemaVersion(*source) > CurrentSchemaVersion())
        throw DbError(QStringLiteral("账套版本比本程序支持的版本新。"));
}

void RestoreDatabaseFrom(const QString& source, const std::function<void(RestoreStep)>& reached,
                         const BackupProgress& progress)
{
    const auto step = [&reached](RestoreStep s) {
        if (reached)
            reached(s);
    };
    DataModule& module = dm();
    const Database::Options options = module.db().options();
    const QString live = options.path;
    const QString incoming = live + QStringLiteral(".restore");
    const QString previous = live + QStringLiteral(".bak");
    const QString folder = QFileInfo(live).absolutePath();

    // Everything that can fail without touching the live file happens first.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath())  // its log would be left behind
        throw DbError(QStringLiteral("不能用正在使用的数据库文件恢复：") + source);
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("文件不存在：") + source);
    qint64 copied = 0;
    const std::function<void(qint64, qint64)> report = [&progress, &copied](qint64 done, qint64 total) {
        copied = total;
        if (progress)
            progress(done, total);
    };
    std::function<void()> meanwhile;
    if (progress)
        meanwhile = [&progress, &copied] { progress(copied, copied); };
    removeWithSidecars(incoming);
    try {
        copyInSteps(source, incoming, report);
        if (QFileInfo::exists(source + QStringLiteral("-wal")))  // a file copied while in use: its last work is there
            copyInSteps(source + QStringLiteral("-wal"), incoming + QStringLiteral("-wal"), {});
        runAside(
            [&incoming, &options] {
                CheckRestoreSource(incoming, options.key);
                // A copy from an older build is brought up to date before it replaces anything.
                {
                    auto restored = Database::open(checkOptions(incoming, options.key));
                    UpgradeSchema(*restored);
                }
                // Nothing of the copy may be lost to a power cut once it has replaced the database.
                if (!SyncToDisk(incoming))
                    throw writeFailure(incoming, false, restoreNotDone());
            },
            meanwhile);
    } catch (const DbError& e) {
        removeWithSidecars(incoming);
        if (!isDiskFullText(e.message()) && DiskIsFull(folder))
            throw writeFailure(incoming, true, restoreNotDone());
        throw;
    } catch (...) {
        removeWithSidecars(incoming);
        throw;
    }
    step(RestoreStep::CopyChecked);

    const auto reopen = [&module, &options] { module.setDatabase(Database::open(options)); };
    ExclusiveHold hold;
    // Undoes what was done before the old file was touched: the old file is connected again.
    const auto refused = [&](const QString& why) {
        hold.release();
        removeWithSidecars(incoming);
        if (!module.connected())
            reopen();
        return DbError(why);
    };
    if (options.shared) {
        // No other till may save into the old file once the copy has taken its name (its
        // save would be in neither file), and no journal of a save of the old file may lie
        // beside the new one (the next open would play the old file's pages into it). The
        // lock waits for a save that runs (meanwhile the windows paint); this till stays
        // connected until it has the lock, so that a refusal leaves it as it was.
        StopAllReads();
        try {
            runAside([&hold, &options] { hold.take(options); }, meanwhile);
        } catch (const DbError& e) {
            if ((e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED)
                throw refused(QStringLiteral("另一台电脑正在保存数据，数据库文件一直被占用，账套没有恢复。"
                                             "请等其他电脑保存完成（或退出程序）后再试。"));
            throw refused(e.message());
        }
        if (QFileInfo::exists(live + QStringLiteral("-journal"))) {
            throw refused(QStringLiteral("数据库文件旁有另一台电脑未完成保存留下的日志文件 %1，账套没有恢复。"
                                         "请等其他电脑保存完成（或退出程序）后再试。")
                              .arg(live + QStringLiteral("-journal")));
        }
        module.closeDatabase();
    } else {
        module.closeDatabase();  // checkpoints and removes the -wal file
        // A log still beside the database would be read into the restored file.
        if (QFileInfo(live + QStringLiteral("-wal")).size() > 0)
            throw refused(QStringLiteral("数据库文件仍在使用中，无法恢复。"));
        QFile::remove(live + QStringLiteral("-wal"));
        QFile::remove(live + QStringLiteral("-shm"));
    }
    // The database keeps its name until the copy takes it over in one rename, so that
    // a crash at any moment leaves a database file there (the old or the restored one).
    removeWithSidecars(previous);
    if (!keepUnderSecondName(live, previous))
        throw refused(QStringLiteral("无法保留原数据库文件：") + previous);
    step(RestoreStep::PreviousKept);
    try {
        renameOver(incoming, live);
    } catch (...) {
        hold.release();
        removeWithSidecars(incoming);
        removeWithSidecars(previous);
        reopen();
        throw;
    }
    const bool onDisk = SyncToDisk(folder);
    step(RestoreStep::Replaced);
    try {
        reopen();
    } catch (...) {
        // The restored file that does not open is dropped; the kept one takes its name back.
        // A journal beside it is another till's (none of this restore's): it stays.
        module.closeDatabase();
        if (!options.shared) {
            QFile::remove(live + QStringLiteral("-wal"));
            QFile::remove(live + QStringLiteral("-shm"));
        }
        renameOver(previous, live);
        SyncToDisk(folder);
        hold.release();
        reopen();
        throw;
    }
    hold.release();
    removeWithSidecars(previous);
    if (!onDisk)
        throw NotOnDiskError(notOnDiskText(QStringLiteral("账套已恢复"), folder, QStringLiteral("恢复的数据")));
}

void CompactDatabase(Database& database, bool repair)
{
    // The compact rewrites every page: no worker read may hold the file meanwhile.
    StopAllReads();
    if (repair) {
        const QString check = database.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            throw DbError(QStringLiteral("数据库文件已损坏，检查结果：") + check);
    }
    database.exec(QStringLiteral("VACUUM"));
}

}  // namespace zq

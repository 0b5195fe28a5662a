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
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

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

// The copy is the shop's file as it lies: its pages, encrypted under the shop's key
// (whose salt the file carries, so the copy opens with the same key), read through
// the engine's own handle of the file while a read transaction holds one state of it.
// Nothing is decrypted or encrypted again, so the copy costs what copying the bytes
// costs. It is read in steps of a few megabytes, and on a shared file the read
// transaction ends between two steps: a till that waits to save gets in after at most
// one step (its pending lock keeps the next step out until it has committed).
constexpr qint64 kBytesPerStep = qint64(4) << 20;
// A save of another connection between two steps starts the copy over (the file
// changed). After this many starts over the rest is read in one step, so that a
// backup finishes under a steady trickle of saves; those saves then wait for that
// one step, a fraction of a second even on a large shop.
constexpr int kStartsOverBeforeOneStep = 3;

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
    // Changes whenever another connection has committed since the last look.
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

DbError writeFailure(const QFile& out)
{
    if (out.error() == QFileDevice::ResourceError)
        return DbError(QStringLiteral("磁盘已满，无法写入文件：") + out.fileName());
    return DbError(QStringLiteral("无法写入文件：") + out.fileName());
}

// Reads the shop file's bytes through the engine's handle, writes them to `out`.
void copyBytes(Database& reader, QFile& out, qint64 from, qint64 length, QByteArray& buffer)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(reader.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        throw DbError(QStringLiteral("无法读取数据库文件。"));
    for (qint64 at = from; at < from + length;) {
        const int n = int(std::min<qint64>(buffer.size(), from + length - at));
        const int rc = file->pMethods->xRead(file, buffer.data(), n, at);
        if (rc != SQLITE_OK)
            throw EngineError(nullptr, rc);
        if (!out.seek(at) || out.write(buffer.constData(), n) != n)
            throw writeFailure(out);
        at += n;
    }
}

// The size of the database in the state the reader's transaction holds.
qint64 databaseBytes(Database& reader)
{
    return reader.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() *
           reader.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
}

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
        throw writeFailure(out);
    QByteArray buffer(int(kBytesPerStep), Qt::Uninitialized);
    const auto report = [&progress, pageSize](qint64 done, qint64 total) {
        if (progress)
            progress(done / pageSize, total / pageSize);
    };
    if (logged) {
        // A log reader never keeps a writer out: one transaction for the whole copy.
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
            throw writeFailure(out);
        report(total, total);
        return true;
    }
    qint64 done = 0;
    qint64 version = 0;
    int startsOver = 0;
    for (;;) {
        qint64 total = 0;
        {
            ReadTransaction state(*reader);
            if (done > 0 && state.version() != version) {  // another connection saved: start over
                done = 0;
                ++startsOver;
            }
            version = state.version();
            total = databaseBytes(*reader);
            const qint64 step = startsOver >= kStartsOverBeforeOneStep ? total - done : std::min(kBytesPerStep, total - done);
            copyBytes(*reader, out, done, step, buffer);
            done += step;
        }
        if (done >= total) {
            if (!out.resize(total))
                throw writeFailure(out);
            report(total, total);
            return true;
        }
        report(done, total);
    }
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
    const auto work = [&temp, &key] {
        {
            // Opened as a single file with a rollback journal (a copy of a file with a
            // write-ahead log says so in its header until then), and checked.
            auto copy = Database::open(checkOptions(temp, key));
            const QString check = copy->scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (check != QLatin1String("ok"))
                throw DbError(QStringLiteral("备份文件检查未通过：") + check);
        }
        if (!SyncToDisk(temp))
            throw DbError(QStringLiteral("无法写入文件：") + temp);
    };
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
        SyncToDisk(info.absolutePath());  // the new name survives a power cut
    } catch (...) {
        removeWithSidecars(temp);
        throw;
    }
}

void UpgradeSchema(Database& db, const QString& backupCopyPath)
{
    if (backupCopyPath.isEmpty())
        UpgradeSchema(db);
    else
        UpgradeSchema(db, [&backupCopyPath](Database& live) { BackupDatabaseTo(live, backupCopyPath); });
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

void RestoreDatabaseFrom(const QString& source, const std::function<void(RestoreStep)>& reached)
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

    // Everything that can fail without touching the live file happens first.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath())  // its log would be left behind
        throw DbError(QStringLiteral("不能用正在使用的数据库文件恢复：") + source);
    removeWithSidecars(incoming);
    if (!QFile::copy(source, incoming))
        throw DbError(QStringLiteral("无法复制文件：") + source);
    RestrictToOwner(incoming);  // a copy takes the permissions of the file it was made from
    if (QFileInfo::exists(source + QStringLiteral("-wal"))) {  // a file copied while in use: its last work is there
        QFile::copy(source + QStringLiteral("-wal"), incoming + QStringLiteral("-wal"));
        RestrictToOwner(incoming + QStringLiteral("-wal"));
    }
    try {
        CheckRestoreSource(incoming, options.key);
        // A copy from an older build is brought up to date before it replaces anything.
        auto restored = Database::open(checkOptions(incoming, options.key));
        UpgradeSchema(*restored);
    } catch (...) {
        removeWithSidecars(incoming);
        throw;
    }
    // Nothing of the copy may be lost to a power cut once it has replaced the database.
    if (!SyncToDisk(incoming)) {
        removeWithSidecars(incoming);
        throw DbError(QStringLiteral("无法写入文件：") + incoming);
    }
    step(RestoreStep::CopyChecked);

    module.closeDatabase();  // checkpoints and removes the -wal file
    const auto reopen = [&module, &options] { module.setDatabase(Database::open(options)); };
    // A log still beside the database would be read into the restored file.
    if (QFileInfo(live + QStringLiteral("-wal")).size() > 0) {
        removeWithSidecars(incoming);
        reopen();
        throw DbError(QStringLiteral("数据库文件仍在使用中，无法恢复。"));
    }
    QFile::remove(live + QStringLiteral("-wal"));
    QFile::remove(live + QStringLiteral("-shm"));
    // The database keeps its name until the copy takes it over in one rename, so that
    // a crash at any moment leaves a database file there (the old or the restored one).
    removeWithSidecars(previous);
    if (!keepUnderSecondName(live, previous)) {
        removeWithSidecars(incoming);
        reopen();
        throw DbError(QStringLiteral("无法保留原数据库文件：") + previous);
    }
    step(RestoreStep::PreviousKept);
    try {
        renameOver(incoming, live);
    } catch (...) {
        removeWithSidecars(incoming);
        removeWithSidecars(previous);
        reopen();
        throw;
    }
    SyncToDisk(QFileInfo(live).absolutePath());
    step(RestoreStep::Replaced);
    try {
        reopen();
    } catch (...) {
        // The restored file that does not open is dropped; the kept one takes its name back.
        module.closeDatabase();
        QFile::remove(live + QStringLiteral("-wal"));
        QFile::remove(live + QStringLiteral("-shm"));
        QFile::remove(live + QStringLiteral("-journal"));
        renameOver(previous, live);
        reopen();
        throw;
    }
    removeWithSidecars(previous);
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

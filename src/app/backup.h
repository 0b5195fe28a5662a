#pragma once
// Copies of the shop's database: the dated copy asked for at close, the weekday
// copy written at every close, backups and restores chosen by the operator,
// and compact/repair. Every copy is made from the live connection, checked,
// and only then put in place, so a good backup is never replaced by a bad one.
#include "db/database.h"

#include <QString>

#include <functional>

namespace zq {

// A backup or restore that did everything it set out to do (the copy is in place and
// whole), but whose folder could not be written through to the disk: a power cut may
// still undo the rename. Thrown last, once nothing more is to be done.
class NotOnDiskError : public DbError {
public:
    using DbError::DbError;
};

// How far a backup has come: the pages copied of the pages the database has. Called
// on the caller's thread between the steps of the copy (the database is free for
// other tills then), and with done == total, every few milliseconds, while the whole
// copy is checked and written through to the disk (before it replaces the older one).
using BackupProgress = std::function<void(qint64 done, qint64 total)>;

// Writes a checked, encrypted copy of the database to `target` (replacing it
// only once the new copy has been synced and has passed its check). Throws DbError;
// NotOnDiskError when the copy took its name but the folder did not reach the disk.
void BackupDatabaseTo(Database& db, const QString& target, const BackupProgress& progress = {});
// Tests only: called after each read transaction of a backup's copy of a shared file
// ended, with the bytes it read; other connections may save meanwhile. Empty removes it.
void SetBackupReadHook(std::function<void(qint64 bytesRead)> hook);
// Brings an older shop database up to date (schema_upgrade.h), first copying it
// to `backupCopyPath` (when not empty) as BackupDatabaseTo does.
void UpgradeSchema(Database& db, const QString& backupCopyPath);
// Removes the hidden ".<name>.part" copies (and their journals) that a backup
// killed while writing left in `folder`.
void RemoveStaleBackupParts(const QString& folder);
// The backup folder: bm_gsxx.BF when that folder exists, else empty.
QString CompanyBackupFolder(Database& db);
// The weekday copy ("星期日.bak" ... "星期六.bak"); throws DbError.
void WeekdayBackupTo(Database& db, const BackupProgress& progress = {});
// Checks that `file` is a database of this shop with the program's key: opens
// it, runs the integrity check and reads its schema version. Throws DbError.
void CheckRestoreSource(const QString& file, const QString& key);
// The moments of a restore after which the files on disk change (tests stop a
// restore there, as a crash or a power cut would).
enum class RestoreStep { CopyChecked, PreviousKept, Replaced };
// Replaces the connected database with the copy `source`: the copy is checked and
// brought up to date as "<name>.restore", the database gets the second name
// "<name>.bak", and the copy is renamed over it in one step; the second name is
// removed once the new file is open. A shared file is held in an exclusive lock from
// before the rename until the new file is open (a save of another till running then
// is waited for; a lock not had within the busy time-out refuses the restore). On
// failure the old database is connected again and DbError is thrown; NotOnDiskError
// when the restore is done but its rename may not survive a power cut. `progress`
// (how far the copy has come, then done == total while it is checked) is called on
// the caller's thread.
void RestoreDatabaseFrom(const QString& source, const std::function<void(RestoreStep)>& reached = {},
                         const BackupProgress& progress = {});
// VACUUM of the connected database; `repair` runs the integrity check first.
void CompactDatabase(Database& db, bool repair);

}  // namespace zq

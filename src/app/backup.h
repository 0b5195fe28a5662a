#pragma once
// Copies of the shop's database: the dated copy asked for at close, the weekday
// copy written at every close, backups and restores chosen by the operator,
// and compact/repair. Every copy is made from the live connection, checked,
// and only then put in place, so a good backup is never replaced by a bad one.
#include <QString>

#include <functional>

namespace zq {

class Database;

// How far a backup has come: the pages copied of the pages the database has. Called
// on the caller's thread between the steps of the copy (the database is free for
// other tills then), and with done == total, every few milliseconds, while the whole
// copy is checked and written through to the disk (before it replaces the older one).
using BackupProgress = std::function<void(qint64 done, qint64 total)>;

// Writes a checked, encrypted copy of the database to `target` (replacing it
// only once the new copy has been synced and has passed its check). Throws DbError.
void BackupDatabaseTo(Database& db, const QString& target, const BackupProgress& progress = {});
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
// removed once the new file is open. On failure the old database is connected
// again and DbError is thrown.
void RestoreDatabaseFrom(const QString& source, const std::function<void(RestoreStep)>& reached = {});
// VACUUM of the connected database; `repair` runs the integrity check first.
void CompactDatabase(Database& db, bool repair);

}  // namespace zq

#pragma once
// The shop's database file at start: which file is opened, a restore that was
// cut short is finished or undone, and a new, empty shop is made only in a
// program folder that never held one.
#include "db/database.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace zq {

// Opens the database named by [dbdz]: the local file data/data.db of the program
// folder, or with sfdz = "T" the shared file [dbdz] Tdbdz (never created). A
// missing local file is made fresh only when its folder holds nothing of a
// database; otherwise DbError says what was found. Throws DbError with the data
// layer's text. `notice`, when given, gets what the operator must be told of a file that
// opened (a cut-short restore finished whose folder did not reach the disk).
std::unique_ptr<Database> OpenShopDatabase(QString* notice = nullptr);

// The local database: data/data.db in the program folder.
QString LocalDatabasePath();

// A restore puts the chosen copy beside the database as "<db>.restore", keeps the
// database as "<db>.bak" and then renames the copy over the database. When the
// database is missing beside the kept one (a restore of an older build cut short
// between its two renames), the copy is put in place when it opens with `key` as a
// shop, else the kept database. A copy without the kept database is never put in
// place. Returns what was put in place (empty when nothing was done); `notice` gets a
// warning when the rename is done but its folder did not reach the disk.
QString RecoverInterruptedRestore(const QString& path, const QString& key, QString* notice = nullptr);

// Removes what a restore cut short leaves beside the database `path` (its copy
// "<db>.restore" and the kept "<db>.bak", with their journals); called once the
// database itself has opened.
void RemoveRestoreLeftovers(const QString& path);

// The files of the database's folder, other than the shipped placeholder, that
// show a database was there (any file: the folder holds nothing else).
QStringList DatabaseLeftovers(const QString& folder);

// data/, backup/, the local database with its journals and Default.ini become
// their owner's alone.
void RestrictShopFiles();

}  // namespace zq

#include "shop_database.h"

#include "backup.h"
#include "fresh_database.h"
#include "schema_upgrade.h"
#include "settings_catalog.h"
#include "shell/owner_files.h"
#include "shell/program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace zq {

namespace {

// A database written by an older version of the program (a copied file, or the
// shop's file after a program update) gets the tables and columns this version
// reads, the login's among them, before anything reads it. The file as it was
// is kept beside it first. A file that is no shop database, or one of a newer
// program, is refused with the reason.
void BringUpToDate(Database& db)
{
    const int version = SchemaVersion(db);
    if (version == CurrentSchemaVersion())
        return;
    UpgradeSchema(db, version < CurrentSchemaVersion()
                          ? db.options().path + QStringLiteral(".v%1.bak").arg(version)
                          : QString());
}

bool OpensAsShop(const QString& file, const QString& key)
{
    try {
        CheckRestoreSource(file, key);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Renames `from` over `to`. A folder that did not reach the disk leaves the rename done
// but open to a power cut: `notice` then says so, with what `done` names.
bool MoveInto(const QString& from, const QString& to, const QString& done, QString* notice)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    const QString folder = QFileInfo(to).absolutePath();
    if (!SyncToDisk(folder) && notice)
        *notice = QStringLiteral("%1，但文件夹 %2 没能写入磁盘，停电或断电后这一步可能丢失，请尽快备份账套。")
                      .arg(done, QDir::toNativeSeparators(folder));
    return true;
}

}  // namespace

QString LocalDatabasePath()
{
    return ResolvePath(QStringLiteral("data/data.db"));
}

QString RecoverInterruptedRestore(const QString& path, const QString& key, QString* notice)
{
    if (QFileInfo::exists(path))
        return {};
    const QString incoming = path + QStringLiteral(".restore");
    const QString previous = path + QStringLiteral(".bak");
    // The database is missing beside the kept one only when a restore was cut short
    // between moving the old file aside and renaming its copy in: that copy was checked
    // before, and the operator asked for it. A copy without the kept file never began
    // replacing anything (one cut short while it was written, or left from long ago):
    // it never becomes the shop.
    if (!QFileInfo::exists(previous))
        return {};
    if (QFileInfo::exists(incoming) && OpensAsShop(incoming, key) &&
        MoveInto(incoming, path, QStringLiteral("上次被中断的账套恢复已在启动时完成"), notice))
        return incoming;
    if (OpensAsShop(previous, key) &&
        MoveInto(previous, path, QStringLiteral("上次被中断的账套恢复已在启动时撤销，原数据库已放回"), notice))
        return previous;
    return {};
}

void RemoveRestoreLeftovers(const QString& path)
{
    for (const QString& file : {path + QStringLiteral(".restore"), path + QStringLiteral(".bak")})
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
}

QStringList DatabaseLeftovers(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    if (!dir.exists())
        return found;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (name == QLatin1String(".keep"))  // the placeholder the program ships in the empty folder
            continue;
        found << name;
    }
    return found;
}

void RestrictShopFiles()
{
    const QString database = LocalDatabasePath();
    for (const QString& path :
         {QFileInfo(database).absolutePath(), ResolvePath(QStringLiteral("backup")), database,
          database + QStringLiteral("-wal"), database + QStringLiteral("-shm"), database + QStringLiteral("-journal"),
          SettingsPath()})
        RestrictToOwner(path);
}

std::unique_ptr<Database> OpenShopDatabase(QString* notice)
{
    Database::Options options;
    options.key = ReadSetting(settings::dbdz_dbmm);
    std::unique_ptr<Database> db;
    if (ReadSetting(settings::dbdz_sfdz) == QLatin1String("T")) {
        // A file shared with other machines: opened as named, never created here.
        options.path = ResolvePath(ReadSetting(settings::dbdz_Tdbdz));
        options.shared = true;
        RecoverInterruptedRestore(options.path, options.key, notice);
        db = Database::open(options);
        BringUpToDate(*db);
        RemoveRestoreLeftovers(options.path);
    } else {
        options.path = LocalDatabasePath();
        RestrictShopFiles();
        RecoverInterruptedRestore(options.path, options.key, notice);
        if (QFileInfo::exists(options.path)) {
            db = Database::open(options);
            BringUpToDate(*db);
            RemoveRestoreLeftovers(options.path);
        } else {
            // A missing database beside anything of one is a shop whose file was lost or
            // moved: a new, empty shop there would soon be backed up over the real one.
            const QString folder = QFileInfo(options.path).absolutePath();
            const QStringList found = DatabaseLeftovers(folder);
            if (!found.isEmpty())
                throw DbError(QStringLiteral("数据库文件 %1 不存在，但文件夹 %2 中还有：%3。\n"
                                             "为免新建的空账套覆盖原有数据，程序没有新建数据库。"
                                             "请把账套文件放回 %1（或从备份恢复）后再启动。")
                                  .arg(QDir::toNativeSeparators(options.path), QDir::toNativeSeparators(folder),
                                       found.join(QStringLiteral("、"))));
            db = CreateFreshDatabase(options.path, options.key);
            RestrictToOwner(folder);
        }
    }
    // A backup killed while writing leaves its hidden partial copy behind.
    RemoveStaleBackupParts(ResolvePath(QStringLiteral("backup")));
    RemoveStaleBackupParts(CompanyBackupFolder(*db));
    return db;
}

}  // namespace zq

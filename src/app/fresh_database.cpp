#include "fresh_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq {

QString DefaultDatabaseKey()
{
    return QStringLiteral("Kp8vRz2qMw5tXn7b");
}

void ApplySchema(Database& db)
{
    QFile file(QStringLiteral(":/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("程序文件缺少数据库结构（schema.sql）。"));
    db.execScript(QString::fromUtf8(file.readAll()));
}

void InsertSeedRows(Database& db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QXQT) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("000"), QStringLiteral("sa"), QStringLiteral("sa"), QStringLiteral("806"), QString()});
    tx.commit();
}

std::unique_ptr<Database> CreateFreshDatabase(const QString& path, const QString& key)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database::Options options;
    options.path = path;
    options.key = key;
    try {
        auto db = Database::create(options);
        {
            Transaction tx(*db);
            ApplySchema(*db);
            tx.commit();
        }
        InsertSeedRows(*db);
        return db;
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

}  // namespace zq

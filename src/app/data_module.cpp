#include "data_module.h"

#include "db/background_read.h"

namespace zq {

DataModule& DataModule::instance()
{
    static DataModule module;
    return module;
}

Database& DataModule::db()
{
    if (!db_)
        throw DbError(QStringLiteral("数据库未连接。"));
    return *db_;
}

DataModule::~DataModule()
{
    closeDatabase();  // at exit: the program's connection closes last, so it tidies the log
}

void DataModule::setDatabase(std::unique_ptr<Database> db)
{
    if (db_)
        StopAllReads();
    db_ = std::move(db);
}

std::unique_ptr<Database> DataModule::takeDatabase()
{
    StopAllReads();
    return std::move(db_);
}

void DataModule::closeDatabase()
{
    // A worker's read and the connections kept for the next one hold the file open
    // too: a restore would find the file still in use, and the last connection to
    // close (which checkpoints the log and removes it) must be this one.
    StopAllReads();
    db_.reset();
}

void DataModule::reset()
{
    closeDatabase();
    login = LoginValues{};
    drawer = DrawerValues{};
    PlaceholderOpen = QStringLiteral("[");
    PlaceholderClose = QStringLiteral("]");
}

}  // namespace zq

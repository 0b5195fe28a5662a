#include "data_module.h"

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

void DataModule::setDatabase(std::unique_ptr<Database> db)
{
    db_ = std::move(db);
}

std::unique_ptr<Database> DataModule::takeDatabase()
{
    return std::move(db_);
}

void DataModule::closeDatabase()
{
    db_.reset();
}

void DataModule::reset()
{
    db_.reset();
    login = LoginValues{};
    drawer = DrawerValues{};
    PlaceholderOpen = QStringLiteral("[");
    PlaceholderClose = QStringLiteral("]");
}

}  // namespace zq

#pragma once
// The data module: the program's one database connection, the login values and
// the other program-wide globals that many windows read.
#include "db/database.h"
#include "money/decimal.h"

#include <QString>
#include <memory>

namespace zq {

struct LoginValues {
    QString CurrentUserCode;   // bm_yg.BM; "000" is the built-in administrator
    QString CurrentUserName;   // bm_yg.MC
    QString LoginRights;       // bm_yg.QXQT as it was at login
    QString ShortNumberMode = QStringLiteral("F");  // [xsd] DDH
    QString WashAfterReturn = QStringLiteral("F");  // [xsd] CZQX
    QString DisplayModel;      // [xsd] GXXH
    QString DisplayPort;       // [xsd] GXDK
};

struct DrawerValues {
    QString DrawerPort;        // set by each caller of OpenCashDrawer just before the call
    QString DrawerDriverMode;
    QString DrawerBaud;
    QString DrawerCommand;
};

class DataModule {
public:
    static DataModule& instance();

    // The one connection; throws DbError when no database is open.
    Database& db();
    bool connected() const { return db_ != nullptr; }
    // Replacing, taking or closing the connection first stops the worker reads and
    // closes their kept connections (StopAllReads): nothing else holds the shop's file.
    void setDatabase(std::unique_ptr<Database> db);
    std::unique_ptr<Database> takeDatabase();
    void closeDatabase();

    LoginValues login;
    DrawerValues drawer;
    QString PlaceholderOpen = QStringLiteral("[");
    QString PlaceholderClose = QStringLiteral("]");

    // Back to the state of a fresh start (tests).
    void reset();

    ~DataModule();

private:
    DataModule() = default;
    std::unique_ptr<Database> db_;
};

// Shortcuts used everywhere.
inline DataModule& dm()
{
    return DataModule::instance();
}
inline Database& db()
{
    return DataModule::instance().db();
}

}  // namespace zq

#pragma once
// A table whose every read fails while the object lives: it is renamed aside and a
// view over a table that is not there takes its name. The table comes back as it was.
#include "db/database.h"

#include <QString>

namespace zq::test {

class BrokenTable {
public:
    BrokenTable(Database& db, const QString& table) : db_(db), table_(table)
    {
        db_.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_kept").arg(table_));
        db_.exec(QStringLiteral("CREATE VIEW %1 AS SELECT * FROM %1_gone").arg(table_));
    }
    ~BrokenTable()
    {
        db_.exec(QStringLiteral("DROP VIEW %1").arg(table_));
        db_.exec(QStringLiteral("ALTER TABLE %1_kept RENAME TO %1").arg(table_));
    }
    BrokenTable(const BrokenTable&) = delete;
    BrokenTable& operator=(const BrokenTable&) = delete;

private:
    Database& db_;
    QString table_;
};

}  // namespace zq::test

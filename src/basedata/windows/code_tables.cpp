/*
 * Builds master-data configurations for code tables. The general form reads the whole table
 * ordered by BM, with each row's rowid carried as __rowid, and sets the write mode, dirty rule and
 * navigator. The small form starts from it and fixes the size, the dirty rule and the two columns.
 */
#include "code_tables.h"

#include "db/database.h"

namespace zq {

MasterDataConfig CodeTableConfig(const QString& windowClass, const QString& caption, const QString& table,
                                 MasterWriteMode mode, NavigatorButtons navigator)
{
    MasterDataConfig c;
    c.windowClass = windowClass;
    c.caption = caption;
    c.table = table;
    // The table name is spliced into the SQL, so it is quoted as an identifier.
    c.sql = QStringLiteral("SELECT rowid AS __rowid, * FROM %1 ORDER BY BM ASC").arg(Database::quoteIdentifier(table));
    c.mode = mode;
    c.dirtyOn = DirtyOnAll;
    c.navigator = navigator;
    return c;
}

MasterDataConfig SmallCodeTableConfig(const QString& windowClass, const QString& caption, const QString& table)
{
    MasterDataConfig c = CodeTableConfig(windowClass, caption, table, MasterWriteMode::RowByRow, NavigatorButtons::Short);
    // Replaces the DirtyOnAll that CodeTableConfig set.
    c.dirtyOn = DirtyNever;
    c.fixedSize = QSize(540, 345);
    c.columns = {TitledColumn(QStringLiteral("BM"), QStringLiteral("编码")),
                 TitledColumn(QStringLiteral("MC"), QStringLiteral("名称"))};
    return c;
}

}  // namespace zq

#pragma once
// The grid columns of the code-table windows, shared by their configurations.
#include "master_data_form.h"

namespace zq {

// A column with a title (and a number format).
inline MasterColumn TitledColumn(const QString& field, const QString& title, const QString& format = {})
{
    MasterColumn c;
    c.field = field;
    c.title = title;
    c.format = format;
    return c;
}

// A code table edited whole: "SELECT rowid AS __rowid, * FROM table ORDER BY BM ASC",
// every event raising DirtyFlag, filling the work area.
MasterDataConfig CodeTableConfig(const QString& windowClass, const QString& caption, const QString& table,
                                 MasterWriteMode mode, NavigatorButtons navigator);

// The configuration of the three small code tables (colours, sizes, collection
// methods): 540 x 345, row by row, never dirty, insert and delete only, columns
// 编码 and 名称.
MasterDataConfig SmallCodeTableConfig(const QString& windowClass, const QString& caption, const QString& table);

}  // namespace zq

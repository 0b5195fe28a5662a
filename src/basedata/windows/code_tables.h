#pragma once
// The grid columns of the code-table windows, shared by their configurations.
#include "customer_account.h"
#include "master_data_form.h"
#include "ui/data_grid.h"

#include <QList>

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

// The goods' five selling prices 售价一 to 售价五 (SJ1 to SJ5), with two places; with
// the retail price 零售价 (LSJ) first when `withRetail`.
inline QList<MasterColumn> SellingPriceColumns(bool withRetail)
{
    QList<MasterColumn> columns;
    if (withRetail)
        columns << TitledColumn(QStringLiteral("LSJ"), QStringLiteral("零售价"), MoneyNumberFormat);
    // A customer's price level names the column it prices at: 售价一 is SJ1 ...
    for (int i = 1; i <= 5; ++i)
        columns << TitledColumn(QStringLiteral("SJ%1").arg(i), CustomerPriceLevels().at(i), MoneyNumberFormat);
    return columns;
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

/*
 * Sets up the stock match list on MatchListWindow, as the goods list does, but with a fixed column
 * list, so only the named fields of the caller's query are shown, in that order. Stock quantity,
 * deposit and rent are handled like the prices.
 */
#include "windows/txspxxs.h"

namespace zq {

namespace {

QHash<QString, QString> stockTitles()
{
    return {{QStringLiteral("SPBM"), QStringLiteral("编码")},     {QStringLiteral("SPMC"), QStringLiteral("名称")},
            {QStringLiteral("TXM"), QStringLiteral("条形码")},    {QStringLiteral("XH"), QStringLiteral("型号")},
            {QStringLiteral("SCCJ"), QStringLiteral("其他属性")}, {QStringLiteral("SCPH"), QStringLiteral("色码")},
            {QStringLiteral("SCPH1"), QStringLiteral("尺码")},    {QStringLiteral("KCSL"), QStringLiteral("库存数量")},
            {QStringLiteral("YJ"), QStringLiteral("押金")},       {QStringLiteral("ZJ"), QStringLiteral("租金")},
            {QStringLiteral("BZ"), QStringLiteral("备注")},       {QStringLiteral("LSJ"), QStringLiteral("零售价")},
            {QStringLiteral("SJ1"), QStringLiteral("售价一")},    {QStringLiteral("SJ2"), QStringLiteral("售价二")},
            {QStringLiteral("SJ3"), QStringLiteral("售价三")},    {QStringLiteral("SJ4"), QStringLiteral("售价四")},
            {QStringLiteral("SJ5"), QStringLiteral("售价五")},    {QStringLiteral("JP"), QStringLiteral("简拼")},
            {QStringLiteral("LB"), QStringLiteral("类别")}};
}

// The display order of the columns. It holds the same 19 fields as stockTitles, so a column added
// here also needs a title there.
QStringList stockColumns()
{
    return {QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("TXM"),  QStringLiteral("XH"),
            QStringLiteral("SCCJ"), QStringLiteral("SCPH"), QStringLiteral("SCPH1"), QStringLiteral("KCSL"),
            QStringLiteral("YJ"),   QStringLiteral("ZJ"),   QStringLiteral("BZ"),   QStringLiteral("LSJ"),
            QStringLiteral("SJ1"),  QStringLiteral("SJ2"),  QStringLiteral("SJ3"),  QStringLiteral("SJ4"),
            QStringLiteral("SJ5"),  QStringLiteral("JP"),   QStringLiteral("LB")};
}

}  // namespace

// The numeric fields: stock quantity, deposit, rent, the retail price and the five sale prices.
Txspxxs::Txspxxs(QWidget* parent)
    : MatchListWindow(QStringLiteral("Txspxxs"), PickerKind::StockMatchList, stockTitles(), stockColumns(),
                      {QStringLiteral("KCSL"), QStringLiteral("YJ"), QStringLiteral("ZJ"), QStringLiteral("LSJ"),
                       QStringLiteral("SJ1"), QStringLiteral("SJ2"), QStringLiteral("SJ3"), QStringLiteral("SJ4"),
                       QStringLiteral("SJ5")},
                      parent)
{
}

}  // namespace zq

/*
 * Sets up the goods match list entirely through MatchListWindow, passing its class tag, the goods
 * picker kind, titles for the goods fields and the price fields.
 */
#include "windows/txspx.h"

namespace zq {

namespace {

// The Chinese column titles, keyed by goods field name; SCCJ is titled 其他属性.
QHash<QString, QString> goodsTitles()
{
    return {{QStringLiteral("BM"), QStringLiteral("编码")},      {QStringLiteral("MC"), QStringLiteral("名称")},
            {QStringLiteral("TXM"), QStringLiteral("条形码")},   {QStringLiteral("XH"), QStringLiteral("型号")},
            {QStringLiteral("DW"), QStringLiteral("单位")},      {QStringLiteral("JX"), QStringLiteral("剂型")},
            {QStringLiteral("SCCJ"), QStringLiteral("其他属性")}, {QStringLiteral("BZ"), QStringLiteral("备注")},
            {QStringLiteral("JJ"), QStringLiteral("进价")},      {QStringLiteral("LSJ"), QStringLiteral("零售价")},
            {QStringLiteral("SJ1"), QStringLiteral("售价一")},   {QStringLiteral("SJ2"), QStringLiteral("售价二")},
            {QStringLiteral("SJ3"), QStringLiteral("售价三")},   {QStringLiteral("SJ4"), QStringLiteral("售价四")},
            {QStringLiteral("SJ5"), QStringLiteral("售价五")},   {QStringLiteral("JP"), QStringLiteral("简拼")},
            {QStringLiteral("LB"), QStringLiteral("类别")}};
}

}  // namespace

// Every column of the caller's query is shown; the prices with two places.
Txspx::Txspx(QWidget* parent)
    : MatchListWindow(QStringLiteral("Txspx"), PickerKind::MatchList, goodsTitles(), {},
                      {QStringLiteral("JJ"), QStringLiteral("LSJ"), QStringLiteral("SJ1"), QStringLiteral("SJ2"),
                       QStringLiteral("SJ3"), QStringLiteral("SJ4"), QStringLiteral("SJ5")},
                      parent)
{
}

}  // namespace zq

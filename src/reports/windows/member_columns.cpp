/*
 * Builds the read-only member list that a reminder or SMS window shows, and lays out its columns.
 * CreateList makes the rows and the grid as children of the window and binds the grid to the rows.
 * OpenList then opens the rows on db(), closing them and showing the data layer's message when the
 * statement fails. ShowMemberColumns titles, orders and formats the columns: a window's own title
 * wins over the usual one, which wins over the bare field name.
 */
#include "member_columns.h"

#include "data_module.h"
#include "db/recordset.h"
#include "reminders.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"

namespace zq {

namespace {

// The usual title of each member field, built once on first use and kept for the rest of the run
// as a function-local static.
const QHash<QString, QString>& usualTitles()
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("QF"), QStringLiteral("选中")},       {QStringLiteral("BM"), QStringLiteral("编码")},
        {QStringLiteral("MC"), QStringLiteral("名称")},       {QStringLiteral("LJ"), QStringLiteral("年龄")},
        {QStringLiteral("XB"), QStringLiteral("性别")},       {QStringLiteral("DH"), QStringLiteral("电话")},
        {QStringLiteral("QQ"), QStringLiteral("QQ")},         {QStringLiteral("SR"), QStringLiteral("公历生日")},
        {QStringLiteral("SRBAK"), QStringLiteral("农历生日")}, {QStringLiteral("DW"), QStringLiteral("单位")},
        {QStringLiteral("DZ"), QStringLiteral("地址")},       {QStringLiteral("JB"), QStringLiteral("级别")},
        {QStringLiteral("RQ"), QStringLiteral("办卡日期")},   {QStringLiteral("ZJLX"), QStringLiteral("证件类型")},
        {QStringLiteral("ZJ"), QStringLiteral("证件号码")},   {QStringLiteral("JSR"), QStringLiteral("介绍人")},
        {QStringLiteral("JP"), QStringLiteral("简拼")},       {QStringLiteral("JG"), QStringLiteral("适用价格")},
        {QStringLiteral("ZK"), QStringLiteral("适用折扣")},   {QStringLiteral("ZJF"), QStringLiteral("总积分")},
        {QStringLiteral("DXJF"), QStringLiteral("兑现积分")}, {QStringLiteral("SYJF"), QStringLiteral("剩余积分")},
        {QStringLiteral("LJXF"), QStringLiteral("累计消费")}, {QStringLiteral("ZHQK"), QStringLiteral("账户欠款")},
        {QStringLiteral("ZHYE"), QStringLiteral("账户余额")}, {QStringLiteral("BZ"), QStringLiteral("备注")},
        {QStringLiteral("ZJRQ"), QStringLiteral("最后消费")}, {QStringLiteral("TSJ"), QStringLiteral("自动升级")},
    };
    return titles;
}

}  // namespace

void CreateList(QWidget* owner, RecordSet*& rows, DataGrid*& grid)
{
    rows = new RecordSet(owner);
    rows->setObjectName(QStringLiteral("ADOQuery1"));
    grid = new DataGrid(owner);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setReadOnly(true);
    grid->setRecordSet(rows);
}

bool OpenList(QWidget* owner, RecordSet* rows, const BoundStatement& query)
{
    try {
        rows->openQuery(db(), query.sql, query.params);
        return true;
    } catch (const DbError& e) {
        // The rows are closed before the message, so the list is left closed whatever state
        // openQuery failed in.
        rows->close();
        dialogs().message(owner, QStringLiteral("错误"), e.message(), MsgIcon::Error);
        return false;
    }
}

void ShowMemberColumns(DataGrid* grid, const QStringList& fields, const QHash<QString, QString>& titles)
{
    // Title look-up order, for example: "DH" with titles {DH: "手机"} gives "手机"; without it, it
    // gives "电话"; an unlisted field "XYZ" is titled "XYZ".
    for (const QString& field : fields)
        grid->setColumnTitle(field, titles.value(field, usualTitles().value(field, field)));
    grid->setColumns(fields);
    // These three money formats are set whether or not the fields are among `fields`.
    for (const char* money : {"LJXF", "ZHQK", "ZHYE"})
        grid->setNumberFormat(QString::fromLatin1(money), MoneyNumberFormat);
    // The common title goes over the two birthday columns only when both are shown.
    if (fields.contains(QStringLiteral("SR")) && fields.contains(QStringLiteral("SRBAK")))
        grid->setColumnGroup(QStringLiteral("生日（只能输入任意一个）"), {QStringLiteral("SR"), QStringLiteral("SRBAK")});
}

}  // namespace zq

#include "rights.h"

#include "data_module.h"

namespace zq {

namespace {
OperatorRow& sqlQxRow()
{
    static OperatorRow row;
    return row;
}
}  // namespace

bool CurrentOperatorHasRight(const QString& code)
{
    return OperatorHasRight(db(), dm().login.CurrentUserCode, code);
}

const OperatorRow& SqlQx()
{
    return sqlQxRow();
}

void ReloadSqlQx()
{
    sqlQxRow() = ReadOperatorRow(db(), dm().login.CurrentUserCode);
}

bool SqlQxHasRight(const QString& code)
{
    return RightInText(sqlQxRow().QXQT, code);
}

}  // namespace zq

/*
 * Applies the operator rights rules to the logged-in operator. CurrentOperatorMay and
 * CurrentOperatorRightsOrTell read the rights afresh and turn a read failure into a message about
 * that failure, while SqlQx serves a row cached in a function-local static that only ReloadSqlQx
 * replaces.
 */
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

void TellRightsReadFailure(QWidget* parent, const std::exception& failure)
{
    TellReadFailure(parent, QStringLiteral("操作权限"), failure);
}

bool CurrentOperatorMay(QWidget* parent, const QString& code, const QString& caption, const QString& refusal,
                        MsgIcon icon)
{
    try {
        // std::exception is caught so that any failed read is reported as such, never as a
        // refusal.
        if (CurrentOperatorHasRight(code))
            return true;
    } catch (const std::exception& e) {
        TellRightsReadFailure(parent, e);
        return false;
    }
    dialogs().message(parent, caption, refusal, icon);
    return false;
}

QString CurrentOperatorRightsOrTell(QWidget* parent)
{
    try {
        return OperatorRightsText(db(), dm().login.CurrentUserCode);
    } catch (const std::exception& e) {
        TellRightsReadFailure(parent, e);
        return {};
    }
}

const OperatorRow& SqlQx()
{
    return sqlQxRow();
}

void ReloadSqlQx()
{
    // ReadOperatorRow completes before the assignment, so a throw leaves the cached row as it was.
    sqlQxRow() = ReadOperatorRow(db(), dm().login.CurrentUserCode);
}

bool SqlQxHasRight(const QString& code)
{
    // This tests the cached row, which may be older than the database until the next ReloadSqlQx.
    return RightInText(sqlQxRow().QXQT, code);
}

}  // namespace zq

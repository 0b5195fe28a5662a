#pragma once
// The operator rights rules (operator_rights.h) as the windows use them: on the
// program's connection and for the operator who logged in.
#include "operator_rights.h"
#include "ui/dialogs.h"

#include <exception>

class QWidget;

namespace zq {

// Tested against the current operator's row, read afresh by operator code. Throws
// DbError when the row cannot be read: a check that could not be made is no refusal.
bool CurrentOperatorHasRight(const QString& code);

// A rights check that could not be read, told as that with its reason ("读取操作权限失败！"),
// never as "no right", which would send an operator who holds it to the administrator.
void TellRightsReadFailure(QWidget* parent, const std::exception& failure);

// The current operator's right, read afresh, before an action: true when held. Not held:
// `refusal` is said (with `caption` and `icon`). Not readable: the failure is said instead.
bool CurrentOperatorMay(QWidget* parent, const QString& code, const QString& caption, const QString& refusal,
                        MsgIcon icon = MsgIcon::Warning);

// The current operator's other-rights text, read afresh, for what a window shows or
// hides: one read for any number of rights (test them with RightInText). Not readable:
// the failure is said over `parent`, and the empty text grants nothing.
QString CurrentOperatorRightsOrTell(QWidget* parent);

// The current operator's row as last loaded (the data module's SQL_QX), loaded
// at the first showing of the main window and again when the rights editor closes.
const OperatorRow& SqlQx();
// Reloads SqlQx() from the database for the current operator (throws DbError when
// the row cannot be read; SqlQx() then keeps what it held).
void ReloadSqlQx();
// Other right tested against SqlQx() (costs, prices, export).
bool SqlQxHasRight(const QString& code);

}  // namespace zq

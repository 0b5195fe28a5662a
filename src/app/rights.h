#pragma once
// The operator rights rules (operator_rights.h) as the windows use them: on the
// program's connection and for the operator who logged in.
#include "operator_rights.h"

namespace zq {

// Tested against the current operator's row, read afresh by operator code.
bool CurrentOperatorHasRight(const QString& code);

// The current operator's row as last loaded (the data module's SQL_QX), loaded
// at the first showing of the main window and again when the rights editor closes.
const OperatorRow& SqlQx();
// Reloads SqlQx() from the database for the current operator.
void ReloadSqlQx();
// Other right tested against SqlQx() (costs, prices, export).
bool SqlQxHasRight(const QString& code);

}  // namespace zq

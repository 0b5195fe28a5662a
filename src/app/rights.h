#pragma once
// The operator's other rights (codes "10" to "18" in bm_yg.QXQT).
#include <QString>

namespace zq {

// A right is granted when its two digits occur anywhere in the rights text.
bool RightInText(const QString& rightsText, const QString& code);
// Tested against the current operator's row, read afresh by operator code.
bool CurrentOperatorHasRight(const QString& code);
// Tested against the rights as they were at login (LoginRights).
bool LoginHasRight(const QString& code);

}  // namespace zq

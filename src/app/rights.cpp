#include "rights.h"

#include "data_module.h"

namespace zq {

bool RightInText(const QString& rightsText, const QString& code)
{
    return !code.isEmpty() && rightsText.contains(code);
}

bool CurrentOperatorHasRight(const QString& code)
{
    const QVariant rights = db().scalar(QStringLiteral("SELECT QXQT FROM bm_yg WHERE BM = ?"),
                                        {dm().login.CurrentUserCode});
    return RightInText(rights.toString(), code);
}

bool LoginHasRight(const QString& code)
{
    return RightInText(dm().login.LoginRights, code);
}

}  // namespace zq

/*
 * Checks an operator's login against bm_yg and copies the result into the program-wide login
 * values. CheckLogin decides by a remembered token or by the typed password, and counts only wrong
 * passwords. SetLoginValues then calls LoadSettingLoginValues to fill in the operator and the
 * modes taken from the settings.
 */
#include "login_rules.h"

#include "data_module.h"
#include "db/database.h"
#include "login_token.h"
#include "password_hash.h"
#include "settings_catalog.h"

namespace zq {

LoginResult CheckLogin(Database& db, const QString& loginName, const QString& typed, const QString& rememberedToken,
                       LoginFailureCounter& failures)
{
    LoginResult result;
    Statement st = db.prepare(QStringLiteral("SELECT BM, MC, MM, QXQT, DLLP FROM bm_yg WHERE DLMC = ? ORDER BY rowid"));
    st.bind(1, loginName);
    // An unknown name returns without touching the failure counter.
    if (!st.step()) {
        result.outcome = LoginOutcome::UnknownName;
        return result;
    }
    result.code = st.value(0).toString();
    result.operatorName = st.value(1).toString();
    const QString stored = st.value(2).toString();
    result.rights = st.value(3).toString();
    const QString tokenHash = st.value(4).toString();
    // The statement is reset once its values are copied out, before SetOperatorPassword may write.
    st.reset();

    if (!rememberedToken.isEmpty()) {
        // A remembered login that no longer matches (another operator's name, a
        // restored older database) is no typed password: it is not counted.
        result.outcome = LoginTokenMatches(tokenHash, rememberedToken) ? LoginOutcome::Accepted : LoginOutcome::StaleToken;
        return result;
    }
    bool legacyClear = false;
    if (!VerifyPassword(stored, typed, &legacyClear)) {
        result.outcome = failures.add() ? LoginOutcome::TooManyFailures : LoginOutcome::WrongPassword;
        return result;
    }
    // A password stored in clear text that matched is stored again through SetOperatorPassword,
    // using the typed text.
    if (legacyClear)
        SetOperatorPassword(db, result.code, typed);
    result.outcome = LoginOutcome::Accepted;
    result.passwordEmpty = typed.isEmpty();
    return result;
}

bool RememberedLoginMatches(Database& db, const QString& loginName, const QString& token)
{
    LoginFailureCounter unused;  // a token is never counted
    // An empty typed password is passed, so only the token decides.
    return CheckLogin(db, loginName, QString(), token, unused).outcome == LoginOutcome::Accepted;
}

void SetLoginValues(LoginValues& login, const LoginResult& result)
{
    login.CurrentUserCode = result.code;
    login.CurrentUserName = result.operatorName;
    login.LoginRights = result.rights;
    LoadSettingLoginValues(login);
}

void LoadSettingLoginValues(LoginValues& login)
{
    // The setting values replace the defaults of LoginValues, such as "F" for ShortNumberMode.
    login.ShortNumberMode = ReadSetting(settings::xsd_DDH);
    login.DisplayModel = ReadSetting(settings::xsd_GXXH);
    login.DisplayPort = ReadSetting(settings::xsd_GXDK);
    login.WashAfterReturn = ReadSetting(settings::xsd_CZQX);
}

}  // namespace zq

#pragma once
// The rules of the login: the operator is looked up by login name, the typed
// password (or the remembered login's token) is checked, and wrong passwords are
// counted over the run. The login dialog only reads its boxes and shows the outcome.
#include <QString>

namespace zq {

class Database;
struct LoginValues;

enum class LoginOutcome {
    Accepted,
    UnknownName,      // no operator has the login name; not counted
    WrongPassword,    // counted; the dialog stays open
    TooManyFailures,  // the third wrong password of the run: the program ends
    StaleToken,       // the remembered login no longer matches; not counted, the password is asked for
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::UnknownName;
    QString code;          // bm_yg.BM
    QString operatorName;  // bm_yg.MC
    QString rights;        // bm_yg.QXQT
    bool passwordEmpty = false;  // accepted with an empty password: one must be set before the login ends
};

// The wrong passwords of this run; never reset while the program runs.
class LoginFailureCounter {
public:
    static constexpr int Limit = 3;
    int count() const { return count_; }
    // Counts one; true when the limit is reached.
    bool add() { return ++count_ >= Limit; }
    void reset() { count_ = 0; }  // a new run (tests)

private:
    int count_ = 0;
};

// Checks a login. With a non-empty `rememberedToken` the remembered login is
// checked instead of `typed`. A password still kept in the clear is replaced by
// its hash at its first successful use. Throws DbError.
LoginResult CheckLogin(Database& db, const QString& loginName, const QString& typed, const QString& rememberedToken,
                       LoginFailureCounter& failures);

// True when the remembered login's token still belongs to the operator of that
// login name in this database (false after a restore of another database).
bool RememberedLoginMatches(Database& db, const QString& loginName, const QString& token);

// The login values of an accepted login: the operator and the settings read at login.
void SetLoginValues(LoginValues& login, const LoginResult& result);
// The login values that come from the settings file (short numbers, the customer
// display's model and port, washing after a return): read at login and again each
// time the settings window saves, so a change takes effect at once.
void LoadSettingLoginValues(LoginValues& login);

}  // namespace zq

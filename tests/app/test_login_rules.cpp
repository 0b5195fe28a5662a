// The login's rules without the dialog: look-up by login name, password check,
// the run's count of wrong passwords, the remembered login.
#include "data_module.h"
#include "login_rules.h"
#include "login_token.h"
#include "password_hash.h"
#include "support/test_env.h"

namespace zq::test {

// Each test gets a fresh DbTest database and a fresh LoginFailureCounter. The counter is a fixture
// member, so every login call within one test adds to the same run's count.
class LoginRulesTest : public DbTest {
protected:
    LoginResult login(const QString& name, const QString& password, const QString& token = QString())
    {
        // The fixture's counter goes into every CheckLogin call, which lets the tests read the
        // count between calls. The token defaults to an empty QString for the password cases.
        return CheckLogin(database(), name, password, token, failures);
    }
    LoginFailureCounter failures;
};

TEST_F(LoginRulesTest, UnknownNamesAreNotCountedTheThirdWrongPasswordEndsTheRun)
{
    struct Step {
        const char* name;
        const char* password;
        LoginOutcome outcome;
        int count;
    };
    // Count traced: the unknown name and the empty name leave it at 0. 807 for sa makes 1. "SA"
    // with a trailing space on the password is still matched to an operator and fails, making 2.
    // The good login keeps 2, and the third failure ends with TooManyFailures at 3.
    const Step steps[] = {
        {"nobody", "806", LoginOutcome::UnknownName, 0},    {"", "", LoginOutcome::UnknownName, 0},
        {"sa", "807", LoginOutcome::WrongPassword, 1},      {"SA", "806 ", LoginOutcome::WrongPassword, 2},
        {"sa", "806", LoginOutcome::Accepted, 2},           // a good login does not reset the run's count
        {"sa", "", LoginOutcome::TooManyFailures, 3},
    };
    for (const Step& s : steps) {
        const LoginResult r = login(QString::fromUtf8(s.name), QString::fromUtf8(s.password));
        EXPECT_EQ(r.outcome, s.outcome) << s.name << " / " << s.password;
        EXPECT_EQ(failures.count(), s.count) << s.name << " / " << s.password;
    }
}

TEST_F(LoginRulesTest, AnAcceptedLoginGivesTheOperatorAndItsRights)
{
    // The password is stored already hashed and QXQT is empty, so the accepted result must carry
    // this row's code and name and empty login rights.
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QXQT) VALUES ('007', '王丽', 'wl', ?, '')"),
                    {HashPassword(QStringLiteral("婚纱"))});
    const LoginResult r = login(QStringLiteral("wl"), QStringLiteral("婚纱"));
    ASSERT_EQ(r.outcome, LoginOutcome::Accepted);
    LoginValues values;
    SetLoginValues(values, r);
    EXPECT_EQ(values.CurrentUserCode, QStringLiteral("007"));
    EXPECT_EQ(values.CurrentUserName, QStringLiteral("王丽"));
    EXPECT_EQ(values.LoginRights, QString());
    EXPECT_EQ(values.ShortNumberMode, QStringLiteral("F"));
}

TEST_F(LoginRulesTest, AClearPasswordIsHashedAtItsFirstUse)
{
    // Operator 000, login name sa, gets a clear-text MM. The first accepted login must rewrite it
    // as a hash, and the second login proves the stored hash still accepts the same password.
    database().exec(QStringLiteral("UPDATE bm_yg SET MM = '806' WHERE BM = '000'"));
    EXPECT_EQ(login(QStringLiteral("sa"), QStringLiteral("806")).outcome, LoginOutcome::Accepted);
    EXPECT_TRUE(IsPasswordHash(scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString()));
    EXPECT_EQ(login(QStringLiteral("sa"), QStringLiteral("806")).outcome, LoginOutcome::Accepted);
}

TEST_F(LoginRulesTest, ARememberedLoginIsCheckedByItsTokenAndAStaleOneIsNotCounted)
{
    // A token issued for operator 000 logs in without a password. A freshly made token that was
    // never issued comes back StaleToken and leaves the failure count at 0.
    const QString token = IssueLoginToken(database(), QStringLiteral("000"));
    EXPECT_EQ(login(QStringLiteral("sa"), QString(), token).outcome, LoginOutcome::Accepted);
    EXPECT_EQ(login(QStringLiteral("sa"), QString(), NewLoginToken()).outcome, LoginOutcome::StaleToken);
    EXPECT_EQ(failures.count(), 0);
}

}  // namespace zq::test

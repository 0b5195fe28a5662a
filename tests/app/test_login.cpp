// The login dialog driven as an operator would: boxes set, buttons' handlers
// called, messages answered by FakeDialogs.
#include "data_module.h"
#include "fresh_database.h"
#include "login_token.h"
#include "password_hash.h"
#include "settings/ini_file.h"
#include "settings_catalog.h"
#include "shop_database.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "support/test_helpers.h"
#include "windows/tdl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace zq::test {

namespace {
// Shown when the login name matches no operator; the unknown-name test shows that this message
// never adds to the failure count.
const QString NotFound = QStringLiteral("\"登录名称\"不存在,请重新填写!");
// Shown when the name is found but the password does not match; each time adds one to the static
// failure count.
const QString WrongPassword = QStringLiteral("“登录密码”有误,请重新填写!");
// Shown at the third wrong password, with the application title as its caption instead of the
// usual one; the dialog then closes as rejected.
const QString TooMany = QStringLiteral("错误次数过多，系统将自动退出！");


// The test process acting as another user ("nobody") for its lifetime, so that files
// of the administrator are foreign to it; the user is given back even when a check fails.
class ActAsNobody {
public:
    // The group is changed before the user because changing the group needs root. The saved ids
    // stay 0 so the destructor can take root back. The && stops the user change if the group
    // change fails, and acting_ is true only when both succeed.
    ActAsNobody()
    {
        acting_ = ::setresgid(kNobody, kNobody, 0) == 0 && ::setresuid(kNobody, kNobody, 0) == 0;
    }
    // The user is restored before the group because the group can only be set back once the
    // process is root again.
    ~ActAsNobody()
    {
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)
            std::abort();  // every later test would run as the wrong user
    }
    // Tests assert this before relying on files being foreign to the process; without root both
    // calls fail and it stays false.
    bool acting() const { return acting_; }

    // The same number serves as both user and group id, in the setres* calls and in chownTo.
    static constexpr uid_t kNobody = 65534;

private:
    // Stays false unless both calls in the constructor succeed.
    bool acting_ = false;
};

// Gives the path to the user and the group of the same number; QFile::encodeName gives the
// file-system encoding of the path. Returns false when chown fails, for example without root.
bool chownTo(const QString& path, uid_t user)
{
    return ::chown(QFile::encodeName(path).constData(), user, user) == 0;
}

}  // namespace

// Each test starts from an empty program folder and user home, a reset data module and a zero
// failure count. The count is static, so a count left by an earlier test would change when TooMany
// appears.
class LoginTest : public ::testing::Test {
protected:
    // The temporary folders are made before the data module is reset, so any later open lands in
    // this test's folder.
    void SetUp() override
    {
        home = std::make_unique<TempProgramDir>();
        userHome = std::make_unique<TempUserHome>();
        dm().reset();
        Tdl::ResetLoginFailureCount();
    }
    // The data module is reset first so the database is closed before the folders that hold it are
    // removed.
    void TearDown() override
    {
        dm().reset();
        userHome.reset();
        home.reset();
    }

    // FormShow runs the dialog's start work (settings, database open, desktop launcher) and fills
    // the boxes. Tests that check visibility call show() themselves.
    std::unique_ptr<Tdl> openDialog()
    {
        auto dialog = std::make_unique<Tdl>();
        dialog->FormShow();
        return dialog;
    }
    // Sets both boxes and presses the button by its object name, as an operator would, so the
    // handler reads the text from the boxes.
    static void logIn(Tdl& dialog, const QString& name, const QString& password)
    {
        dialog.Edit1->setText(name);
        dialog.Edit2->setText(password);
        click(dialog, QStringLiteral("BitBtn4"));
    }
    // Reads the settings file anew on each call, so it sees what the dialog last wrote. The
    // "<missing>" default tells an absent key apart from an empty value, as the tests after
    // unticking and after too many failures need.
    QString ini(const SettingKey& key) const
    {
        return IniFile(home->file(QStringLiteral("Default.ini")))
            .readString(QString::fromUtf8(key.section), QString::fromUtf8(key.key), QStringLiteral("<missing>"));
    }
    // The values are bound as parameters, so quotes and SQL-like text reach bm_yg unchanged. The
    // password goes in as clear text; the login replaces it with a hash at its first use.
    void addOperator(const QString& code, const QString& name, const QString& login, const QString& password,
                     const QString& rights = {})
    {
        db().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QXQT) VALUES (?, ?, ?, ?, ?)"),
                  {code, name, login, password, rights});
    }
    // The launcher path under the temporary user home: Desktop/<ProductTitle()>.desktop.
    QString shortcutPath() const
    {
        return userHome->path() + QStringLiteral("/Desktop/") + ProductTitle() + QStringLiteral(".desktop");
    }

    std::unique_ptr<TempProgramDir> home;
    std::unique_ptr<TempUserHome> userHome;
    // Records every message shown (kind, text, caption, icon, echo) and supplies queued text
    // answers in order. It lives for the whole test, so shown() builds up across dialogs until
    // clear() is called.
    FakeDialogs dialogs;
};

TEST_F(LoginTest, FirstStartWithoutSettingsFileShowsDefaultsAndCreatesTheDatabase)
{
    // The defaults below come only from the absence of a settings file.
    ASSERT_FALSE(QFileInfo::exists(home->file(QStringLiteral("Default.ini"))));
    auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zelqua婚纱服装租赁管理系统 v24.1118"));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("sa"));
    EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("806"));
    EXPECT_EQ(dialog->Edit2->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog->CheckBox1->isChecked());
    EXPECT_TRUE(dialog->CheckBox2->isChecked());
    EXPECT_EQ(dialog->Label3->text(), QStringLiteral("初始密码：登录名称用\"sa\"，登录密码是806"));
    EXPECT_EQ(dialog->BitBtn4->text(), QStringLiteral("登 录"));
    EXPECT_EQ(dialog->BitBtn3->text(), QStringLiteral("退 出"));
    // If the log-in button were default or autoDefault, Enter in a box would press it; the Enter
    // test depends on this.
    EXPECT_FALSE(dialog->BitBtn4->isDefault() || dialog->BitBtn4->autoDefault());
    // Image1 stays disabled when the program folder has no picture; the picture test checks the
    // opposite case.
    EXPECT_FALSE(dialog->Image1->isEnabled()) << "no log.jpg in the program folder";
    EXPECT_TRUE(dialog->databaseOpen());
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("data/data.db"))));
    // With no [dbdz] settings the local data/data.db is used, and it is not shared.
    EXPECT_FALSE(db().options().shared);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(LoginTest, SuccessfulLoginSetsLoginValuesAndStoresNoPassword)
{
    // The four [xsd] keys come back as ShortNumberMode, WashAfterReturn, DisplayModel and
    // DisplayPort in the checks below.
    home->write(QStringLiteral("Default.ini"),
                "[xsd]\nDDH=T\nCZQX=T\nGXXH=CD5220\nGXDK=COM2\n");
    auto dialog = openDialog();
    // Runs after FormShow, because only then does the database with operator 000 exist.
    db().exec(QStringLiteral("UPDATE bm_yg SET QXQT = '' WHERE BM = '000'"));
    dialog->show();
    // Unticking CheckBox2 is what writes dl_srtx as F.
    dialog->CheckBox2->setChecked(false);
    click(*dialog, QStringLiteral("BitBtn4"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();

    const LoginValues& login = dm().login;
    EXPECT_EQ(login.CurrentUserCode, QStringLiteral("000"));
    EXPECT_EQ(login.CurrentUserName, QStringLiteral("sa"));
    EXPECT_EQ(login.LoginRights, QString()) << "an empty QXQT gives empty login rights";
    EXPECT_EQ(login.ShortNumberMode, QStringLiteral("T"));
    EXPECT_EQ(login.WashAfterReturn, QStringLiteral("T"));
    EXPECT_EQ(login.DisplayModel, QStringLiteral("CD5220"));
    EXPECT_EQ(login.DisplayPort, QStringLiteral("COM2"));

    // After the first success: the name is kept, bcmm is T because CheckBox1 stayed ticked, and
    // cs, the success count, is 1.
    EXPECT_EQ(ini(settings::dl_user), QStringLiteral("sa"));
    EXPECT_EQ(ini(settings::dl_bcmm), QStringLiteral("T"));
    EXPECT_EQ(ini(settings::dl_cs), QStringLiteral("1"));
    EXPECT_EQ(ini(settings::dl_srtx), QStringLiteral("F"));
    const QString token = ini(settings::dl_mm);
    EXPECT_TRUE(IsLoginToken(token));
    QFile file(home->file(QStringLiteral("Default.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every line is scanned, so a password written under any key would be caught.
    for (const QByteArray& line : file.readAll().split('\n'))
        EXPECT_FALSE(line.endsWith("=806")) << "the password never reaches the settings file: " << line.constData();

    // Only hashes are kept: the password's and the token's.
    const QString stored = db().scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString();
    // MM now holds a hash. VerifyPassword still accepts 806 and sets the legacy flag to false.
    // DLLP holds the hash of the token in the file, so the file alone holds only the token and the
    // database only its hash.
    EXPECT_NE(stored, QStringLiteral("806"));
    bool legacy = true;
    EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("806"), &legacy));
    EXPECT_FALSE(legacy);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DLLP FROM bm_yg WHERE BM = '000'")).toString(), HashLoginToken(token));
}

TEST_F(LoginTest, RememberedLoginUsesTheTokenAndUntickingForgetsIt)
{
    // The first login stores a token because CheckBox1 is ticked by default.
    click(*openDialog(), QStringLiteral("BitBtn4"));
    ASSERT_EQ(dm().login.CurrentUserCode, QStringLiteral("000"));
    const QString firstToken = ini(settings::dl_mm);

    auto second = openDialog();
    EXPECT_TRUE(second->usesRememberedLogin());
    EXPECT_TRUE(second->CheckBox1->isChecked());
    // The box is filled with something that is not the token, so the field is not empty, yet the
    // token cannot be read from it.
    EXPECT_NE(second->Edit2->text(), firstToken) << "the token is never shown";
    EXPECT_FALSE(second->Edit2->text().isEmpty());
    second->show();
    click(*second, QStringLiteral("BitBtn4"));
    EXPECT_EQ(second->result(), QDialog::Accepted);
    EXPECT_FALSE(second->isVisible());
    // cs goes from 1 to 2, one for each successful login.
    EXPECT_EQ(ini(settings::dl_cs), QStringLiteral("2"));

    // Unticking "记住密码": the token goes, the next start shows an empty box.
    auto third = openDialog();
    third->CheckBox1->setChecked(false);
    click(*third, QStringLiteral("BitBtn4"));
    EXPECT_EQ(third->result(), QDialog::Accepted);
    EXPECT_EQ(ini(settings::dl_bcmm), QStringLiteral("F"));
    // An empty value rather than "<missing>": the key is kept but emptied. The database side is
    // cleared too, so the old token cannot log in.
    EXPECT_EQ(ini(settings::dl_mm), QString());
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DLLP FROM bm_yg WHERE BM = '000'")).isNull());

    auto fourth = openDialog();
    EXPECT_EQ(fourth->Edit2->text(), QString());
    EXPECT_FALSE(fourth->CheckBox1->isChecked());
    EXPECT_FALSE(fourth->usesRememberedLogin());
}

TEST_F(LoginTest, StaleTokenIsDroppedSilentlyAndThePasswordIsAskedFor)
{
    click(*openDialog(), QStringLiteral("BitBtn4"));
    // Another installation's token (or one older than a restored database) does not
    // log in; nothing was typed, so there is no error: the box is simply empty.
    IniFile(home->file(QStringLiteral("Default.ini"))).writeString(QStringLiteral("dl"), QStringLiteral("mm"), NewLoginToken());
    // Clears earlier messages so that only those from this point are checked.
    dialogs.clear();
    auto dialog = openDialog();
    EXPECT_FALSE(dialog->usesRememberedLogin());
    EXPECT_TRUE(dialog->Edit2->text().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The password typed then logs in.
    dialog->Edit2->setText(QStringLiteral("806"));
    click(*dialog, QStringLiteral("BitBtn4"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A token that stops matching while the dialog is open (revoked elsewhere): the
    // click empties the box without a message and counts nothing.
    auto later = openDialog();
    ASSERT_TRUE(later->usesRememberedLogin());
    // Clearing DLLP revokes the token after the dialog already accepted it at start.
    db().exec(QStringLiteral("UPDATE bm_yg SET DLLP = NULL WHERE BM = '000'"));
    click(*later, QStringLiteral("BitBtn4"));
    EXPECT_NE(later->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // A failed remembered login counts nothing; only a typed wrong password counts.
    EXPECT_EQ(Tdl::LoginFailureCount(), 0);
    EXPECT_FALSE(later->usesRememberedLogin());
    EXPECT_TRUE(later->Edit2->text().isEmpty());
}

// An operator without a password (a new employee) sets one at the first login; the
// login ends only once it is set.
TEST_F(LoginTest, AnEmptyPasswordMustBeSetAtTheFirstLogin)
{
    // Opened only so that the database exists before the operator is inserted.
    auto first = openDialog();
    addOperator(QStringLiteral("001"), QStringLiteral("王五"), QStringLiteral("wang"), QString());
    // typed and again are the answers to the two questions; message is the last text expected.
    struct Case {
        const char* typed;
        const char* again;
        const char* message;  // "" when the password is set
    };
    // An empty first answer is refused at once, so only one answer is queued for it. A mismatch
    // needs both answers.
    const Case refused[] = {{"", "", "新密码不能为空！"}, {"abc", "abd", "新密码与验证密码不一致！"}};
    for (const Case& c : refused) {
        auto dialog = openDialog();
        dialog->CheckBox1->setChecked(false);
        dialogs.clear();
        // Answers are consumed in the order the dialog asks its questions.
        dialogs.answerText(QString::fromUtf8(c.typed));
        if (*c.typed)
            dialogs.answerText(QString::fromUtf8(c.again));
        logIn(*dialog, QStringLiteral("wang"), QString());
        EXPECT_NE(dialog->result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_TRUE(dm().login.CurrentUserCode.isEmpty());
    }
    auto dialog = openDialog();
    dialog->CheckBox1->setChecked(false);
    dialogs.clear();
    // A matching pair sets the password. The first message shown is a text question with password
    // echo.
    dialogs.answerText(QStringLiteral("新密码1"));
    dialogs.answerText(QStringLiteral("新密码1"));
    logIn(*dialog, QStringLiteral("wang"), QString());
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().first().kind, QStringLiteral("inputText"));
    EXPECT_EQ(dialogs.shown().first().echo, TextEcho::Password);
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
    // The empty password no longer logs in; the new one does, without a question.
    auto next = openDialog();
    // The empty password that started this case is now WrongPassword.
    logIn(*next, QStringLiteral("wang"), QString());
    EXPECT_EQ(dialogs.lastText(), WrongPassword);
    dialogs.clear();
    logIn(*next, QStringLiteral("wang"), QStringLiteral("新密码1"));
    EXPECT_EQ(next->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(LoginTest, UnknownNamesDoNotCountAndTheThirdWrongPasswordEnds)
{
    auto dialog = openDialog();
    dialog->show();
    // An empty name gives its own prompt, which is message 0 of the five counted below.
    logIn(*dialog, QString(), QStringLiteral("806"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先填写“登录名称”!"));
    logIn(*dialog, QStringLiteral("nobody"), QStringLiteral("806"));
    logIn(*dialog, QStringLiteral("无此人"), QStringLiteral("806"));
    EXPECT_EQ(Tdl::LoginFailureCount(), 0);
    // The count goes 0, 1, 2 here. "SA" is found like "sa", so it gets WrongPassword and not
    // NotFound: names match without regard to case, passwords with it.
    logIn(*dialog, QStringLiteral("sa"), QStringLiteral("807"));
    logIn(*dialog, QStringLiteral("SA"), QStringLiteral("8060"));
    EXPECT_EQ(Tdl::LoginFailureCount(), 2);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 5);
    EXPECT_EQ(dialogs.shown()[1].text, NotFound);
    EXPECT_EQ(dialogs.shown()[2].text, NotFound);
    EXPECT_EQ(dialogs.shown()[3].text, WrongPassword);
    EXPECT_EQ(dialogs.shown()[4].text, WrongPassword);
    // Every message before the last has the same fixed caption; only TooMany uses the application
    // title.
    for (const ShownDialog& shown : dialogs.shown())
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));

    // The third wrong password makes the count 3: TooMany, dialog hidden and rejected, and no
    // settings written.
    logIn(*dialog, QStringLiteral("sa"), QStringLiteral("x"));
    EXPECT_EQ(dialogs.lastText(), TooMany);
    EXPECT_EQ(dialogs.shown().last().caption, ApplicationTitle());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dm().login.CurrentUserCode.isEmpty());
    EXPECT_EQ(ini(settings::dl_cs), QStringLiteral("<missing>")) << "nothing is written";
}

TEST_F(LoginTest, PasswordComparisonIsCaseSensitive)
{
    auto dialog = openDialog();
    addOperator(QStringLiteral("001"), QStringLiteral("王五"), QStringLiteral("wang"), QStringLiteral("Secret"));
    // Differs from the stored "Secret" only in case, and is refused.
    logIn(*dialog, QStringLiteral("wang"), QStringLiteral("secret"));
    EXPECT_EQ(dialogs.lastText(), WrongPassword);
    logIn(*dialog, QStringLiteral("wang"), QStringLiteral("Secret"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
}

TEST_F(LoginTest, QuotesAndChineseInNamesAndPasswords)
{
    struct Case {
        QString code, name, login, password, rights;
    };
    // Quotes, a double-quoted name, Chinese text and a login name shaped like an SQL condition all
    // must round-trip through the bound parameters.
    const Case cases[] = {
        {QStringLiteral("101"), QStringLiteral("O'Brien"), QStringLiteral("o'brien"), QStringLiteral("it's\"ok\""),
         QStringLiteral("QX-10,")},
        {QStringLiteral("102"), QStringLiteral("张\"三\""), QStringLiteral("张三"), QStringLiteral("密码'；--"),
         QStringLiteral("QX-12,18,")},
        {QStringLiteral("103"), QStringLiteral("李四"), QStringLiteral("x' OR '1'='1"), QStringLiteral("李四"), QString()},
    };
    auto first = openDialog();
    for (const Case& c : cases)
        addOperator(c.code, c.name, c.login, c.password, c.rights);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        auto dialog = openDialog();
        // Unticked so that no token is remembered from one case to the next, and each login goes
        // by its typed password.
        dialog->CheckBox1->setChecked(false);
        logIn(*dialog, c.login, c.password);
        ASSERT_EQ(dialog->result(), QDialog::Accepted) << dialogs.lastText().toStdString();
        EXPECT_EQ(dm().login.CurrentUserCode, c.code);
        EXPECT_EQ(dm().login.CurrentUserName, c.name);
        EXPECT_EQ(dm().login.LoginRights, c.rights);
        const QString stored = db().scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = ?"), {c.code}).toString();
        EXPECT_NE(stored, c.password) << "a clear password is replaced by its hash at its first use";
        // The hash logs in the next time too.
        auto again = openDialog();
        logIn(*again, c.login, c.password);
        EXPECT_EQ(again->result(), QDialog::Accepted);
        // The second login verifies against the hash and leaves MM as it was.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = ?"), {c.code}).toString(), stored);
    }
    // A name that only looks like SQL finds nobody.
    auto dialog = openDialog();
    // This SQL-shaped name matches no login name, so the query text is not changed by it.
    logIn(*dialog, QStringLiteral("' OR ''='"), QStringLiteral("x"));
    EXPECT_EQ(dialogs.lastText(), NotFound);
}

TEST_F(LoginTest, DesktopLauncherIsWrittenUntilTheFirstSuccessfulLogin)
{
    auto cancelled = openDialog();
    // FormShow writes the launcher before any button is pressed, so a cancelled start still leaves
    // it.
    ASSERT_TRUE(QFileInfo::exists(shortcutPath()));
    click(*cancelled, QStringLiteral("BitBtn3"));
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    QFile file(shortcutPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Name=Zelqua婚纱服装租赁管理系统\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Path=") + home->path() + QLatin1Char('\n')));
    // The launcher must be executable for the desktop to start it.
    EXPECT_TRUE(QFileInfo(shortcutPath()).isExecutable());
    file.close();

    QFile::remove(shortcutPath());
    auto again = openDialog();
    // Written again because no login has succeeded yet.
    EXPECT_TRUE(QFileInfo::exists(shortcutPath())) << "still no successful login";
    click(*again, QStringLiteral("BitBtn4"));
    ASSERT_EQ(again->result(), QDialog::Accepted);

    QFile::remove(shortcutPath());
    auto later = openDialog();
    // After a success the launcher is no longer written, even when it is missing.
    EXPECT_FALSE(QFileInfo::exists(shortcutPath()));
}

TEST_F(LoginTest, SharedPathWithoutAFileFailsAndEveryLoginShowsTheError)
{
    // Shared mode is on, but no shared path is given.
    home->write(QStringLiteral("Default.ini"), "[dbdz]\nsfdz=T\n");
    auto dialog = openDialog();
    EXPECT_FALSE(dialog->databaseOpen());
    EXPECT_FALSE(dm().connected());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::Error);
    const QString error = dialogs.shown()[0].text;
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(error, dialog->openError());
    // The value of sfdz is not taken as a path, and the local database is not made in its place.
    EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("T")))) << "a shared path is never created";
    EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("data/data.db"))));

    dialog->show();
    click(*dialog, QStringLiteral("BitBtn4"));
    // Each click shows the open error again, without counting a failure or closing the dialog.
    click(*dialog, QStringLiteral("BitBtn4"));
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown()[1].text, error);
    EXPECT_EQ(dialogs.shown()[2].text, error);
    EXPECT_EQ(Tdl::LoginFailureCount(), 0);
    EXPECT_TRUE(dialog->isVisible());
    click(*dialog, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(LoginTest, SharedPathOpensTheNamedFileWithBackslashes)
{
    const QString shared = home->file(QStringLiteral("share/shop.db"));
    // The returned handle is released at once, so only the file remains for the dialog to open.
    CreateFreshDatabase(shared, DefaultDatabaseKey()).reset();
    QString windowsStyle = shared;
    // The backslash form must be turned back into the real path before the open.
    windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
    home->write(QStringLiteral("Default.ini"), "[dbdz]\nsfdz=T\nTdbdz=" + windowsStyle.toUtf8() + "\n");
    auto dialog = openDialog();
    ASSERT_TRUE(dialog->databaseOpen()) << dialog->openError().toStdString();
    EXPECT_TRUE(db().options().shared);
    // Canonical paths are compared because the dialog may hold the path in another form.
    EXPECT_EQ(QFileInfo(db().path()).canonicalFilePath(), QFileInfo(shared).canonicalFilePath());
    EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("data/data.db"))));
    click(*dialog, QStringLiteral("BitBtn4"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(LoginTest, OldClearPasswordInSettingsFileIsNotShown)
{
    // An old clear mm value must never be shown; bcmm=T still ticks CheckBox1.
    home->write(QStringLiteral("Default.ini"), "[dl]\nuser=sa\nmm=806\nbcmm=T\ncs=3\n");
    auto dialog = openDialog();
    EXPECT_EQ(dialog->Edit2->text(), QString());
    EXPECT_TRUE(dialog->CheckBox1->isChecked());
    dialog->Edit2->setText(QStringLiteral("806"));
    click(*dialog, QStringLiteral("BitBtn4"));
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(IsLoginToken(ini(settings::dl_mm)));
    // cs goes from 3 to 4. Because a login has succeeded before, the launcher is not written.
    EXPECT_EQ(ini(settings::dl_cs), QStringLiteral("4"));
    EXPECT_FALSE(QFileInfo::exists(shortcutPath())) << "a login has succeeded before";
}

TEST_F(LoginTest, TheCaretWaitsInTheBoxToTypeNext)
{
    auto dialog = openDialog();  // the name "sa" comes from the settings
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    // Focus is only reported once the window is active, so the test waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // With the name already filled, the caret goes to the password box.
    EXPECT_TRUE(dialog->Edit2->hasFocus());
    dialog->hide();
    // Hiding and showing again makes the dialog choose the box anew; with the name empty it picks
    // Edit1.
    dialog->Edit1->clear();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_TRUE(dialog->Edit1->hasFocus());
}

TEST_F(LoginTest, EnterMovesTheFocusInsteadOfLoggingIn)
{
    auto dialog = openDialog();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    dialog->Edit1->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Set again after activation, because on show the dialog moves the caret to Edit2 when a name
    // is present.
    dialog->Edit1->setFocus();
    QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    EXPECT_TRUE(dialog->Edit2->hasFocus());
    QTest::keyClick(dialog->Edit2, Qt::Key_Enter);
    EXPECT_TRUE(dialog->CheckBox1->hasFocus());
    // The Enter of the number block, also on the log-in button, only moves on.
    QTest::keyClick(dialog->CheckBox1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog->CheckBox2->hasFocus());
    dialog->Edit1->setText(QStringLiteral("sa"));
    dialog->Edit2->setText(QStringLiteral("806"));
    dialog->BitBtn4->setFocus();
    // Even on the log-in button with valid input, keypad Enter only moves the focus, here to
    // BitBtn3.
    QTest::keyClick(dialog->BitBtn4, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog->BitBtn3->hasFocus());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dm().login.CurrentUserCode.isEmpty());
    // Escape closes the dialog as rejected.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(LoginTest, LoginPictureIsLoadedFromTheProgramFolder)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The file is saved under an upper-case name, and the dialog still finds it.
    ASSERT_TRUE(picture.save(home->file(QStringLiteral("LOG.JPG")), "JPG"));
    auto dialog = openDialog();
    EXPECT_TRUE(dialog->Image1->isEnabled());
    EXPECT_FALSE(dialog->Image1->pixmap().isNull());
}

// When the shop's database could not be opened at start: once the owner has put
// right what the message named, the next 登 录 opens it and logs in, without a restart.

// The journals of a copy taken while another user's program had the database open:
// this user may neither read nor write them, and the open names them. The owner
// removes them as the message says; the next 登 录 logs in.
TEST_F(LoginTest, ForeignJournalsRemovedThenTheNextLoginOpensTheDatabase)
{
    // chown to another user needs root, so without root the test is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user needs the administrator";
    const QString path = home->file(QStringLiteral("data/data.db"));
    CreateFreshDatabase(path, DefaultDatabaseKey()).reset();
    {
        // The journals as a live program leaves them, kept after it is gone.
        Database::Options o;
        o.path = path;
        o.key = DefaultDatabaseKey();
        // A write through a live connection makes the -wal and -shm files. They are copied while
        // the connection is open, since they may be gone once it closes.
        auto live = Database::open(o);
        live->exec(QStringLiteral("INSERT INTO bm_xm (BM, MC) VALUES ('01', '房租')"));
        for (const char* suffix : {"-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(path + QString::fromLatin1(suffix), path + QString::fromLatin1(suffix) + ".kept"));
    }
    const QStringList journals{path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    for (const QString& journal : journals) {
        QFile::remove(journal);
        ASSERT_TRUE(QFile::rename(journal + QStringLiteral(".kept"), journal));
        // The journals stay owned by root, with write permission for the owner only, while the
        // rest below is handed to nobody.
        ASSERT_TRUE(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                       | QFile::ReadOther));
    }
    // Everything else of the shop belongs to the user the program runs as.
    for (const QString& own : {home->path(), home->file(QStringLiteral("data")), path})
        ASSERT_TRUE(chownTo(own, ActAsNobody::kNobody)) << own.toStdString();

    // From here the process runs as nobody until the end of the test. dialog is declared later, so
    // it is destroyed first, while the process is still nobody.
    ActAsNobody nobody;
    ASSERT_TRUE(nobody.acting());
    Tdl dialog;
    dialog.FormShow();
    ASSERT_FALSE(dialog.databaseOpen());
    ASSERT_EQ(dialogs.shown().size(), 1);
    // The open error names the -wal file.
    EXPECT_TRUE(dialogs.lastText().contains(journals[0])) << dialogs.lastText().toStdString();

    // Still there: the same files are named again.
    logIn(dialog, QStringLiteral("sa"), QStringLiteral("806"));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.lastText().contains(journals[0])) << dialogs.lastText().toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // nobody can delete root's files because it owns the folder that holds them.
    for (const QString& journal : journals)
        ASSERT_TRUE(QFile::remove(journal)) << journal.toStdString();
    logIn(dialog, QStringLiteral("sa"), QStringLiteral("806"));
    // No new message: the count stays at 2 and the database opens on this click.
    EXPECT_EQ(dialogs.shown().size(), 2) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialog.databaseOpen());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("000"));
    dm().reset();  // closed while the files still belong to the acting user
}

// A shared file that was not there at start (the other machine still starting up):
// once it is there, 登 录 opens it; no earlier failure is shown again.
TEST_F(LoginTest, SharedFileThatAppearsIsOpenedByTheNextLogin)
{
    const QString shared = home->file(QStringLiteral("share/shop.db"));
    // Shared mode with a path whose file does not exist yet.
    home->write(QStringLiteral("Default.ini"), "[dbdz]\nsfdz=T\nTdbdz=" + shared.toUtf8() + "\n");
    Tdl dialog;
    dialog.FormShow();
    ASSERT_FALSE(dialog.databaseOpen());
    ASSERT_EQ(dialogs.shown().size(), 1);
    // Kept so the repeated message can be compared with it.
    const QString failure = dialogs.lastText();
    EXPECT_TRUE(failure.contains(shared)) << failure.toStdString();

    logIn(dialog, QStringLiteral("sa"), QStringLiteral("806"));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.lastText(), failure);

    // The share folder is made first, because it does not exist yet in the new program folder.
    QDir().mkpath(QFileInfo(shared).path());
    CreateFreshDatabase(shared, DefaultDatabaseKey()).reset();
    logIn(dialog, QStringLiteral("sa"), QStringLiteral("806"));
    // Still 2 messages: once the file is there, the earlier failure is not shown again.
    EXPECT_EQ(dialogs.shown().size(), 2) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialog.databaseOpen());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace zq::test

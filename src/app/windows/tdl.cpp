/*
 * Runs the login dialog. Construction builds the controls, fills them from the settings file and
 * opens the shop database. Any open failure is kept in openError_, which databaseOpen() reports. A
 * remembered login is a token read from the settings: the password box then shows eight masked
 * dots, and usesRememberedLogin() holds only while those dots are still there. The login button
 * reopens a failed database, checks name and password (or token) against a failure counter that
 * lasts the whole run, may require a first password, then fills the login values and writes the
 * settings before accepting. Each show focuses the right box and, until a login has been saved,
 * writes a desktop launcher.
 */
#include "windows/tdl.h"

#include "data_module.h"
#include "fresh_database.h"
#include "login_rules.h"
#include "login_token.h"
#include "settings/ini_file.h"
#include "settings_catalog.h"
#include "shell/program_dir.h"
#include "shell/save_file.h"
#include "startup.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>

namespace zq {

namespace {
// One counter for the whole process, so closing and reopening the dialog keeps the count; only
// ResetLoginFailureCount clears it.
LoginFailureCounter failures;  // wrong passwords of this run

const QString& Caption = HintCaption;

// Setting keys carry UTF-8 section and key names; these helpers turn them into the strings IniFile
// takes.
QString iniSection(const SettingKey& key)
{
    return QString::fromUtf8(key.section);
}
QString iniKey(const SettingKey& key)
{
    return QString::fromUtf8(key.key);
}

// Quotes a path for the Exec key of a desktop entry.
QString desktopExecQuote(const QString& path)
{
    QString quoted;
    for (const QChar c : path) {
        // Double quote, backtick, dollar and backslash each get a backslash, as inside a quoted
        // Exec argument; for example /opt/a$b becomes /opt/a\$b.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The value is itself an escaped string; '%' starts a field code.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Traced through: /opt/a$b ends as "/opt/a\\$b" with its quotes, and a 50% folder as "50%%".
    return quoted;
}
}  // namespace

// The controls must exist before FormCreate fills them and opens the database, so any open error
// is known when the constructor returns.
Tdl::Tdl(QWidget* owner) : QDialog(owner)
{
    buildControls();
    FormCreate();
}

void Tdl::buildControls()
{
    setObjectName(QStringLiteral("dl"));
    // Children sit at fixed pixel rectangles inside this 470×201 area with no layout, so moving a
    // control means editing its rectangle.
    setFixedSize(470, 201);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 160, 201);
    Image1->setScaledContents(true);

    Label1 = new QLabel(QStringLiteral("登录名称："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(180, 28, 80, 22);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(262, 26, 180, 24);

    Label2 = new QLabel(QStringLiteral("登录密码："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(180, 62, 80, 22);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setGeometry(262, 60, 180, 24);

    CheckBox1 = new QCheckBox(QStringLiteral("记住密码"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(180, 94, 90, 22);
    CheckBox2 = new QCheckBox(QStringLiteral("自动打开生日提醒"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(290, 94, 160, 22);

    Label3 = new QLabel(QStringLiteral("初始密码：登录名称用\"sa\"，登录密码是806"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(180, 122, 280, 22);

    BitBtn4 = new QPushButton(QStringLiteral("登 录"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setGeometry(200, 154, 100, 30);
    BitBtn3 = new QPushButton(QStringLiteral("退 出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(330, 154, 100, 30);
    // Enter moves the focus instead of pressing a button.
    for (QPushButton* b : {BitBtn4, BitBtn3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(BitBtn4, &QPushButton::clicked, this, &Tdl::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tdl::BitBtn3Click);

    // Typing over the remembered-login placeholder means a password is typed.
    connect(Edit2, &QLineEdit::textEdited, this, [this] { rememberedToken_.clear(); });

    InstallEnterMovesFocus(this);
    // Focus chain: name, password, remember box, birthday box, login, exit.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, BitBtn4);
    setTabOrder(BitBtn4, BitBtn3);
}

void Tdl::FormCreate()
{
    // Without log.jpg the picture area stays empty and is disabled.
    const QPixmap picture(ResolvePath(QStringLiteral("log.jpg")));
    if (picture.isNull())
        Image1->setEnabled(false);
    else
        Image1->setPixmap(picture);

    Edit1->setText(ReadSetting(settings::dl_user));
    // Only with remembering on is the stored password value read. It is then a token, absent (a
    // new installation, where the catalog default is shown) or an old plain value, which is
    // discarded.
    if (ReadSetting(settings::dl_bcmm) == QLatin1String("T")) {
        IniFile ini(SettingsPath());
        const QString stored = ini.readString(iniSection(settings::dl_mm), iniKey(settings::dl_mm),
                                              QString::fromUtf8(settings::dl_mm.defaultValue));
        if (IsLoginToken(stored)) {
            // The box shows a masked stand-in; the token itself never reaches the screen.
            rememberedToken_ = stored;
            // Eight U+25CF dots; usesRememberedLogin compares the box against exactly this text.
            placeholder_ = QString(8, QChar(0x25CF));
            Edit2->setText(placeholder_);
        } else if (!ini.hasKey(iniSection(settings::dl_mm), iniKey(settings::dl_mm))) {
            Edit2->setText(stored);  // the initial password of a new installation
        } else {
            Edit2->clear();  // an old clear password is never shown again
        }
        CheckBox1->setChecked(true);
    } else {
        Edit2->clear();
        CheckBox1->setChecked(false);
    }
    CheckBox2->setChecked(ReadSetting(settings::dl_srtx) == QLatin1String("T"));

    // Opened before the token check, because that check reads the database.
    openDatabase();
    // A remembered login of another database (one restored since) is no error: the
    // box is simply empty and waits for the password.
    if (!rememberedToken_.isEmpty() && databaseOpen()) {
        try {
            // On a mismatch the token and the dots are dropped together; a database error leaves
            // them as they are.
            if (!RememberedLoginMatches(db(), Edit1->text(), rememberedToken_))
                dropRememberedLogin();
        } catch (const DbError&) {
            // The login button says what is wrong with the database.
        }
    }
    setWindowTitle(ProductTitle() + QLatin1Char(' ') + ProductVersion());
}

void Tdl::openDatabase()
{
    // Any earlier connection is closed first, so a retry from the login button never keeps the
    // failed one.
    dm().closeDatabase();
    try {
        QString notice;
        // A notice is a warning from an open that succeeded; it is shown but leaves databaseOpen
        // true.
        dm().setDatabase(OpenShopDatabase(&notice));
        openError_.clear();
        if (!notice.isEmpty())
            dialogs().message(this, ApplicationTitle(), notice, MsgIcon::Warning);
    } catch (const DbError& e) {
        openError_ = e.message();
        // An empty error text would read as success to databaseOpen, so a fixed message takes its
        // place.
        if (openError_.isEmpty())
            openError_ = QStringLiteral("数据库打开失败。");
        dialogs().message(this, ApplicationTitle(), openError_, MsgIcon::Error);
    }
}

bool Tdl::usesRememberedLogin() const
{
    // setText from code does not emit textEdited, so the box text is compared as well as the
    // token.
    return !rememberedToken_.isEmpty() && Edit2->text() == placeholder_;
}

int Tdl::LoginFailureCount()
{
    return failures.count();
}

void Tdl::ResetLoginFailureCount()
{
    failures.reset();
}

QString Tdl::DesktopShortcutPath()
{
    // The desktop folder Qt reports, with the product title plus .desktop as the file name.
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/') + ProductTitle()
           + QStringLiteral(".desktop");
}

void Tdl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred only on the first show, so later shows keep where the operator moved it.
    if (!centred_) {
        centred_ = true;
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    // The caret waits where the operator types next: the password when the name is known.
    QLineEdit* first = Edit1->text().isEmpty() ? Edit1 : Edit2;
    first->setFocus(Qt::ActiveWindowFocusReason);
    first->selectAll();
    // Runs on every show, after the focus is set.
    FormShow();
}

void Tdl::FormShow()
{
    // dl_cs counts saved logins (saveLoginSettings adds one each time), so the launcher is written
    // only before the first login has been saved.
    if (ReadSetting(settings::dl_cs).toInt() != 0)
        return;
    writeDesktopShortcut();
}

void Tdl::writeDesktopShortcut()
{
    const QString path = DesktopShortcutPath();
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return;  // no desktop folder: nothing to put a launcher on
    const QString program = QCoreApplication::applicationFilePath();
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Version=1.0\n");
    text += QStringLiteral("Name=") + ProductTitle() + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + desktopExecQuote(program) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + ProgramDir() + QLatin1Char('\n');
    const QString icon = ResolvePath(QStringLiteral("log.jpg"));
    if (QFileInfo::exists(icon))
        text += QStringLiteral("Icon=") + icon + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    // QSaveFile writes beside the target and replaces the launcher only when it is committed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    if (CommitSaveFile(file)) {
        // The executable bits are set only after a successful commit.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
}

void Tdl::BitBtn4Click()
{
    const QString name = Edit1->text();
    // An empty name is refused before any database work and is not counted as a failure.
    if (name.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("请先填写“登录名称”!"));
        return;
    }
    // What stopped the open at start may have been put right since (journals removed,
    // the shared file back): every attempt opens again and tells what is wrong now.
    if (!databaseOpen())
        openDatabase();
    // Still closed: openDatabase has already shown the error, so nothing more is said.
    if (!databaseOpen())
        return;
    try {
        // The token goes along only while the dots are untouched; otherwise the typed text is the
        // password and the token argument is empty.
        const LoginResult result =
            CheckLogin(db(), name, Edit2->text(), usesRememberedLogin() ? rememberedToken_ : QString(), failures);
        switch (result.outcome) {
        case LoginOutcome::UnknownName:
            dialogs().message(this, Caption, QStringLiteral("\"登录名称\"不存在,请重新填写!"));
            return;
        case LoginOutcome::StaleToken:
            // Nothing was typed: the box is simply emptied for the password.
            dropRememberedLogin();
            Edit2->setFocus();
            return;
        case LoginOutcome::TooManyFailures:
            // Reached once the failures counter has seen enough wrong passwords; Rejected makes
            // Tform1::FormCreate return false.
            dialogs().message(this, ApplicationTitle(), QStringLiteral("错误次数过多，系统将自动退出！"), MsgIcon::None);
            done(QDialog::Rejected);
            return;
        case LoginOutcome::WrongPassword:
            dialogs().message(this, Caption, QStringLiteral("“登录密码”有误,请重新填写!"));
            return;
        case LoginOutcome::Accepted:
            break;
        }
        // An operator without a password must set one first; cancelling or a refused entry keeps
        // the dialog open with nothing saved.
        if (result.passwordEmpty && !setFirstPassword(result.code))
            return;
        SetLoginValues(dm().login, result);
        const QString& code = result.code;
        // The login values are filled before the settings are written, and the settings before the
        // dialog closes.
        setResult(QDialog::Accepted);
        saveLoginSettings(code);
        done(QDialog::Accepted);
    } catch (const DbError& e) {
        // A database error during the check is shown, and the dialog stays open for another
        // attempt.
        dialogs().message(this, ApplicationTitle(), e.message(), MsgIcon::Error);
    }
}

bool Tdl::setFirstPassword(const QString& operatorCode)
{
    const QString caption = QStringLiteral("设置密码");
    QString password;
    if (!dialogs().inputText(this, caption, QStringLiteral("您的登录密码为空，请先设置登录密码："), password,
                             TextEcho::Password))
        return false;
    // An empty entry is refused even when the input dialog was confirmed.
    if (password.isEmpty()) {
        dialogs().message(this, Caption, QStringLiteral("新密码不能为空！"));
        return false;
    }
    QString again;
    if (!dialogs().inputText(this, caption, QStringLiteral("重新输入："), again, TextEcho::Password))
        return false;
    // The two entries must match exactly, or nothing is stored.
    if (again != password) {
        dialogs().message(this, Caption, QStringLiteral("新密码与验证密码不一致！"));
        return false;
    }
    SetOperatorPassword(db(), operatorCode, password);
    Edit2->clear();
    return true;
}

void Tdl::dropRememberedLogin()
{
    rememberedToken_.clear();
    placeholder_.clear();
    Edit2->clear();
}

void Tdl::saveLoginSettings(const QString& operatorCode)
{
    IniFile ini(SettingsPath());
    // The login name is stored whatever the remember box says.
    ini.writeString(iniSection(settings::dl_user), iniKey(settings::dl_user), Edit1->text());
    QString token;
    try {
        // Remembering issues a new token in the database; otherwise the operator's token is
        // revoked.
        if (CheckBox1->isChecked())
            token = IssueLoginToken(db(), operatorCode);
        else
            RevokeLoginToken(db(), operatorCode);
    } catch (const DbError&) {
        token.clear();  // no token stored: the next start asks for the password
    }
    // Without a token the key stays, empty: the next start then shows an empty box.
    ini.writeString(iniSection(settings::dl_mm), iniKey(settings::dl_mm), token);
    ini.writeString(iniSection(settings::dl_bcmm), iniKey(settings::dl_bcmm),
                    CheckBox1->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    // A missing key reads as the catalog default, so the first save writes that value plus one,
    // and FormShow then stops writing the launcher.
    const int count = ini.readString(iniSection(settings::dl_cs), iniKey(settings::dl_cs),
                                     QString::fromUtf8(settings::dl_cs.defaultValue))
                          .toInt();
    ini.writeString(iniSection(settings::dl_cs), iniKey(settings::dl_cs), QString::number(count + 1));
    ini.writeString(iniSection(settings::dl_srtx), iniKey(settings::dl_srtx),
                    CheckBox2->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

void Tdl::BitBtn3Click()
{
    done(QDialog::Rejected);
}

}  // namespace zq

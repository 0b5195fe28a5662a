// A working day of the shop's staff, end to end: the program is started and
// closed again, the login runs through its dialog, windows are opened from the
// main menu and driven through their handlers, and what one window stores is
// checked where another window (or the next start) reads it.
#include "all_windows.h"
#include "backup.h"
#include "cash_drawer.h"
#include "data_module.h"
#include "document_numbering.h"
#include "fresh_database.h"
#include "password_hash.h"
#include "report/report_dataset.h"
#include "rights.h"
#include "schema_upgrade.h"
#include "settings/ini_file.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "shell/program_dir.h"
#include "shell_hooks.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "table_print.h"
#include "windows/tbm_gsxx.h"
#include "windows/tcsh.h"
#include "windows/tdl.h"
#include "windows/host_window.h"
#include "windows/tform1.h"
#include "windows/tggdc.h"
#include "windows/tggmm.h"
#include "windows/tggqx.h"
#include "windows/tsql_yj.h"
#include "windows/tup.h"
#include "window_registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <set>

namespace zq::test {

namespace {

const QString WrongPassword = QStringLiteral("“登录密码”有误,请重新填写!");

// Every row of a table as text, in a stable order, to compare two moments.
// `emptyIsNull`: an empty text and a missing value read alike.
QStringList tableRows(Database& db, const QString& table, bool emptyIsNull = false)
{
    QStringList rows;
    Statement st = db.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    while (st.step()) {
        QStringList values;
        for (int c = 0; c < st.columnCount(); ++c) {
            const bool missing = st.isNull(c) || (emptyIsNull && st.value(c).toString().isEmpty());
            values << (missing ? QStringLiteral("<null>") : st.value(c).toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writePicture(const QString& path, const QColor& colour)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path));
}

}  // namespace

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TempProgramDir>();
        userHome = std::make_unique<TempUserHome>();
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));  // a Thursday
        Clock::setInstance(clock.get());
        dm().reset();
        Tdl::ResetLoginFailureCount();
        // The program folder as shipped: its backup folder and pictures.
        QDir().mkpath(home->file(QStringLiteral("backup")));
        writePicture(home->file(QStringLiteral("image.jpg")), Qt::white);
        registerEverything();
    }
    void TearDown() override
    {
        main.reset();
        WindowRegistry::instance().clear();
        ClearStartupDialogs();
        ShellHooks::instance().askBackupOnClose = nullptr;
        ShellHooks::instance().weekdayCopy = nullptr;
        Tform1::setLoginRunner(nullptr);
        dm().reset();
        Clock::setInstance(nullptr);
        clock.reset();
        userHome.reset();
        home.reset();
    }

    static void registerEverything()
    {
        WindowRegistry::instance().clear();
        ClearStartupDialogs();
        RegisterAllWindows();
    }

    // Starts the program as the shop does: the main window runs the login, is
    // shown, then the start-up dialogs are made. `typePassword` empty with
    // `remembered` keeps the remembered login's placeholder.
    bool start(const QString& name, const QString& password, bool remembered = false)
    {
        Tform1::setLoginRunner([&](Tdl& dialog) {
            lastLoginOpen = dialog.databaseOpen();
            lastLoginRemembered = dialog.usesRememberedLogin();
            if (!name.isEmpty())
                dialog.Edit1->setText(name);
            if (!remembered)
                dialog.Edit2->setText(password);
            click(dialog, QStringLiteral("BitBtn4"));
            return dialog.result();
        });
        main = std::make_unique<Tform1>();
        if (!main->FormCreate()) {
            main.reset();
            return false;
        }
        main->show();
        QApplication::processEvents();
        CreateStartupDialogs(main.get());
        return true;
    }
    // Ends the run: the close protocol with the answer to the backup question,
    // then everything of the run is gone (windows, connection, login values).
    void stop(Answer backupAnswer = Answer::No)
    {
        ASSERT_TRUE(main);
        dialogs.answer(backupAnswer);
        EXPECT_TRUE(main->CloseQuery());
        main.reset();
        registerEverything();
        dm().reset();
        Tdl::ResetLoginFailureCount();
    }
    template <typename W>
    W* open(const QString& item)
    {
        main->ClickMenuItem(item);
        QApplication::processEvents();
        auto* window = qobject_cast<W*>(WindowRegistry::instance().live(item));
        EXPECT_NE(window, nullptr) << item.toStdString();
        return window;
    }
    QString ini(const SettingKey& key) const
    {
        return IniFile(home->file(QStringLiteral("Default.ini")))
            .readString(QString::fromUtf8(key.section), QString::fromUtf8(key.key), QStringLiteral("<missing>"));
    }
    // The names of every rights item that the main window lets the operator choose.
    std::set<QString> enabledItems() const
    {
        std::set<QString> on;
        for (const MenuGroupDef& group : MenuGroups())
            for (const MenuItemDef& item : group.items)
                if (!item.isSeparator() && main->MenuItemEnabled(QString::fromLatin1(item.name)))
                    on.insert(QString::fromLatin1(item.name));
        return on;
    }

    std::unique_ptr<TempProgramDir> home;
    std::unique_ptr<TempUserHome> userHome;
    std::unique_ptr<FixedClock> clock;
    std::unique_ptr<Tform1> main;
    bool lastLoginOpen = false;
    bool lastLoginRemembered = false;
    FakeDialogs dialogs;
};

// The first day: the program is started in a program folder without a database
// or settings file, the administrator changes the shipped password, and the
// following starts take only the new one (and the remembered login after it).
TEST_F(ScenarioTest, FirstStartPasswordChangeAndRememberedLoginAcrossRestarts)
{
    ASSERT_FALSE(QFileInfo::exists(home->file(QStringLiteral("data/data.db"))));
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    EXPECT_TRUE(lastLoginOpen);
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("data/data.db"))));
    EXPECT_EQ(main->OperatorPanel->text(), QStringLiteral("操作员：sa"));
    EXPECT_EQ(main->Label1->text(), QStringLiteral("婚纱服装租赁")) << "the shop's name under the shipped picture";
    EXPECT_EQ(ini(settings::dl_bcmm), QStringLiteral("T"));

    Tggmm* password = open<Tggmm>(QStringLiteral("XT_MM"));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->windowTitle(), QStringLiteral("修改密码 :sa"));
    password->LabeledEdit_OLD->setText(QStringLiteral("806"));
    password->LabeledEdit_NEW->setText(QStringLiteral("婚纱2026"));
    password->LabeledEdit_V->setText(QStringLiteral("婚纱2026"));
    click(*password, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("密码修改成功！"));
    click(*password, QStringLiteral("BitBtn2"));
    dialogs.clear();
    stop(Answer::No);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/星期四.bak")))) << "the weekday copy";

    // Second start: the remembered login went with the old password.
    dialogs.clear();
    EXPECT_FALSE(start(QString(), QStringLiteral("806")));
    EXPECT_FALSE(lastLoginRemembered);
    EXPECT_EQ(dialogs.lastText(), WrongPassword);
    dialogs.clear();
    ASSERT_TRUE(start(QString(), QStringLiteral("婚纱2026")));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("000"));
    QFile::remove(home->file(QStringLiteral("backup/星期四.bak")));
    stop();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/星期四.bak")))) << "the weekday copy again";

    // Third start: "记住密码" was ticked, so no password is typed.
    ASSERT_TRUE(start(QString(), QString(), true));
    EXPECT_TRUE(lastLoginRemembered);
    EXPECT_EQ(dm().login.CurrentUserName, QStringLiteral("sa"));
    EXPECT_EQ(ini(settings::dl_cs), QStringLiteral("3"));
    stop();
}

// The administrator gives a new employee a few menu items and no export right;
// the employee's own login then offers exactly those items.
TEST_F(ScenarioTest, RightsGivenInTheEditorAreWhatTheEmployeeGetsAtLogin)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    // The employee as an older employee list stored it: the password in clear.
    db().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM) VALUES ('001', '小王', 'xw', '123')"));

    TGGQX* rights = open<TGGQX>(QStringLiteral("XT_QXSZ"));
    ASSERT_NE(rights, nullptr);
    EXPECT_EQ(rights->loadedCode(), QStringLiteral("000")) << "the editor opens on the current operator";
    ASSERT_TRUE(rights->selectEmployee(QStringLiteral("001")));
    EXPECT_EQ(rights->loadedCode(), QStringLiteral("001"));
    const QStringList given{QStringLiteral("XT_ZTBF"), QStringLiteral("XT_XTSZ"), QStringLiteral("XT_MM"),
                            QStringLiteral("JC_GSXX"), QStringLiteral("YW_XSD")};
    for (QListWidget* list : rights->CheckListBox)
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    for (const QString& item : given) {
        int g = 0, p = 0;
        ASSERT_TRUE(FindMenuItem(item, &g, &p));
        rights->CheckListBox[g - 1]->item(p)->setCheckState(Qt::Checked);
    }
    for (QCheckBox* box : rights->C5)
        box->setChecked(false);
    rights->C5[0]->setChecked(true);  // 10
    click(*rights, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    click(*rights, QStringLiteral("SpeedButton3"));
    QApplication::processEvents();
    EXPECT_TRUE(main->MenuItemEnabled(QStringLiteral("XT_QXSZ"))) << "the administrator keeps every item";
    EXPECT_TRUE(main->MenuItemEnabled(QStringLiteral("XT_CSH")));
    stop();

    ASSERT_TRUE(start(QStringLiteral("xw"), QStringLiteral("123")));
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
    EXPECT_EQ(main->OperatorPanel->text(), QStringLiteral("操作员：小王"));
    // Exactly the granted items that have a window.
    const std::set<QString> expected{QStringLiteral("XT_ZTBF"), QStringLiteral("XT_XTSZ"), QStringLiteral("XT_MM"),
                                     QStringLiteral("JC_GSXX"), QStringLiteral("YW_XSD")};
    EXPECT_EQ(enabledItems(), expected);
    main->ClickMenuItem(QStringLiteral("XT_QXSZ"));
    main->ShowImportExport();
    EXPECT_TRUE(main->menuItem(QStringLiteral("XT_DRDC"))->isVisible());
    main->ClickMenuItem(QStringLiteral("XT_DRDC"));
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("XT_QXSZ")), nullptr);
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("XT_DRDC")), nullptr);
    EXPECT_FALSE(LoginHasRight(QStringLiteral("18")));
    EXPECT_TRUE(LoginHasRight(QStringLiteral("10")));

    // No export right: refused before any file is asked for.
    report::MemoryDataSet list;
    list.addField({QStringLiteral("BM"), QStringLiteral("编码"), report::FieldType::Text, true, {}});
    list.addRow({QStringLiteral("001")});
    dialogs.clear();
    EXPECT_TRUE(ExportDataSetToExcel(list, QStringLiteral("员工")).isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("您没有导出权！")});

    // The employee's clear password now lives as a hash and the employee can change it.
    const QString stored = db().scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '001'")).toString();
    EXPECT_NE(stored, QStringLiteral("123"));
    Tggmm* password = open<Tggmm>(QStringLiteral("XT_MM"));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->windowTitle(), QStringLiteral("修改密码 :小王"));
    password->LabeledEdit_OLD->setText(QStringLiteral("123"));
    password->LabeledEdit_NEW->setText(QStringLiteral("456"));
    password->LabeledEdit_V->setText(QStringLiteral("456"));
    click(*password, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("密码修改成功！"));
    bool legacy = true;
    EXPECT_TRUE(VerifyPassword(db().scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '001'")).toString(),
                               QStringLiteral("456"), &legacy));
    EXPECT_TRUE(VerifyPassword(db().scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString(),
                               QStringLiteral("806"), &legacy))
        << "the administrator's password is untouched";
    stop();

    // The administrator's own login is not disturbed by the employee's remembered login.
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("000"));
    EXPECT_TRUE(main->MenuItemEnabled(QStringLiteral("XT_QXSZ")));
    stop();
}

// Settings saved in the settings window change the numbering at once, without
// a new login, and survive the next start.
TEST_F(ScenarioTest, SettingsWindowSwitchesShortNumbersAtOnceAndForTheNextStart)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Sale), QStringLiteral("2026011500000001"));
    QWidget* settingsWindow = open<QWidget>(QStringLiteral("XT_XTSZ"));
    ASSERT_NE(settingsWindow, nullptr);
    auto* shortNumbers = child<QCheckBox>(*settingsWindow, "CheckBox10");
    auto* wash = child<QCheckBox>(*settingsWindow, "CheckBox11");
    ASSERT_TRUE(shortNumbers && wash);
    EXPECT_FALSE(shortNumbers->isChecked());
    shortNumbers->setChecked(true);
    wash->setChecked(true);
    auto* save = settingsWindow->findChild<QWidget*>(QStringLiteral("SpeedButton2"));
    ASSERT_NE(save, nullptr);
    QMetaObject::invokeMethod(save, "click");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(dm().login.ShortNumberMode, QStringLiteral("T"));
    EXPECT_EQ(dm().login.WashAfterReturn, QStringLiteral("T"));
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Sale), QStringLiteral("202601150001"));

    // The drawer is tried with what the page shows, before anything is saved,
    // and afterwards an approval's drawer goes where the saved page said.
    home->write(QStringLiteral("drawer-tried"), "");
    home->write(QStringLiteral("drawer-saved"), "");
    child<QComboBox>(*settingsWindow, "ComboBox_QXFS")->setCurrentText(QStringLiteral("LPT1"));
    child<QComboBox>(*settingsWindow, "ComboBox_QXKZF")->setCurrentText(QStringLiteral("07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"));
    child<QLineEdit>(*settingsWindow, "Edit_LPT1")->setText(home->file(QStringLiteral("drawer-tried")));
    dialogs.clear();
    child<QPushButton>(*settingsWindow, "BitBtn1")->click();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(fileBytes(home->file(QStringLiteral("drawer-tried"))), QByteArray("\x1B\x70\x00\x64\x96", 5));
    EXPECT_NE(ini(settings::xsd_tcqx1), QStringLiteral("LPT1")) << "a try saves nothing";
    EXPECT_NE(ini(settings::dev_LPT1), home->file(QStringLiteral("drawer-tried")));
    child<QLineEdit>(*settingsWindow, "Edit_LPT1")->setText(home->file(QStringLiteral("drawer-saved")));
    QMetaObject::invokeMethod(save, "click");
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    OpenCashDrawerFromSettings();
    EXPECT_EQ(fileBytes(home->file(QStringLiteral("drawer-saved"))), QByteArray("\x1B\x70\x00\x64\x96", 5));
    EXPECT_EQ(fileBytes(home->file(QStringLiteral("drawer-tried"))).size(), 5) << "the tried device is not used again";
    stop();

    // The settings file keeps the login's keys: the remembered login still works.
    ASSERT_TRUE(start(QString(), QString(), true));
    EXPECT_TRUE(lastLoginRemembered);
    EXPECT_EQ(dm().login.ShortNumberMode, QStringLiteral("T"));
    EXPECT_EQ(dm().login.WashAfterReturn, QStringLiteral("T"));
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Rental), QStringLiteral("202601150001"));
    stop();
}

// The company window's name, picture and backup folder reach the main window
// and the backup of the close question.
TEST_F(ScenarioTest, CompanyWindowChangesHeadingBackgroundAndBackupFolder)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    EXPECT_EQ(main->backgroundPicture(), ResolvePath(QStringLiteral("image.jpg")));

    QTemporaryDir elsewhere;
    const QString chosenPicture = elsewhere.path() + QStringLiteral("/店面.png");
    writePicture(chosenPicture, Qt::red);
    const QString folder = elsewhere.path() + QStringLiteral("/备份");
    ASSERT_TRUE(QDir().mkpath(folder));

    auto* company = open<TBM_GSXX>(QStringLiteral("JC_GSXX"));
    ASSERT_NE(company, nullptr);
    child<QLineEdit>(*company, "GSMC")->setText(QStringLiteral("玫瑰婚纱馆"));
    dialogs.answerFile(chosenPicture);
    click(*company, QStringLiteral("Image1"));
    EXPECT_EQ(child<QLineEdit>(*company, "Edit1")->text(), QStringLiteral("店面.png"));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("店面.png")))) << "copied into the program folder";
    dialogs.answerFile(folder);
    click(*company, QStringLiteral("Image2"));
    dialogs.clear();
    ASSERT_TRUE(click(*company, QStringLiteral("BitBtn1")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("保存成功！    ")});
    CloseHostWindow(company);
    QApplication::processEvents();
    EXPECT_EQ(main->Label1->text(), QStringLiteral("玫瑰婚纱馆"));
    EXPECT_EQ(main->backgroundPicture(), home->file(QStringLiteral("店面.png")));
    EXPECT_EQ(CompanyBackupFolder(db()), folder);

    dialogs.clear();
    stop(Answer::Yes);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/20260115.bak"))) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/星期四.bak")));
    EXPECT_FALSE(QFileInfo::exists(home->file(QStringLiteral("backup/20260115.bak"))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});

    // The next start shows the shop's own look straight away.
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    EXPECT_EQ(main->Label1->text(), QStringLiteral("玫瑰婚纱馆"));
    EXPECT_EQ(main->backgroundPicture(), home->file(QStringLiteral("店面.png")));
    stop();
}

// A backup taken from the menu, then all data initialised, then the backup
// restored: every row is back and the logins still work.
TEST_F(ScenarioTest, BackupInitialiseAllRestoreGivesEverythingBack)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    db().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZJF, SYJF, DXJF) VALUES ('0001', '李小姐', 100, 50, 50, 0)"));
    db().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM) VALUES ('001', '小王', 'xw', ?)"),
              {HashPassword(QStringLiteral("123"))});
    const QString number = NextDocumentNumber(db(), DocumentType::Sale);
    db().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHBM) VALUES (?, '2026-01-15', '0001')"), {number});
    CommitDocumentNumber(db(), DocumentType::Sale, number);
    const QStringList tables{QStringLiteral("bm_kh"), QStringLiteral("bm_yg"), QStringLiteral("xsd_zb"),
                             QStringLiteral("bm_ghs"), QStringLiteral("GG_XZ"), QStringLiteral("bm_gsxx")};
    QHash<QString, QStringList> before;
    for (const QString& t : tables)
        before[t] = tableRows(db(), t);

    const QString backupName = home->file(QStringLiteral("backup/before-init"));
    dialogs.answerFile(backupName);
    click(*main, QStringLiteral("BitBtn5"));  // 账套备份
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(QFileInfo::exists(backupName + QStringLiteral(".bak")));

    auto* init = open<TCSH>(QStringLiteral("XT_CSH"));
    ASSERT_NE(init, nullptr);
    click(*init, QStringLiteral("BitBtn4"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套初始化！"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM bm_kh")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM xsd_zb")).toInt(), 0);
    init->close();

    dialogs.answerFile(backupName + QStringLiteral(".bak"));
    main->ClickMenuItem(QStringLiteral("XT_ZTHF"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    for (const QString& t : tables)
        EXPECT_EQ(tableRows(db(), t).join(QLatin1Char('\n')).toStdString(),
                  before[t].join(QLatin1Char('\n')).toStdString())
            << t.toStdString();
    // Numbering goes on after the restored counter.
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Sale), QStringLiteral("2026011500000002"));
    stop();

    ASSERT_TRUE(start(QStringLiteral("xw"), QStringLiteral("123")));
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
    stop();
}

// The upgrade run twice on a current database changes nothing that matters:
// the login, the templates and the counters stay as they were.
TEST_F(ScenarioTest, UpgradeTwiceThenTheShopStillWorks)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    const QStringList tables{QStringLiteral("bm_yg"), QStringLiteral("gg_dj"), QStringLiteral("bm_kh"),
                             QStringLiteral("bm_gsxx"), QStringLiteral("gg_xtb")};
    QHash<QString, QStringList> before;
    for (const QString& t : tables)
        before[t] = tableRows(db(), t);
    auto* upgrade = open<Tup>(QStringLiteral("XT_ZTSJ"));
    ASSERT_NE(upgrade, nullptr);
    click(*upgrade, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套升级成功！"));
    upgrade->close();
    upgrade = open<Tup>(QStringLiteral("XT_ZTSJ"));
    ASSERT_NE(upgrade, nullptr);
    click(*upgrade, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套升级成功！"));
    for (const QString& t : tables)
        EXPECT_EQ(tableRows(db(), t).join(QLatin1Char('\n')).toStdString(),
                  before[t].join(QLatin1Char('\n')).toStdString())
            << t.toStdString();
    stop();
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Sale), QStringLiteral("2026011500000001"));
    stop();
}

// Every table exported, all data initialised, then imported again replacing
// what is there: the rows are identical and the shop goes on working.
TEST_F(ScenarioTest, ExportInitialiseReplaceImportRoundTrip)
{
    for (const char* format : {"Dat", "Excel"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
        db().exec(QStringLiteral("DELETE FROM bm_kh WHERE BM <> '999'"));
        db().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, DH, ZHYE, ZJF, SYJF, DXJF, ZK) "
                                 "VALUES ('0001', '李小姐', '13800000000', 100.5, 50, 50, 0, 0.85)"));
        db().exec(QStringLiteral("INSERT OR IGNORE INTO bm_yg (BM, MC, DLMC, MM) VALUES ('001', '小王', 'xw', ?)"),
                  {HashPassword(QStringLiteral("123"))});
        db().exec(QStringLiteral("DELETE FROM bm_sp"));
        db().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LSJ) VALUES ('0101', '白色婚纱', 1999.9)"));
        const QString number = NextDocumentNumber(db(), DocumentType::Sale);
        db().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHBM, ZJE) VALUES (?, '2026-01-15', '0001', 1999.9)"),
                  {number});
        CommitDocumentNumber(db(), DocumentType::Sale, number);
        QStringList tables;
        {
            Statement st = db().prepare(QStringLiteral("SELECT MC FROM gg_xtb ORDER BY rowid"));
            while (st.step())
                tables << st.value(0).toString();
        }
        QHash<QString, QStringList> before[2];
        for (const QString& t : tables) {
            before[0][t] = tableRows(db(), t);
            before[1][t] = tableRows(db(), t, true);
        }
        auto tableRowsBefore = [](QHash<QString, QStringList>* all, const QString& t, bool excel) {
            return all[excel ? 1 : 0][t].join(QLatin1Char('\n')).toStdString();
        };

        const QString folder = home->file(QStringLiteral("transfer-") + QLatin1String(format));
        ASSERT_TRUE(QDir().mkpath(folder));
        main->ShowImportExport();
        auto* transfer = open<TGGDC>(QStringLiteral("XT_DRDC"));
        ASSERT_NE(transfer, nullptr);
        transfer->LabeledEdit1->setText(folder);
        transfer->Export->setChecked(true);
        (QLatin1String(format) == QLatin1String("Dat") ? transfer->FormatDat : transfer->FormatExcel)->setChecked(true);
        click(*transfer, QStringLiteral("SpeedButton1"));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("导出成功！"));

        auto* init = open<TCSH>(QStringLiteral("XT_CSH"));
        ASSERT_NE(init, nullptr);
        click(*init, QStringLiteral("BitBtn4"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM bm_sp")).toInt(), 0);
        init->close();

        transfer->ImportReplace->setChecked(true);
        click(*transfer, QStringLiteral("SpeedButton1"));
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("导入成功！"));
        // A sheet has no empty text: its blank cell comes back as a missing value.
        const bool excel = QLatin1String(format) == QLatin1String("Excel");
        for (const QString& t : tables)
            EXPECT_EQ(tableRows(db(), t, excel).join(QLatin1Char('\n')).toStdString(),
                      tableRowsBefore(before, t, excel))
                << t.toStdString();
        EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Sale).right(5), QStringLiteral("00002"));
        transfer->close();
        stop();

        ASSERT_TRUE(start(QStringLiteral("xw"), QStringLiteral("123")));
        EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
        stop();
        // The next round starts from a fresh folder's database again.
        QFile::remove(home->file(QStringLiteral("data/data.db")));
        QFile::remove(home->file(QStringLiteral("Default.ini")));
    }
}

// The SQL console, reached from the company window, changes the company row;
// the company window opened afterwards shows the change.
TEST_F(ScenarioTest, SqlConsoleChangeShowsInTheCompanyWindow)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    auto* console = qobject_cast<TSQL_YJ*>(StartupDialog(QStringLiteral("TSQL_YJ")));
    ASSERT_NE(console, nullptr);
    console->Memo1->setPlainText(QStringLiteral("update bm_gsxx set DH = '0571-88886666', GSMC = '百合婚纱'"));
    click(*console, QStringLiteral("BitBtn3"));  // 执 行
    dialogs.clear();
    console->Memo1->setPlainText(QStringLiteral("select GSMC, DH from bm_gsxx"));
    click(*console, QStringLiteral("BitBtn3"));  // 执 行
    EXPECT_TRUE(console->Memo2->toPlainText().contains(QStringLiteral("百合婚纱"))) << console->Memo2->toPlainText().toStdString();

    auto* company = open<TBM_GSXX>(QStringLiteral("JC_GSXX"));
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(child<QLineEdit>(*company, "GSMC")->text(), QStringLiteral("百合婚纱"));
    EXPECT_EQ(child<QLineEdit>(*company, "DH")->text(), QStringLiteral("0571-88886666"));
    CloseHostWindow(company);
    QApplication::processEvents();
    EXPECT_EQ(main->Label1->text(), QStringLiteral("百合婚纱"));

    // An employee forgot the password: the administrator sets a new one in the
    // console, the employee logs in with it, and it is kept as a hash from then on.
    db().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM) VALUES ('001', '小王', 'xw', ?)"),
              {HashPassword(QStringLiteral("forgotten"))});
    console->Memo1->setPlainText(QStringLiteral("update bm_yg set MM = '2468' where BM = '001'"));
    click(*console, QStringLiteral("BitBtn3"));  // 执 行
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("操作成功！"));
    stop();
    ASSERT_TRUE(start(QStringLiteral("xw"), QStringLiteral("2468")));
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
    bool legacy = true;
    EXPECT_TRUE(VerifyPassword(db().scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '001'")).toString(),
                               QStringLiteral("2468"), &legacy));
    EXPECT_FALSE(legacy);
    stop();
}

// Two operators share the till: the remembered login of one never opens the
// program for the other, whatever name is typed over it.
TEST_F(ScenarioTest, RememberedLoginNeverOpensAnotherOperator)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    db().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4) "
                             "VALUES ('001', '小王', 'xw', ?, 'null', 'null', 'null', 'null')"),
              {HashPassword(QStringLiteral("123"))});
    stop();
    ASSERT_TRUE(start(QStringLiteral("xw"), QStringLiteral("123")));
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
    EXPECT_TRUE(enabledItems().empty()) << "an employee with no menu rights";
    stop();

    dialogs.clear();
    EXPECT_FALSE(start(QStringLiteral("sa"), QString(), true));
    EXPECT_TRUE(lastLoginRemembered);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "nothing was typed: the box is emptied without an error";
    EXPECT_TRUE(dm().login.CurrentUserCode.isEmpty());
    dm().reset();
    Tdl::ResetLoginFailureCount();
    dialogs.clear();
    ASSERT_TRUE(start(QString(), QString(), true));
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("001"));
    stop();
}

// The rights editor used by an employee on their own row: the menu follows
// when the editor closes.
TEST_F(ScenarioTest, EmployeeRemovingOwnMenuItemLosesItWhenTheEditorCloses)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    int g = 0, rightsPos = 0, passwordPos = 0;
    ASSERT_TRUE(FindMenuItem(QStringLiteral("XT_QXSZ"), &g, &rightsPos));
    ASSERT_TRUE(FindMenuItem(QStringLiteral("XT_MM"), &g, &passwordPos));
    const QString group1 = MenuRightCode(1, rightsPos) + QLatin1Char(',') + MenuRightCode(1, passwordPos) + QLatin1Char(',');
    db().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4) "
                             "VALUES ('001', '小王', 'xw', ?, ?, 'null', 'null', 'null')"),
              {HashPassword(QStringLiteral("123")), group1});
    stop();

    ASSERT_TRUE(start(QStringLiteral("xw"), QStringLiteral("123")));
    EXPECT_EQ(enabledItems(), (std::set<QString>{QStringLiteral("XT_QXSZ"), QStringLiteral("XT_MM")}));
    auto* rights = open<TGGQX>(QStringLiteral("XT_QXSZ"));
    ASSERT_NE(rights, nullptr);
    EXPECT_EQ(rights->loadedCode(), QStringLiteral("001"));
    EXPECT_EQ(rights->CheckListBox[0]->item(passwordPos)->checkState(), Qt::Checked);
    EXPECT_EQ(rights->CheckListBox[1]->item(0)->checkState(), Qt::Unchecked);
    rights->CheckListBox[0]->item(passwordPos)->setCheckState(Qt::Unchecked);
    click(*rights, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_TRUE(main->MenuItemEnabled(QStringLiteral("XT_MM"))) << "not before the editor closes";
    click(*rights, QStringLiteral("SpeedButton3"));
    QApplication::processEvents();
    EXPECT_EQ(enabledItems(), std::set<QString>{QStringLiteral("XT_QXSZ")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT QX2 FROM bm_yg WHERE BM = '001'")).toString(), QStringLiteral("null"));
    stop();
}

// The backup folder of the company record disappears (a removed stick): the
// close falls back to the program's own backup folder and says so once.
TEST_F(ScenarioTest, VanishedBackupFolderFallsBackToTheProgramFolder)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    auto stick = std::make_unique<QTemporaryDir>();
    auto* company = open<TBM_GSXX>(QStringLiteral("JC_GSXX"));
    ASSERT_NE(company, nullptr);
    dialogs.answerFile(stick->path());
    click(*company, QStringLiteral("Image2"));
    dialogs.clear();
    ASSERT_TRUE(click(*company, QStringLiteral("BitBtn1")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("保存成功！    ")});
    CloseHostWindow(company);
    QApplication::processEvents();
    EXPECT_EQ(CompanyBackupFolder(db()), stick->path());
    stick.reset();
    EXPECT_EQ(CompanyBackupFolder(db()), QString());

    dialogs.clear();
    stop(Answer::Yes);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"),
                                            QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\"")}));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/20260115.bak"))));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/星期四.bak"))));
}

// A restore of a file that is no backup fails and leaves the shop as it was;
// a compact afterwards keeps every row and the login.
TEST_F(ScenarioTest, FailedRestoreAndCompactKeepTheShopWorking)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    db().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('0001', '李小姐')"));
    const QStringList before = tableRows(db(), QStringLiteral("bm_kh"));
    for (const QString& notABackup : {home->file(QStringLiteral("Default.ini")), home->file(QStringLiteral("image.jpg")),
                                      home->file(QStringLiteral("no-such.bak"))}) {
        SCOPED_TRACE(notABackup.toStdString());
        dialogs.answerFile(notABackup);
        main->ClickMenuItem(QStringLiteral("XT_ZTHF"));
        EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("恢复失败，请重试!"));
        ASSERT_TRUE(dm().connected());
        EXPECT_EQ(tableRows(db(), QStringLiteral("bm_kh")), before);
    }
    dialogs.answer(Answer::Yes);
    main->ClickMenuItem(QStringLiteral("XT_YSXF"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套压缩修复成功！"));
    EXPECT_EQ(tableRows(db(), QStringLiteral("bm_kh")), before);
    stop();
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    EXPECT_EQ(tableRows(db(), QStringLiteral("bm_kh")), before);
    stop();
}

// The program is closed while the company window is open on a record whose
// picture is missing: the close asks only the backup question.
TEST_F(ScenarioTest, ClosingWithTheCompanyWindowOpenAsksOnlyTheBackupQuestion)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    db().exec(QStringLiteral("UPDATE bm_gsxx SET LOG = 'gone.jpg'"));
    ASSERT_NE(open<TBM_GSXX>(QStringLiteral("JC_GSXX")), nullptr);
    main->ApplyCompanyLook(home->file(QStringLiteral("image.jpg")), QStringLiteral("婚纱服装租赁"));
    dialogs.clear();
    dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(main->CloseQuery());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});
    EXPECT_EQ(main->Label1->text(), QStringLiteral("婚纱服装租赁")) << "the look stays until the window closes";
    EXPECT_NE(WindowRegistry::instance().live(QStringLiteral("JC_GSXX")), nullptr) << "still open after Cancel";
    dialogs.clear();
    stop(Answer::No);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});
}

// The shop's database file of an older program is put into the program folder
// (or the program itself was updated): the next start brings it up to date,
// keeps a copy of it as it was, and the shop logs in and works as before.
TEST_F(ScenarioTest, OlderDatabaseFileIsBroughtUpToDateAtStart)
{
    const QString path = home->file(QStringLiteral("data/data.db"));
    ASSERT_TRUE(QDir().mkpath(home->file(QStringLiteral("data"))));
    {
        Database::Options options;
        options.path = path;
        options.key = DefaultDatabaseKey();
        auto old = Database::create(options);
        old->execScript(QStringLiteral(
            "CREATE TABLE bm_yg (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT COLLATE NOCASE, DLMC TEXT, MM TEXT,"
            " QX1 TEXT, QX2 TEXT, QX3 TEXT, QX4 TEXT, QXQT TEXT);"
            "CREATE TABLE bm_sp (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT, LSJ REAL);"
            "CREATE TABLE bm_kh (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT, ZHYE REAL, ZHQK REAL);"
            "CREATE TABLE kc_kcdtb (SPBM TEXT, SCPH TEXT, SCPH1 TEXT, KCSL REAL);"
            "CREATE TABLE gg_dj (DM TEXT, MC TEXT, DZ TEXT);"
            "CREATE TABLE bm_gsxx (GSMC TEXT, LOG TEXT);"
            "INSERT INTO bm_yg (BM, MC, DLMC, MM, QXQT) VALUES ('000', 'sa', 'sa', '806', 'QX-10,18,');"
            "INSERT INTO bm_sp (BM, MC, LSJ) VALUES ('A01', '婚纱', 1999.5);"
            "INSERT INTO bm_kh (BM, MC, ZHYE, ZHQK) VALUES ('999', '普通客户', 0, 12.5);"
            "INSERT INTO bm_gsxx (GSMC, LOG) VALUES ('老店', 'image.jpg');"));
    }
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806"))) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lastLoginOpen);
    EXPECT_EQ(SchemaVersion(db()), CurrentSchemaVersion());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MC FROM bm_sp WHERE BM = 'A01'")).toString(), QStringLiteral("婚纱"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM = '999'")).toDouble(), 12.5);
    EXPECT_EQ(main->Label1->text(), QStringLiteral("老店"));
    EXPECT_GT(db().scalar(QStringLiteral("SELECT count(*) FROM gg_xtb")).toInt(), 0) << "the transfer list came with it";
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Sale), QStringLiteral("2026011500000001"));
    // The file as it was is kept beside the database.
    const QStringList copies = QDir(home->file(QStringLiteral("data"))).entryList({QStringLiteral("*.bak")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
    stop();

    // The remembered login of that start works on the upgraded file.
    ASSERT_TRUE(start(QString(), QString(), true));
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("000"));
    stop();
}

// Every copy works on the database as a later start opens it (not only on the
// one made fresh at the first start): the menu's backup, the close's dated and
// weekday copies, and the restore of such a copy.
TEST_F(ScenarioTest, BackupsAndRestoreWorkOnADatabaseOpenedAtALaterStart)
{
    // No backup folder in the company record: the close says so and uses the program's.
    const QStringList closeWithoutBackupFolder{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？"),
                                               QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\"")};
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    stop();
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    db().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('0001', '李小姐')"));
    dialogs.clear();
    dialogs.answerFile(home->file(QStringLiteral("backup/menu")));
    click(*main, QStringLiteral("BitBtn5"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("备份成功！"));
    db().exec(QStringLiteral("DELETE FROM bm_kh WHERE BM = '0001'"));
    dialogs.answerFile(home->file(QStringLiteral("backup/menu.bak")));
    main->ClickMenuItem(QStringLiteral("XT_ZTHF"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MC FROM bm_kh WHERE BM = '0001'")).toString(), QStringLiteral("李小姐"));
    dialogs.clear();
    stop(Answer::Yes);
    EXPECT_EQ(dialogs.texts(), closeWithoutBackupFolder);
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/20260115.bak"))));
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/星期四.bak"))));

    // The restored database, opened by the next start, copies as well.
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    main->ClickMenuItem(QStringLiteral("XT_YSXF"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("帐套压缩修复成功！"));
    QFile::remove(home->file(QStringLiteral("backup/20260115.bak")));
    dialogs.clear();
    stop(Answer::Yes);
    EXPECT_EQ(dialogs.texts(), closeWithoutBackupFolder);
    EXPECT_TRUE(QFileInfo::exists(home->file(QStringLiteral("backup/20260115.bak"))));
}

// A second till shares the first one's database file: what the first stored
// (the company, an employee) is there, the employee logs in, and that till's
// close copies the shared database into its own backup folder.
TEST_F(ScenarioTest, SecondTillWorksOnTheSharedDatabase)
{
    ASSERT_TRUE(start(QStringLiteral("sa"), QStringLiteral("806")));
    db().exec(QStringLiteral("UPDATE bm_gsxx SET GSMC = '玫瑰婚纱馆'"));
    db().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4) "
                             "VALUES ('001', '小王', 'xw', ?, '', 'null', 'null', 'null')"),
              {HashPassword(QStringLiteral("123"))});
    stop();
    const QString shared = home->file(QStringLiteral("data/data.db"));

    // The second till's own program folder.
    TempProgramDir secondTill;
    QDir().mkpath(secondTill.file(QStringLiteral("backup")));
    writePicture(secondTill.file(QStringLiteral("image.jpg")), Qt::white);
    secondTill.write(QStringLiteral("Default.ini"),
                     QStringLiteral("[dbdz]\nsfdz=T\nTdbdz=%1\n").arg(shared).toUtf8());
    ASSERT_TRUE(start(QStringLiteral("xw"), QStringLiteral("123")));
    EXPECT_TRUE(db().options().shared);
    EXPECT_EQ(db().options().path, shared);
    EXPECT_FALSE(QFileInfo::exists(secondTill.file(QStringLiteral("data/data.db")))) << "no local database is made";
    EXPECT_EQ(main->Label1->text(), QStringLiteral("玫瑰婚纱馆"));
    EXPECT_TRUE(main->MenuItemEnabled(QStringLiteral("XT_MM")));
    EXPECT_FALSE(main->MenuItemEnabled(QStringLiteral("JC_GSXX")));
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Sale), QStringLiteral("2026011500100001"));
    dialogs.clear();
    stop(Answer::Yes);
    EXPECT_TRUE(QFileInfo::exists(secondTill.file(QStringLiteral("backup/20260115.bak"))))
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(secondTill.file(QStringLiteral("backup/星期四.bak"))));

    // The shared file missing (the other machine is off): no login, and no new empty database.
    QFile::rename(shared, shared + QStringLiteral(".away"));
    dialogs.clear();
    EXPECT_FALSE(start(QStringLiteral("xw"), QStringLiteral("123")));
    EXPECT_FALSE(lastLoginOpen);
    EXPECT_FALSE(QFileInfo::exists(shared));
    EXPECT_FALSE(dialogs.shown().isEmpty());
}

}  // namespace zq::test

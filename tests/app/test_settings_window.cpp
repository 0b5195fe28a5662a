// The settings file's catalogue and the settings window "系统设置".
#include "data_module.h"
#include "device_settings.h"
#include "devices/fake_devices.h"
#include "settings/ini_file.h"
#include "settings_catalog.h"
#include "windows/settings_windows.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tbmsz.h"
#include "windows/tform1.h"
#include "window_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QToolButton>

#include <map>

namespace zq::test {

namespace {

// Builds the case-folded name used to compare catalogue entries: section and key are both
// lowercased and joined by a slash, so "XSD" with "srtxS" gives "xsd/srtxs", the same as "xsd"
// with "SRTXS".
QString key(const SettingKey& k)
{
    return QString::fromUtf8(k.section).toLower() + QLatin1Char('/') + QString::fromUtf8(k.key).toLower();
}

// Shows the widget and makes it the active window, then waits until it really is active, so that
// focus changes and key clicks in the tests reach its children.
void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

}  // namespace

// ---------------------------------------------------------------------------
// The catalogue of keys

TEST(SettingsCatalog, HoldsEveryKeyOfTheFileWithItsDefaults)
{
    // One row of the expected catalogue: `readers` is the default every reading call falls back
    // to, and `window` is the default the settings window shows when the key is missing; an empty
    // string marks a value with no default text.
    struct Expected {
        const char* section;
        const char* key;
        const char* readers;
        const char* window;
    };
    // Section, key, the default every reader passes, the settings window's own.
    const Expected table[] = {
        {"dl", "user", "sa", "sa"},          {"dl", "mm", "806", "806"},
        {"dl", "bcmm", "T", "T"},            {"dl", "srtx", "T", "T"},
        {"dl", "cs", "0", "0"},              {"dbdz", "sfdz", "F", "F"},
        {"dbdz", "Tdbdz", "T", "T"},         {"xsd", "yl", "F", "T"},
        {"xsd", "skdy", "F", "T"},           {"xsd", "gdxp", "F", "F"},
        {"xsd", "zdkd", "F", "T"},           {"xsd", "qk", "T", "T"},
        {"xsd", "tcqx", "F", "F"},           {"xsd", "NOFKC", "F", "F"},
        {"xsd", "dyqx", "F", "F"},           {"xsd", "KH_SK", "F", "F"},
        {"xsd", "DDH", "F", "F"},            {"xsd", "CZQX", "F", "F"},
        {"xsd", "JSJF", "0", "1"},           {"xsd", "tcqx1", "F", ""},
        {"xsd", "tcqx2", "F", ""},           {"xsd", "tcqx3", "F", ""},
        {"xsd", "tcqxFS", "F", "1"},         {"xsd", "GXXH", "", ""},
        {"xsd", "GXDK", "", ""},             {"xsd", "YLTP", "F", "F"},
        {"xsd", "ML", "不抹零", "不抹零"},   {"xsd", "TSJ", "0", "0"},
        {"xsd", "dyld1", "F", "F"},          {"xsd", "dyld2", "F", "F"},
        {"xsd", "dyld1_DZ", "F", "F"},       {"xsd", "dyld2_DZ", "F", "F"},
        {"XSD", "srtxS", "30", "30"},        {"SP", "TM", "18", "18"},
        {"RKD", "TCM", "T", "T"},            {"CZGHD", "SFFS", "计次收费", "计次收费"},
        {"dc", "tlj", "a", "a"},             {"dxqf", "UserNameEdt", "", ""},
        {"dxqf", "PwdMsk", "", ""},          {"dxqf", "GSMM", "Zelqua软件", "Zelqua软件"},
        {"dxqf", "ts", "1", "1"},            {"dxqf", "T_SRTS", "7", "7"},
        {"dxqf", "T_SRLR", "生日快乐", "生日快乐"}, {"dxqf", "T_ZD", "F", "F"},
        {"dxqf", "T_SRTSRQ", "2010-01-01", "2010-01-01"},
    };
    // Maps each case-folded name to its catalogue entry, so the table below can be matched without
    // caring about the case of either side.
    std::map<QString, SettingKey> catalogue;
    // Every catalogue entry must fold to a name not seen before; `emplace` reports false on a
    // second entry, such as "xsd/jsjf" listed twice under different cases.
    for (const SettingKey& k : AllSettingKeys())
        EXPECT_TRUE(catalogue.emplace(key(k), k).second) << "twice in the catalogue: " << key(k).toStdString();
    for (const Expected& e : table) {
        // Folds the table's own section and key the same way `key` does, so a row written as
        // "XSD"/"srtxS" still finds its entry.
        const QString name = QString::fromUtf8(e.section).toLower() + QLatin1Char('/') + QString::fromUtf8(e.key).toLower();
        auto it = catalogue.find(name);
        // `ASSERT_NE` stops the test at the first missing row, because the lines after it
        // dereference the iterator.
        ASSERT_NE(it, catalogue.end()) << "missing " << name.toStdString();
        // Rows such as xsd/yl ("F" for readers, "T" for the window) check that the two defaults
        // are kept apart rather than merged into one value.
        EXPECT_STREQ(it->second.defaultValue, e.readers) << name.toStdString();
        EXPECT_STREQ(it->second.windowDefault, e.window) << name.toStdString();
    }
}

// Covers both directions of case: a write under one spelling must be found under another, and a
// file with foreign spelling must still be read and updated in place.
TEST(SettingsCatalog, KeysAreCaseBlindInBothDirections)
{
    // Gives the test its own program folder, so `SettingsPath` and `home.write` both refer to a
    // Default.ini that no other test touches.
    TempProgramDir home;
    // The settings window writes `jsjf`; the add-member dialog reads `JSJF`.
    ASSERT_TRUE(WriteSetting(settings::xsd_jsjf, QStringLiteral("25")));
    // `xsd_jsjf` and `xsd_JSJF` differ only in case, so reading one after writing the other proves
    // the lookup ignores case.
    EXPECT_EQ(ReadSetting(settings::xsd_JSJF), QStringLiteral("25"));
    // A file written with other cases still answers, and a write replaces the key in place.
    home.write(QStringLiteral("Default.ini"), "[XSD]\nJSJF=7\nSRTXS=60\n");
    EXPECT_EQ(ReadSetting(settings::xsd_jsjf), QStringLiteral("7"));
    EXPECT_EQ(ReadSetting(settings::xsd_srtxS), QStringLiteral("60"));
    ASSERT_TRUE(WriteSetting(settings::xsd_jsjf, QStringLiteral("8")));
    const IniFile file(SettingsPath());
    // After the write the section still holds exactly the two keys, in their original spelling and
    // order, so "JSJF" was replaced in place rather than a lower-case "jsjf" being added.
    EXPECT_EQ(file.keys(QStringLiteral("xsd")), (QStringList{QStringLiteral("JSJF"), QStringLiteral("SRTXS")}));
    EXPECT_EQ(ReadSetting(settings::xsd_JSJF), QStringLiteral("8"));
}

// ---------------------------------------------------------------------------
// The settings window

class SettingsWindowTest : public ::testing::Test {
protected:
    // Resets the shared data module before and after each test, so login and drawer values set by
    // one test never show up in another.
    void SetUp() override { dm().reset(); }
    void TearDown() override { dm().reset(); }
    // Each test gets a fresh folder; the settings file is absent unless a test writes it.
    TempProgramDir home;
    // Records every dialog the window would show, and supplies the answers, so no test blocks on a
    // real message box.
    FakeDialogs dialogs;
};

// With no settings file, every control must show the window column of the catalogue table, e.g.
// CheckBox1 to CheckBox3 ticked because yl, skdy and zdkd default to "T" there.
TEST_F(SettingsWindowTest, MissingFileShowsTheWindowsDefaults)
{
    TBMSZ w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(w.size(), QSize(491, 326));
    const std::pair<const char*, bool> checks[] = {
        {"CheckBox1", true},   {"CheckBox2", true},  {"CheckBox3", true},  {"CheckBox_XP", false},
        {"CheckBox5", false},  {"CheckBox6", false}, {"CheckBox9", false}, {"CheckBox7", false},
        {"CheckBox10", false}, {"CheckBox11", false},
    };
    for (auto [name, ticked] : checks)
        EXPECT_EQ(child<QCheckBox>(w, name)->isChecked(), ticked) << name;
    // CheckBox4 is present in the window but hidden.
    EXPECT_TRUE(child<QCheckBox>(w, "CheckBox4")->isHidden());
    // The three drawer combos come out empty because tcqx1, tcqx2 and tcqx3 have an empty window
    // default.
    const std::pair<const char*, const char*> combos[] = {
        {"ComboBox_QXFS", ""}, {"ComboBox_QXBTL", ""}, {"ComboBox_QXKZF", ""},
        {"ComboBox_GX_XH", ""}, {"ComboBox_GX_DK", ""},
    };
    for (auto [name, text] : combos)
        EXPECT_EQ(child<QComboBox>(w, name)->currentText(), QString::fromUtf8(text)) << name;
    // QXFST shows "1" from tcqxFS and JF shows "1" from JSJF, both window defaults, even though
    // readers default JSJF to "0"; the device paths are defaults of the device settings, not of
    // the catalogue table.
    const std::pair<const char*, const char*> edits[] = {
        {"QXFST", "1"},  {"JF", "1"}, {"TMWS", "18"}, {"Edit_LPT1", "/dev/usb/lp0"}, {"Edit_LPT2", "/dev/usb/lp1"},
        {"Edit_ReceiptQueue", ""}, {"Edit_COM1", "/dev/ttyS0"}, {"Edit_COM6", "/dev/ttyS5"},
    };
    for (auto [name, text] : edits)
        EXPECT_EQ(child<QLineEdit>(w, name)->text(), QString::fromUtf8(text)) << name;
    // The item counts pin the lists the combos are filled with, so adding or dropping a choice
    // shows up here.
    EXPECT_EQ(child<QComboBox>(w, "ComboBox_QXKZF")->count(), 7);
    EXPECT_EQ(child<QComboBox>(w, "ComboBox_QXFS")->count(), 10);
    // Nothing was written by opening the window.
    EXPECT_FALSE(QFile::exists(SettingsPath()));
    // What a new installation shows is accepted when the box is left.
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    showActive(w);
    // Focusing JF and then tabbing to TMWS triggers the check that runs when the points box is
    // left; the shown default "1" must pass without any dialog.
    child<QLineEdit>(w, "JF")->setFocus();
    child<QLineEdit>(w, "TMWS")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(child<QLineEdit>(w, "JF")->text(), QStringLiteral("1"));
}

// Runs the start-up step that writes the window's ticks into a new folder, then checks that
// readers and window agree before anyone has pressed save.
TEST_F(SettingsWindowTest, AFreshFolderDoesWhatTheWindowShowsBeforeTheFirstSave)
{
    // The start of the program on a new folder, then the window and every reader.
    WriteShownTicksInEffect();
    // The window is built after the start-up step, so it reads the values that step wrote rather
    // than its own defaults.
    TBMSZ w;
    // Links each tick box to the key it stands for; the same pairs explain later tests, e.g.
    // CheckBox10 is DDH and CheckBox11 is CZQX.
    const std::pair<const char*, SettingKey> ticks[] = {
        {"CheckBox1", settings::xsd_yl},   {"CheckBox2", settings::xsd_skdy}, {"CheckBox3", settings::xsd_zdkd},
        {"CheckBox_XP", settings::xsd_gdxp}, {"CheckBox5", settings::xsd_tcqx}, {"CheckBox6", settings::xsd_NOFKC},
        {"CheckBox9", settings::xsd_KH_SK}, {"CheckBox7", settings::xsd_dyqx}, {"CheckBox10", settings::xsd_DDH},
        {"CheckBox11", settings::xsd_CZQX},
    };
    for (const auto& [name, setting] : ticks)
        EXPECT_EQ(SettingIsT(setting), child<QCheckBox>(w, name)->isChecked()) << name;
    // yl, skdy and zdkd are the keys whose readers' default "F" differs from the window's "T", so
    // these three checks show the start-up step actually wrote them.
    EXPECT_TRUE(SettingIsT(settings::xsd_yl));
    EXPECT_TRUE(SettingIsT(settings::xsd_skdy));
    EXPECT_TRUE(SettingIsT(settings::xsd_zdkd));

    // A choice the shop saved is never overwritten at a later start.
    ASSERT_TRUE(WriteSetting(settings::xsd_yl, QStringLiteral("F")));
    WriteShownTicksInEffect();
    EXPECT_FALSE(SettingIsT(settings::xsd_yl));
    EXPECT_TRUE(SettingIsT(settings::xsd_zdkd));
}

// Reads a file whose section and key names mix cases, checking that each value lands in its
// control.
TEST_F(SettingsWindowTest, ShowsWhatTheFileHoldsWhateverTheCaseOfItsNames)
{
    // The `[DEVICES]` section gives LPT1 and the receipt queue but not LPT2, so LPT2 must keep its
    // default path.
    home.write(QStringLiteral("Default.ini"),
               "[XSD]\nYL=F\nskdy=F\nZDKD=F\ngdxp=T\nTCQX=T\nnofkc=T\nDYQX=T\nkh_sk=T\nddh=T\nczqx=T\nqk=F\n"
               "jsjf=25\nTCQX1=COM3\nTcqx2=9600\ntcqx3=02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)\ntcqxfs=0\n"
               "gxxh=DIY PD-LED8\ngxdk=COM2\n[sp]\ntm=13\n[DEVICES]\nlpt1=/dev/lp9\nreceiptqueue=receipts\n");
    TBMSZ w;
    for (const char* name : {"CheckBox_XP", "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox9", "CheckBox10",
                             "CheckBox11"})
        EXPECT_TRUE(child<QCheckBox>(w, name)->isChecked()) << name;
    // yl, skdy and zdkd are "F" in the file, so those boxes are cleared even though the window's
    // defaults would tick them; CheckBox4 is expected unticked as well.
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
        EXPECT_FALSE(child<QCheckBox>(w, name)->isChecked()) << name;
    EXPECT_EQ(child<QLineEdit>(w, "JF")->text(), QStringLiteral("25"));
    EXPECT_EQ(child<QComboBox>(w, "ComboBox_QXFS")->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(child<QComboBox>(w, "ComboBox_QXBTL")->currentText(), QStringLiteral("9600"));
    // The whole command string, punctuation included, goes into the combo text unchanged.
    EXPECT_EQ(child<QComboBox>(w, "ComboBox_QXKZF")->currentText(),
              QStringLiteral("02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)"));
    EXPECT_EQ(child<QLineEdit>(w, "QXFST")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLineEdit>(w, "TMWS")->text(), QStringLiteral("13"));
    EXPECT_EQ(child<QComboBox>(w, "ComboBox_GX_XH")->currentText(), QStringLiteral("DIY PD-LED8"));
    EXPECT_EQ(child<QComboBox>(w, "ComboBox_GX_DK")->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(child<QLineEdit>(w, "Edit_LPT1")->text(), QStringLiteral("/dev/lp9"));
    EXPECT_EQ(child<QLineEdit>(w, "Edit_LPT2")->text(), QStringLiteral("/dev/usb/lp1"));
    EXPECT_EQ(child<QLineEdit>(w, "Edit_ReceiptQueue")->text(), QStringLiteral("receipts"));
}

// Changes most controls, saves, then checks both the file and a second window, so a value the
// window shows but does not save, or saves but does not read back, fails here.
TEST_F(SettingsWindowTest, SavingWritesEveryKeyAndAReopenedWindowShowsThem)
{
    // Before the first save a document's print button (readers' default) previews,
    // while the window shows "不预览直接打印" ticked.
    EXPECT_FALSE(SettingIsT(settings::xsd_yl));
    {
        // The window lives in its own block so it is destroyed before the file is inspected and a
        // new window is opened.
        TBMSZ w;
        child<QCheckBox>(w, "CheckBox3")->setChecked(false);
        child<QCheckBox>(w, "CheckBox_XP")->setChecked(true);
        child<QCheckBox>(w, "CheckBox5")->setChecked(true);
        child<QCheckBox>(w, "CheckBox6")->setChecked(true);
        child<QCheckBox>(w, "CheckBox9")->setChecked(true);
        child<QCheckBox>(w, "CheckBox2")->setChecked(false);
        child<QCheckBox>(w, "CheckBox7")->setChecked(true);
        child<QCheckBox>(w, "CheckBox11")->setChecked(true);
        child<QComboBox>(w, "ComboBox_QXFS")->setCurrentText(QStringLiteral("指令"));
        child<QComboBox>(w, "ComboBox_QXBTL")->setCurrentText(QStringLiteral("19200"));
        child<QComboBox>(w, "ComboBox_QXKZF")->setCurrentText(QStringLiteral("/usr/bin/drawer --open 1"));
        child<QLineEdit>(w, "QXFST")->setText(QStringLiteral("2"));
        child<QLineEdit>(w, "JF")->setText(QStringLiteral("50"));
        child<QLineEdit>(w, "TMWS")->setText(QStringLiteral("13"));
        child<QComboBox>(w, "ComboBox_GX_XH")->setCurrentText(QStringLiteral("LANPOS IC-851"));
        child<QComboBox>(w, "ComboBox_GX_DK")->setCurrentText(QStringLiteral("COM2"));
        child<QLineEdit>(w, "Edit_LPT1")->setText(QStringLiteral("/dev/usb/lp3"));
        child<QLineEdit>(w, "Edit_LPT2")->setText(QStringLiteral("/dev/lp0"));
        child<QLineEdit>(w, "Edit_ReceiptQueue")->setText(QStringLiteral("小票机"));
        child<QLineEdit>(w, "Edit_COM3")->setText(QStringLiteral("/dev/ttyUSB0"));
        // SpeedButton2 is the save button; exactly one dialog, the success message, must follow.
        child<QToolButton>(w, "SpeedButton2")->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    const IniFile file(SettingsPath());
    // Keys the window did not touch are still written with what it showed, e.g. qk "T", yl "T",
    // DDH "F" and COM1's default "/dev/ttyS0", so every key lands in the file on the first save.
    const std::pair<SettingKey, const char*> expected[] = {
        {settings::xsd_zdkd, "F"},     {settings::xsd_gdxp, "T"},    {settings::xsd_tcqx, "T"},
        {settings::xsd_NOFKC, "T"},    {settings::xsd_KH_SK, "T"},   {settings::xsd_qk, "T"},
        {settings::xsd_yl, "T"},       {settings::xsd_skdy, "F"},    {settings::xsd_dyqx, "T"},
        {settings::xsd_DDH, "F"},      {settings::xsd_CZQX, "T"},    {settings::xsd_JSJF, "50"},
        {settings::xsd_tcqx1, "指令"}, {settings::xsd_tcqx2, "19200"}, {settings::xsd_tcqx3, "/usr/bin/drawer --open 1"},
        {settings::xsd_tcqxFS, "2"},   {settings::SP_TM, "13"},      {settings::xsd_GXXH, "LANPOS IC-851"},
        {settings::xsd_GXDK, "COM2"},  {settings::dev_LPT1, "/dev/usb/lp3"}, {settings::dev_LPT2, "/dev/lp0"},
        {settings::dev_ReceiptQueue, "小票机"}, {settings::dev_COM3, "/dev/ttyUSB0"}, {settings::dev_COM1, "/dev/ttyS0"},
    };
    for (const auto& [k, value] : expected) {
        // Each key must really exist in the file, not just read back through a default, before its
        // value is compared.
        EXPECT_TRUE(file.hasKey(QString::fromUtf8(k.section), QString::fromUtf8(k.key))) << key(k).toStdString();
        // This overload reads the value from the already loaded `file` rather than reopening the
        // settings file.
        EXPECT_EQ(ReadSetting(file, k), QString::fromUtf8(value)) << key(k).toStdString();
    }
    // The introducer points are written under the window's own spelling.
    EXPECT_TRUE(file.keys(QStringLiteral("xsd")).contains(QStringLiteral("jsjf")));
    // Every other reader now agrees with what the window showed.
    EXPECT_TRUE(SettingIsT(settings::xsd_yl));

    // A new window reads only the file, so these checks show each saved value loads back into the
    // control it came from.
    TBMSZ again;
    EXPECT_FALSE(child<QCheckBox>(again, "CheckBox3")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(again, "CheckBox_XP")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(again, "CheckBox2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(again, "CheckBox11")->isChecked());
    EXPECT_EQ(child<QComboBox>(again, "ComboBox_QXFS")->currentText(), QStringLiteral("指令"));
    EXPECT_EQ(child<QComboBox>(again, "ComboBox_QXKZF")->currentText(), QStringLiteral("/usr/bin/drawer --open 1"));
    EXPECT_EQ(child<QLineEdit>(again, "JF")->text(), QStringLiteral("50"));
    EXPECT_EQ(child<QLineEdit>(again, "TMWS")->text(), QStringLiteral("13"));
    EXPECT_EQ(child<QLineEdit>(again, "Edit_ReceiptQueue")->text(), QStringLiteral("小票机"));
    EXPECT_EQ(child<QLineEdit>(again, "Edit_COM3")->text(), QStringLiteral("/dev/ttyUSB0"));
    // The saved COM3 mapping is used at once, and the port name is matched without regard to case.
    EXPECT_EQ(DevicePortTarget(QStringLiteral("com3")), QStringLiteral("/dev/ttyUSB0"));
}

// Saving over a key spelled "JSJF" must update that key rather than add a second, lower-case one.
TEST_F(SettingsWindowTest, SavingOverAnUpperCaseKeyKeepsOneKey)
{
    home.write(QStringLiteral("Default.ini"), "[xsd]\nJSJF=5\n");
    TBMSZ w;
    child<QLineEdit>(w, "JF")->setText(QStringLiteral("20"));
    ASSERT_TRUE(click(w, QStringLiteral("SpeedButton2")));
    ASSERT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    const QStringList keys = IniFile(SettingsPath()).keys(QStringLiteral("xsd"));
    // Filtering without regard to case counts every spelling of the key; exactly one must remain.
    EXPECT_EQ(keys.filter(QStringLiteral("jsjf"), Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(ReadSetting(settings::xsd_JSJF), QStringLiteral("20"));
}

// A save also pushes some values into the live login data, so the running program follows them
// without signing in again.
TEST_F(SettingsWindowTest, SavingAppliesShortNumbersWashingAndTheDisplayAtOnce)
{
    // Starts from a different display model and port, so the checks below can only pass if the
    // save overwrote them.
    dm().login.DisplayModel = QStringLiteral("无顾显");
    dm().login.DisplayPort = QStringLiteral("COM1");
    TBMSZ w;
    child<QCheckBox>(w, "CheckBox10")->setChecked(true);
    child<QCheckBox>(w, "CheckBox11")->setChecked(true);
    child<QComboBox>(w, "ComboBox_GX_XH")->setCurrentText(QStringLiteral("DIY PD-LED8"));
    child<QComboBox>(w, "ComboBox_GX_DK")->setCurrentText(QStringLiteral("COM2"));
    ASSERT_TRUE(click(w, QStringLiteral("SpeedButton2")));
    ASSERT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    // CheckBox10 (DDH) drives `ShortNumberMode` and CheckBox11 (CZQX) drives `WashAfterReturn`,
    // each as "T" or "F".
    EXPECT_EQ(dm().login.ShortNumberMode, QStringLiteral("T"));
    EXPECT_EQ(dm().login.WashAfterReturn, QStringLiteral("T"));
    // The customer display follows the settings without a new login.
    EXPECT_EQ(dm().login.DisplayModel, QStringLiteral("DIY PD-LED8"));
    EXPECT_EQ(dm().login.DisplayPort, QStringLiteral("COM2"));

    // Only CheckBox10 is cleared, so the second save must change `ShortNumberMode` and leave
    // `WashAfterReturn` as it was.
    child<QCheckBox>(w, "CheckBox10")->setChecked(false);
    ASSERT_TRUE(click(w, QStringLiteral("SpeedButton2")));
    ASSERT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(dm().login.ShortNumberMode, QStringLiteral("F"));
    EXPECT_EQ(dm().login.WashAfterReturn, QStringLiteral("T"));
}

// Runs the check made when the points box loses focus over good and bad input, including whether
// focus is sent back to the box.
TEST_F(SettingsWindowTest, LeavingThePointsBoxChecksTheRange)
{
    // `refused` means the warning is shown and the text is reset to "1"; `focusBack` means focus
    // returns to the box after the warning.
    struct Case {
        const char* typed;
        bool refused;
        bool focusBack;
    };
    // Whole numbers outside 1..10000 ("0", "20000", "-3") are refused and get focus back; text
    // that is no whole number ("abc", "", "2.5") is refused and focus stays where it went; 1,
    // 10000 and 300 pass unchanged.
    const Case cases[] = {
        {"0", true, true},     {"20000", true, true}, {"-3", true, true}, {"abc", true, false},
        {"", true, false},     {"2.5", true, false},  {"1", false, false}, {"10000", false, false},
        {"300", false, false},
    };
    TBMSZ w;
    auto* jf = child<QLineEdit>(w, "JF");
    auto* tm = child<QLineEdit>(w, "TMWS");
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    showActive(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the recorded dialogs so each case sees only its own warning.
        dialogs.clear();
        jf->setFocus();
        // The check only runs on leaving, so the box must really hold focus before text is put in.
        ASSERT_TRUE(jf->hasFocus());
        jf->setText(QString::fromUtf8(c.typed));
        // The tab reason imitates a person moving on with the keyboard, which is what triggers the
        // check.
        tm->setFocus(Qt::TabFocusReason);  // leaving the box as a person would
        if (c.refused) {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请输入1至10000之间的整数！")});
            EXPECT_EQ(jf->text(), QStringLiteral("1"));
        } else {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_EQ(jf->text(), QString::fromUtf8(c.typed));
        }
        EXPECT_EQ(jf->hasFocus(), c.focusBack);
    }
}

// The same range check also runs at save time, and a refused value stops the save before anything
// is written.
TEST_F(SettingsWindowTest, SavingRefusesPointsThatAreNoWholeNumber)
{
    TBMSZ w;
    for (const char* typed : {"abc", "", "20000"}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        child<QLineEdit>(w, "JF")->setText(QString::fromUtf8(typed));
        child<QToolButton>(w, "SpeedButton2")->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请输入1至10000之间的整数！")});
        EXPECT_EQ(child<QLineEdit>(w, "JF")->text(), QStringLiteral("1"));
        // No settings file exists after a refused save, because the folder started without one and
        // nothing was written.
        EXPECT_FALSE(QFile::exists(SettingsPath()));
    }
    // The missing key's 0 ("no points") may be saved as it is.
    dialogs.clear();
    // "0" is refused when the box is left but accepted at save time, so a value equal to the
    // readers' default can still be stored.
    child<QLineEdit>(w, "JF")->setText(QStringLiteral("0"));
    ASSERT_TRUE(click(w, QStringLiteral("SpeedButton2")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(ReadSetting(settings::xsd_JSJF), QStringLiteral("0"));
}

// Makes the settings file impossible to write and checks the window reports an error instead of
// success.
TEST_F(SettingsWindowTest, AFileThatCannotBeWrittenIsNotReportedAsSaved)
{
    // A folder created at the file's path makes opening the file for writing fail.
    ASSERT_TRUE(QDir().mkpath(SettingsPath()));  // a folder where the file should be
    TBMSZ w;
    ASSERT_TRUE(click(w, QStringLiteral("SpeedButton2")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("设置文件无法写入")));
    // The failure is shown with the error icon, unlike the warnings of the range check.
    EXPECT_EQ(dialogs.shown().first().icon, MsgIcon::Error);
}

// The drawer test button takes the port, baud, command and mode straight from the page, sends them
// to the device, and leaves the file alone.
TEST_F(SettingsWindowTest, DrawerTestTakesTheValuesOnScreenAndSavesNothing)
{
    // The file holds different drawer values, so the checks can tell whether the test used the
    // screen or the file, and whether it wrote anything back.
    home.write(QStringLiteral("Default.ini"), "[xsd]\ntcqx1=COM1\ntcqx2=4800\ntcqx3=01\ntcqxFS=1\n");
    const QString pulse02 = QStringLiteral("02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)");
    struct Case {
        QString port, baud, command, mode;
        QStringList printed;  // "kind target bytes" of the raw printer's jobs
        QStringList serial;   // the serial port's calls
        QStringList started;  // programs started
    };
    // One case per kind of target: the printer driver gives a job on the default printer, LPT2 a
    // job on that port, COM3 a serial open, send and close, and "指令" starts the given program.
    const Case cases[] = {
        {QStringLiteral("打印机驱动"), QStringLiteral("9600"), pulse02, QStringLiteral("0"),
         {QStringLiteral("default  1B 70 00 80 80")}, {}, {}},
        {QStringLiteral("LPT2"), QString(), QString(), QStringLiteral("1"),
         {QStringLiteral("port LPT2 1B 70 00 32 C8")}, {}, {}},
        {QStringLiteral("COM3"), QStringLiteral("9600"), pulse02, QStringLiteral("1"), {},
         {QStringLiteral("com_init(3,9600)"), QStringLiteral("com_send(1B 70 00 11 08)"), QStringLiteral("com_rest()")}, {}},
        {QStringLiteral("指令"), QString(), QStringLiteral("/usr/local/bin/kassenlade --open"), QStringLiteral("1"), {}, {},
         {QStringLiteral("/usr/local/bin/kassenlade --open")}},
    };
    // Fresh fakes and a fresh window for each case, so calls recorded by one case are not seen in
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        FakeRawPrinter printer;
        FakeSerialPort serial;
        FakeProgramStarter starter;
        TBMSZ w;
        child<QComboBox>(w, "ComboBox_QXFS")->setCurrentText(c.port);
        child<QComboBox>(w, "ComboBox_QXBTL")->setCurrentText(c.baud);
        child<QComboBox>(w, "ComboBox_QXKZF")->setCurrentText(c.command);
        child<QLineEdit>(w, "QXFST")->setText(c.mode);
        child<QPushButton>(w, "BitBtn1")->click();

        // The on-screen values are copied into the shared drawer data before the drawer is opened.
        EXPECT_EQ(dm().drawer.DrawerPort, c.port);
        EXPECT_EQ(dm().drawer.DrawerBaud, c.baud);
        EXPECT_EQ(dm().drawer.DrawerCommand, c.command);
        EXPECT_EQ(dm().drawer.DrawerDriverMode, c.mode);
        QStringList printed;
        // Turns each recorded job into "kind target bytes"; a default-printer job has an empty
        // target, which is why its expected text has two spaces.
        for (const FakeRawPrinter::Job& job : printer.jobs)
            printed << (job.kind == FakeRawPrinter::Kind::Port ? QStringLiteral("port ") : QStringLiteral("default "))
                           + job.target + QLatin1Char(' ') + HexBytes(job.data);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(serial.calls, c.serial);
        EXPECT_EQ(starter.started, c.started);
        // A drawer test that reaches the device shows no dialog at all.
        EXPECT_TRUE(dialogs.shown().isEmpty());
    }
    // Nothing of it was saved.
    EXPECT_EQ(ReadSetting(settings::xsd_tcqx1), QStringLiteral("COM1"));
    EXPECT_EQ(ReadSetting(settings::xsd_tcqx2), QStringLiteral("4800"));
    EXPECT_EQ(ReadSetting(settings::xsd_tcqx3), QStringLiteral("01"));
    EXPECT_EQ(ReadSetting(settings::xsd_tcqxFS), QStringLiteral("1"));
}

// Drawer tests that cannot reach the device must show a single warning message explaining why.
TEST_F(SettingsWindowTest, DrawerTestShowsWhyTheDrawerCouldNotBeReached)
{
    struct Case {
        const char* port;
        const char* baud;
        // A null `failWith` leaves the fake printer succeeding, so any warning must come from the
        // window itself.
        const char* failWith;  // what the printer layer answers, if anything
    };
    const Case cases[] = {
        {"LPT1", "", "无法打开 /dev/usb/lp0"},
        {"COM2", "", nullptr},  // no baud rate: the number cannot be read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        dialogs.clear();
        FakeRawPrinter printer;
        FakeSerialPort serial;
        if (c.failWith)
            printer.failWith = QString::fromUtf8(c.failWith);
        TBMSZ w;
        child<QComboBox>(w, "ComboBox_QXFS")->setCurrentText(QString::fromUtf8(c.port));
        child<QComboBox>(w, "ComboBox_QXBTL")->setCurrentText(QString::fromUtf8(c.baud));
        child<QPushButton>(w, "BitBtn1")->click();
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().kind, QStringLiteral("message"));
        EXPECT_EQ(dialogs.shown().first().icon, MsgIcon::Warning);
        if (c.failWith)
            EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.failWith));
        else
            EXPECT_FALSE(dialogs.lastText().isEmpty());
        // Neither case may reach the serial port: LPT1 goes to the printer and COM2 stops before
        // sending.
        EXPECT_TRUE(serial.calls.isEmpty());
    }
}

// The drawer test uses the LPT2 path typed on the page over the one saved in the file, and
// restores the saved one afterwards.
TEST_F(SettingsWindowTest, DrawerTestUsesTheDeviceNamedOnScreen)
{
    // The saved mapping names a device that does not exist; the page names a real one.
    home.write(QStringLiteral("Default.ini"), "[devices]\nLPT2=/nonexistent/lp9\n");
    // Creates an empty file to stand for the device, so opening it for writing succeeds and the
    // bytes can be read back.
    home.write(QStringLiteral("drawer-port"), "");
    TBMSZ w;
    child<QComboBox>(w, "ComboBox_QXFS")->setCurrentText(QStringLiteral("LPT2"));
    child<QComboBox>(w, "ComboBox_QXKZF")->setCurrentText(QStringLiteral("07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"));
    // The LPT2 path on the page points at the file just created, not at the saved non-existent
    // device.
    child<QLineEdit>(w, "Edit_LPT2")->setText(home.file(QStringLiteral("drawer-port")));
    child<QPushButton>(w, "BitBtn1")->click();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    QFile port(home.file(QStringLiteral("drawer-port")));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    // The bytes written to the port file must match this expected sequence exactly.
    EXPECT_EQ(HexBytes(port.readAll()), QStringLiteral("1B 70 00 64 96"));
    // Afterwards the ports lead where the settings file says again.
    EXPECT_EQ(PortTarget(QStringLiteral("LPT2")), DefaultPortTarget(QStringLiteral("LPT2")));

    // A device on the page that is not there: its error is shown.
    child<QLineEdit>(w, "Edit_LPT2")->setText(home.file(QStringLiteral("no-such-port")));
    child<QPushButton>(w, "BitBtn1")->click();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().first().icon, MsgIcon::Warning);
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("no-such-port"))));
}

// The exit button closes the window's sub-window when nothing was changed, without asking
// anything.
TEST_F(SettingsWindowTest, ExitClosesTheWindowInTheWorkArea)
{
    QMdiArea area;
    auto* w = new TBMSZ;
    QMdiSubWindow* sub = area.addSubWindow(w);
    // With delete-on-close off, the sub-window outlives the close, so its visibility can still be
    // checked.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->show();
    child<QToolButton>(*w, "SpeedButton1")->click();
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// 退出 with settings changed asks the program's close question: 是 saves and closes, 否
// closes and keeps the file as it was, 取消 keeps the window with what was typed. A window
// without changes, or saved since, closes without a word.
TEST_F(SettingsWindowTest, ExitWithChangesAsksWhetherToSaveThem)
{
    // Collects only the texts of question dialogs, ignoring messages such as the save
    // confirmation.
    const auto questions = [this] {
        QStringList asked;
        for (const ShownDialog& d : dialogs.shown())
            if (d.kind == QLatin1String("ask"))
                asked << d.text;
        return asked;
    };
    struct Case {
        const char* what;
        Answer answer;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"是", Answer::Yes, true, true},
        {"否", Answer::No, true, false},
        {"取消", Answer::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten at the start of each case, so a save made by one answer does not
        // change the starting point of the next.
        home.write(QStringLiteral("Default.ini"), "[xsd]\nzdkd=F\njsjf=1\n");
        dialogs.clear();
        QMdiArea area;
        auto* w = new TBMSZ;
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // The work area must be active so that the key clicks below go to the focused widget.
        showActive(area);
        sub->show();
        auto* sell = child<QCheckBox>(*w, "CheckBox3");
        sell->setFocus(Qt::TabFocusReason);
        // Ticking the box by keyboard, rather than calling `setChecked`, goes through the path by
        // which a person changes a setting, so the window must count it as a change.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(sell->isChecked());
        child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
        // A tab-reason focus makes the line edit select its whole text, so typing "25" replaces
        // the "1" loaded from the file instead of appending to it.
        child<QLineEdit>(*w, "JF")->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));

        // Sets the answer the fake dialog gives to the close question that the exit button raises.
        dialogs.answer(c.answer);
        ASSERT_TRUE(click(*w, QStringLiteral("SpeedButton1")));
        EXPECT_EQ(questions(), QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
        EXPECT_EQ(sub->isVisible(), !c.closes);
        // zdkd starts as "F" and the ticked box would make it "T", so the file only changes when
        // the answer was to save.
        EXPECT_EQ(ReadSetting(settings::xsd_zdkd), QLatin1String(c.saved ? "T" : "F"));
        EXPECT_EQ(ReadSetting(settings::xsd_JSJF), QLatin1String(c.saved ? "25" : "1"));
        if (!c.closes) {
            // On cancel the window keeps what was typed, so nothing the person entered is lost.
            EXPECT_TRUE(sell->isChecked());
            EXPECT_EQ(child<QLineEdit>(*w, "JF")->text(), QStringLiteral("25"));
            // Saved now, the exit has nothing to ask.
            ASSERT_TRUE(click(*w, QStringLiteral("SpeedButton2")));
            dialogs.clear();
            ASSERT_TRUE(click(*w, QStringLiteral("SpeedButton1")));
            EXPECT_TRUE(questions().isEmpty());
            EXPECT_FALSE(sub->isVisible());
        }
    }
}

// Runs with the database set up by the base fixture and clears the window registry afterwards, so
// windows registered in one test are not seen by the next.
class SettingsInMainWindowTest : public DbTest {
protected:
    void TearDown() override
    {
        WindowRegistry::instance().clear();
        DbTest::TearDown();
    }
    FakeDialogs dialogs;
};

TEST_F(SettingsInMainWindowTest, TheMenuItemOpensOneWindowAtTheTopLeft)
{
    WindowRegistry::instance().clear();
    // Registers the settings windows under their menu names; both names must be known to the
    // registry afterwards.
    RegisterSettingsWindows();
    ASSERT_TRUE(WindowRegistry::instance().has(QStringLiteral("XT_XTSZ")));
    ASSERT_TRUE(WindowRegistry::instance().has(QStringLiteral("JC_GSXX")));
    Tform1 main;
    // Applies the menu permissions; the settings item must be enabled before it can be clicked.
    main.SetupQX();
    ASSERT_TRUE(main.MenuItemEnabled(QStringLiteral("XT_XTSZ")));
    main.ClickMenuItem(QStringLiteral("XT_XTSZ"));
    // `live` returns the window currently open under that menu name, or null when none is open.
    auto* w = qobject_cast<TBMSZ*>(WindowRegistry::instance().live(QStringLiteral("XT_XTSZ")));
    ASSERT_NE(w, nullptr);
    // The window's parent is its sub-window, which is placed at the top left of the work area.
    EXPECT_EQ(w->parentWidget()->pos(), QPoint(0, 0));
    EXPECT_EQ(w->size(), QSize(491, 326));
    main.ClickMenuItem(QStringLiteral("XT_XTSZ"));  // a second choice brings the same window forward
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("XT_XTSZ")), w);
    // Exit closes the window; the deletion is deferred, so the posted delete events are run before
    // checking the registry.
    child<QToolButton>(*w, "SpeedButton1")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the window is deleted the registry no longer reports it as open.
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("XT_XTSZ")), nullptr);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

}  // namespace zq::test

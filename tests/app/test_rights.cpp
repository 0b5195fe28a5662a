// Operator rights: the rules of the rights columns, the rights editor and the
// password window.
#include "data_module.h"
#include "login_token.h"
#include "password_hash.h"
#include "rights.h"
#include "settings/ini_file.h"
#include "shell_hooks.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tggmm.h"
#include "windows/tggqx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace zq::test {

// Each row gives an operator code, a rights column's text and a menu item's code, with the verdict
// expected. An empty column allows every item, and "null" allows none. Entries match only as whole
// comma-ended codes, so "3150," does not allow 315 and "411," does not allow 41. Operator 000 is
// allowed whatever its column holds.
TEST(RightsRules, MenuItemAllowedByColumn)
{
    const struct {
        const char* op;
        const char* column;
        const char* code;
        bool allowed;
    } table[] = {
        {"001", "", "315", true},           {"001", "null", "315", false},     {"001", "315,", "315", true},
        {"001", "315,", "316", false},      {"001", "110,111,114,", "111", true}, {"001", "110,111,114,", "113", false},
        {"001", "3150,", "315", false},     {"000", "null", "315", true},      {"000", "310,", "441", true},
        {"001", "411,", "41", false},
    };
    // Each failing row prints its three inputs, so the broken case is named in the output.
    for (const auto& row : table)
        EXPECT_EQ(MenuItemAllowed(QString::fromLatin1(row.op), QString::fromLatin1(row.column), QString::fromLatin1(row.code)),
                  row.allowed)
            << row.op << " " << row.column << " " << row.code;
}

TEST(RightsRules, TextsWrittenByTheEditor)
{
    // Tick index i of group 1 gives code 110+i. Here indexes 0, 1 and 4 give "110,111,114,".
    EXPECT_EQ(MenuRightsText(1, {true, true, false, false, true}), QStringLiteral("110,111,114,"));
    // With nothing ticked, the editor writes "null", not an empty text. An empty text would allow
    // every item.
    EXPECT_EQ(MenuRightsText(2, std::vector<bool>(19, false)), QStringLiteral("null"));
    // Group 4 runs from 410 to 410+31 = 441. Each of its 32 codes is written as four characters,
    // which makes 128.
    const QString all4 = MenuRightsText(4, std::vector<bool>(32, true));
    EXPECT_EQ(all4.size(), 128);
    EXPECT_TRUE(all4.startsWith(QStringLiteral("410,411,")) && all4.endsWith(QStringLiteral("441,")));
    EXPECT_EQ(OtherRightsText({}), QStringLiteral("QX-"));
    // Tick index i of the other rights gives code 10+i. Indexes 0, 2 and 8 give 10, 12 and 18, and
    // no ticks at all leaves just "QX-".
    EXPECT_EQ(OtherRightsText({true, false, true, false, false, false, false, false, true}), QStringLiteral("QX-10,12,18,"));
}

TEST(RightsRules, OtherRightAnywhereInTheText)
{
    EXPECT_TRUE(RightInText(QStringLiteral("QX-10,12,18,"), QStringLiteral("12")));
    EXPECT_FALSE(RightInText(QStringLiteral("QX-10,12,18,"), QStringLiteral("11")));
    // "QX-" and an empty text both hold no right, so no code is found in either.
    EXPECT_FALSE(RightInText(QStringLiteral("QX-"), QStringLiteral("10")));
    EXPECT_FALSE(RightInText(QString(), QStringLiteral("18")));
    // Every pair of codes 10..18 is tried, including a == b, where the text holds one code twice.
    // Each code is found exactly when it is one of the pair, so a code is never matched inside
    // another.
    for (int a = 10; a <= 18; ++a)
        for (int b = 10; b <= 18; ++b) {
            const QString text = QStringLiteral("QX-%1,%2,").arg(a).arg(b);
            for (int c = 10; c <= 18; ++c)
                EXPECT_EQ(RightInText(text, QString::number(c)), c == a || c == b) << text.toStdString() << c;
        }
}

// The fixture has three employees. Employees 001 and 003 share a name, and 002's name holds an
// apostrophe, which is carried unchanged into rows and window titles.
class RightsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The four texts fill QX1 to QX4. For 001, QX1 and QX2 are empty (everything allowed), QX3
        // allows 315 and QX4 allows nothing.
        addEmployee(QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("zs"), {"", "", "315,", "null"},
                    QStringLiteral("QX-10,12,"));
        addEmployee(QStringLiteral("002"), QStringLiteral("李'四"), QStringLiteral("ls"), {"110,", "null", "", ""},
                    QStringLiteral("QX-18,"));
        // A second employee of the same name: rights go by code, never by name.
        addEmployee(QStringLiteral("003"), QStringLiteral("张三"), QStringLiteral("zs2"), {"", "", "", ""},
                    QStringLiteral("QX-11,"));
        // The hook only counts reloads. TearDown clears it, because the lambda captures this and
        // must not outlive the fixture.
        ShellHooks::instance().reloadRights = [this] { ++reloads; };
    }
    void TearDown() override
    {
        ShellHooks::instance().reloadRights = nullptr;
        DbTest::TearDown();
    }
    void addEmployee(const QString& code, const QString& name, const QString& login, const QStringList& qx,
                     const QString& qxqt)
    {
        // The password is stored as plain "pw" plus the code. The password tests use it as the old
        // password, and they expect "PW002" to fail.
        database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4, QXQT) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {code, name, login, QStringLiteral("pw") + code, qx[0], qx[1], qx[2], qx[3], qxqt});
    }
    // The column name is spliced into the query text, since a column cannot be a bound parameter.
    // Only the fixed names used in these tests reach it.
    QVariant column(const QString& code, const QString& name)
    {
        return scalar(QStringLiteral("SELECT %1 FROM bm_yg WHERE BM = ?").arg(name), {code});
    }
    // Reads each row's tick in list order, so it can be compared with a list of expected values.
    static QList<bool> ticks(QListWidget* list)
    {
        QList<bool> result;
        for (int i = 0; i < list->count(); ++i)
            result << (list->item(i)->checkState() == Qt::Checked);
        return result;
    }

    int reloads = 0;
    FakeDialogs dialogs;
};

TEST_F(RightsTest, OperatorRowAndCachedRowAreReadByCode)
{
    // 003 has the same name as 001, so its rights must come from its own "QX-11," and not from
    // 001's "QX-10,12,".
    dm().login.CurrentUserCode = QStringLiteral("003");
    dm().login.CurrentUserName = QStringLiteral("张三");
    EXPECT_TRUE(CurrentOperatorHasRight(QStringLiteral("11")));
    EXPECT_FALSE(CurrentOperatorHasRight(QStringLiteral("10")));
    ReloadSqlQx();
    EXPECT_EQ(SqlQx().BM, QStringLiteral("003"));
    EXPECT_TRUE(SqlQxHasRight(QStringLiteral("11")));
    // The cached row keeps its values until it is reloaded.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-' WHERE BM = '003'"));
    // Only the table changed, so the cached row still answers from its old QXQT.
    EXPECT_TRUE(SqlQxHasRight(QStringLiteral("11")));
    ReloadSqlQx();
    EXPECT_FALSE(SqlQxHasRight(QStringLiteral("11")));
    // An unknown code gives a row with found false, not an error.
    EXPECT_FALSE(ReadOperatorRow(database(), QStringLiteral("777")).found);
    const OperatorRow row = ReadOperatorRow(database(), QStringLiteral("002"));
    EXPECT_EQ(row.MC, QStringLiteral("李'四"));
    // Column texts are read as stored: "null" stays the literal text.
    EXPECT_EQ(row.QX[0], QStringLiteral("110,"));
    EXPECT_EQ(row.QX[1], QStringLiteral("null"));
}

TEST_F(RightsTest, EditorShowsTheCurrentOperatorAndListsEveryItem)
{
    TGGQX editor;
    // With no one chosen, the form loads operator 000, shown as "sa". The combo holds 4 entries,
    // and every box of all four lists is ticked.
    editor.FormShow();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("权限设置"));
    EXPECT_EQ(editor.size(), QSize(761, 379));
    EXPECT_EQ(editor.YG_1->count(), 4);
    EXPECT_EQ(editor.YG_1->currentText(), QStringLiteral("sa"));
    EXPECT_EQ(editor.loadedCode(), QStringLiteral("000"));
    // The list sizes match the code ranges: 13 codes in group 1, 32 codes from 410 to 441 in group
    // 4.
    const int sizes[] = {13, 19, 19, 32};
    for (int g = 0; g < 4; ++g) {
        ASSERT_EQ(editor.CheckListBox[g]->count(), sizes[g]);
        EXPECT_EQ(ticks(editor.CheckListBox[g]), QList<bool>(sizes[g], true)) << "empty columns allow all";
    }
    EXPECT_EQ(editor.CheckListBox[0]->item(3)->text(), QStringLiteral("-"));
    EXPECT_EQ(editor.CheckListBox[3]->item(3)->text(), QStringLiteral("现金日报"));
    EXPECT_EQ(editor.C5[2]->text(), QStringLiteral("单据反审核权"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(RightsTest, EditorRoundTripByCode)
{
    TGGQX editor;
    // Employees are chosen by code. Choosing by name would be ambiguous between 001 and 003.
    ASSERT_TRUE(editor.selectEmployee(QStringLiteral("001")));
    EXPECT_EQ(editor.YG_1->currentText(), QStringLiteral("张三"));
    QList<bool> group3(19, false);
    // QX3 is "315,". Group 3 starts at 310, so 315 is index 5.
    group3[5] = true;
    EXPECT_EQ(ticks(editor.CheckListBox[2]), group3);
    EXPECT_EQ(ticks(editor.CheckListBox[3]), QList<bool>(32, false)) << "\"null\" allows nothing";
    // QXQT "QX-10,12," ticks boxes 10-10 = 0 and 12-10 = 2.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(editor.C5[i]->isChecked(), i == 0 || i == 2) << i;

    // Untick all of group 2, tick one more item of group 3, change the other rights.
    for (int i = 0; i < editor.CheckListBox[1]->count(); ++i)
        editor.CheckListBox[1]->item(i)->setCheckState(Qt::Unchecked);
    editor.CheckListBox[2]->item(0)->setCheckState(Qt::Checked);
    editor.C5[0]->setChecked(false);
    editor.C5[8]->setChecked(true);
    // SpeedButton2 saves the shown ticks into the chosen employee's row.
    click(editor, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示"));

    // QX1 was empty and so was shown all ticked. Saving all ticks writes the full list, 13 codes
    // of 4 characters = 52.
    EXPECT_EQ(column(QStringLiteral("001"), QStringLiteral("QX1")).toString().size(), 13 * 4);
    EXPECT_EQ(column(QStringLiteral("001"), QStringLiteral("QX2")).toString(), QStringLiteral("null"));
    // Index 0 was added to index 5: 310+0 and 310+5.
    EXPECT_EQ(column(QStringLiteral("001"), QStringLiteral("QX3")).toString(), QStringLiteral("310,315,"));
    EXPECT_EQ(column(QStringLiteral("001"), QStringLiteral("QX4")).toString(), QStringLiteral("null"));
    // Box 0 is off, box 2 is still on and box 8 is on, which gives 10+2 and 10+8.
    EXPECT_EQ(column(QStringLiteral("001"), QStringLiteral("QXQT")).toString(), QStringLiteral("QX-12,18,"));
    // The namesake keeps its own rights.
    EXPECT_EQ(column(QStringLiteral("003"), QStringLiteral("QX2")).toString(), QString());
    EXPECT_EQ(column(QStringLiteral("003"), QStringLiteral("QXQT")).toString(), QStringLiteral("QX-11,"));

    // Reloaded from the row: what was saved is shown.
    QList<bool> saved3(19, false);
    // After the save, the editor re-reads the row, so the saved ticks are shown again.
    saved3[0] = saved3[5] = true;
    EXPECT_EQ(ticks(editor.CheckListBox[2]), saved3);

    // The namesake is chosen by its own line and shows its own rights.
    ASSERT_TRUE(editor.selectEmployee(QStringLiteral("003")));
    // 003's "QX-11," is box 1. Box 8, set for 001, does not carry over.
    EXPECT_TRUE(editor.C5[1]->isChecked());
    EXPECT_FALSE(editor.C5[8]->isChecked());
    for (QCheckBox* box : editor.C5)
        box->setChecked(false);
    click(editor, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(column(QStringLiteral("003"), QStringLiteral("QXQT")).toString(), QStringLiteral("QX-"));
    // An all-ticked group is written as the full list, not as empty.
    EXPECT_EQ(column(QStringLiteral("003"), QStringLiteral("QX1")).toString().size(), 13 * 4) << "all ticked stays all";
    EXPECT_EQ(column(QStringLiteral("001"), QStringLiteral("QXQT")).toString(), QStringLiteral("QX-12,18,"));
}

TEST_F(RightsTest, EditorKeepsItsEditsWhenShownAgain)
{
    TGGQX editor;
    // show alone, without FormShow, also loads operator 000.
    editor.show();
    EXPECT_EQ(editor.loadedCode(), QStringLiteral("000"));
    ASSERT_TRUE(editor.selectEmployee(QStringLiteral("001")));
    editor.C5[4]->setChecked(true);
    editor.CheckListBox[2]->item(0)->setCheckState(Qt::Checked);
    // Minimised and restored (the work area hides and shows the window).
    editor.hide();
    editor.show();
    // Hiding and showing keeps the chosen employee and the unsaved ticks. It does not reload 000.
    EXPECT_EQ(editor.loadedCode(), QStringLiteral("001"));
    EXPECT_EQ(editor.YG_1->currentText(), QStringLiteral("张三"));
    EXPECT_TRUE(editor.C5[4]->isChecked());
    EXPECT_EQ(editor.CheckListBox[2]->item(0)->checkState(), Qt::Checked);
}

TEST_F(RightsTest, EditorCloseReloadsTheMenuRights)
{
    auto* editor = new TGGQX;
    // WA_DeleteOnClose frees the window when it closes, so the test never deletes it.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    EXPECT_EQ(reloads, 0);
    // SpeedButton3 must call the reload hook exactly once.
    click(*editor, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(reloads, 1);
}

TEST_F(RightsTest, EditorWithoutNamedEmployeesSaysSo)
{
    database().exec(QStringLiteral("DELETE FROM bm_yg"));
    // The table's only employee has an empty name, so no one can be listed.
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC) VALUES ('009', '')"));
    TGGQX editor;
    // The message comes from the constructor alone, before any show.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工"));
}

class PasswordTest : public RightsTest {
protected:
    void SetUp() override
    {
        RightsTest::SetUp();
        // Passwords are now changed as 002, whose stored password is "pw002".
        dm().login.CurrentUserCode = QStringLiteral("002");
        dm().login.CurrentUserName = QStringLiteral("李'四");
    }
    // Fills the old, new and again boxes, then presses BitBtn1 to submit.
    void change(Tggmm& window, const QString& old, const QString& fresh, const QString& again)
    {
        window.LabeledEdit_OLD->setText(old);
        window.LabeledEdit_NEW->setText(fresh);
        window.LabeledEdit_V->setText(again);
        click(window, QStringLiteral("BitBtn1"));
    }
};

TEST_F(PasswordTest, EveryShowingStartsWithEmptyBoxes)
{
    Tggmm window;
    window.show();
    // "PW002" is the wrong case, so this change fails. The boxes still hold text before the hide.
    change(window, QStringLiteral("PW002"), QStringLiteral("new"), QStringLiteral("new"));
    window.hide();
    window.show();
    for (const char* box : {"LabeledEdit_OLD", "LabeledEdit_NEW", "LabeledEdit_V"})
        EXPECT_TRUE(child<QLineEdit>(window, box)->text().isEmpty()) << box;
}

TEST_F(PasswordTest, MessagesInOrderAndNothingStoredOnAFault)
{
    Tggmm window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("修改密码 :李'四"));
    const struct {
        const char* old;
        const char* fresh;
        const char* again;
        const char* message;
    } table[] = {
        {"PW002", "new", "new", "原密码错！"},
        {"", "new", "new", "原密码错！"},
        {"pw002", "", "", "新密码不能为空！"},
        {"pw002", "新密码", "新密碼", "新密码与验证密码不一致！"},
    };
    for (const auto& row : table) {
        change(window, QString::fromUtf8(row.old), QString::fromUtf8(row.fresh), QString::fromUtf8(row.again));
        EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(row.message));
        EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));
        // After each refused change, the stored password is still the plain "pw002".
        EXPECT_EQ(column(QStringLiteral("002"), QStringLiteral("MM")).toString(), QStringLiteral("pw002"));
    }
}

TEST_F(PasswordTest, SuccessStoresAHashAndEndsTheRememberedLogin)
{
    IniFile ini(home->file(QStringLiteral("Default.ini")));
    // The remembered login is a token for 002 in Default.ini. Its user entry is "LS", while 002's
    // login name is "ls".
    const QString token = IssueLoginToken(database(), QStringLiteral("002"));
    ini.writeString(QStringLiteral("dl"), QStringLiteral("user"), QStringLiteral("LS"));
    ini.writeString(QStringLiteral("dl"), QStringLiteral("mm"), token);

    Tggmm window;
    // Quotes in the new password check that it is bound as a value, not pasted into the SQL.
    const QString fresh = QStringLiteral("新'密\"码");
    change(window, QStringLiteral("pw002"), fresh, fresh);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("密码修改成功！"));
    const QString stored = column(QStringLiteral("002"), QStringLiteral("MM")).toString();
    // The stored value is not the plain text, and it verifies as a non-legacy hash.
    EXPECT_NE(stored, fresh);
    bool legacy = true;
    EXPECT_TRUE(VerifyPassword(stored, fresh, &legacy));
    EXPECT_FALSE(legacy);
    // After the change, 002's DLLP column is null, and the token in the ini file is removed.
    EXPECT_TRUE(column(QStringLiteral("002"), QStringLiteral("DLLP")).isNull());
    EXPECT_EQ(IniFile(home->file(QStringLiteral("Default.ini"))).readString(QStringLiteral("dl"), QStringLiteral("mm")), QString());
    // Other operators are untouched.
    EXPECT_EQ(column(QStringLiteral("001"), QStringLiteral("MM")).toString(), QStringLiteral("pw001"));

    // The window stays, and the new password is the old one of the next change.
    change(window, fresh, QStringLiteral("abc"), QStringLiteral("abc"));
    // The window stays usable, and the password just set serves as the old one here.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("密码修改成功！"));
    // A null pointer is passed where the earlier check asked whether the hash is legacy.
    EXPECT_TRUE(VerifyPassword(column(QStringLiteral("002"), QStringLiteral("MM")).toString(), QStringLiteral("abc"), nullptr));
}

TEST_F(PasswordTest, AnotherOperatorsRememberedLoginStays)
{
    IniFile ini(home->file(QStringLiteral("Default.ini")));
    // The remembered login belongs to 001. Changing 002's password must leave both the ini token
    // and 001's DLLP in place.
    const QString token = IssueLoginToken(database(), QStringLiteral("001"));
    ini.writeString(QStringLiteral("dl"), QStringLiteral("user"), QStringLiteral("zs"));
    ini.writeString(QStringLiteral("dl"), QStringLiteral("mm"), token);
    Tggmm window;
    change(window, QStringLiteral("pw002"), QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("密码修改成功！"));
    EXPECT_EQ(IniFile(home->file(QStringLiteral("Default.ini"))).readString(QStringLiteral("dl"), QStringLiteral("mm")), token);
    EXPECT_FALSE(column(QStringLiteral("001"), QStringLiteral("DLLP")).isNull());
}

}  // namespace zq::test

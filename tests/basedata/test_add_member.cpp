// The add-member dialog as the counter uses it: shown by a document window, filled,
// confirmed, and the new member handed back.
#include "add_member.h"
#include "picker_sinks.h"
#include "settings_catalog.h"
#include "startup.h"
#include "windows/optional_date_edit.h"
#include "windows/pickers.h"
#include "windows/txzkh.h"
#include "windows/ttjkh.h"

#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <optional>

namespace zq {
namespace {

class AddMemberTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A fresh dialog for each test, so boxes filled or codes proposed in one test never carry
        // into the next.
        dialog = std::make_unique<TTJKH>();
    }
    void TearDown() override
    {
        // The dialog goes first, then the sinks: AddMemberSinks is one shared instance, and the
        // tests register callbacks that capture their own locals (`handed`) by reference, so a
        // sink left behind would point into a finished test.
        dialog.reset();
        AddMemberSinks::instance().clear();
        DbTest::TearDown();
    }
    void exec(const QString& sql) { database().exec(sql); }
    // Showing: what a document window's ShowAddMember does, without waiting.
    void show(const QString& tag = QStringLiteral("TXSD"))
    {
        // The tag is set before showing because it chooses which registered sink receives the
        // stored code on confirm.
        dialog->setCallerTag(tag);
        dialog->show();
    }
    QString member(const QString& code, const QString& columns)
    {
        // Only `columns` is spliced into the SQL; the code is bound as a parameter, so codes
        // holding a quote are matched as they are.
        return scalar(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM bm_kh WHERE BM = ?"), {code}).toString();
    }
    int members() { return scalar(QStringLiteral("SELECT count(*) FROM bm_kh")).toInt(); }
    void leaveCodeBox()
    {
        // Focus is put in the code box first, then a FocusOut is sent by hand. This runs the
        // dialog's leave check without needing a real second widget to take focus.
        dialog->Edit_BM->setFocus();
        // Leaving by moving on to the name, as Tab or Enter does.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(dialog->Edit_BM, &out);
    }

    test::FakeDialogs dialogs;
    std::unique_ptr<TTJKH> dialog;
};

TEST_F(AddMemberTest, ShowingEmptiesTheBoxesProposesACodeAndFillsTheIntroducerPoints)
{
    // Stores codes 0001 to 0057, four digits wide: `arg(i, 4, 10, '0')` turns 7 into "0007". The
    // proposal checked below is therefore "0058", one past the highest with the width kept.
    for (int i = 1; i <= 57; ++i)
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM) VALUES (?)"), {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))});
    WriteSetting(settings::xsd_jsjf, QStringLiteral("50"));  // the settings window's spelling
    // Stale values are typed in before showing, so the checks below prove that showing clears the
    // name and birthday.
    dialog->Edit_MC->setText(QStringLiteral("上一位"));
    dialog->T_SR->setDate(QDate(1990, 1, 1));
    show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加会员"));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->Edit_BM->text(), QStringLiteral("0058"));
    EXPECT_EQ(dialog->Edit_MC->text(), QString());
    EXPECT_EQ(dialog->Edit_ZK->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->JF->text(), QStringLiteral("50"));
    EXPECT_FALSE(dialog->T_SR->hasDate());
    // 2026-01-15 is the day the test environment treats as today; the join date defaults to it.
    EXPECT_EQ(dialog->DateTimePicker3->date(), QDate(2026, 1, 15));
    EXPECT_EQ(dialog->DateTimePicker3->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dialog->ComboBox_JG->currentText(), QStringLiteral("原价"));
    EXPECT_EQ(dialog->ComboBox1->currentText(), QStringLiteral("储值卡"));
    EXPECT_EQ(dialog->ComboBox_XB->currentText(), QStringLiteral("男"));
    EXPECT_TRUE(dialog->RadioButton1->isChecked());
    EXPECT_FALSE(dialog->YXQZ->isEnabled());
    // The factor and age boxes take digits and points only.
    QTest::keyClicks(dialog->Edit_LJ, QStringLiteral("2a5."));
    // In "2a5." the letter is dropped and the digits and point stay.
    EXPECT_EQ(dialog->Edit_LJ->text(), QStringLiteral("25."));
}

TEST_F(AddMemberTest, AUsedCodeIsRefusedWhenTheBoxIsLeftAndTheJoinDateGoesBackToToday)
{
    // 'O''1' is SQL for O'1. Typing "o'1" below is found as used, so the lookup ignores case and
    // copes with the quote.
    exec(QStringLiteral("INSERT INTO bm_kh (BM) VALUES ('0001'), ('O''1')"));
    show();
    dialog->DateTimePicker3->setDate(QDate(2025, 3, 3));
    dialog->Edit_BM->setText(QStringLiteral("o'1"));
    leaveCodeBox();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当行会员卡号已存在，请换用别的卡号！"));
    EXPECT_EQ(dialog->Edit_BM->text(), QString());
    // Leaving the code box resets the join date to today whether the code is refused or accepted
    // (compare the 0002 case below).
    EXPECT_EQ(dialog->DateTimePicker3->date(), QDate(2026, 1, 15));
    dialogs.clear();
    dialog->DateTimePicker3->setDate(QDate(2025, 3, 3));
    dialog->Edit_BM->setText(QStringLiteral("0002"));
    leaveCodeBox();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialog->Edit_BM->text(), QStringLiteral("0002"));
    EXPECT_EQ(dialog->DateTimePicker3->date(), QDate(2026, 1, 15));
}

TEST_F(AddMemberTest, ConfirmStoresTheMemberCreditsTheChosenIntroducerAndHandsTheCodeBack)
{
    // Introducer 1203 starts at JSRJF 1, ZJF 20, SYJF 15, DXJF 5. With 50 introducer points set,
    // confirming should give 51, 70, 65 and an unchanged 5.
    exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, JSRJF, ZJF, DXJF, SYJF) VALUES ('1203', '介绍人', 1, 20, 5, 15)"));
    WriteSetting(settings::xsd_JSJF, QStringLiteral("50"));
    QWidget rental;
    QWidget sales;
    QStringList handed;
    // Sinks are keyed by caller tag, each pairing a widget with the callback that receives the new
    // code.
    AddMemberSinks::instance().add(QStringLiteral("TCZGHD"), {&rental, [&handed](const QString& c) { handed << "rental:" + c; }});
    AddMemberSinks::instance().add(QStringLiteral("TXSD"), {&sales, [&handed](const QString& c) { handed << "sales:" + c; }});
    CreateStartupDialogs(nullptr);
    show(QStringLiteral("TCZGHD"));
    // 1204 is proposed because 1203 is the highest code stored.
    EXPECT_EQ(dialog->Edit_BM->text(), QStringLiteral("1204"));
    dialog->Edit_MC->setText(QStringLiteral("新娘"));
    dialog->ComboBox_JG->setCurrentText(QStringLiteral("售价二"));
    dialog->Edit_ZK->setText(QStringLiteral("0.9"));
    dialog->ComboBox1->setCurrentText(QStringLiteral("限时卡"));
    EXPECT_TRUE(dialog->YXQZ->isEnabled());
    dialog->YXQZ->setDate(QDate(2027, 1, 15));
    dialog->RadioButton2->setChecked(true);
    dialog->T_SR->setDate(QDate(1995, 8, 15));
    dialog->T_HQ->setDate(QDate(2026, 5, 1));
    dialog->Edit_DH->setText(QStringLiteral("13900000000"));
    dialog->CheckBox1->setChecked(true);
    // The introducer, chosen in the customer picker.
    QTimer::singleShot(0, dialog.get(), [] {
        Txzkh* picker = CustomerPicker();
        picker->filterBox()->setText(QStringLiteral("1203"));
        picker->recordSet()->setCurrentRow(0);
        QTest::keyClick(picker->grid()->view(), Qt::Key_Plus);
        if (picker->isVisible())
            picker->close();
    });
    test::click(*dialog, QStringLiteral("khxz"));
    EXPECT_EQ(dialog->KHBM->text() + dialog->KHMC->text(), QStringLiteral("1203介绍人"));

    test::click(*dialog, QStringLiteral("BitBtn1"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    // RadioButton2 was checked, so the birthday lands in SRBAK and SR is null ("-"). RQ is today,
    // XB keeps the default 男, and the ticked CheckBox1 stores TSJ 1.
    EXPECT_EQ(member(QStringLiteral("1204"),
                     QStringLiteral("MC||'|'||JG||'|'||ZK||'|'||HYLX||'|'||YXQZ||'|'||ifnull(SR,'-')||'|'||SRBAK||'|'||HQ||'|'||"
                                    "DH||'|'||XB||'|'||RQ||'|'||JSRBM||'|'||JSR||'|'||TSJ")),
              QStringLiteral("新娘|售价二|0.9|限时卡|2027-01-15|-|1995-08-15|2026-05-01|13900000000|男|2026-01-15|1203|介绍人|1"));
    EXPECT_EQ(member(QStringLiteral("1203"), QStringLiteral("JSRJF||'|'||ZJF||'|'||SYJF||'|'||DXJF")), QStringLiteral("51.0|70.0|65.0|5.0"));
    EXPECT_EQ(handed, QStringList{QStringLiteral("rental:1204")});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->storedCode(), std::optional<QString>(QStringLiteral("1204")));

    // Any other tag goes to the sales window.
    for (const char* tag : {"TXSD", "tczghd"}) {
        show(QString::fromLatin1(tag));
        test::click(*dialog, QStringLiteral("BitBtn1"));
    }
    EXPECT_EQ(handed, (QStringList{QStringLiteral("rental:1204"), QStringLiteral("sales:1205"), QStringLiteral("sales:1206")}));
    // A caller whose window is gone gets nothing, and the member is stored all the same.
    AddMemberSinks::instance().add(QStringLiteral("TXSD"), {nullptr, [&handed](const QString& c) { handed << c; }});
    show(QStringLiteral("TXSD"));
    test::click(*dialog, QStringLiteral("BitBtn1"));
    EXPECT_EQ(handed.size(), 3);
    EXPECT_EQ(member(QStringLiteral("1207"), QStringLiteral("count(*)")), QStringLiteral("1"));
}

// The dialog stays on top of the program's windows; the customer picker it opens for the
// introducer comes above it (and stays on top no longer once opened from elsewhere).
TEST_F(AddMemberTest, TheIntroducerPickerComesAboveTheDialogThatStaysOnTop)
{
    show();
    ASSERT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The returned lambda writes `onTop` only while the picker is visible. An empty optional
    // afterwards means the picker never showed.
    auto pickerState = [](std::optional<bool>& onTop) {
        return [&onTop] {
            Txzkh* picker = CustomerPicker();
            if (picker->isVisible())
                onTop = picker->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            picker->close();
        };
    };
    std::optional<bool> onTop;
    QTimer::singleShot(0, dialog.get(), pickerState(onTop));
    test::click(*dialog, QStringLiteral("khxz"));
    ASSERT_TRUE(onTop.has_value()) << "the picker did not show";
    EXPECT_TRUE(*onTop);

    // The dialog is hidden, and the picker is then opened from an ordinary window through
    // ShowCustomerPicker. It must no longer keep the stay-on-top flag it had above the dialog.
    dialog->hide();
    QWidget counter;
    counter.show();
    std::optional<bool> again;
    QTimer::singleShot(0, &counter, pickerState(again));
    ShowCustomerPicker(QStringLiteral("TXSD"));
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(*again);
}

TEST_F(AddMemberTest, AStoredValueCardKeepsNoValidityAndASolarBirthdayGoesToSR)
{
    show();
    dialog->Edit_BM->setText(QStringLiteral("0001"));
    // Choosing 限时卡 enables YXQZ and a date is set. Switching back to 储值卡 disables it, and the
    // stored YXQZ is null despite that date.
    dialog->ComboBox1->setCurrentText(QStringLiteral("限时卡"));
    dialog->YXQZ->setDate(QDate(2027, 1, 1));
    dialog->ComboBox1->setCurrentText(QStringLiteral("储值卡"));
    EXPECT_FALSE(dialog->YXQZ->isEnabled());
    dialog->T_SR->setDate(QDate(1990, 2, 3));
    test::click(*dialog, QStringLiteral("BitBtn1"));
    // With the default RadioButton1, the birthday goes to SR, and SRBAK stays null.
    EXPECT_EQ(member(QStringLiteral("0001"), QStringLiteral("ifnull(YXQZ,'-')||'|'||SR||'|'||ifnull(SRBAK,'-')||'|'||ifnull(HQ,'-')")),
              QStringLiteral("-|1990-02-03|-|-"));
}

TEST_F(AddMemberTest, BadBoxesAreRefusedBeforeAnythingIsStored)
{
    // This member's ZJF of 10 is the value that must still be 10 after every refused case.
    exec(QStringLiteral("INSERT INTO bm_kh (BM, ZJF) VALUES ('0001', 10)"));
    struct Case {
        const char* code;
        const char* factor;
        const char* points;
        const char* message;
        const char* focus;
    };
    // Each case names the message expected and the box that should hold focus afterwards. The
    // points text "5,zjf=0" is refused as a number and changes no stored points.
    const Case cases[] = {
        {"", "1", "50", "请输入会员编码！", "Edit_BM"},
        {"0002", "1", "5,zjf=0", "积分请输入不小于0的数字！", "JF"},
        {"0002", "1", "abc", "积分请输入不小于0的数字！", "JF"},
        {"0002", "1", "-3", "积分请输入不小于0的数字！", "JF"},
        {"0002", "0", "", "折扣率请输入0.1至1的数字！", "Edit_ZK"},
        {"0002", "5", "", "折扣率请输入0.1至1的数字！", "Edit_ZK"},
        {"0002", "1.2.3", "", "折扣率请输入0.1至1的数字！", "Edit_ZK"},
    };
    show();
    dialog->activateWindow();
    // The boxes are refilled for every case, so each refusal comes from that case's own values.
    for (const Case& c : cases) {
        dialog->Edit_BM->setText(QString::fromUtf8(c.code));
        dialog->Edit_ZK->setText(QString::fromLatin1(c.factor));
        dialog->JF->setText(QString::fromLatin1(c.points));
        test::click(*dialog, QStringLiteral("BitBtn1"));
        EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(c.message)) << c.code << c.factor << c.points;
        EXPECT_EQ(dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
        EXPECT_TRUE(dialog->isVisible());
    }
    // Two rows: the member the fixture database already holds (members() is 1 in a test that
    // inserts none) plus 0001.
    EXPECT_EQ(members(), 2);
    EXPECT_EQ(member(QStringLiteral("0001"), QStringLiteral("ZJF")).toDouble(), 10.0);
}

TEST_F(AddMemberTest, TheProposal999FailsAsADuplicateWithoutCreditAndTheDialogStays)
{
    // Stores 001 to 998, three digits wide, so the proposal is 999. The fixture database already
    // has 999 as 普通客户, as the last check shows.
    for (int i = 1; i <= 998; ++i)
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, ZJF) VALUES (?, 0)"), {QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
    QStringList handed;
    QWidget sales;
    AddMemberSinks::instance().add(QStringLiteral("TXSD"), {&sales, [&handed](const QString& c) { handed << c; }});
    show();
    EXPECT_EQ(dialog->Edit_BM->text(), QStringLiteral("999"));
    dialog->KHBM->setText(QStringLiteral("001"));
    dialog->JF->setText(QStringLiteral("50"));
    // The store fails as a duplicate before introducer 001 is credited or any sink is called.
    test::click(*dialog, QStringLiteral("BitBtn1"));
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("会员编码“999”已经存在，请换用别的编码！")))
        << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(member(QStringLiteral("001"), QStringLiteral("ZJF")).toDouble(), 0.0);
    EXPECT_EQ(member(QStringLiteral("999"), QStringLiteral("MC")), QStringLiteral("普通客户"));
}

TEST_F(AddMemberTest, ClearEmptiesTheTextBoxesAndExitStoresNothing)
{
    show();
    dialog->Edit_MC->setText(QStringLiteral("张"));
    dialog->KHBM->setText(QStringLiteral("001"));
    dialog->KHMC->setText(QStringLiteral("介绍人"));
    dialog->Edit_ZK->setText(QStringLiteral("0.5"));
    dialog->ComboBox_XB->setCurrentText(QStringLiteral("女"));
    dialog->T_HQ->setDate(QDate(2026, 6, 6));
    dialog->CheckBox1->setChecked(true);
    // BitBtn3 empties the text boxes and resets the discount to 1. The sex, wedding date and check
    // box keep their values.
    test::click(*dialog, QStringLiteral("BitBtn3"));
    EXPECT_EQ(dialog->Edit_BM->text() + dialog->Edit_MC->text() + dialog->KHBM->text() + dialog->KHMC->text() +
                  dialog->JF->text(),
              QString());
    EXPECT_EQ(dialog->Edit_ZK->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->ComboBox_XB->currentText(), QStringLiteral("女"));
    EXPECT_EQ(dialog->T_HQ->date(), QDate(2026, 6, 6));
    EXPECT_TRUE(dialog->CheckBox1->isChecked());
    // BitBtn2 closes without storing: the count stays at the fixture's one member, and
    // storedCode() is empty.
    test::click(*dialog, QStringLiteral("BitBtn2"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(members(), 1);
    EXPECT_FALSE(dialog->storedCode().has_value());
}

TEST_F(AddMemberTest, IsAStartupDialogAndShowAddMemberAnswersTheStoredCode)
{
    // The dialog is registered and created as a startup dialog, so AddMemberWindow() and
    // StartupDialog("TTJKH") return the same object.
    RegisterAddMemberDialog();
    QWidget main;
    CreateStartupDialogs(&main);
    TTJKH* shared = AddMemberWindow();
    ASSERT_EQ(shared, StartupDialog(QStringLiteral("TTJKH")));
    // ShowAddMember waits on the shared dialog, so the store is clicked from a timer that runs
    // inside that wait.
    QTimer::singleShot(0, shared, [shared] {
        shared->Edit_BM->setText(QStringLiteral("A'01"));
        // Closing after the store is no leaving of the code box: the new code is not "in use".
        shared->Edit_BM->setFocus();
        test::click(*shared, QStringLiteral("BitBtn1"));
    });
    // ShowAddMember returns the stored code and records the caller tag on the dialog.
    EXPECT_EQ(ShowAddMember(&main, QStringLiteral("TCZGHD")), std::optional<QString>(QStringLiteral("A'01")));
    EXPECT_EQ(shared->callerTag(), QStringLiteral("TCZGHD"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    QTimer::singleShot(0, shared, [shared] { test::click(*shared, QStringLiteral("BitBtn2")); });
    // Exiting makes ShowAddMember return an empty optional.
    EXPECT_FALSE(ShowAddMember(&main, QStringLiteral("TXSD")).has_value());
    // Removes the startup dialogs so the shared dialog does not outlive this test.
    ClearStartupDialogs();
}

}  // namespace
}  // namespace zq

// The typing habits of the document windows as a cashier meets them: keys into the
// focused box, Tab and Enter, clicks into filled boxes and date parts, a refusal whose
// message box takes the focus away and gives it back, and the exit with typing still in
// a box.
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/window_habits.h"
#include "windows/tczd.h"
#include "windows/trkd.h"
#include "windows/tsrd.h"
#include "windows/optional_date_edit.h"
#include "windows/ttjkh.h"
#include "windows/txsd.h"
#include "startup.h"
#include "add_member.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace zq::test {

namespace {

// A message box that takes the focus as a real one does: a modal window comes up and
// becomes the active one while the operator reads it, then goes, and its parent window
// gets the focus back. Questions run the pending events meanwhile.
class FocusTakingDialogs : public FakeDialogs {
public:
    FocusTakingDialogs() { runEventsWhileAsking(); }

    void message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon) override
    {
        FakeDialogs::message(parent, caption, text, icon);
        QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
        QDialog box(owner);
        box.setModal(true);
        auto* ok = new QPushButton(QStringLiteral("确定"), &box);
        (new QVBoxLayout(&box))->addWidget(ok);
        box.show();
        QApplication::setActiveWindow(&box);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        ok->setFocus();
        box.accept();
        box.hide();
        if (owner) {
            QApplication::setActiveWindow(owner);
            EXPECT_TRUE(QTest::qWaitForWindowActive(owner));
        }
    }
};

class TypingHabitsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        dialogs = std::make_unique<FocusTakingDialogs>();
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZJF, SYJF) VALUES ('1001', '赵六', 0, 0, 0)"));
        database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, LJJE, ZHQK) VALUES ('G1', '布料行', 0, 0)"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JJ, LSJ, JP) VALUES ('A', '婚纱', 4900, 9800, 'HS')"));
    }
    void TearDown() override
    {
        dialogs.reset();
        DbTest::TearDown();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    // The control that has the focus, by the name a person knows it by.
    static QString focusName()
    {
        QWidget* at = focused();
        if (at && qobject_cast<QDateEdit*>(at->parentWidget()))
            at = at->parentWidget();
        return at ? at->objectName() : QString();
    }
    static void press(Qt::Key key) { QTest::keyClick(focused(), key); }
    static void typeKeys(const QString& text) { QTest::keyClicks(focused(), text); }
    // A click on the end of a box's text, where a person clicks to type.
    static void clickEnd(QLineEdit* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 4, box->height() / 2));
    }
    // A click on the character at `index` of a date box's text ("2026-01-15": 2 is in
    // the year, 6 in the month, 9 in the day).
    static void clickDatePart(QDateEdit* box, int index)
    {
        auto* edit = box->findChild<QLineEdit*>();
        const QString text = edit->text();
        const QFontMetrics fm = edit->fontMetrics();
        const int x = edit->contentsRect().left() + 2 + fm.horizontalAdvance(text.left(index))
                      + fm.horizontalAdvance(text.at(index)) / 2;
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, edit->height() / 2));
    }
    int refusals() const { return dialogs->texts().count(QStringLiteral("请输入正确的金额！")); }

    std::unique_ptr<FocusTakingDialogs> dialogs;
};

// The voucher windows and the recharge with their amount boxes, each started new.
struct MoneyWindow {
    const char* what;
    std::function<DocumentForm*()> make;
    const char* amountBox;
    const char* nextBox;
};

const MoneyWindow moneyWindows[] = {
    {"费用支出单", [] { return new TZCD; }, "ZCD_JE", "DBMemo1"},
    {"其它收入单", [] { return new TSRD; }, "SRD_JE", "DBMemo1"},
    {"充值单 金额", [] { return new TCZD; }, "SRD_JE", "ZS_JE"},
    {"充值单 赠送", [] { return new TCZD; }, "ZS_JE", "ZS_JF"},
};

}  // namespace

// 10.005 typed and left by Tab is refused once, whose message box takes the focus and
// gives it back; the box holds what it held before the typing; the next keys go into it.
// At the save with the focus still in the box: once again, one message.
TEST_F(TypingHabitsTest, AnAmountBelowTheCentIsRefusedOnceInEveryVoucherAmountBox)
{
    for (const MoneyWindow& c : moneyWindows) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DocumentForm> w(c.make());
        showAndActivate(*w);
        click(*w, QStringLiteral("SpeedButton1"));
        QLineEdit* box = child<QLineEdit>(*w, c.amountBox);
        box->setFocus(Qt::TabFocusReason);
        dialogs->clear();
        typeKeys(QStringLiteral("10.005"));
        press(Qt::Key_Tab);
        EXPECT_EQ(refusals(), 1) << dialogs->texts().join(u'|').toStdString();
        EXPECT_EQ(dialogs->texts().size(), 1);
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(focusName(), QString::fromLatin1(c.amountBox));
        // Typing on lands in the same box and is taken.
        typeKeys(QStringLiteral("10.5"));
        press(Qt::Key_Tab);
        EXPECT_EQ(box->text().toDouble(), 10.5);
        EXPECT_EQ(focusName(), QString::fromLatin1(c.nextBox));
        EXPECT_EQ(dialogs->texts().size(), 1);

        // Typed again and the save clicked with the focus in the box.
        box->setFocus(Qt::TabFocusReason);
        dialogs->clear();
        typeKeys(QStringLiteral("10.005"));
        click(*w, QStringLiteral("SpeedButton2"));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的金额！")});
        EXPECT_EQ(box->text().toDouble(), 10.5);
        EXPECT_EQ(focusName(), QString::fromLatin1(c.amountBox));
    }
}

// The purchase's 实付 with nothing in it: the total it proposes on entry is no amount the
// clerk typed. 10.005 refused empties it again, and the whole receipt stays owed.
TEST_F(TypingHabitsTest, ARefusedPaidAmountLeavesThePurchaseUnpaidInsteadOfPaidInFull)
{
    auto w = std::make_unique<Trkd>();
    w->CheckBox1->setChecked(false);
    showAndActivate(*w);
    click(*w, QStringLiteral("SpeedButton2"));
    w->scanBox()->setText(QStringLiteral("A"));
    click(*w, QStringLiteral("BitBtn1"));
    w->postLine();
    QLineEdit* paid = child<QLineEdit>(*w, "SF");
    ASSERT_EQ(child<QLineEdit>(*w, "YS")->text(), QStringLiteral("4900.00"));
    EXPECT_EQ(paid->text(), QString());
    dialogs->clear();

    paid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(paid->selectedText(), QStringLiteral("4900.00"));  // the proposal, replaced by typing
    typeKeys(QStringLiteral("10.005"));
    press(Qt::Key_Tab);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的金额！")});
    EXPECT_EQ(paid->text(), QString());
    EXPECT_EQ(focused(), paid);
    EXPECT_EQ(child<QLineEdit>(*w, "WF")->text(), QStringLiteral("4900.00"));
    press(Qt::Key_Tab);  // left empty: nothing paid
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ifnull(SF, 0) FROM rkd_zb")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT QK FROM rkd_zb")).toDouble(), 4900.0);
}

// Tab and Enter go forward through 充值单 (客户, 金额, 赠送, 赠送积分, 备注) and wrap round
// past 单号 and 日期; Enter on the customer goes to 金额, not to its "...".
TEST_F(TypingHabitsTest, TabAndEnterNeverGoBackIntoTheRechargesNumberOrDate)
{
    TCZD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton1"));
    const QString id = w.number();
    EXPECT_EQ(focusName(), QStringLiteral("KHBM"));
    typeKeys(QStringLiteral("1001"));
    press(Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(w, "KHMC")->text(), QStringLiteral("赵六"));
    EXPECT_EQ(focusName(), QStringLiteral("SRD_JE"));
    typeKeys(QStringLiteral("500"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("ZS_JE"));
    press(Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("ZS_JF"));
    typeKeys(QStringLiteral("10"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("DBMemo1"));
    QStringList visited;
    for (int i = 0; i < 12; ++i) {
        press(i % 2 ? Qt::Key_Return : Qt::Key_Tab);
        if (focusName() == QStringLiteral("DBMemo1"))
            press(Qt::Key_Tab);  // Enter makes a new line in the memo; Tab leaves it
        visited << focusName();
    }
    EXPECT_FALSE(visited.contains(QStringLiteral("Edit_ID"))) << visited.join(u' ').toStdString();
    EXPECT_FALSE(visited.contains(QStringLiteral("RQ"))) << visited.join(u' ').toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("KHBM"))) << visited.join(u' ').toStdString();

    // Digits typed where the wrap lands never reach the date; the approval stores today.
    child<QLineEdit>(w, "ZS_JF")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    typeKeys(QStringLiteral("7026"));
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT RQ FROM czd_zb WHERE ID=?"), {id}).toString(), QStringLiteral("2026-01-15"));
}

// In the line documents too, Tab from the last control wraps round past 单号 and 日期.
TEST_F(TypingHabitsTest, TabNeverWrapsBackIntoTheNumberOrDateOfALineDocument)
{
    const std::pair<const char*, std::function<DocumentForm*()>> windows[] = {
        {"销售出库单", [] { return new Txsd; }},
        {"采购入库单", [] { return new Trkd; }},
    };
    for (const auto& [what, make] : windows) {
        SCOPED_TRACE(what);
        std::unique_ptr<DocumentForm> w(make());
        showAndActivate(*w);
        click(*w, QStringLiteral("SpeedButton2"));
        child<QLineEdit>(*w, "KHBM")->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            visited << focusName();
        }
        EXPECT_FALSE(visited.contains(QStringLiteral("Edit_id"))) << visited.join(u' ').toStdString();
        EXPECT_FALSE(visited.contains(QStringLiteral("DBDateTimeEditEh2"))) << visited.join(u' ').toStdString();
        EXPECT_GE(visited.count(QStringLiteral("KHBM")), 1) << visited.join(u' ').toStdString();
    }
}

// A year typed outside 1900-2099 is refused in Chinese with the old date back, when the
// box is left and at the approval with the focus still in it; nothing is stored.
TEST_F(TypingHabitsTest, ADateBoxRefusesAYearOutsideTheShopsCenturies)
{
    TCZD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton1"));
    const QString id = w.number();
    typeKeys(QStringLiteral("1001"));
    press(Qt::Key_Tab);
    typeKeys(QStringLiteral("500"));
    auto* date = child<QDateEdit>(w, "RQ");
    dialogs->clear();

    date->setFocus(Qt::BacktabFocusReason);
    date->setSelectedSection(QDateTimeEdit::YearSection);
    typeKeys(QStringLiteral("7026"));
    EXPECT_EQ(date->date().year(), 7026);
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的日期，年份须在1900至2099之间！")});
    EXPECT_EQ(date->date(), QDate(2026, 1, 15));
    EXPECT_EQ(focusName(), QStringLiteral("RQ"));

    date->setSelectedSection(QDateTimeEdit::YearSection);
    typeKeys(QStringLiteral("1899"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的日期，年份须在1900至2099之间！")});
    EXPECT_EQ(date->date(), QDate(2026, 1, 15));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM czd_zb WHERE ID=? AND SH='T'"), {id}).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM='1001'")).toDouble(), 0.0);

    // A year within reach is taken and approved.
    date->setSelectedSection(QDateTimeEdit::YearSection);
    typeKeys(QStringLiteral("2025"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT RQ || SH FROM czd_zb WHERE ID=?"), {id}).toString(),
              QStringLiteral("2025-01-15T"));

    // A recharge stored with such a year before: its approval is refused until the date
    // is put right, so the money never lies outside every day's cash.
    database().exec(QStringLiteral("INSERT INTO czd_zb (ID, KHBM, KH, RQ, JE, ZS, ZJE, ZSJF, SH) "
                                   "VALUES ('2026011500000009', '1001', '赵六', '7026-12-13', 50, 0, 50, 0, 'F')"));
    child<QLineEdit>(w, "Edit_ID")->setText(QStringLiteral("2026011500000009"));
    ASSERT_EQ(date->date(), QDate(7026, 12, 13));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的日期，年份须在1900至2099之间！")});
    EXPECT_EQ(focusName(), QStringLiteral("RQ"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM czd_zb WHERE ID='2026011500000009'")).toString(), QStringLiteral("F"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM='1001'")).toDouble(), 500.0);
}

// The customer or supplier the program put into the code box is replaced by what is
// typed after a click, as a proposed amount is.
TEST_F(TypingHabitsTest, AClickIntoAFilledCodeBoxSelectsItSoTypingReplacesIt)
{
    {
        Txsd w;
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton2"));
        QLineEdit* code = child<QLineEdit>(w, "KHBM");
        ASSERT_EQ(code->text(), QStringLiteral("999"));
        w.scanBox()->setFocus();
        clickEnd(code);
        typeKeys(QStringLiteral("1001"));
        EXPECT_EQ(code->text(), QStringLiteral("1001"));
        press(Qt::Key_Return);
        EXPECT_EQ(child<QLineEdit>(w, "KHMC")->text(), QStringLiteral("赵六"));
        EXPECT_FALSE(dialogs->saw(QStringLiteral("您所输入的编码不存在！")));
    }
    {
        Trkd w;
        w.CheckBox1->setChecked(false);
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton2"));
        QLineEdit* code = child<QLineEdit>(w, "KHBM");
        ASSERT_EQ(code->text(), QStringLiteral("001"));
        w.scanBox()->setFocus();
        clickEnd(code);
        typeKeys(QStringLiteral("G1"));
        EXPECT_EQ(code->text(), QStringLiteral("G1"));
        w.scanBox()->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(child<QLineEdit>(w, "KHMC")->text(), QStringLiteral("布料行"));
        EXPECT_FALSE(dialogs->saw(QStringLiteral("您所输入的编码不存在！")));
    }
    {
        // The recharge's customer as loaded with a stored recharge.
        database().exec(QStringLiteral("INSERT INTO czd_zb (ID, KHBM, KH, RQ, JE, ZS, ZJE, ZSJF, SH) "
                                       "VALUES ('2026011500000009', '999', '普通客户', '2026-01-15', 1, 0, 1, 0, 'F')"));
        TCZD w;
        showAndActivate(w);
        child<QLineEdit>(w, "Edit_ID")->setText(QStringLiteral("2026011500000009"));
        QLineEdit* code = child<QLineEdit>(w, "KHBM");
        ASSERT_EQ(code->text(), QStringLiteral("999"));
        child<QLineEdit>(w, "SRD_JE")->setFocus();
        clickEnd(code);
        typeKeys(QStringLiteral("1001"));
        EXPECT_EQ(code->text(), QStringLiteral("1001"));
    }
    {
        // 添加会员's proposed member code.
        TTJKH dialog;
        dialog.setCallerTag(QStringLiteral("TXSD"));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_FALSE(dialog.Edit_BM->text().isEmpty());
        clickEnd(dialog.Edit_BM);
        typeKeys(QStringLiteral("2001"));
        EXPECT_EQ(dialog.Edit_BM->text(), QStringLiteral("2001"));
    }
}

// A click on a part of a date, then digits: that part takes them (the vouchers', the
// recharge's and the add-member dialog's dates).
TEST_F(TypingHabitsTest, DigitsTypedAfterAClickSetThePartOfTheDateClicked)
{
    const std::pair<const char*, std::function<DocumentForm*()>> windows[] = {
        {"费用支出单", [] { return new TZCD; }},
        {"其它收入单", [] { return new TSRD; }},
        {"充值单", [] { return new TCZD; }},
    };
    for (const auto& [what, make] : windows) {
        SCOPED_TRACE(what);
        std::unique_ptr<DocumentForm> w(make());
        showAndActivate(*w);
        click(*w, QStringLiteral("SpeedButton1"));
        auto* date = child<QDateEdit>(*w, "RQ");
        ASSERT_EQ(date->date(), QDate(2026, 1, 15));
        clickDatePart(date, 2);
        typeKeys(QStringLiteral("2027"));
        EXPECT_EQ(date->date(), QDate(2027, 1, 15));
        clickDatePart(date, 6);
        typeKeys(QStringLiteral("03"));
        EXPECT_EQ(date->date(), QDate(2027, 3, 15));
        clickDatePart(date, 9);
        typeKeys(QStringLiteral("08"));
        EXPECT_EQ(date->date(), QDate(2027, 3, 8));
    }

    // 添加会员's 结婚日期, ticked, then its year clicked and typed; stored with the member.
    CreateStartupDialogs(nullptr);
    TTJKH dialog;
    dialog.setCallerTag(QStringLiteral("TXSD"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Edit_MC->setFocus();
    typeKeys(QStringLiteral("xin niang"));
    QTest::mouseClick(dialog.T_HQ->checkBox(), Qt::LeftButton);
    QDateEdit* wedding = dialog.T_HQ->dateEdit();
    ASSERT_TRUE(wedding->isEnabled());
    clickDatePart(wedding, 2);
    typeKeys(QStringLiteral("2027"));
    clickDatePart(wedding, 6);
    typeKeys(QStringLiteral("05"));
    EXPECT_EQ(wedding->date(), QDate(2027, 5, 15));
    const QString code = dialog.Edit_BM->text();
    click(dialog, QStringLiteral("BitBtn1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT HQ FROM bm_kh WHERE BM=?"), {code}).toString(), QStringLiteral("2027-05-15"));
}

// An amount or a memo still being typed when 退出 is clicked counts: the close question
// comes; No keeps the window with the typing in its box, Yes closes it.
TEST_F(TypingHabitsTest, TheExitCommitsTheTypingBeforeItDecidesWhetherToAsk)
{
    database().exec(QStringLiteral("INSERT INTO zcd_zb (ID, XM, RQ, JE) VALUES ('2026011400000001', '房租', '2026-01-14', 5)"));
    database().exec(QStringLiteral("INSERT INTO srd_zb (ID, XM, RQ, JE) VALUES ('2026011400000001', '利息', '2026-01-14', 5)"));
    struct Case {
        const char* what;
        std::function<DocumentForm*()> make;
        const char* box;
    };
    const Case cases[] = {
        {"费用支出单 金额", [] { return new TZCD; }, "ZCD_JE"},
        {"其它收入单 金额", [] { return new TSRD; }, "SRD_JE"},
        {"费用支出单 备注", [] { return new TZCD; }, "DBMemo1"},
        {"其它收入单 备注", [] { return new TSRD; }, "DBMemo1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<DocumentForm> w(c.make());
        w->setAttribute(Qt::WA_DeleteOnClose);
        showAndActivate(*w);
        child<QLineEdit>(*w, "Edit_ID")->setText(QStringLiteral("2026011400000001"));
        // Merely standing in the box asks nothing; typing in it does.
        QWidget* box = w->findChild<QWidget*>(QString::fromLatin1(c.box));
        box->setFocus(Qt::TabFocusReason);
        typeKeys(QStringLiteral("80"));
        dialogs->clear();
        dialogs->answer(Answer::No);
        click(*w, QStringLiteral("SpeedButton3"));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前还没有保存，是否关闭当前窗口？")});
        ASSERT_TRUE(w && w->isVisible());
        EXPECT_EQ(focused(), box);
        dialogs->answer(Answer::Yes);
        click(*w, QStringLiteral("SpeedButton3"));
        QApplication::processEvents();
        EXPECT_TRUE(!w || !w->isVisible());
        delete w.data();
    }
    // Loaded and left alone, or typed and saved with the focus still in the box: 退出
    // asks nothing.
    for (const bool typeAndSave : {false, true}) {
        SCOPED_TRACE(typeAndSave ? "typed and saved" : "left alone");
        TZCD w;
        showAndActivate(w);
        child<QLineEdit>(w, "Edit_ID")->setText(QStringLiteral("2026011400000001"));
        child<QLineEdit>(w, "ZCD_JE")->setFocus(Qt::TabFocusReason);
        if (typeAndSave) {
            typeKeys(QStringLiteral("90"));
            click(w, QStringLiteral("SpeedButton2"));
        }
        dialogs->clear();
        click(w, QStringLiteral("SpeedButton3"));
        EXPECT_TRUE(dialogs->shown().isEmpty());
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT JE FROM zcd_zb")).toDouble(), 90.0);
}

}  // namespace zq::test

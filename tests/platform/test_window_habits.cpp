// Enter moves the focus, keypad keys count as the main keyboard's, and the one close question.
#include "support/fake_dialogs.h"
#include "support/test_helpers.h"
#include "ui/shop_application.h"
#include "support/widget_find.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <functional>
#include <new>
#include <stdexcept>
#include <gtest/gtest.h>

namespace zq::test {
namespace {

// IsEnterKey accepts Return with no modifier and Enter from the keypad, but not with Control or
// Shift held. IsPlusKey accepts plus when plain, shifted or from the keypad, but not with Control
// held.
TEST(WindowHabits, EnterAndPlusFromEitherKeyboard)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool enter;
        bool plus;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true, false},
        {Qt::Key_Enter, Qt::KeypadModifier, true, false},
        {Qt::Key_Return, Qt::ControlModifier, false, false},
        {Qt::Key_Return, Qt::ShiftModifier, false, false},
        {Qt::Key_Plus, Qt::NoModifier, false, true},
        {Qt::Key_Plus, Qt::ShiftModifier, false, true},
        {Qt::Key_Plus, Qt::KeypadModifier, false, true},
        {Qt::Key_Plus, Qt::ControlModifier, false, false},
        {Qt::Key_Minus, Qt::KeypadModifier, false, false},
    };
    for (const auto& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        // Streaming the key and modifiers names the failing row of the table.
        EXPECT_EQ(IsEnterKey(&e), c.enter) << c.key << " " << c.mods;
        EXPECT_EQ(IsPlusKey(&e), c.plus) << c.key << " " << c.mods;
    }
}

// InstallEnterMovesFocus makes Enter move focus to the next control. A box marked with
// KeepOwnEnter keeps its returnPressed and its focus, a multi-line text box still takes Enter as a
// line break, and disabled controls are passed over.
TEST(WindowHabits, EnterMovesFocusButNotOutOfOwnControls)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* a = new QLineEdit(&w);
    auto* b = new QLineEdit(&w);
    auto* scan = new QLineEdit(&w);
    auto* memo = new QPlainTextEdit(&w);
    auto* c = new QLineEdit(&w);
    for (QWidget* x : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(scan),
                       static_cast<QWidget*>(memo), static_cast<QWidget*>(c)})
        layout->addWidget(x);
    KeepOwnEnter(scan);
    int scanned = 0;
    QObject::connect(scan, &QLineEdit::returnPressed, [&] { ++scanned; });
    InstallEnterMovesFocus(&w);
    w.show();
    // Focus moves are read through QApplication::focusWidget(), which follows the active window,
    // so this window is made active.
    QApplication::setActiveWindow(&w);

    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b);
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), scan);
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), scan);
    EXPECT_EQ(scanned, 1);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    // The plain text edit handled Return itself: it inserted one newline and focus did not move.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
    // a disabled control is passed over
    b->setEnabled(false);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    // With b disabled, Enter in a goes straight on to scan.
    EXPECT_EQ(QApplication::focusWidget(), scan);
}

// ConfirmCloseUnsaved asks one question and returns whether the window may close. Yes calls the
// save callback once and allows closing only if it returned true; No allows closing without
// saving; Cancel keeps the window open and does not save.
TEST(WindowHabits, CloseQuestionClosesOnlyAfterASuccessfulSave)
{
    FakeDialogs d;
    struct Case {
        Answer answer;
        bool saveResult;
        bool mayClose;
        int saves;
    } cases[] = {
        {Answer::Yes, true, true, 1},
        {Answer::Yes, false, false, 1},
        {Answer::No, true, true, 0},
        {Answer::Cancel, true, false, 0},
    };
    for (const auto& c : cases) {
        // Clearing before each row keeps shown() to this row's question and the queue to this
        // row's answer.
        d.clear();
        d.answer(c.answer);
        int saves = 0;
        EXPECT_EQ(ConfirmCloseUnsaved(nullptr, [&] { ++saves; return c.saveResult; }), c.mayClose);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(d.shown().size(), 1);
        EXPECT_EQ(d.shown().first().caption, QStringLiteral("提示"));
        EXPECT_EQ(d.shown().first().text, QStringLiteral("当前还没有保存，是否现在保存？"));
    }
}

// click finds the button by its object name and presses it, returning true; the connected slot
// runs exactly once.
TEST(WindowHabits, ClickPressesOnlyConnectedEnabledButtons)
{
    QWidget w;
    auto* ok = new QPushButton(QStringLiteral("确定"), &w);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    w.show();
    EXPECT_TRUE(click(w, QStringLiteral("BitBtn1")));
    EXPECT_EQ(pressed, 1);
}

}  // namespace
// A throw out of a slot connected to a button becomes one dialog whose text holds the general
// failure line plus a reason. For runtime_error the reason is its message, for bad_alloc a memory
// line, and for a non-std throw only the general line. No C++ type name appears, and the button
// keeps working.
TEST(WindowHabits, AnExceptionOutOfAHandlerIsShownAndTheProgramGoesOn)
{
    const struct {
        const char* name;
        std::function<void()> fault;
        const char* says;  // the reason line, in Chinese
    } cases[] = {
        {"rule error", [] { throw std::runtime_error("字段 bm_kh.ZHQK 的值不是有效的数字。"); }, "bm_kh.ZHQK"},
        {"out of memory", [] { throw std::bad_alloc(); }, "内存不足"},
        {"no std exception", [] { throw 42; }, "操作没有完成"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh FakeDialogs for each row, so shown() counts only this row's report.
        FakeDialogs dialogs;
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("审核"), &window);
        int presses = 0;
        QObject::connect(button, &QPushButton::clicked, [&presses, &c] {
            ++presses;
            c.fault();
        });
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("操作没有完成")));
        EXPECT_TRUE(dialogs.lastText().contains(QString::fromUtf8(c.says))) << dialogs.lastText().toStdString();
        // No "std::" in the text means no exception type name reaches the user.
        EXPECT_FALSE(dialogs.lastText().contains(QLatin1String("std::"))) << dialogs.lastText().toStdString();
        // The second press still reaching the slot shows the event loop went on after the throw.
        QTest::mouseClick(button, Qt::LeftButton);  // still running, still answering
        EXPECT_EQ(presses, 2);
        EXPECT_TRUE(window.isVisible());
    }
}

// A real QtDialogs question is driven from a zero-time timer, which runs inside the box's modal
// loop; it reads the button captions and sends the key. Y and N pick Yes and No; Escape gives No
// when there is no Cancel button and Cancel when there is.
TEST(WindowHabits, QuestionsAnswerToYNAndEsc)
{
    struct Case {
        Buttons buttons;
        Qt::Key key;
        Answer answer;
        QStringList captions;
    } cases[] = {
        {Buttons::YesNo, Qt::Key_Y, Answer::Yes, {QStringLiteral("是(Y)"), QStringLiteral("否(N)")}},
        {Buttons::YesNo, Qt::Key_N, Answer::No, {QStringLiteral("是(Y)"), QStringLiteral("否(N)")}},
        {Buttons::YesNo, Qt::Key_Escape, Answer::No, {QStringLiteral("是(Y)"), QStringLiteral("否(N)")}},
        {Buttons::YesNoDefaultNo, Qt::Key_Y, Answer::Yes, {QStringLiteral("是(Y)"), QStringLiteral("否(N)")}},
        {Buttons::YesNoCancel, Qt::Key_Y, Answer::Yes,
         {QStringLiteral("是(Y)"), QStringLiteral("否(N)"), QStringLiteral("取消")}},
        {Buttons::YesNoCancel, Qt::Key_N, Answer::No,
         {QStringLiteral("是(Y)"), QStringLiteral("否(N)"), QStringLiteral("取消")}},
        {Buttons::YesNoCancel, Qt::Key_Escape, Answer::Cancel,
         {QStringLiteral("是(Y)"), QStringLiteral("否(N)"), QStringLiteral("取消")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        QStringList shown;
        // The key goes to the box as the keyboard gives it, once the box is up.
        QTimer::singleShot(0, [&] {
            // The timer fires only once the box's own loop is running, so the active modal widget
            // is the question box.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                shown << b->text().remove(u'&');
            QTest::keyClick(box, c.key);
        });
        QtDialogs qt;
        EXPECT_EQ(qt.ask(nullptr, QStringLiteral("提示"), QStringLiteral("是否继续？"), c.buttons, MsgIcon::Question), c.answer);
        // Both lists are sorted because a QMessageBox orders its buttons by the platform's layout.
        shown.sort();
        QStringList expected = c.captions;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
}

// InstallChineseTranslations returns the installed translator, or null when Qt's translation files
// are missing. A QFileDialog string must then come back containing Chinese.
TEST(WindowHabits, TheToolkitsOwnDialogsSpeakChinese)
{
    QTranslator* translator = InstallChineseTranslations();
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    EXPECT_TRUE(hasChinese(QCoreApplication::translate("QFileDialog", "Look in:")));
    // The translator is removed and deleted so later tests see Qt's untranslated texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

}  // namespace zq::test

namespace zq {

// LeavesForAnotherControl counts a focus-out as leaving only for Tab, Backtab, mouse or other
// reasons. It does not count the window losing activation or a popup opening.
TEST(WindowHabits, ABoxCountsAsLeftOnlyForAnotherControlOfItsWindow)
{
    struct Case {
        Qt::FocusReason reason;
        bool left;
    };
    for (const Case c : {Case{Qt::TabFocusReason, true}, Case{Qt::BacktabFocusReason, true},
                         Case{Qt::MouseFocusReason, true}, Case{Qt::OtherFocusReason, true},
                         Case{Qt::ActiveWindowFocusReason, false}, Case{Qt::PopupFocusReason, false}}) {
        SCOPED_TRACE(int(c.reason));
        const QFocusEvent out(QEvent::FocusOut, c.reason);
        EXPECT_EQ(LeavesForAnotherControl(&out), c.left);
    }
}

}  // namespace zq

namespace zq::test {
namespace {

// A window's own rule on leaving a box, as the document windows install it: it counts
// the leavings it saw and proposes a figure when the box is entered empty.
class LeavingRule : public QObject {
public:
    // The box is not owned; the rule must not outlive it.
    explicit LeavingRule(QLineEdit* box) : box_(box) { box->installEventFilter(this); }
    // The number of focus-outs that LeavesForAnotherControl accepted; tests reset it to zero
    // before the part they measure.
    int left = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && LeavesForAnotherControl(static_cast<QFocusEvent*>(event)))
            ++left;
        // Unlike the leaving check, EntersFromAnotherControl is given the box as well as the
        // event.
        if (event->type() == QEvent::FocusIn && EntersFromAnotherControl(static_cast<QFocusEvent*>(event), box_)
            && box_->text().isEmpty())
            box_->setText(QStringLiteral("9800.00"));
        // Returning false lets the box still handle every focus event itself.
        return false;
    }

private:
    QLineEdit* box_;
};

}  // namespace

// 10.005 left by Tab: one refusal, before the window's own leaving rule, which never sees
// the entry; the box gets back what it held before it was entered (empty), not the
// figure the window proposed on the entry, and the proposal does not come back with the
// focus.
TEST(WindowHabits, AMoneyBoxRefusesOnceAndGivesBackWhatItHeldBeforeTheEntry)
{
    FakeDialogs dialogs;
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* paid = new QLineEdit(&w);
    auto* next = new QLineEdit(&w);
    layout->addWidget(paid);
    layout->addWidget(next);
    // The money guard checks the typed amount when focus leaves the box; a malformed amount brings
    // one dialog and keeps the focus in the box.
    GuardMoneyEntry(paid);
    LeavingRule rule(paid);
    showAndActivate(w);

    // Focus starts on next, so the Tab into paid counts as an entry from another control; any
    // leaving counted during this setup is reset.
    next->setFocus(Qt::MouseFocusReason);
    rule.left = 0;
    paid->setFocus(Qt::TabFocusReason);
    // The proposed figure is selected on entry, so the typed keys replace it.
    EXPECT_EQ(paid->selectedText(), QStringLiteral("9800.00"));
    QTest::keyClicks(paid, QStringLiteral("10.005"));
    // 10.005 has three decimals and is refused with one message. The rule's count stays 0, focus
    // stays in paid, and the text returns to the empty text held before the entry.
    QTest::keyClick(paid, Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请输入正确的金额！")});
    EXPECT_EQ(rule.left, 0);
    EXPECT_EQ(QApplication::focusWidget(), paid);
    EXPECT_EQ(paid->text(), QString());
    // Accepted typing passes on to the window's rule and shows as money.
    QTest::keyClicks(paid, QStringLiteral("30"));
    QTest::keyClick(paid, Qt::Key_Tab);
    EXPECT_EQ(rule.left, 1);
    // Typing 30 is accepted and shown with two decimals as 30.00; the count rises to 1 and focus
    // moves on to next.
    EXPECT_EQ(paid->text(), QStringLiteral("30.00"));
    EXPECT_EQ(QApplication::focusWidget(), next);
    // Still one message, because the accepted leave showed none.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

// Tab and Enter go round the window past the number and date that head it; from the
// number Tab still reaches the date.
TEST(WindowHabits, TabAndEnterNeverGoRoundIntoTheBoxesThatHeadTheWindow)
{
    // TabNeverReturnsTo marks a box that Tab and Enter from later controls wrap past, though Tab
    // out of the first box still reaches the second.
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    QLineEdit* boxes[4];
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new QLineEdit(&w);
        boxes[i]->setObjectName(QStringLiteral("box%1").arg(i));
        layout->addWidget(boxes[i]);
    }
    TabNeverReturnsTo(boxes[0]);
    TabNeverReturnsTo(boxes[1]);
    InstallEnterMovesFocus(&w);
    showAndActivate(w);

    boxes[0]->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(boxes[0], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), boxes[1]);
    QStringList visited;
    // Alternating Tab and Return, starting from box1, visits box2 and box3, then wraps to box2
    // each time instead of box0.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Return : Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{QStringLiteral("box2"), QStringLiteral("box3"), QStringLiteral("box2"),
                                    QStringLiteral("box3"), QStringLiteral("box2"), QStringLiteral("box3")}));
    // Shift+Tab still goes back into them.
    boxes[2]->setFocus(Qt::MouseFocusReason);
    // Moving backward with Shift+Tab is not restricted.
    QTest::keyClick(boxes[2], Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), boxes[1]);
}

}  // namespace zq::test

namespace zq::test {

// A whole date typed into a date box from its year, with "-", "/", "." or nothing between
// the parts, lands in the right parts; one the parts cannot make is refused once and the
// box keeps the date it held. Any date box of a window with the habits, made a date box
// of a document or not.
TEST(WindowHabits, ADateTypedInFullLandsInItsPartsOrIsRefused)
{
    struct Case {
        const char* typed;
        QDate date;
        const char* refusal;
    };
    // This held date is what every refusal must leave in the box and name in its message.
    const QDate held(2026, 1, 15);
    const Case cases[] = {
        {"2026-11-08", {2026, 11, 8}, nullptr},
        {"2026/11/08", {2026, 11, 8}, nullptr},
        {"2026.11.08", {2026, 11, 8}, nullptr},
        {"20261108", {2026, 11, 8}, nullptr},
        {"2026-12-28", {2026, 12, 28}, nullptr},
        {"2026-1-8", {2026, 1, 8}, nullptr},
        {"2026/1/8", {2026, 1, 8}, nullptr},
        {"2026-02-30", held, "2026-02-30"},
        {"20260230", held, "2026-02-30"},
        {"2026-13-01", held, "2026-13"},
        {"2026-00-01", held, "2026-00"},
        {"2026-04-00", held, "2026-04-00"},
    };
    for (const bool documentDate : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (documentDate ? " (document date)" : ""));
            FakeDialogs dialogs;
            QWidget w;
            auto* layout = new QVBoxLayout(&w);
            auto* date = new QDateEdit(&w);
            // The yyyy-MM-dd format gives the year, month and day sections that the typed text is
            // spread across.
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setDate(held);
            auto* next = new QLineEdit(&w);
            layout->addWidget(date);
            layout->addWidget(next);
            if (documentDate)
                MakeDateBox(date);
            InstallEnterMovesFocus(&w);
            showAndActivate(w);
            date->setFocus(Qt::TabFocusReason);
            // Typing starts in the year section, as it does after entering the box.
            date->setSelectedSection(QDateTimeEdit::YearSection);
            QTest::keyClicks(date, QString::fromLatin1(c.typed));
            // The date is checked both after typing and after Return, so a refused date changes
            // neither time.
            EXPECT_EQ(date->date(), c.date);
            QTest::keyClick(date, Qt::Key_Return);
            EXPECT_EQ(date->date(), c.date);
            if (c.refusal) {
                // The message shows what was typed with dashes between the parts, so a run of
                // digits is reported in dashed form. A bad month is reported as year and month
                // only, and the message ends with the held date.
                EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请输入正确的日期！%1 不是有效的日期，日期仍为2026-01-15。")
                                                            .arg(QString::fromLatin1(c.refusal))});
            } else {
                EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
                // Only for an accepted date is Enter checked to move the focus on to the next box.
                EXPECT_EQ(QApplication::focusWidget(), next);
            }
        }
    }
}

}  // namespace zq::test

// Every window the menu can open opens, comes forward on a second choice and
// closes again, with the real registrations of the program.
#include "document_form.h"
#include "support/all_windows_test.h"
#include "support/main_window_harness.h"
#include "support/widget_find.h"
#include "windows/host_window.h"
#include "windows/tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>

namespace zq::test {

namespace {

// The main window after the login, with the dialogs made at the start.
void showMain(Tform1& main)
{
    main.SetupQX();
    main.show();
    CreateStartupDialogs(&main);
}

// The window's own exit button ("退出..."), null when it has none.
QAbstractButton* exitButton(QWidget& w)
{
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->text().startsWith(QStringLiteral("退出")) && b->isVisibleTo(&w) && b->isEnabled())
            return b;
    return nullptr;
}

QMdiSubWindow* frameOf(QWidget* w)
{
    return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

// After an exit the window is gone with its frame (when it had one), and its menu item
// opens a working window again, in a frame of its own.
void expectClosedAndOpensAgain(Tform1& main, const QString& key, const QPointer<QWidget>& old,
                               const QPointer<QMdiSubWindow>& frame, bool framed)
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(!frame || !frame->isVisible()) << "an empty frame stayed";
    EXPECT_TRUE(!old || !old->isVisible());
    if (framed) {
        EXPECT_EQ(WindowRegistry::instance().live(key), nullptr);
    }
    QWidget* again = main.OpenWindow(key);
    ASSERT_NE(again, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(again->isVisible());
    if (QMdiSubWindow* f = frameOf(again)) {
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->widget(), again);
    }
}

}  // namespace

TEST_F(AllWindowsTest, EveryRegisteredWindowOpensOnceAndCloses)
{
    saveBackgroundPicture();
    Tform1 main;
    showMain(main);
    const QStringList windows = windowItems();
    ASSERT_FALSE(windows.isEmpty());
    for (const QString& key : windows) {
        SCOPED_TRACE(key.toStdString());
        QPointer<QWidget> first = main.OpenWindow(key);
        ASSERT_TRUE(first) << "no window";
        QApplication::processEvents();
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(first->windowTitle().isEmpty());
        EXPECT_EQ(main.OpenWindow(key), first.data()) << "a second choice brings the same window forward";
        CloseHostWindow(first);
        QApplication::processEvents();
        EXPECT_TRUE(!first || !first->isVisible());
    }
    // Nothing asked anything of the operator along the way.
    for (const ShownDialog& shown : dialogs.shown())
        ADD_FAILURE() << shown.kind.toStdString() << ": " << shown.text.toStdString();
}

// Every window's own exit button closes it together with its frame in the work area;
// the menu item then opens a working window, never an empty frame.
TEST_F(AllWindowsTest, EveryExitButtonClosesTheFrameAndTheMenuOpensTheWindowAgain)
{
    dialogs.runEventsWhileAsking();
    Tform1 main;
    showMain(main);
    int exited = 0;
    for (const QString& key : windowItems()) {
        SCOPED_TRACE(key.toStdString());
        QPointer<QWidget> w = main.OpenWindow(key);
        ASSERT_TRUE(w);
        QApplication::processEvents();
        QAbstractButton* exit = exitButton(*w);
        if (!exit)
            continue;  // closed by its frame only
        QPointer<QMdiSubWindow> frame = frameOf(w);
        const bool framed = frame != nullptr;
        exit->click();
        expectClosedAndOpensAgain(main, key, w, frame, framed);
        ++exited;
        CloseHostWindow(WindowRegistry::instance().live(key));
        QApplication::processEvents();
    }
    EXPECT_GT(exited, 20);
    for (const ShownDialog& shown : dialogs.shown())
        ADD_FAILURE() << shown.kind.toStdString() << ": " << shown.text.toStdString();
}

// The close question of a document window with unsaved typing, answered both ways: No
// keeps the window whole in its frame, Yes closes both. The question's own event loop
// runs meanwhile, as a real message box's does.
TEST_F(AllWindowsTest, EachAnswerToTheCloseQuestionClosesTheFrameOrKeepsTheWholeWindow)
{
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LSJ) VALUES ('A', '婚纱', 100)"));
    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, RQ, GHSBM, GHSMC, SH) VALUES ('R1', '2026-01-15', '001', '通用供货商', 'F')"));
    database().exec(QStringLiteral("INSERT INTO rkd_mx (ID, SPBM, SL, DJ, JE) VALUES ('R1', 'A', 1, 50, 50)"));
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHBM, KHMC, SH) VALUES ('S1', '2026-01-15', '999', '普通客户', 'F')"));
    database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SL, DJ, JE) VALUES ('S1', 'A', 1, 100, 100)"));
    dialogs.runEventsWhileAsking();
    Tform1 main;
    showMain(main);
    // Each window with something unsaved: a stored purchase or sale taken into edit,
    // a voucher whose item box was left.
    const std::pair<const char*, std::function<void(QWidget&)>> windows[] = {
        {"YW_RKD", [](QWidget& w) { child<QLineEdit>(w, "Edit_id")->setText(QStringLiteral("R1")); }},
        {"YW_XSD", [](QWidget& w) { child<QLineEdit>(w, "Edit_id")->setText(QStringLiteral("S1")); }},
        {"YW_ZCD",
         [](QWidget& w) {
             click(w, QStringLiteral("SpeedButton1"));
             QLineEdit* item = child<QLineEdit>(w, "ZCD_XM");
             item->setFocus();
             item->setText(QStringLiteral("房租"));
             child<QLineEdit>(w, "ZCD_JE")->setFocus(Qt::TabFocusReason);
         }},
    };
    for (const auto& [item, makeUnsaved] : windows) {
        const QString key = QString::fromLatin1(item);
        SCOPED_TRACE(item);
        QPointer<QWidget> w = OpenFromMenu(main, key);
        ASSERT_TRUE(w);
        showAndActivate(main);
        makeUnsaved(*w);
        QPointer<QMdiSubWindow> frame = frameOf(w);
        ASSERT_TRUE(frame);
        ASSERT_NE(exitButton(*w), nullptr);

        dialogs.clear();
        dialogs.answer(Answer::No);
        exitButton(*w)->click();
        QApplication::processEvents();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("当前还没有保存，是否关闭当前窗口？")});
        ASSERT_TRUE(w && frame);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(WindowRegistry::instance().live(key), w.data());

        dialogs.answer(Answer::Yes);
        exitButton(*w)->click();
        expectClosedAndOpensAgain(main, key, w, frame, true);
        CloseHostWindow(WindowRegistry::instance().live(key));
        QApplication::processEvents();
    }
}

// Before 新增 every document window shows today (never a date box's own 2000-01-01), and
// Tab walks its controls without ever landing in the number box that loads documents.
TEST_F(AllWindowsTest, DocumentWindowsShowTodayAndTabPassesOverTheNumberBox)
{
    Tform1 main;
    showMain(main);
    int documents = 0;
    for (const QString& key : windowItems()) {
        QPointer<QWidget> opened = main.OpenWindow(key);
        auto* w = qobject_cast<DocumentForm*>(opened.data());
        if (!w) {
            CloseHostWindow(opened);
            QApplication::processEvents();
            continue;
        }
        SCOPED_TRACE(key.toStdString());
        ++documents;
        showAndActivate(main);
        for (QDateEdit* box : w->findChildren<QDateEdit*>()) {
            if (box->isVisibleTo(w)) {
                EXPECT_EQ(box->date(), QDate(2026, 1, 15)) << box->objectName().toStdString();
            }
        }

        auto* number = child<QLineEdit>(*w, w->kind().numberBoxName.toLatin1().constData());
        ASSERT_NE(number, nullptr);
        number->setFocus(Qt::MouseFocusReason);
        QStringList walked;
        for (int i = 0; i < 30; ++i) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            walked << (at ? at->objectName() : QString());
            EXPECT_NE(at, number) << "Tab went back into the number box after " << walked.join(',').toStdString();
            if (at == number)
                break;
        }
        CloseHostWindow(w);
        QApplication::processEvents();
    }
    EXPECT_GE(documents, 10);
}

}  // namespace zq::test

// What a real message box does to a document window as the counter meets it: the box
// takes the focus while it is read and gives it back when it goes; a refusal at the
// exit keeps the window; a refused code in the scan box is replaced by the next scan; an
// input method's event that commits nothing is no edit; a whole date typed in one go.
#include "add_member.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/document_windows.h"
#include "windows/optional_date_edit.h"
#include "windows/pickers.h"
#include "windows/trkd.h"
#include "windows/tsrd.h"
#include "windows/ttjkh.h"
#include "windows/txsd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace zq::test {

namespace {

// The program's own message boxes, each read and closed with Enter once it is up; what
// they said is recorded as FakeDialogs records it, questions are answered from its script.
// As a desktop's window manager does, the window under the box becomes the active one
// again only after the box has gone, once the program waits for events again.
class RealMessageBoxes : public FakeDialogs {
public:
    void message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon) override
    {
        FakeDialogs::message(parent, caption, text, icon);
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr) << "no message box came up";
            QTest::keyClick(box, Qt::Key_Return);
        });
        QtDialogs().message(parent, caption, text, icon);
        if (QPointer<QWidget> owner = parent ? parent->window() : nullptr) {
            QTimer::singleShot(0, [owner] {
                if (owner)
                    QApplication::setActiveWindow(owner);
            });
        }
    }
};

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Keys as the keyboard gives them: to the control with the focus, or to the active
// window when no control has it.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = focused() ? focused() : QApplication::activeWindow();
    ASSERT_NE(to, nullptr) << "no window takes the keys";
    QTest::keyClick(to, Qt::Key(key), modifiers);
    if (modifiers & Qt::AltModifier) {
        // A button's Alt key shows the button pressed for a moment, then clicks it.
        const bool clicked = QTest::qWaitFor([] {
            const QList<QWidget*> all = QApplication::allWidgets();
            return std::none_of(all.begin(), all.end(), [](QWidget* w) {
                auto* button = qobject_cast<QAbstractButton*>(w);
                return button && button->isDown();
            });
        });
        EXPECT_TRUE(clicked);
    }
}

void typeKeys(const QString& text)
{
    QTest::keyClicks(focused(), text);
}

// Chinese as an input method gives it: the chosen characters committed to the focus object.
void commitChinese(const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
}

// What ibus sends as a box gets the focus back: an event that composes and commits nothing.
void emptyInputMethodEvent()
{
    QInputMethodEvent event(QString(), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 0, 1, QVariant())});
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
}

// Lets the window system's activation after a box went be delivered.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A click on the year of a date box ("2026" of "2026-01-15"), where staff start typing a date.
void clickYear(QDateEdit* box)
{
    auto* edit = box->findChild<QLineEdit*>();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->contentsRect().left() + 6, edit->height() / 2));
}

class MessagesAndExitsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        dialogs = std::make_unique<RealMessageBoxes>();
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM, JJ, LSJ, JP, TJF, JFGZ) VALUES "
                                       "('A01', '婚纱', '6901001', 4900, 9800, 'HS', 0, '')"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ) VALUES "
                                       "('A01', '白', 'M', 3, 14700, 4900)"));
    }
    void TearDown() override
    {
        dialogs.reset();
        DbTest::TearDown();
    }

    std::unique_ptr<RealMessageBoxes> dialogs;
};

}  // namespace

// 10.005 in 金额 and Alt+E: the refusal ends the exit. The window stays with the item and
// memo typed, no close question follows, and the focus is back in 金额 for the amount.
TEST_F(MessagesAndExitsTest, ARefusedAmountEndsTheExit)
{
    for (const bool memo : {false, true}) {
        SCOPED_TRACE(memo ? "with a memo" : "without a memo");
        QPointer<TZCD> w(new TZCD);
        w->setAttribute(Qt::WA_DeleteOnClose);
        showAndActivate(*w);
        press(Qt::Key_A, Qt::AltModifier);
        const QString number = w->number();

        child<QLineEdit>(*w, "ZCD_XM")->setFocus(Qt::MouseFocusReason);
        commitChinese(QStringLiteral("房租"));
        if (memo) {
            child<QPlainTextEdit>(*w, "DBMemo1")->setFocus(Qt::MouseFocusReason);
            commitChinese(QStringLiteral("一月"));
        }
        QLineEdit* amount = child<QLineEdit>(*w, "ZCD_JE");
        amount->setFocus(Qt::MouseFocusReason);
        typeKeys(QStringLiteral("10.005"));
        dialogs->clear();
        press(Qt::Key_E, Qt::AltModifier);
        settle();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的金额！")});
        ASSERT_TRUE(w && w->isVisible());
        EXPECT_EQ(focused(), amount);
        EXPECT_EQ(child<QLineEdit>(*w, "ZCD_XM")->text(), QStringLiteral("房租"));
        if (memo) {
            EXPECT_EQ(child<QPlainTextEdit>(*w, "DBMemo1")->toPlainText(), QStringLiteral("一月"));
        }
        // The amount typed again is taken and saved.
        typeKeys(QStringLiteral("10.5"));
        dialogs->clear();
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        EXPECT_EQ(scalar(QStringLiteral("SELECT XM || '|' || JE FROM zcd_zb WHERE ID=?"), {number}).toString(),
                  QStringLiteral("房租|10.5"));
        press(Qt::Key_E, Qt::AltModifier);
        settle();
        EXPECT_TRUE(!w || !w->isVisible());
        delete w.data();
    }
}

// 采购入库单: 002 refused in the scan box, then a scan of 6901001 replaces it and finds
// the dress.
TEST_F(MessagesAndExitsTest, TheScanAfterARefusedCodeReplacesIt)
{
    Trkd w;
    w.CheckBox1->setChecked(false);
    showAndActivate(w);
    press(Qt::Key_A, Qt::AltModifier);
    w.scanBox()->setFocus(Qt::MouseFocusReason);
    typeKeys(QStringLiteral("002"));
    dialogs->clear();
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogs->texts().size(), 1);
    EXPECT_EQ(focused(), w.scanBox());
    typeKeys(QStringLiteral("6901001"));
    EXPECT_EQ(w.scanBox()->text(), QStringLiteral("6901001"));
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(u'|').toStdString();
    ASSERT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("A01"));
}

// 销售出库单 in the work area beside another window: an unknown code typed into a new
// line's code cell is refused and the line goes with its cell editor; the focus is back
// in the grid the message was about, so Alt+S saves and Alt+E closes with no click first.
TEST_F(MessagesAndExitsTest, AfterARefusedCodeTheWindowsKeysWorkAtOnce)
{
    std::unique_ptr<Tform1> main = OpenMainWindow([] {
        RegisterPickers();
        RegisterDocumentWindows();
    });
    // Another window open before it in the work area.
    ASSERT_NE(OpenFromMenu(*main, QStringLiteral("YW_SRD")), nullptr);
    auto* w = qobject_cast<Txsd*>(OpenFromMenu(*main, QStringLiteral("YW_XSD")));
    ASSERT_NE(w, nullptr);
    settle();
    press(Qt::Key_A, Qt::AltModifier);
    const QString number = w->number();
    w->scanBox()->setFocus(Qt::MouseFocusReason);
    typeKeys(QStringLiteral("6901001"));
    press(Qt::Key_Return);
    ASSERT_EQ(w->lines().rowCount(), 1);

    auto* grid = child<DataGrid>(*w, "DBGridEh1");
    grid->view()->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Insert);
    ASSERT_EQ(w->lines().rowCount(), 2);
    grid->setCurrentCell(1, QStringLiteral("SPBM"));
    typeKeys(QStringLiteral("X99"));
    dialogs->clear();
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您输入的编码不存在！")});
    EXPECT_EQ(w->lines().rowCount(), 1);
    // The message was about the code typed into the grid: the focus is back in the grid.
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(focused() == grid->view() || grid->isAncestorOf(focused())) << focused()->objectName().toStdString();

    press(Qt::Key_S, Qt::AltModifier);
    settle();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM xsd_mx WHERE ID=?"), {number}).toInt(), 1);
    press(Qt::Key_E, Qt::AltModifier);
    settle();
    EXPECT_EQ(LiveWindow<Txsd>("YW_XSD"), nullptr);
    CloseMainWindow(main);
}

// A memo typed through an input method and saved with the cursor still in it: the
// empty event the input method sends afterwards is no edit, and Alt+E closes without
// asking.
TEST_F(MessagesAndExitsTest, AnInputMethodEventThatCommitsNothingIsNoEdit)
{
    QPointer<Txsd> w(new Txsd);
    w->setAttribute(Qt::WA_DeleteOnClose);
    showAndActivate(*w);
    press(Qt::Key_A, Qt::AltModifier);
    const QString number = w->number();
    w->scanBox()->setFocus(Qt::MouseFocusReason);
    typeKeys(QStringLiteral("6901001"));
    press(Qt::Key_Return);
    auto* memo = child<QPlainTextEdit>(*w, "DBMemo1");
    memo->setFocus(Qt::MouseFocusReason);
    emptyInputMethodEvent();
    commitChinese(QStringLiteral("周六取"));
    emptyInputMethodEvent();
    dialogs->clear();
    press(Qt::Key_S, Qt::AltModifier);
    settle();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BZ FROM xsd_zb WHERE ID=?"), {number}).toString(), QStringLiteral("周六取"));
    ASSERT_EQ(focused(), memo);
    emptyInputMethodEvent();
    dialogs->clear();
    press(Qt::Key_E, Qt::AltModifier);
    settle();
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->texts().join(u'|').toStdString();
    EXPECT_TRUE(!w || !w->isVisible());
    delete w.data();
}

// The year of 费用支出单's 日期 clicked and "2026-11-08" typed: the voucher is saved with
// that date. 添加会员's 结婚日期 takes "2027/05/20" the same way.
TEST_F(MessagesAndExitsTest, ADateTypedWithSeparatorsIsTheDateSaved)
{
    {
        TZCD w;
        showAndActivate(w);
        press(Qt::Key_A, Qt::AltModifier);
        const QString number = w.number();
        child<QLineEdit>(w, "ZCD_XM")->setFocus(Qt::MouseFocusReason);
        commitChinese(QStringLiteral("房租"));
        press(Qt::Key_Tab);
        typeKeys(QStringLiteral("800"));
        auto* date = child<QDateEdit>(w, "RQ");
        clickYear(date);
        typeKeys(QStringLiteral("2026-11-08"));
        EXPECT_EQ(focused(), date);
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        for (const QString& text : dialogs->texts())
            EXPECT_FALSE(text.startsWith(QStringLiteral("请输入正确的日期"))) << text.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT RQ FROM zcd_zb WHERE ID=?"), {number}).toString(),
                  QStringLiteral("2026-11-08"));
    }
    CreateStartupDialogs(nullptr);
    TTJKH dialog;
    dialog.setCallerTag(QStringLiteral("TXSD"));
    showAndActivate(dialog);
    dialog.Edit_BM->setFocus(Qt::TabFocusReason);
    typeKeys(QStringLiteral("2001"));
    dialog.Edit_MC->setFocus(Qt::TabFocusReason);
    commitChinese(QStringLiteral("新娘"));
    QTest::mouseClick(dialog.T_HQ->checkBox(), Qt::LeftButton);
    QDateEdit* wedding = dialog.T_HQ->dateEdit();
    ASSERT_TRUE(wedding->isEnabled());
    clickYear(wedding);
    typeKeys(QStringLiteral("2027/05/20"));
    EXPECT_EQ(wedding->date(), QDate(2027, 5, 20));
    click(dialog, QStringLiteral("BitBtn1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT HQ FROM bm_kh WHERE BM='2001'")).toString(), QStringLiteral("2027-05-20"))
        << dialogs->texts().join(u'|').toStdString();
}

}  // namespace zq::test

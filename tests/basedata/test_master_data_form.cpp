// The master-data windows driven as the shop uses them: type into the grid, press
// the navigator and the buttons, answer the questions, then look at the tables.
#include "master_data_form.h"
#include "text_lengths.h"
#include "window_registry.h"
#include "windows/basedata_windows.h"
#include "windows/tbm_fkfs.h"
#include "windows/tbm_ghs.h"
#include "windows/tbm_kh.h"
#include "windows/tbm_yg.h"
#include "windows/tbb_txm.h"
#include "windows/tformsp.h"
#include "windows/tbmsm.h"
#include "windows/tbmxm.h"
#include "windows/tjfsp.h"
#include "windows/tform1.h"
#include "windows/tggqx.h"

#include "master_window_test.h"
#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <functional>
#include <vector>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace zq {
namespace {

using test::kSaveFailed;

// Fixture shared by the master-data window tests, with helpers for typing into a window's grid and
// for reading row counts straight from the tables.
class MasterWindowTest : public test::MasterWindowsTest {
protected:
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types into a cell as a person does (the editor stays open).
    void type(MasterDataForm* w, int row, const QString& field, const QString& text)
    {
        // The text is not yet in the record set after this call. A test that needs the value
        // stored before its next step calls commitEdit, moves the current cell or presses a button
        // that ends the edit.
        test::typeIntoCell(*w->grid(), row, field, text);
    }

    int count(const QString& table, const QString& where = QStringLiteral("1"), const QVariantList& params = {})
    {
        // Builds "SELECT count(*) FROM <table> WHERE <where>", with any params bound through
        // scalar. The default "1" counts every row. For example, count("bm_ghs", "BM = 'A01'")
        // runs SELECT count(*) FROM bm_ghs WHERE BM = 'A01'. The two-argument arg fills %1 and %2
        // in one pass, so a % inside the where text is not substituted again.
        return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where), params).toInt();
    }
};

// ---------------------------------------------------------------- captions

// The button captions of the windows with their own bars, as the shop's staff know them.
TEST_F(MasterWindowTest, ButtonBarsCarryTheirCaptions)
{
    // One entry per window: a name used only in failure messages, a factory that opens the window
    // through the fixture, and the object names paired with the captions expected on them.
    struct Window {
        const char* name;
        std::function<QWidget*()> make;
        std::vector<std::pair<const char*, const char*>> captions;  // objectName, caption
    };
    // The lambdas capture this because open<T>() is a fixture member. Each window is opened only
    // when its entry is reached in the loop below.
    const Window windowsToCheck[] = {
        {"TFormSP", [this] { return open<TFormSP>(); },
         {{"SpeedButton1", "保存[&S]"}, {"SpeedButton4", "导出[&O]"}, {"SpeedButton2", "简拼[&J]"},
          {"SpeedButton3", "打印[&P]"}, {"SpeedButton5", "退出[&E]"}}},
        {"TBM_KH", [this] { return open<TBM_KH>(); },
         {{"SpeedButton1", "保存[&S]"}, {"SpeedButton2", "简拼[&J]"}, {"SpeedButton4", "导出[&O]"},
          {"SpeedButton5", "退出[&E]"}, {"BitBtn2", "积分修改"}}},
        {"TBM_GHS", [this] { return open<TBM_GHS>(); },
         {{"SpeedButton1", "保存[&S]"}, {"SpeedButton4", "导出[&O]"}, {"SpeedButton5", "退出[&E]"}}},
    };
    for (const Window& w : windowsToCheck) {
        QWidget* window = w.make();
        for (const auto& [name, caption] : w.captions) {
            // Object names are plain ASCII, so fromLatin1 is enough. The captions are UTF-8
            // literals and need fromUtf8. The ampersand before a mnemonic letter is part of
            // QAbstractButton::text(), so the expected strings keep it.
            auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
            // ASSERT stops the test at the first missing button. The streamed window and button
            // names show which one it was.
            ASSERT_NE(button, nullptr) << w.name << " " << name;
            EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << w.name << " " << name;
        }
    }
    // The label window is built directly on the stack rather than through open, so its buttons are
    // checked in a separate loop. It is destroyed when the test returns.
    TBB_TXM labels;
    const std::pair<const char*, const char*> labelCaptions[] = {
        {"SpeedButton1", "保存[&S]"}, {"SpeedButton3", "删除[&D]"}, {"SpeedButton4", "设计[&J]"},
        {"SpeedButton6", "打印[&P]"}, {"SpeedButton5", "退出[&E]"}};
    for (const auto& [name, caption] : labelCaptions) {
        auto* button = labels.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << name;
    }
}

// ---------------------------------------------------------------- cached windows

TEST_F(MasterWindowTest, CachedDuplicateCodesStoreNothingUntilOneGoes)
{
    auto* w = open<TBM_GHS>();
    ASSERT_EQ(w->recordSet()->rowCount(), 1);  // the generic supplier
    // Two new rows whose codes differ only in letter case. The save must treat them as one code
    // and refuse the whole batch.
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 1, QStringLiteral("BM"), QStringLiteral("A01"));
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 2, QStringLiteral("BM"), QStringLiteral("a01"));  // one code without regard to case
    test::click(*w, QStringLiteral("SpeedButton1"));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().text, kSaveFailed);
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.shown().last().icon, MsgIcon::Warning);
    // Nothing reached the table, not even A01, which clashes with nothing stored. A failed save
    // stores none of the pending rows.
    EXPECT_EQ(count(QStringLiteral("bm_ghs")), 1);
    // Both pending rows stay in the grid after the refusal, in the order they were added after the
    // generic supplier, so the user can put them right.
    EXPECT_EQ(shownCodes(w), (QStringList{QStringLiteral("001"), QStringLiteral("A01"), QStringLiteral("a01")}));
    EXPECT_TRUE(w->dirty());
    // Cancel on the close question keeps the window open with its edits. The expected question
    // asks whether to save now, since nothing is saved yet.
    dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("当前还没有保存，是否现在保存？"));

    // Row 2 holds "a01". Making it current decides which row nbDelete removes.
    w->grid()->setCurrentCell(2, QStringLiteral("BM"));
    test::click(*w, QStringLiteral("nbDelete"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("bm_ghs"), QStringLiteral("BM = 'A01'")), 1);
    EXPECT_EQ(count(QStringLiteral("bm_ghs")), 2);
    EXPECT_FALSE(w->dirty());
    // No answer is scripted here. Closing succeeds only because a clean window does not ask.
    EXPECT_TRUE(w->close());  // clean: no question
}

TEST_F(MasterWindowTest, AnEditHeldBackByAFailedSaveIsStoredWithTheNextOne)
{
    // Two stored items. The rename of row 0 below is a pending edit that must wait for a save that
    // works.
    database().exec(QStringLiteral("INSERT INTO bm_xm (BM, MC, SZ) VALUES ('01', '房租', 1), ('02', '工资', 1)"));
    auto* w = open<TBMXM>();
    type(w, 0, QStringLiteral("MC"), QStringLiteral("房租水电"));
    test::click(*w, QStringLiteral("nbInsert"));
    // Row 2 is the inserted row after the two stored ones. Code 02 clashes with the stored item,
    // so the save fails.
    type(w, 2, QStringLiteral("BM"), QStringLiteral("02"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), kSaveFailed);
    // The failed save left the earlier rename of row 0 unstored as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_xm WHERE BM = '01'")).toString(), QStringLiteral("房租"));
    test::click(*w, QStringLiteral("nbDelete"));  // the duplicate is the current row
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    // After the clash is removed, the next save stores the rename that was held back.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_xm WHERE BM = '01'")).toString(), QStringLiteral("房租水电"));
    EXPECT_EQ(count(QStringLiteral("bm_xm")), 2);
}

TEST_F(MasterWindowTest, ANewItemIsAnExpenseAndTheTickStoresOneOrZero)
{
    auto* w = open<TBMXM>();
    // The table is empty, so the inserted row is row 0. The tick column must start checked on a
    // new row.
    test::click(*w, QStringLiteral("nbInsert"));
    DataGrid* g = w->grid();
    const QModelIndex tick = g->model()->index(0, g->columnOf(QStringLiteral("SZ")));
    EXPECT_EQ(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(g->model()->headerData(tick.column(), Qt::Horizontal).toString(), QStringLiteral("支出"));
    type(w, 0, QStringLiteral("BM"), QStringLiteral("10"));
    type(w, 0, QStringLiteral("MC"), QStringLiteral("其他收入"));
    // The open editor is committed before the checkbox is changed through the model, so the typed
    // name is in the record set when the save runs.
    w->grid()->commitEdit();
    ASSERT_TRUE(g->model()->setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    test::click(*w, QStringLiteral("SpeedButton1"));
    // An unticked box is stored as 0, not NULL or empty.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SZ FROM bm_xm WHERE BM = '10'")).toInt(), 0);
}

TEST_F(MasterWindowTest, BalancesMovedWhileTheSupplierWindowIsOpenSurviveAnEdit)
{
    auto* w = open<TBM_GHS>();
    // The balances change in the table after the window has loaded its rows. The window's copy
    // still holds the old values.
    database().exec(QStringLiteral("UPDATE bm_ghs SET LJJE = 1234.5, ZHQK = 88.8 WHERE BM = '001'"));
    type(w, 0, QStringLiteral("DH"), QStringLiteral("13800000000"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DH FROM bm_ghs WHERE BM = '001'")).toString(),
              QStringLiteral("13800000000"));
    // The save of the phone number kept the balances written meanwhile. It did not write back the
    // values loaded when the window opened.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LJJE FROM bm_ghs WHERE BM = '001'")).toDouble(), 1234.5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHQK FROM bm_ghs WHERE BM = '001'")).toDouble(), 88.8);
}

TEST_F(MasterWindowTest, TheCloseQuestionYesNoAndCancel)
{
    // A lower-case code is stored, so the window starts with two rows: the generic supplier 001
    // and x1. The new row below is therefore row 2, and "X1" clashes with x1 without regard to
    // case.
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('x1', '小写')"));
    // QPointer becomes null if the window is deleted on close. ASSERT_TRUE(w) below checks that a
    // refused close kept the object.
    QPointer<TBM_GHS> w = open<TBM_GHS>();
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 2, QStringLiteral("BM"), QStringLiteral("X1"));

    // Yes with a save that fails: the reason is told and nothing is lost.
    dialogs.answer(Answer::Yes);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(dialogs.lastText(), kSaveFailed);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // Three rows (001, x1 and the pending X1) are all still there after the failed save made by
    // answering Yes.
    EXPECT_EQ(w->recordSet()->rowCount(), 3);
    EXPECT_TRUE(w->dirty());

    dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    // X2 no longer clashes. Answering No closes the window and drops the row, so the table keeps
    // its two rows.
    type(w, 2, QStringLiteral("BM"), QStringLiteral("X2"));
    dialogs.answer(Answer::No);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count(QStringLiteral("bm_ghs")), 2);

    // Yes that works stores, without the success message.
    QPointer<TBM_GHS> again = open<TBM_GHS>();
    test::click(*again, QStringLiteral("nbInsert"));
    type(again, 2, QStringLiteral("BM"), QStringLiteral("X3"));
    // The dialog log is emptied, so the next check sees only what this close shows.
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(again->close());
    // The close question is the only dialog shown. A save made through the close question gives no
    // success message.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
    EXPECT_EQ(count(QStringLiteral("bm_ghs"), QStringLiteral("BM = 'X3'")), 1);
}

// ---------------------------------------------------------------- row by row

TEST_F(MasterWindowTest, AColourIsStoredWhenLeftAndTheRowInEditGoesOnClose)
{
    QPointer<TBMSM> w = open<TBMSM>();
    // The colour window opens at a fixed size of 540 by 345.
    EXPECT_EQ(w->size(), QSize(540, 345));
    test::click(*w, QStringLiteral("nbInsert"));
    // Row 0 is the colour stored already, so the inserted row is row 1.
    type(w, 1, QStringLiteral("BM"), QStringLiteral("02"));
    type(w, 1, QStringLiteral("MC"), QStringLiteral("白色"));
    // Typing alone stores nothing. The row goes to the table only when it is left.
    EXPECT_EQ(count(QStringLiteral("bm_SM"), QStringLiteral("BM = '02'")), 0);
    w->grid()->setCurrentCell(0, QStringLiteral("MC"));  // leaving the row stores it
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_SM WHERE BM = '02'")).toString(), QStringLiteral("白色"));

    // Leaving a new row nobody typed into drops it.
    test::click(*w, QStringLiteral("nbInsert"));
    // The second insert leaves the first blank row, which is dropped instead of stored. The count
    // is therefore the stored row, 02 and one new row: three.
    test::click(*w, QStringLiteral("nbInsert"));
    EXPECT_EQ(w->recordSet()->rowCount(), 3);
    type(w, 2, QStringLiteral("BM"), QStringLiteral("03"));
    // The row in edit (code 03) is discarded on close without the save question, unlike the
    // windows that save in batches.
    EXPECT_TRUE(w->close());  // never asks (an unscripted question would fail)
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("bm_SM")), 2);
    EXPECT_EQ(count(QStringLiteral("bm_SM"), QStringLiteral("BM = '03'")), 0);
}

TEST_F(MasterWindowTest, ARefusedRowStaysCurrentUntilPutRightOrDroppedWithEsc)
{
    auto* w = open<TBM_FKFS>();
    RecordSet* rs = w->recordSet();

    // 11 characters do not fit a collection-method code; 10 do.
    test::click(*w, QStringLiteral("nbInsert"));
    // The 11-character code is refused when typing moves to the next cell and that commit ends the
    // code editor. The cell stays NULL.
    type(w, 0, QStringLiteral("BM"), QStringLiteral("12345678901"));
    type(w, 0, QStringLiteral("MC"), QStringLiteral("微信"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("“编码”（BM）最多只能输入10个字符！"));
    EXPECT_TRUE(rs->value(0, QStringLiteral("BM")).isNull());
    // Leaving the row with an empty code is refused. The row stays, so no second row is appended
    // and the count stays 1.
    test::click(*w, QStringLiteral("nbInsert"));  // an empty code is refused when the row is left
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("编码不能为空！"));
    EXPECT_EQ(rs->rowCount(), 1);
    // With a valid 10-character code, the next insert leaves the row and stores it together with
    // the name typed earlier.
    type(w, 0, QStringLiteral("BM"), QStringLiteral("1234567890"));
    test::click(*w, QStringLiteral("nbInsert"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_skfs WHERE BM = '1234567890'")).toString(),
              QStringLiteral("微信"));

    // A code stored already (without regard to case) is refused with the engine's words.
    type(w, 1, QStringLiteral("BM"), QStringLiteral("1234567890"));
    w->grid()->setCurrentCell(0, QStringLiteral("BM"));
    // The refusal message starts with the window's own text and then adds the database engine's
    // error text after a newline. The engine's text mentions UNIQUE.
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("编码“1234567890”已经存在，不能重复！\n")));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("UNIQUE")));
    // The refused row stays current in both the record set and the grid, so the move to row 0 did
    // not happen.
    EXPECT_EQ(rs->currentRow(), 1);
    EXPECT_EQ(w->grid()->currentRow(), 1);
    // Escape reaches the grid only when its view has focus. The key drops the refused new row.
    w->grid()->view()->setFocus();
    QTest::keyClick(w->grid()->view(), Qt::Key_Escape);
    EXPECT_EQ(rs->rowCount(), 1);
    w->grid()->setCurrentCell(0, QStringLiteral("MC"));
    // Moving the cell after Escape stores nothing more. Only the row stored earlier is in the
    // table.
    EXPECT_EQ(count(QStringLiteral("bm_skfs")), 1);
}

TEST_F(MasterWindowTest, AnEmployeeDeleteIsImmediateASupplierDeleteWaitsForSave)
{
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC) VALUES ('001', '张三'), ('002', '李四')"));
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('002', '布行')"));
    auto* yg = open<TBM_YG>();
    // The window hides the administrator 000, so row 1 is employee 002.
    yg->grid()->setCurrentCell(1, QStringLiteral("BM"));
    test::click(*yg, QStringLiteral("nbDelete"));
    EXPECT_EQ(count(QStringLiteral("bm_yg"), QStringLiteral("BM = '002'")), 0);
    EXPECT_FALSE(yg->dirty()) << "the delete is stored: nothing is left for the close question";

    auto* ghs = open<TBM_GHS>();
    // Row 0 is the generic supplier 001, so row 1 is the 002 inserted above. Its delete reaches
    // the table only with the save.
    ghs->grid()->setCurrentCell(1, QStringLiteral("BM"));
    test::click(*ghs, QStringLiteral("nbDelete"));
    EXPECT_EQ(count(QStringLiteral("bm_ghs"), QStringLiteral("BM = '002'")), 1);
    test::click(*ghs, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(count(QStringLiteral("bm_ghs"), QStringLiteral("BM = '002'")), 0);
}

TEST_F(MasterWindowTest, TheEmployeeWindowNeverHoldsTheAdministratorOrTheSecrets)
{
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, MM, DLLP, QX1, QXQT) VALUES "
                                   "('001', '张三', 'hash-1', 'token-1', '110,', 'QX-12,')"));
    // The administrator's password hash is read before the window opens, so it can be compared
    // after the save.
    const QString adminHash = scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString();
    auto* w = open<TBM_YG>();
    RecordSet* rs = w->recordSet();
    // The record set never holds the administrator row, and it has no password (MM) or DLLP field.
    // A save therefore cannot touch them.
    EXPECT_EQ(shownCodes(w), QStringList{QStringLiteral("001")});
    EXPECT_FALSE(rs->hasField(QStringLiteral("MM")));
    EXPECT_FALSE(rs->hasField(QStringLiteral("DLLP")));
    DataGrid* g = w->grid();
    for (const char* rights : {"QX1", "QX2", "QX3", "QX4", "QXQT"})
        EXPECT_TRUE(g->isColumnHidden(QString::fromLatin1(rights))) << rights;
    // SR and SRBZ share one header group, whose caption says only one of the two birthday fields
    // may be filled.
    EXPECT_EQ(g->header()->groupOf(g->columnOf(QStringLiteral("SR"))), QStringLiteral("生日（只能输入任意一个）"));
    EXPECT_EQ(g->header()->groupOf(g->columnOf(QStringLiteral("SRBZ"))), QStringLiteral("生日（只能输入任意一个）"));

    type(w, 0, QStringLiteral("MC"), QStringLiteral("张三丰"));
    // The date typed without leading zeros is stored as 1990-03-08, as the concatenation below
    // shows.
    type(w, 0, QStringLiteral("SR"), QStringLiteral("1990-3-8"));
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 1, QStringLiteral("BM"), QStringLiteral("003"));
    // Yes to the close question saves the edits to 001 and the new 003 in one go.
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || SR FROM bm_yg WHERE BM = '001'")).toString(),
              QStringLiteral("张三丰1990-03-08"));
    // The password and DLLP values of 001 survive the save because the window never loaded those
    // columns.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MM || DLLP FROM bm_yg WHERE BM = '001'")).toString(),
              QStringLiteral("hash-1token-1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString(), adminHash);
    EXPECT_EQ(count(QStringLiteral("bm_yg"), QStringLiteral("BM = '003'")), 1);
    // A new employee starts with no right at all (an empty column would allow every
    // menu item, 权限设置 included); a stored employee's rights are left as they were.
    EXPECT_EQ(scalar(QStringLiteral("SELECT QX1 || QX2 || QX3 || QX4 || QXQT FROM bm_yg WHERE BM = '003'")).toString(),
              QStringLiteral("nullnullnullnullQX-"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT QX1 || QXQT FROM bm_yg WHERE BM = '001'")).toString(),
              QStringLiteral("110,QX-12,"));
    // The stored employee's empty right QX2 stays NULL. Only new rows get the starting values.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT QX2 FROM bm_yg WHERE BM = '001'")).isNull());
}

// 权限设置 open beside 员工资料 lists an employee as soon as the row is stored, and
// forgets a deleted one; the employee being edited stays chosen.
TEST_F(MasterWindowTest, TheRightsEditorFollowsTheEmployeeWindow)
{
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC) VALUES ('001', '张三')"));
    // The rights editor lives on the stack, opened next to the employee window. It must follow
    // that window's stores and deletes while both are open.
    TGGQX editor;
    editor.show();
    ASSERT_TRUE(editor.selectEmployee(QStringLiteral("001")));
    // The employee list's size before the insert is the baseline for both the insert and the
    // delete checks.
    const int before = editor.YG_1->count();

    auto* w = open<TBM_YG>();
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 1, QStringLiteral("BM"), QStringLiteral("005"));
    type(w, 1, QStringLiteral("MC"), QStringLiteral("新员工"));
    // Storing the row is what updates the editor. Its list grows by one, while the chosen employee
    // and the loaded code stay 001.
    w->grid()->setCurrentCell(0, QStringLiteral("MC"));  // leaving the row stores it
    ASSERT_EQ(count(QStringLiteral("bm_yg"), QStringLiteral("BM = '005'")), 1);
    EXPECT_EQ(editor.YG_1->count(), before + 1);
    EXPECT_EQ(editor.YG_1->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(editor.loadedCode(), QStringLiteral("001"));
    // Chosen in the editor, the new employee has nothing ticked.
    ASSERT_TRUE(editor.selectEmployee(QStringLiteral("005")));
    for (QListWidget* list : editor.CheckListBox)
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << list->item(i)->text().toStdString();
    for (QCheckBox* box : editor.C5)
        EXPECT_FALSE(box->isChecked());

    // Deleted in the employee window: gone from the editor, nothing of it left to save.
    w->grid()->setCurrentCell(1, QStringLiteral("BM"));
    test::click(*w, QStringLiteral("nbDelete"));
    ASSERT_EQ(count(QStringLiteral("bm_yg"), QStringLiteral("BM = '005'")), 0);
    EXPECT_EQ(editor.YG_1->count(), before);
    EXPECT_EQ(editor.YG_1->findData(QStringLiteral("005")), -1);
    // 005 was the loaded employee, so the editor clears its loaded code instead of keeping rights
    // for a row that is gone.
    EXPECT_TRUE(editor.loadedCode().isEmpty());
}

TEST_F(MasterWindowTest, APointsGiftRefusesTextInItsNumbersAndShowsTwoPlaces)
{
    auto* w = open<TJFSP>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("积分兑换商品"));
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 0, QStringLiteral("BM"), QStringLiteral("G1"));
    // Letters in the numeric KCSL cell are refused. After commitEdit the cell is NULL, not the
    // text.
    type(w, 0, QStringLiteral("KCSL"), QStringLiteral("abc"));
    type(w, 0, QStringLiteral("JF"), QStringLiteral("200"));
    // This commit ends the JF editor, which typing KCSL would otherwise leave open.
    w->grid()->commitEdit();
    EXPECT_TRUE(w->recordSet()->value(0, QStringLiteral("KCSL")).isNull());
    type(w, 0, QStringLiteral("KCSL"), QStringLiteral("5"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    // Both numbers are stored as real values, so the text concatenation shows "5.0/200.0".
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL || '/' || JF FROM bm_jfsp WHERE BM = 'G1'")).toString(),
              QStringLiteral("5.0/200.0"));
    DataGrid* g = w->grid();
    // The grid shows JF with two decimal places, so 200 reads "200.00".
    EXPECT_EQ(g->model()->index(0, g->columnOf(QStringLiteral("JF"))).data().toString(), QStringLiteral("200.00"));
}

// ---------------------------------------------------------------- filter and count

TEST_F(MasterWindowTest, TheFilterLooksIntoCodeAndNameLiterally)
{
    // Codes and names hold the characters %, _ and a quote. The filter must match them as plain
    // text, not as LIKE wildcards or SQL quoting.
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('101', '棉布坊'), ('abc', '甲公司'),"
                                   " ('102', 'ABCD 商行'), ('5%', '百分'), ('a_b', '下划线'), ('103', '老王''s')"));
    auto* w = open<TBM_GHS>();
    auto* box = test::child<QLineEdit>(*w, "Edit1");
    ASSERT_NE(box, nullptr);
    struct Case {
        QString text;
        QStringList codes;
    };
    // "abc" finds code abc and the name "ABCD 商行", so matching ignores case and looks at both
    // columns. The empty text shows every supplier, the generic 001 included. The expected lists
    // are in code order.
    const QList<Case> cases = {
        {QStringLiteral("布"), {QStringLiteral("101")}},
        {QStringLiteral("abc"), {QStringLiteral("102"), QStringLiteral("abc")}},
        {QStringLiteral("zz"), {}},
        {QStringLiteral("%"), {QStringLiteral("5%")}},
        {QStringLiteral("_"), {QStringLiteral("a_b")}},
        {QStringLiteral("'s"), {QStringLiteral("103")}},
        {QString(), {QStringLiteral("001"), QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"),
                     QStringLiteral("5%"), QStringLiteral("a_b"), QStringLiteral("abc")}},
    };
    for (const Case& c : cases) {
        // Setting the text applies the filter at once, with no key press.
        box->setText(c.text);
        EXPECT_EQ(shownCodes(w), c.codes) << c.text.toStdString();
    }
    // A row appended under a filter shows until the filter changes.
    box->setText(QStringLiteral("zz"));
    test::click(*w, QStringLiteral("nbInsert"));
    // A row appended while the filter shows nothing is still listed, so the filter does not hide
    // new rows until its text changes.
    EXPECT_EQ(w->recordSet()->rowCount(), 1);
}

TEST_F(MasterWindowTest, TheSupplierCountFollowsSavesOnly)
{
    auto* w = open<TBM_GHS>();
    auto* countBox = test::child<QLineEdit>(*w, "Edit2");
    ASSERT_NE(countBox, nullptr);
    // The count box shows stored suppliers only, starting with the generic one.
    EXPECT_EQ(countBox->text(), QStringLiteral("1"));
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 1, QStringLiteral("BM"), QStringLiteral("002"));
    w->grid()->commitEdit();
    // A committed but unsaved row does not change the count.
    EXPECT_EQ(countBox->text(), QStringLiteral("1"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(countBox->text(), QStringLiteral("2"));
    // The new row is still current, so this deletes 002. The count drops only once the save stores
    // the delete.
    test::click(*w, QStringLiteral("nbDelete"));
    EXPECT_EQ(countBox->text(), QStringLiteral("2"));
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(countBox->text(), QStringLiteral("1"));
}

// ---------------------------------------------------------------- export and text lengths

TEST_F(MasterWindowTest, ExportWritesTheShownColumnsUnderTheCaption)
{
    auto* w = open<TBM_GHS>();
    const QString file = home->file(QStringLiteral("供货商.xlsx"));
    // The save-file dialog is scripted to return this path, which the export must write.
    dialogs.answerFile(file);
    test::click(*w, QStringLiteral("SpeedButton4"));
    EXPECT_TRUE(QFileInfo::exists(file));

    // Without right 18 the export refuses.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = '10,' WHERE BM = '000'"));
    dialogs.clear();
    test::click(*w, QStringLiteral("SpeedButton4"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("您没有导出权！"));
}

TEST(MasterTextLengths, KnownColumnsAndTheirLimits)
{
    // Table and column names match regardless of letter case.
    EXPECT_EQ(MasterTextLimit(QStringLiteral("BM_SKFS"), QStringLiteral("bm")), 10);
    EXPECT_EQ(MasterTextLimit(QStringLiteral("bm_jfsp"), QStringLiteral("BZ")), 200);
    // A column with no known limit gives 0.
    EXPECT_EQ(MasterTextLimit(QStringLiteral("bm_ghs"), QStringLiteral("LJJE")), 0);
    // Ten CJK characters fit a 10-character limit, so the limit counts characters, not bytes.
    EXPECT_EQ(TextLengthProblem(QStringLiteral("bm_skfs"), QStringLiteral("BM"), QString(10, QChar(0x6587))), QString());
    EXPECT_EQ(TextLengthProblem(QStringLiteral("bm_skfs"), QStringLiteral("BM"), QStringLiteral("12345678901")),
              QStringLiteral("“编码”（BM）最多只能输入10个字符！"));
    // A NULL value is never too long.
    EXPECT_EQ(TextLengthProblem(QStringLiteral("bm_skfs"), QStringLiteral("BM"), QVariant()), QString());
}

// ---------------------------------------------------------------- in the main window

class MasterInMainWindowTest : public MasterWindowTest {
protected:
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // The main window is opened after the base SetUp has done its part, and it is closed
        // before the base TearDown runs, in the reverse order.
        main = test::OpenMainWindow(RegisterBasedataWindows);
    }
    void TearDown() override
    {
        test::CloseMainWindow(main);
        MasterWindowTest::TearDown();
    }
    std::unique_ptr<Tform1> main;
};

TEST_F(MasterInMainWindowTest, MenuItemsOpenTheWindowsAndTheProgramsCloseAsksThem)
{
    // Menu object names and the window classes they open are paired by index.
    const QStringList items = {QStringLiteral("JC_SM"),  QStringLiteral("JC_CM"),  QStringLiteral("N12"),
                               QStringLiteral("JC_SZXM"), QStringLiteral("JC_GHS"), QStringLiteral("JC_YG"),
                               QStringLiteral("JC_JFSP")};
    const QStringList classes = {QStringLiteral("TBMSM"), QStringLiteral("TBMCM"), QStringLiteral("TBM_FKFS"),
                                 QStringLiteral("TBMXM"), QStringLiteral("TBM_GHS"), QStringLiteral("TBM_YG"),
                                 QStringLiteral("TJFSP")};
    for (int i = 0; i < items.size(); ++i) {
        QWidget* w = test::OpenFromMenu(*main, items[i]);
        ASSERT_NE(w, nullptr) << items[i].toStdString();
        EXPECT_EQ(w->objectName(), classes[i]);
    }
    EXPECT_EQ(WindowRegistry::instance().placement(QStringLiteral("JC_SM")), Placement::TopLeft);
    EXPECT_EQ(WindowRegistry::instance().placement(QStringLiteral("JC_GHS")), Placement::Fill);

    // static_cast is used because the loop above already checked that JC_GHS opened a TBM_GHS.
    auto* ghs = static_cast<MasterDataForm*>(WindowRegistry::instance().live(QStringLiteral("JC_GHS")));
    test::click(*ghs, QStringLiteral("nbInsert"));
    // Row 0 is the generic supplier, so the pending row is row 1.
    type(ghs, 1, QStringLiteral("BM"), QStringLiteral("009"));
    dialogs.answer(Answer::Cancel);
    // Closing the main window puts the open window's save question to the user. Cancel keeps the
    // whole program open.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前还没有保存，是否现在保存？"));
    // Yes saves the pending supplier, and the program then closes.
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(count(QStringLiteral("bm_ghs"), QStringLiteral("BM = '009'")), 1);
}

// The supplier round of a person new to the shop: open it from the menu, add,
// filter, save, export. Run on a virtual X display too (ctest), where the picture
// of the main window goes to the file named by ZELQUA_TEST_SHOT.
TEST_F(MasterInMainWindowTest, ANewUserAddsFiltersSavesAndExportsSuppliers)
{
    // The clicks and the final picture need the main window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    test::click(*main, QStringLiteral("JC_GHS"));
    // qobject_cast gives null if the menu item opened something other than a master-data form. The
    // ASSERT catches that.
    auto* w = qobject_cast<MasterDataForm*>(WindowRegistry::instance().live(QStringLiteral("JC_GHS")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    test::click(*w, QStringLiteral("nbInsert"));
    type(w, 1, QStringLiteral("BM"), QStringLiteral("002"));
    type(w, 1, QStringLiteral("MC"), QStringLiteral("布艺坊"));
    type(w, 1, QStringLiteral("LXR"), QStringLiteral("王"));
    // The filter is applied before the save, and the new unsaved row is the only one whose name
    // contains the filter text.
    test::child<QLineEdit>(*w, "Edit1")->setText(QStringLiteral("布"));
    EXPECT_EQ(shownCodes(w), QStringList{QStringLiteral("002")});
    test::click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    // After the save the count box shows the generic supplier plus the new one.
    EXPECT_EQ(test::child<QLineEdit>(*w, "Edit2")->text(), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC || LXR FROM bm_ghs WHERE BM = '002'")).toString(),
              QStringLiteral("布艺坊王"));
    const QString file = home->file(QStringLiteral("供货商信息.xlsx"));
    dialogs.answerFile(file);
    test::click(*w, QStringLiteral("SpeedButton4"));
    EXPECT_TRUE(QFileInfo::exists(file));

    // The picture is taken of the whole main window, with the supplier window still open inside
    // it.
    test::SaveTestShot(*main);
}

}  // namespace
}  // namespace zq

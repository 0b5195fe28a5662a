// The other-income and expense vouchers, driven as a shop assistant drives them:
// new, item typed or picked, amount, save, print, delete, closing.
#include "windows/tsrd.h"

#include "document_form.h"
#include "report/report_output.h"
#include "shell_hooks.h"
#include "support/dialogs_test.h"
#include "support/fake_dialogs.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "db/search_text.h"
#include "voucher_rules.h"
#include "window_registry.h"
#include "windows/document_windows.h"
#include "windows/pickers.h"
#include "windows/txz_xm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

class VoucherTest : public DialogsTest {
protected:
    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    // Leaves a box as a person does: the focus goes on to the next box.
    static void leave(QWidget& w, const char* name, const char* next)
    {
        edit(w, name)->setFocus();
        edit(w, next)->setFocus(Qt::TabFocusReason);
    }
    static bool red(QLineEdit* box) { return box->palette().color(QPalette::Text) == QColor(Qt::red); }
    int counter(const QString& type)
    {
        return scalar(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE DJLX=?"), {type}).toInt();
    }
    void installTemplate(const QString& file)
    {
        const QByteArray bytes = readAll(SourcePath(QStringLiteral("resources/program/PrintFormat/") + file));
        ASSERT_FALSE(bytes.isEmpty());
        home->write(QStringLiteral("PrintFormat/") + file, bytes);
    }

    // Shows the item picker from the window's "..." and chooses the row; the items it
    // listed come back.
    static QStringList pickItem(QWidget& w, int row)
    {
        QStringList listed;
        QTimer::singleShot(0, &w, [&listed, row] {
            Txz_xm* picker = ItemPicker();
            // Made to stay on top, it stays so from a window that does not.
            EXPECT_TRUE(picker->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            RecordSet* rs = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->recordSet();
            for (int r = 0; r < rs->rowCount(); ++r)
                listed << rs->value(r, QStringLiteral("MC")).toString();
            rs->setCurrentRow(row);
            picker->chooser()->choose();
            if (picker->isVisible())
                picker->close();
        });
        click(w, QStringLiteral("xmxz"));
        return listed;
    }
};

}  // namespace

TEST(VoucherRulesTest, AmountsAndPatterns)
{
    struct Case {
        const char* text;
        bool ok;
        const char* value;
    };
    const Case cases[] = {
        {"", true, "0"},         {" 12.5 ", true, "12.5"}, {"-50", true, "-50"},   {"10.005", false, ""},
        {"-10.005", false, ""},  {"10.050", true, "10.05"}, {"abc", false, ""},   {"1,000", false, ""},
        {"99999999999999999", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = ParseVoucherAmount(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(v->toPlainString(), QString::fromUtf8(c.value));
        }
    }
    EXPECT_EQ(VoucherAmountText(QVariant()), QString());
    EXPECT_EQ(VoucherAmountText(550.0), QStringLiteral("550"));
    EXPECT_EQ(VoucherAmountText(-0.1), QStringLiteral("-0.1"));
    EXPECT_EQ(LikeContainsPattern(QStringLiteral("a%b_c\\")), QStringLiteral("%a\\%b\\_c\\\\%"));
}

TEST_F(VoucherTest, ANewUserRecordsAnIncomeWithATypedItemAndANegativeAmount)
{
    TSRD w;
    showAndActivate(w);
    EXPECT_EQ(w.objectName(), QStringLiteral("TSRD"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("其它收入单"));
    EXPECT_EQ(w.size(), QSize(550, 325));
    for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
             {"SpeedButton1", "新增[&A]"}, {"SpeedButton2", "保存[&S]"}, {"SpeedButton6", "删除[&D]"},
             {"SpeedButton4", "设计[&J]"}, {"SpeedButton5", "打印[&P]"}, {"SpeedButton3", "退出[&E]"}}) {
        auto* b = child<QToolButton>(w, name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << name;
    }
    child<QDateEdit>(w, "RQ");
    child<QPlainTextEdit>(w, "DBMemo1");

    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000001"));
    EXPECT_TRUE(w.state().newDocument);
    EXPECT_EQ(child<QDateEdit>(w, "RQ")->date(), QDate(2026, 1, 15));

    // An item nobody entered in the item list, typed by hand; a negative amount.
    edit(w, "SRD_XM")->setFocus();
    edit(w, "SRD_XM")->setText(QStringLiteral("旧货\"变卖'%_"));
    edit(w, "SRD_JE")->setFocus(Qt::TabFocusReason);
    edit(w, "SRD_JE")->setText(QStringLiteral("-50"));
    child<QPlainTextEdit>(w, "DBMemo1")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(red(edit(w, "SRD_JE")));
    child<QPlainTextEdit>(w, "DBMemo1")->setPlainText(QStringLiteral("二手衣架"));
    EXPECT_TRUE(w.dirtyFlag());

    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_FALSE(w.dirtyFlag());
    EXPECT_FALSE(w.state().newDocument);
    EXPECT_EQ(scalar(QStringLiteral("SELECT XM FROM srd_zb WHERE ID='2026011500000001'")).toString(),
              QStringLiteral("旧货\"变卖'%_"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT JE FROM srd_zb WHERE ID='2026011500000001'")).toDouble(), -50.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BZ FROM srd_zb WHERE ID='2026011500000001'")).toString(),
              QStringLiteral("二手衣架"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT RQ FROM srd_zb WHERE ID='2026011500000001'")).toString(),
              QStringLiteral("2026-01-15"));
    EXPECT_EQ(counter(QStringLiteral("SRD")), 1);

    // Saving the stored voucher again commits no number: a counter set back stays back.
    database().exec(QStringLiteral("UPDATE GG_XZ SET DJSL=0 WHERE DJLX='SRD'"));
    edit(w, "SRD_JE")->setText(QStringLiteral("80"));
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(counter(QStringLiteral("SRD")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT JE FROM srd_zb WHERE ID='2026011500000001'")).toDouble(), 80.0);
    // Red only while negative.
    EXPECT_FALSE(red(edit(w, "SRD_JE")));

    // A new voucher empties the boxes; the stored one loads back, its amount red again.
    database().exec(QStringLiteral("UPDATE srd_zb SET JE=-50"));
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000001"));  // the counter was set back above
    EXPECT_TRUE(red(edit(w, "SRD_JE")));
    edit(w, "Edit_ID")->setText(QStringLiteral("2026011500000009"));
    EXPECT_TRUE(w.state().newDocument);
    EXPECT_TRUE(edit(w, "SRD_XM")->text().isEmpty());
    EXPECT_TRUE(edit(w, "SRD_JE")->text().isEmpty());
    EXPECT_FALSE(red(edit(w, "SRD_JE")));
}

TEST_F(VoucherTest, SaveNeedsAnItemAndANumberAmount)
{
    TSRD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton1"));
    edit(w, "SRD_JE")->setText(QStringLiteral("100"));
    click(w, QStringLiteral("SpeedButton2"));
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown()[0].text, QStringLiteral("请输入项目名称!"));
    EXPECT_EQ(dialogs->shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs->shown()[0].icon, MsgIcon::Information);

    // Text that is no number: said when the box is left and at the save; nothing stored.
    dialogs->clear();
    edit(w, "SRD_XM")->setText(QStringLiteral("房租"));
    edit(w, "SRD_JE")->setText(QStringLiteral("五十"));
    leave(w, "SRD_JE", "SRD_XM");
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的金额！")});
    EXPECT_TRUE(edit(w, "SRD_JE")->hasFocus());
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入正确的金额！")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM srd_zb")).toInt(), 0);
    EXPECT_EQ(counter(QStringLiteral("SRD")), 0);
}

TEST_F(VoucherTest, DeleteAsksNothingAndPrintSavesFirst)
{
    installTemplate(QStringLiteral("费用支出单打印格式.frf"));
    report::RecordingReportOutput output;
    TZCD w;
    showAndActivate(w);
    EXPECT_EQ(w.objectName(), QStringLiteral("TZCD"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("费用支出单"));
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000001"));

    // Printing without an item says so and still previews the template.
    click(w, QStringLiteral("SpeedButton5"));
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("请输入项目名称!"), QStringLiteral("打印成功")}));
    EXPECT_EQ(output.entries.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zcd_zb")).toInt(), 0);

    dialogs->clear();
    edit(w, "ZCD_XM")->setText(QStringLiteral("水电费"));
    edit(w, "ZCD_JE")->setText(QStringLiteral("320.5"));
    click(w, QStringLiteral("SpeedButton5"));
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("打印成功")}));
    ASSERT_EQ(output.entries.size(), 2);
    EXPECT_FALSE(output.entries[1].direct);
    EXPECT_EQ(scalar(QStringLiteral("SELECT JE FROM zcd_zb WHERE ID='2026011500000001'")).toDouble(), 320.5);

    // An old voucher goes at once, whatever its date.
    database().exec(QStringLiteral("UPDATE zcd_zb SET RQ='2020-03-01'"));
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("删除成功!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM zcd_zb")).toInt(), 0);
    EXPECT_TRUE(w.number().isEmpty());
    EXPECT_TRUE(edit(w, "ZCD_XM")->text().isEmpty());
    EXPECT_TRUE(edit(w, "ZCD_JE")->text().isEmpty());
    // Nothing left to keep: closing asks nothing.
    dialogs->clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(VoucherTest, ThePickerWritesTheExpenseItemAndListsOnlyItsKind)
{
    database().exec(QStringLiteral("INSERT INTO bm_xm (BM, MC, SZ) VALUES ('01', '房租', 1), ('02', '利息收入', 0), "
                                   "('03', '广告费', 1)"));
    TZCD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton1"));
    const QStringList listed = pickItem(w, 1);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("房租"), QStringLiteral("广告费")}));
    EXPECT_EQ(edit(w, "ZCD_XM")->text(), QStringLiteral("广告费"));
    EXPECT_TRUE(w.dirtyFlag());

    // The income voucher lists the income items and receives its own choice.
    TSRD income;
    showAndActivate(income);
    click(income, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(pickItem(income, 0), QStringList{QStringLiteral("利息收入")});
    EXPECT_EQ(edit(income, "SRD_XM")->text(), QStringLiteral("利息收入"));
    EXPECT_EQ(edit(w, "ZCD_XM")->text(), QStringLiteral("广告费"));
}

TEST_F(VoucherTest, ClosingAsksOnlyAfterABoxWasLeftUnsaved)
{
    database().exec(QStringLiteral("INSERT INTO srd_zb (ID, XM, RQ, JE) VALUES ('2026011400000001', '房租', '2026-01-14', 5)"));
    {
        // Merely loading a stored voucher leaves nothing unsaved.
        TSRD w;
        showAndActivate(w);
        edit(w, "Edit_ID")->setText(QStringLiteral("2026011400000001"));
        EXPECT_EQ(edit(w, "SRD_XM")->text(), QStringLiteral("房租"));
        EXPECT_EQ(edit(w, "SRD_JE")->text(), QStringLiteral("5.00"));
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(dialogs->shown().isEmpty());
    }
    TSRD w;
    showAndActivate(w);
    edit(w, "Edit_ID")->setText(QStringLiteral("2026011400000001"));
    leave(w, "SRD_XM", "SRD_JE");
    EXPECT_TRUE(w.dirtyFlag());
    dialogs->answer(Answer::No);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
    EXPECT_EQ(dialogs->shown().last().icon, MsgIcon::Information);
    click(w, QStringLiteral("SpeedButton2"));
    dialogs->clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

// The control that has the focus, by the name a person knows it by (a date box's
// inner line edit counts as the date box).
QString focusName()
{
    QWidget* at = QApplication::focusWidget();
    if (at && qobject_cast<QDateEdit*>(at->parentWidget()))
        at = at->parentWidget();
    return at ? at->objectName() : QString();
}

// Tab and Enter go 单号, 日期, 项目, 金额, 备注 and never back into the number box; a key
// in the number box over unsaved typing asks first, and No keeps the voucher.
TEST_F(VoucherTest, FocusFollowsTheVoucherOrderAndANumberKeyAsksBeforeDroppingTheTyping)
{
    for (const VoucherSide side : {VoucherSide::Income, VoucherSide::Expense}) {
        const QString prefix = side == VoucherSide::Income ? QStringLiteral("SRD") : QStringLiteral("ZCD");
        SCOPED_TRACE(prefix.toStdString());
        TSRD w(side);
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton1"));
        const QString first = w.number();
        const QStringList order = {QStringLiteral("RQ"), prefix + QStringLiteral("_XM"), prefix + QStringLiteral("_JE"),
                                   QStringLiteral("DBMemo1")};
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            edit(w, "Edit_ID")->setFocus(Qt::MouseFocusReason);
            // The controls in the order the focus reaches them (Tab steps through a
            // date's parts before it leaves the date box).
            QStringList walked;
            for (int i = 0; i < 12 && walked.size() < order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                if (walked.isEmpty() || walked.last() != focusName())
                    walked << focusName();
            }
            EXPECT_EQ(walked, order) << key;
        }
        // From the amount, Shift+Tab and Tab again: the memo, never the number box.
        edit(w, (prefix + QStringLiteral("_JE")).toLatin1().constData())->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("DBMemo1"));

        // An item and an amount typed; a key in the number box asks.
        QLineEdit* item = edit(w, (prefix + QStringLiteral("_XM")).toLatin1().constData());
        QLineEdit* amount = edit(w, (prefix + QStringLiteral("_JE")).toLatin1().constData());
        item->setFocus(Qt::MouseFocusReason);
        item->setText(QStringLiteral("房租"));
        amount->setFocus(Qt::TabFocusReason);
        amount->setText(QStringLiteral("800"));
        QLineEdit* number = edit(w, "Edit_ID");
        number->setFocus(Qt::MouseFocusReason);
        dialogs->clear();
        dialogs->answer(Answer::No);
        QTest::keyClick(number, Qt::Key_Backspace);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前还没有保存，是否关闭当前窗口？")});
        EXPECT_EQ(number->text(), first);
        EXPECT_EQ(item->text(), QStringLiteral("房租"));
        EXPECT_EQ(amount->text(), QStringLiteral("800"));
        click(w, QStringLiteral("SpeedButton2"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT XM || '|' || JE FROM %1_zb WHERE ID=?").arg(prefix.toLower()), {first}).toString(),
                  QStringLiteral("房租|800.0"));
        // Unsaved again; Yes lets the key load the other number.
        item->setFocus(Qt::MouseFocusReason);
        item->setText(QStringLiteral("水电"));
        number->setFocus(Qt::MouseFocusReason);
        dialogs->clear();
        dialogs->answer(Answer::Yes);
        number->end(false);
        QTest::keyClick(number, Qt::Key_Backspace);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前还没有保存，是否关闭当前窗口？")});
        EXPECT_EQ(number->text(), first.chopped(1));
        EXPECT_TRUE(item->text().isEmpty());
        // Nothing unsaved: a key loads without a word.
        dialogs->clear();
        QTest::keyClick(number, first.back().toLatin1());
        EXPECT_TRUE(dialogs->shown().isEmpty());
        EXPECT_EQ(item->text(), QStringLiteral("房租"));
    }
}

TEST_F(VoucherTest, EnterMovesOnAndCtrlKeypadZeroOpensTheStockView)
{
    int opened = 0;
    DocumentHooks saved = DocumentHooks::instance();
    DocumentHooks::instance().openStockView = [&opened](QWidget*) { ++opened; };
    {
        TSRD w;
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton1"));
        edit(w, "SRD_XM")->setFocus();
        QTest::keyClick(edit(w, "SRD_XM"), Qt::Key_Return);
        EXPECT_FALSE(edit(w, "SRD_XM")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(opened, 1);
    }
    DocumentHooks::instance() = saved;
}

}  // namespace zq::test

namespace zq::test {

// From the menu, as the shop opens them: top left of the work area, fixed size, one
// window per item; a list's number opens the stored voucher; Ctrl+Numpad0 opens the
// stock view through its menu item.
TEST_F(VoucherTest, TheMenuOpensTheThreeWindowsAtTheTopLeft)
{
    database().exec(QStringLiteral("INSERT INTO zcd_zb (ID, XM, RQ, JE) VALUES ('2026011400000003', '房租', '2026-01-14', 900)"));
    std::unique_ptr<Tform1> main = OpenMainWindow([] {
        RegisterPickers();
        RegisterDocumentWindows();
    });
    const QList<std::pair<QString, QString>> items = {
        {QStringLiteral("YW_SRD"), QStringLiteral("TSRD")},
        {QStringLiteral("YW_ZCD"), QStringLiteral("TZCD")},
        {QStringLiteral("JC_CZD"), QStringLiteral("TCZD")},
    };
    for (const auto& [item, windowClass] : items) {
        SCOPED_TRACE(item.toStdString());
        QWidget* w = OpenFromMenu(*main, item);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), windowClass);
        EXPECT_EQ(w->size(), QSize(550, 325));
        EXPECT_EQ(WindowRegistry::instance().placement(item), Placement::TopLeft);
        EXPECT_EQ(w->parentWidget()->pos(), QPoint(0, 0));
        click(*main, item);
        EXPECT_EQ(WindowRegistry::instance().live(item), w);
    }
    SaveTestShot(*WindowRegistry::instance().live(QStringLiteral("JC_CZD")));
    auto* expense = static_cast<TSRD*>(WindowRegistry::instance().live(QStringLiteral("YW_ZCD")));
    expense->openNumber(QStringLiteral("2026011400000003"));
    EXPECT_EQ(edit(*expense, "ZCD_XM")->text(), QStringLiteral("房租"));
    EXPECT_EQ(edit(*expense, "ZCD_JE")->text(), QStringLiteral("900.00"));

    int opened = 0;
    const auto saved = ShellHooks::instance().openMenuItem;
    ShellHooks::instance().openMenuItem = [&opened](const QString& item) {
        if (item == QLatin1String("BB_KCMX"))
            ++opened;
    };
    QKeyEvent key(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
    QApplication::sendEvent(edit(*expense, "ZCD_XM"), &key);
    EXPECT_EQ(opened, 1);
    ShellHooks::instance().openMenuItem = saved;
    CloseMainWindow(main);
}

}  // namespace zq::test

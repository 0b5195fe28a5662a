// The receipt and payment windows driven as the shop's staff drive them: a
// partner by code or through the picker, the open documents listed, amounts
// changed in the grid, save, approve, cancel, delete, print.
#include "windows/tskd.h"

#include "picker_sinks.h"
#include "picker_tags.h"
#include "report/report_output.h"
#include "report/report_renderer.h"
#include "settings_catalog.h"
#include "support/dialogs_test.h"
#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/main_window_harness.h"
#include "settlement_amounts.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/document_windows.h"
#include "windows/pickers.h"
#include "windows/txzghs.h"
#include "windows/txzkh.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

// Seeds customer C1, who owes 350 and has a stored balance of 100; C2, who owes 40; and C3, who
// owes nothing. Alongside them are approved sales XS1 and XS2, C1's sales return XT1, and supplier
// S1 with purchase RK1 and purchase return TH1.
class SettlementWindowTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        Database& d = database();
        d.exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHQK, ZHYE) VALUES ('C1', '张三', 350, 100), "
                              "('C2', '李四', 40, 0), ('C3', '王五', 0, 0)"));
        d.exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHBM, ZSL, ZJE, SS, QK, HK, BZ, SH) "
                              "VALUES ('XS1', '2026-01-10', 'C1', 2, 400, 100, 300, 0, '婚纱', 'T'), "
                              "('XS2', '2026-01-12', 'C2', 1, 40, 0, 40, 0, '', 'T')"));
        d.exec(QStringLiteral("INSERT INTO xtd_zb (ID, RQ, KHBM, ZSL, ZJE, SF, QK, HK, SH) "
                              "VALUES ('XT1', '2026-01-11', 'C1', 1, 60, 10, 50, 0, 'T')"));
        d.exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, ZHQK) VALUES ('S1', '布料厂', 300)"));
        d.exec(QStringLiteral("INSERT INTO rkd_zb (ID, RQ, GHSBM, ZJE, SF, QK, HK, SH) "
                              "VALUES ('RK1', '2026-01-05', 'S1', 500, 100, 400, 0, 'T')"));
        d.exec(QStringLiteral("INSERT INTO thd_zb (ID, RQ, GHSBM, ZJE, SS, QK, HK, SH) "
                              "VALUES ('TH1', '2026-01-06', 'S1', 100, 0, 100, 0, 'T')"));
    }
    // Picker choices are written into a shared sink, so it is cleared before the next test.
    void TearDown() override
    {
        PickerSinks::instance().clear();
        DialogsTest::TearDown();
    }

    // Types a code into the partner box and leaves it with Enter.
    void typeCode(QWidget& w, const QString& code)
    {
        QLineEdit* box = child<QLineEdit>(w, "KHBM");
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Types into a grid cell and presses Enter, which moves to the next cell.
    void typeCell(SettlementWindow& w, int row, const QString& field, const QString& text)
    {
        typeIntoCell(*w.grid(), row, field, text);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // The customer picker's choice, written the way the picker writes it.
    void pick(const QString& tag, const QString& code)
    {
        const bool customer = tag == QLatin1String("TSKD");
        Statement s = database().prepare(customer ? QStringLiteral("SELECT * FROM bm_kh WHERE BM=?")
                                                  : QStringLiteral("SELECT * FROM bm_ghs WHERE BM=?"));
        s.bind(1, code);
        ASSERT_TRUE(s.step());
        QVariantMap row;
        for (int i = 0; i < s.columnCount(); ++i)
            row.insert(s.columnName(i).toUpper(), s.value(i));
        ASSERT_EQ(WritePickerChoice(customer ? PickerKind::Customer : PickerKind::Supplier, tag, row),
                  PickerOutcome::Written);
    }
    // Returns one field's display text for every grid row in order, for example "300.00".
    QStringList column(SettlementWindow& w, const char* field)
    {
        QStringList values;
        for (int row = 0; row < w.lines().rowCount(); ++row)
            values << w.grid()->model()->index(row, w.grid()->columnOf(QString::fromLatin1(field))).data().toString();
        return values;
    }
    QString text(QWidget& w, const char* name) { return child<QLineEdit>(w, name)->text(); }
    double num(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toDouble(); }
    // A snapshot of the settled amounts, compared before and after approval and cancellation.
    QStringList amounts() { return SettlementAmounts(database()); }
};

}  // namespace

TEST_F(SettlementWindowTest, ANewUserSettlesASaleAndAReturnOfACustomer)
{
    // true opens the receipt window (Tskd); false opens the payment window (Tfkd).
    SettlementWindow w(true);
    showAndActivate(w);
    EXPECT_EQ(w.objectName(), QStringLiteral("Tskd"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("收款单"));
    const QStringList before = amounts();

    click(w, QStringLiteral("SpeedButton2"));
    const QString n = w.number();
    EXPECT_TRUE(n.startsWith(QStringLiteral("20260115000")));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "KHBM"));
    EXPECT_EQ(text(w, "KHBM"), QString());
    EXPECT_EQ(text(w, "zdr"), scalar(QStringLiteral("SELECT MC FROM bm_yg WHERE BM='000'")).toString());
    EXPECT_EQ(text(w, "SS"), QStringLiteral("0.00"));
    EXPECT_EQ(text(w, "CS"), QStringLiteral("0.00"));

    // C1's open documents load. The return XT1 shows its debt of 50 as -50, and the amount settled
    // now starts at each line's debt. The cash total is therefore 300 - 50 = 250.
    typeCode(w, QStringLiteral("C1"));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(text(w, "KHMC"), QStringLiteral("张三"));
    EXPECT_EQ(text(w, "TYE"), QStringLiteral("100.00"));
    EXPECT_EQ(column(w, "DJ_ID"), (QStringList{QStringLiteral("XS1"), QStringLiteral("XT1")}));
    EXPECT_EQ(column(w, "DJLX"), (QStringList{QStringLiteral("销售出库单"), QStringLiteral("销售退货单")}));
    EXPECT_EQ(column(w, "QK"), (QStringList{QStringLiteral("300.00"), QStringLiteral("-50.00")}));
    EXPECT_EQ(column(w, "BCSK"), (QStringList{QStringLiteral("300.00"), QStringLiteral("-50.00")}));
    EXPECT_EQ(column(w, "SS"), (QStringList{QStringLiteral("100.00"), QStringLiteral("10.00")}));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("250.00"));
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("BCSK")), QStringLiteral("250.00"));
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("DJLX")), QStringLiteral("合计："));

    // Only the amount settled now and the remark take typing; a word is no amount.
    const QAbstractItemModel* model = w.grid()->model();
    // Every field but the amount settled now and the remark is read-only in the grid.
    for (const char* f : {"DJLX", "DJ_ID", "RQ", "JBR", "ZDR", "ZSL", "ZJE", "SS", "QK"})
        EXPECT_FALSE(model->flags(model->index(0, w.grid()->columnOf(QString::fromLatin1(f)))) & Qt::ItemIsEditable) << f;
    // A word in the amount cell is refused with a message naming the typed text.
    typeCell(w, 0, QStringLiteral("BCSK"), QStringLiteral("abc"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("“abc”不是有效的数值！"));
    dialogs->clear();
    // 100 on XS1 and -50 on XT1 make a cash total of 50.
    typeCell(w, 0, QStringLiteral("BCSK"), QStringLiteral("100"));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("50.00"));

    // Saving writes the header and both lines, but leaves every document's and customer's debt
    // untouched.
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SS FROM skd_zb WHERE ID=?"), {n}), 50);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM skd_mx WHERE ID=?"), {n}), 2);
    EXPECT_EQ(amounts(), before);  // saving settles nothing

    dialogs->clear();
    // Approving settles each line. XS1 goes from 300 to a debt of 200 with 100 paid back, and XT1
    // goes from 50 to 0. C1's debt falls by the total of 50, from 350 to 300.
    click(w, QStringLiteral("BitBtn_sh"));
    ASSERT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(dialogs->shown()[0].caption, QStringLiteral("提示"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QK FROM xsd_zb WHERE ID='XS1'")), 200);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT HK FROM xsd_zb WHERE ID='XS1'")), 100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QK FROM xtd_zb WHERE ID='XT1'")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT HK FROM xtd_zb WHERE ID='XT1'")), 50);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='C1'")), 300);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("T"));
    // Once approved, the partner box, the picker button, the stored-value box and the grid are
    // locked.
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn_fsh")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(w, "KHBM")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "khxz")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(w, "CheckBox3")->isEnabled());
    EXPECT_TRUE(w.grid()->isReadOnly());
    const QStringList approved = amounts();

    dialogs->clear();
    // An approved receipt cannot be deleted; it has to be cancelled first.
    click(w, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已“收款确认”不能删除！")});
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM skd_zb WHERE ID=?"), {n}), 1);

    // Cancel and approve again: where one approval leaves everything.
    dialogs->clear();
    // Cancelling restores every amount. A second approval lands on the same amounts as the first,
    // so repeated rounds do not drift.
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("取消审核成功！")});
    EXPECT_EQ(amounts(), before);
    EXPECT_TRUE(child<QLineEdit>(w, "KHBM")->isEnabled());
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(amounts(), approved);
    click(w, QStringLiteral("BitBtn_fsh"));

    // After cancelling, delete removes the header and its lines and clears the window's number.
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("删除成功!")});
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM skd_zb")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM skd_mx")), 0);
    EXPECT_EQ(w.number(), QString());
    EXPECT_EQ(amounts(), before);
}

TEST_F(SettlementWindowTest, StoredValuePaysTheReceiptAndTheChoiceOutlivesTheDocument)
{
    SettlementWindow w(true);
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));
    pick(QStringLiteral("TSKD"), QStringLiteral("C1"));
    EXPECT_EQ(text(w, "TYE"), QStringLiteral("100.00"));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("250.00"));

    // Ticking the stored-value box moves the whole total from cash (SS) to stored value (CS).
    click(w, QStringLiteral("CheckBox3"));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("0.00"));
    EXPECT_EQ(text(w, "CS"), QStringLiteral("250.00"));
    // A line changed afterwards still goes to the stored value.
    typeCell(w, 1, QStringLiteral("BCSK"), QStringLiteral("-40"));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("0.00"));
    EXPECT_EQ(text(w, "CS"), QStringLiteral("260.00"));
    // 260.00 from a balance of 100.00: refused, nothing settled.
    dialogs->clear();
    // The refused approval has saved the receipt: it exists unapproved, and no balance or debt has
    // moved.
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前客户充值金额余额不足已支付！")});
    const QString first = w.number();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID=?"), {first}).toString(), QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM='C1'")), 100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='C1'")), 350);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QK FROM xtd_zb WHERE ID='XT1'")), 50);
    // The customer recharges at another till meanwhile: the approval reads the balance now.
    database().exec(QStringLiteral("UPDATE bm_kh SET ZHYE=300 WHERE BM='C1'"));
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SS FROM skd_zb WHERE ID=?"), {first}), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CS FROM skd_zb WHERE ID=?"), {first}), 260);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM='C1'")), 40);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='C1'")), 90);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QK FROM xtd_zb WHERE ID='XT1'")), 10);

    // The box stays ticked for the next receipt; unticking moves the total back to cash.
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_NE(w.number(), first);
    EXPECT_TRUE(child<QCheckBox>(w, "CheckBox3")->isChecked());
    pick(QStringLiteral("TSKD"), QStringLiteral("C2"));
    EXPECT_EQ(text(w, "CS"), QStringLiteral("40.00"));
    click(w, QStringLiteral("CheckBox3"));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("40.00"));
    EXPECT_EQ(text(w, "CS"), QStringLiteral("0.00"));

    // Loading the approved receipt shows its amounts; cancelling gives the balance back.
    w.openNumber(first);
    EXPECT_EQ(text(w, "CS"), QStringLiteral("260.00"));
    EXPECT_EQ(text(w, "TYE"), QStringLiteral("40.00"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("取消审核成功！")});
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM='C1'")), 300);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM='C1'")), 350);
}

TEST_F(SettlementWindowTest, UnknownCodesAndMissingDocumentsStopWithTheirMessages)
{
    SettlementWindow w(true);
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));
    dialogs->clear();
    // Saving with no customer chosen only warns; nothing is written.
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入客户编码和姓名!")});

    // Codes containing a quote, a comment marker or a wildcard are matched as literal codes. Each
    // is unknown, so the box is cleared, focus returns to it and no lines load.
    for (const QString& code : {QStringLiteral("X1' OR '1'='1"), QStringLiteral("C1--"), QStringLiteral("%")}) {
        dialogs->clear();
        typeCode(w, code);
        ASSERT_EQ(dialogs->texts(), QStringList{QStringLiteral("您所输入的编码不存在！")});
        EXPECT_EQ(dialogs->shown()[0].caption, QString());
        EXPECT_EQ(text(w, "KHBM"), QString());
        EXPECT_EQ(text(w, "KHMC"), QString());
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "KHBM"));
        EXPECT_EQ(w.lines().rowCount(), 0);
    }

    // A customer without open documents: an empty list, and nothing to save or approve.
    dialogs->clear();
    // The lower-case "c3" finds customer C3. C3 has no open documents, so save, approve and print
    // each give the same warning and no receipt is stored.
    typeCode(w, QStringLiteral("c3"));
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(text(w, "KHMC"), QStringLiteral("王五"));
    EXPECT_EQ(w.lines().rowCount(), 0);
    click(w, QStringLiteral("SpeedButton1"));
    click(w, QStringLiteral("BitBtn_sh"));
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList(3, QStringLiteral("请先选择单据！")));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM skd_zb")), 0);

    // Without right 12 an approved receipt stays approved.
    typeCode(w, QStringLiteral("C2"));
    click(w, QStringLiteral("BitBtn_sh"));
    const QStringList approved = amounts();
    // Rights are changed in the staff table only. The cancel is still refused, so the window reads
    // those rights when cancelling and the approved amounts stay as they were.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-10,11,' WHERE BM='000'"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您没有权限取消审核，请联系管理员！")});
    EXPECT_EQ(dialogs->shown()[0].caption, QString());
    EXPECT_EQ(amounts(), approved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID=?"), {w.number()}).toString(), QStringLiteral("T"));
}

TEST_F(SettlementWindowTest, ChoosingPartnersAgainKeepsLinesAndNeverListsADocumentTwice)
{
    SettlementWindow w(true);
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));
    pick(QStringLiteral("TSKD"), QStringLiteral("C1"));
    // 120 typed on XS1 must survive the same customer being chosen again, by picker and by code.
    typeCell(w, 0, QStringLiteral("BCSK"), QStringLiteral("120"));
    // The same customer again: same name, no reload, the typed amount stays.
    pick(QStringLiteral("TSKD"), QStringLiteral("C1"));
    typeCode(w, QStringLiteral("C1"));
    EXPECT_EQ(column(w, "BCSK"), (QStringList{QStringLiteral("120.00"), QStringLiteral("-50.00")}));
    click(w, QStringLiteral("SpeedButton1"));

    // A blank line from the navigator counts nowhere.
    click(w, QStringLiteral("nbInsert"));
    EXPECT_EQ(w.lines().rowCount(), 3);
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("70.00"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM skd_mx WHERE ID=?"), {w.number()}), 3);

    // Another customer: the stored lines stay and the new customer's documents follow.
    pick(QStringLiteral("TSKD"), QStringLiteral("C2"));
    EXPECT_EQ(column(w, "DJ_ID"), (QStringList{QStringLiteral("XS1"), QStringLiteral("XT1"), QString(), QStringLiteral("XS2")}));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("110.00"));
    // Back to the first one: its documents are on the receipt already.
    pick(QStringLiteral("TSKD"), QStringLiteral("C1"));
    EXPECT_EQ(column(w, "DJ_ID"), (QStringList{QStringLiteral("XS1"), QStringLiteral("XT1"), QString()}));
    EXPECT_EQ(column(w, "BCSK")[0], QStringLiteral("120.00"));

    // Stored lines of one customer under another one's name are not settled.
    pick(QStringLiteral("TSKD"), QStringLiteral("C2"));
    const QStringList before = amounts();
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过失败！\n单据“XS1”不属于当前客户，不能在本单结算！")});
    EXPECT_EQ(amounts(), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID=?"), {w.number()}).toString(), QStringLiteral("F"));
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
    EXPECT_FALSE(w.state().approved);
}

TEST_F(SettlementWindowTest, TheCustomerPickerChoosesThePartner)
{
    SettlementWindow w(true);
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));
    // Runs once the event loop turns, which happens after the click has opened the picker. The
    // picker then chooses C1 as a user would, and is closed if Enter left it open.
    QTimer::singleShot(0, &w, [] {
        Txzkh* picker = CustomerPicker();
        picker->filterBox()->setText(QStringLiteral("C1"));
        auto* grid = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
        grid->recordSet()->setCurrentRow(0);
        QTest::keyClick(grid->view(), Qt::Key_Return);
        if (picker->isVisible())
            picker->close();
    });
    click(w, QStringLiteral("khxz"));
    // The picker carries the tag "TSKD", so its choice goes to this receipt window.
    EXPECT_EQ(CustomerPicker()->chooser()->tag(), QStringLiteral("TSKD"));
    EXPECT_EQ(text(w, "KHBM"), QStringLiteral("C1"));
    EXPECT_EQ(text(w, "KHMC"), QStringLiteral("张三"));
    EXPECT_EQ(w.lines().rowCount(), 2);
    EXPECT_EQ(text(w, "SS"), QStringLiteral("250.00"));
    // The picker is deleted at the end of the test.
    delete CustomerPicker();
}

TEST_F(SettlementWindowTest, APaymentRefundedByTheSupplierInTwoParts)
{
    // The payment window has no stored-value balance or box, and its amount column is titled
    // "本次付款".
    SettlementWindow w(false);
    showAndActivate(w);
    EXPECT_EQ(w.objectName(), QStringLiteral("Tfkd"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("付款单"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("TYE")), nullptr);
    EXPECT_EQ(w.findChild<QCheckBox*>(QStringLiteral("CheckBox3")), nullptr);

    // Two payments each settle only part of the refund TH1: -30, then -20.
    for (const QString& part : {QStringLiteral("-30"), QStringLiteral("-20")}) {
        click(w, QStringLiteral("SpeedButton2"));
        EXPECT_EQ(w.grid()->model()->headerData(w.grid()->columnOf(QStringLiteral("BCSK")), Qt::Horizontal).toString(),
                  QStringLiteral("本次付款"));
        dialogs->clear();
        // Printing with no partner chosen only warns.
        click(w, QStringLiteral("SpeedButton6"));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入客户编码和姓名!")});
        typeCode(w, QStringLiteral("S1"));
        EXPECT_EQ(text(w, "KHMC"), QStringLiteral("布料厂"));
        EXPECT_EQ(column(w, "DJLX"), (QStringList{QStringLiteral("采购入库单"), QStringLiteral("采购退货单")}));
        EXPECT_EQ(column(w, "SS"), (QStringList{QStringLiteral("100.00"), QStringLiteral("0.00")}));
        // Only the refund is settled now: the purchase's line goes.
        w.lines().setCurrentRow(0);
        click(w, QStringLiteral("nbDelete"));
        typeCell(w, 0, QStringLiteral("BCSK"), part);
        EXPECT_EQ(text(w, "SS"), QString(part).append(QStringLiteral(".00")));
        dialogs->clear();
        click(w, QStringLiteral("BitBtn_sh"));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过成功！")});
    }
    // The two parts settle 50 of TH1's 100. RK1 keeps its debt of 400. S1's balance moves from 300
    // to 350, since the refunds settled are negative.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QK FROM thd_zb WHERE ID='TH1'")), 50);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT HK FROM thd_zb WHERE ID='TH1'")), 50);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT QK FROM rkd_zb WHERE ID='RK1'")), 400);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ZHQK FROM bm_ghs WHERE BM='S1'")), 350);
    dialogs->clear();
    // An approved payment cannot be deleted, with the same message the receipt window gives.
    click(w, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已“收款确认”不能删除！")});

    // The supplier picker: the next payment lists what is still open.
    click(w, QStringLiteral("SpeedButton2"));
    // The supplier picker finds S1 by code in its grid and chooses it with Enter.
    QTimer::singleShot(0, &w, [] {
        Txzghs* picker = SupplierPicker();
        auto* grid = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
        grid->recordSet()->locate(QStringLiteral("BM"), QStringLiteral("S1"));
        QTest::keyClick(grid->view(), Qt::Key_Return);
        if (picker->isVisible())
            picker->close();
    });
    click(w, QStringLiteral("khxz"));
    EXPECT_EQ(SupplierPicker()->chooser()->tag(), QStringLiteral("TFKD"));
    // The next payment lists RK1's 400 and what is left of TH1, -50, for a total of 350.
    EXPECT_EQ(column(w, "QK"), (QStringList{QStringLiteral("400.00"), QStringLiteral("-50.00")}));
    EXPECT_EQ(text(w, "SS"), QStringLiteral("350.00"));
    delete SupplierPicker();
}

TEST_F(SettlementWindowTest, PrintChecksSavesAndPrintsTheTemplate)
{
    // The shipped receipt print template is copied into the test home, where printing reads it.
    home->write(QStringLiteral("PrintFormat/收款单打印格式.frf"),
                readAll(SourcePath(QStringLiteral("resources/program/PrintFormat/收款单打印格式.frf"))));
    // Records each print request, whether it went straight to the printer or through the preview,
    // with the rendered pages.
    report::RecordingReportOutput output;
    SettlementWindow w(true);
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));
    dialogs->clear();
    // Printing without a customer gives a warning worded differently from the one for saving.
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入客户姓名!")});
    pick(QStringLiteral("TSKD"), QStringLiteral("C1"));
    dialogs->clear();
    // Printing saves the receipt first but does not approve it. Without xsd_yl set, it goes to the
    // preview.
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("打印成功")});
    EXPECT_EQ(dialogs->shown().last().caption, QString());  // a plain box
    // Saved first, unapproved, and printed in the preview.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM skd_zb WHERE ID=?"), {w.number()}).toString(), QStringLiteral("F"));
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_FALSE(output.entries[0].direct);
    const QString page = output.entries[0].doc.pages[0].texts().join(u'\n');
    EXPECT_TRUE(page.contains(QStringLiteral("XS1"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("XT1"))) << page.toStdString();

    // With xsd_yl set, the print goes straight to the printer.
    ASSERT_TRUE(WriteSetting(settings::xsd_yl, QStringLiteral("T")));
    click(w, QStringLiteral("SpeedButton6"));
    ASSERT_EQ(output.entries.size(), 2);
    EXPECT_TRUE(output.entries[1].direct);

    // No printer: said so and the preview offered; closed without printing, nothing
    // claims a success.
    output.printerWorks = false;
    output.printedFromPreview = false;
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton6"));
    ASSERT_EQ(output.entries.size(), 3);
    EXPECT_FALSE(output.entries[2].direct);
    EXPECT_EQ(dialogs->texts(), QStringList{report::NoPrinterMessage()});
    // Printed (or saved as a file) from that preview: then it is a success.
    output.printedFromPreview = true;
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), (QStringList{report::NoPrinterMessage(), QStringLiteral("打印成功")}));
}

// Both windows from the menu, a stored receipt opened by its number as the lists
// do, and the question before closing an unsaved one.
TEST_F(SettlementWindowTest, TheMenuOpensBothWindowsAndClosingAsksWhileUnsaved)
{
    // A stored, unapproved receipt for C1 with one line, to be opened by its number.
    database().exec(QStringLiteral("INSERT INTO skd_zb (ID, RQ, KHBM, KHMC, SS, SH) "
                                   "VALUES ('2026011400000002', '2026-01-14', 'C1', '张三', 300, 'F')"));
    database().exec(QStringLiteral("INSERT INTO skd_mx (ID, DJLX, DJ_ID, QK, BCSK) "
                                   "VALUES ('2026011400000002', '销售出库单', 'XS1', 300, 300)"));
    // The main window is opened with the pickers and document windows registered, so their menu
    // items resolve.
    std::unique_ptr<Tform1> main = OpenMainWindow([] {
        RegisterPickers();
        RegisterDocumentWindows();
    });
    // Each menu item opens its window class and fills the work area.
    for (const auto& [item, windowClass] : {std::pair{QStringLiteral("YW_SKD"), QStringLiteral("Tskd")},
                                            std::pair{QStringLiteral("YW_FKD"), QStringLiteral("Tfkd")}}) {
        SCOPED_TRACE(item.toStdString());
        QWidget* w = OpenFromMenu(*main, item);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), windowClass);
        EXPECT_EQ(WindowRegistry::instance().placement(item), Placement::Fill);
    }

    auto* receipt = static_cast<SettlementWindow*>(WindowRegistry::instance().live(QStringLiteral("YW_SKD")));
    // openNumber loads the stored receipt. TYE shows C1's current balance of 100, not a saved
    // value.
    receipt->openNumber(QStringLiteral("2026011400000002"));
    EXPECT_EQ(text(*receipt, "KHMC"), QStringLiteral("张三"));
    EXPECT_EQ(text(*receipt, "SS"), QStringLiteral("300.00"));
    EXPECT_EQ(text(*receipt, "TYE"), QStringLiteral("100.00"));
    EXPECT_EQ(receipt->lines().rowCount(), 1);
    SaveTestShot(*receipt);

    // A new receipt with a partner chosen but not saved is what makes closing ask first.
    click(*receipt, QStringLiteral("SpeedButton2"));
    pick(QStringLiteral("TSKD"), QStringLiteral("C2"));
    auto* sub = qobject_cast<QMdiSubWindow*>(receipt->parentWidget());
    ASSERT_NE(sub, nullptr);
    dialogs->clear();
    // Answering No keeps the window open and still registered.
    dialogs->answer(Answer::No);
    sub->close();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前还没有保存，是否关闭当前窗口？")});
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_SKD")), receipt);
    dialogs->answer(Answer::Yes);
    sub->close();
    // The close deletes the window later, so deferred deletes are run before checking that the
    // registry let it go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_SKD")), nullptr);
    CloseMainWindow(main);
}

}  // namespace zq::test

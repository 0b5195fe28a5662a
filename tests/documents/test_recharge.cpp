// The member-card recharge: the approval's credit and its exact reversal, the
// customer look-up, and the window as a shop assistant drives it.
#include "windows/tczd.h"

#include "document_numbering.h"
#include "recharge_rules.h"
#include "report/report_output.h"
#include "support/dialogs_test.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/pickers.h"
#include "windows/txzkh.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

// The four figures read back from a customer's bm_kh row; SetUp stores SYJF as ZJF less DXJF, so
// customer 0001 starts at 20 / 300 / 100 / 200.
struct Account {
    double ZHYE;
    double ZJF;
    double DXJF;
    double SYJF;
};

// Each test starts with four customers: 0001 with a balance and points, 0002 with nothing, 0003
// whose phone holds no "13", and "0%_4", whose code carries the SQL LIKE wildcards so the look-up
// can be shown to match them literally.
class RechargeTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        addCustomer(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("13800000001"), 20, 300, 100);
        addCustomer(QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("13900000002"), 0, 0, 0);
        addCustomer(QStringLiteral("0003"), QStringLiteral("王五"), QStringLiteral("0571-8888"), 5, 10, 0);
        addCustomer(QStringLiteral("0%_4"), QStringLiteral("百分"), QString(), 0, 0, 0);
    }
    // SYJF is written as zjf - dxjf, so every seeded row starts consistent; a test that wants
    // other figures must update the row afterwards.
    void addCustomer(const QString& code, const QString& name, const QString& phone, double zhye, double zjf, double dxjf)
    {
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, DH, ZHYE, ZJF, DXJF, SYJF) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {code, name, phone, zhye, zjf, dxjf, zjf - dxjf});
    }
    // A missing code records a failure through EXPECT_TRUE without stopping the test, and the
    // values are still read from the statement.
    Account account(const QString& code)
    {
        Statement s = database().prepare(QStringLiteral("SELECT ZHYE, ZJF, DXJF, SYJF FROM bm_kh WHERE BM=?"));
        s.bindAll({code});
        EXPECT_TRUE(s.step());
        return {s.value(0).toDouble(), s.value(1).toDouble(), s.value(2).toDouble(), s.value(3).toDouble()};
    }
    // Stores an unapproved recharge (SH 'F') with ZJE as je + zs, so 500 and 50 give a total of
    // 550; the name and date are the same whatever the code.
    void storeRecharge(const QString& id, const QString& code, double je, double zs, double zsjf)
    {
        database().exec(QStringLiteral("INSERT INTO czd_zb (ID, KHBM, KH, RQ, JE, ZS, ZJE, ZSJF, SH) "
                                       "VALUES (?, ?, '张三', '2026-01-15', ?, ?, ?, ?, 'F')"),
                        {id, code, je, zs, je + zs, zsjf});
    }
    // The approval rule in its own transaction, as the window runs it.
    void approve(const QString& id, bool yes)
    {
        // The context names the czd_zb table and the Recharge document type; yes true approves and
        // false cancels, as the flag turning T and back to F shows below.
        ApprovalContext c{database(), {QStringLiteral("czd_zb"), QString(), DocumentType::Recharge}, id, yes, {}};
        RunApproval(database(), RechargeApprovalRule, c, [] {});
    }
    // The row's stored approval flag: "T" once approved, "F" when only saved or after a cancel.
    QString flag(const QString& id) { return StoredApprovalFlag(database(), QStringLiteral("czd_zb"), id); }

    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    // Types into a box and leaves it for the next, as a person does.
    static void typeAndLeave(QWidget& w, const char* name, const QString& text, const char* next)
    {
        edit(w, name)->setFocus();
        edit(w, name)->setText(text);
        // Moving focus on with a tab reason is what makes the window handle the box being left
        // (look-up, total, checks); a bare setText, as some tests use, leaves that handling
        // undone.
        edit(w, next)->setFocus(Qt::TabFocusReason);
    }
    QVariant column(const QString& id, const char* field)
    {
        // The field name is spliced into the SQL as text, so only column names written in these
        // tests go there; the id is bound.
        return scalar(QStringLiteral("SELECT %1 FROM czd_zb WHERE ID=?").arg(QString::fromLatin1(field)), {id});
    }
};

}  // namespace

TEST_F(RechargeTest, ApprovalCreditsTheStoredTotalAndPointsAndTheCancelTakesThemBack)
{
    struct Case {
        const char* what;
        double je, zs, zsjf;
        Account approved;
    };
    // Each case starts from 0001's 20 / 300 / 100 / 200. First: 20 + 500 + 50 = 570, points 300 +
    // 100 = 400 and 200 + 100 = 300. Second: 10.9 bonus points credit 10. Third: -15.5 gives 4.5,
    // and -2.5 points credit -2, so points are cut toward zero rather than floored.
    const Case cases[] = {
        {"500 + 50 with 100 points", 500, 50, 100, {570, 400, 100, 300}},
        {"bonus points are whole", 100, 0, 10.9, {120, 310, 100, 210}},
        {"a negative correction", -15.5, 0, -2.5, {4.5, 298, 100, 198}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own id, the fixed prefix plus n padded to two digits, so the first is
        // 2026011500000001.
        const QString id = QStringLiteral("20260115000000%1").arg(++n, 2, 10, QLatin1Char('0'));
        storeRecharge(id, QStringLiteral("0001"), c.je, c.zs, c.zsjf);
        // Approve, cancel and approve again: each step lands exactly.
        for (int round = 0; round < 2; ++round) {
            approve(id, true);
            const Account a = account(QStringLiteral("0001"));
            EXPECT_DOUBLE_EQ(a.ZHYE, c.approved.ZHYE);
            EXPECT_DOUBLE_EQ(a.ZJF, c.approved.ZJF);
            EXPECT_DOUBLE_EQ(a.DXJF, c.approved.DXJF);
            EXPECT_DOUBLE_EQ(a.SYJF, c.approved.SYJF);
            EXPECT_EQ(flag(id), QStringLiteral("T"));
            // The cancel must restore the seeded figures in every case, so it takes back exactly
            // what the approval credited, the whole-point cut included, not the raw stored points.
            approve(id, false);
            const Account b = account(QStringLiteral("0001"));
            EXPECT_DOUBLE_EQ(b.ZHYE, 20);
            EXPECT_DOUBLE_EQ(b.ZJF, 300);
            EXPECT_DOUBLE_EQ(b.SYJF, 200);
            EXPECT_EQ(flag(id), QStringLiteral("F"));
        }
    }
}

TEST_F(RechargeTest, ARefusedApprovalLeavesFlagAndBalanceAsTheyWere)
{
    // Customer gone meanwhile: the posting refuses and nothing stays.
    storeRecharge(QStringLiteral("2026011500000001"), QStringLiteral("0009"), 100, 0, 5);
    // There is no bm_kh row for 0009, so the approval throws DbError and the flag stays F: nothing
    // of the refused approval is kept.
    EXPECT_THROW(approve(QStringLiteral("2026011500000001"), true), DbError);
    EXPECT_EQ(flag(QStringLiteral("2026011500000001")), QStringLiteral("F"));

    // Approving twice (another installation did it first) credits once.
    storeRecharge(QStringLiteral("2026011500000002"), QStringLiteral("0001"), 100, 0, 0);
    approve(QStringLiteral("2026011500000002"), true);
    // A second approve of an already approved row throws instead of crediting again, so the
    // balance is 20 + 100 = 120 once.
    EXPECT_THROW(approve(QStringLiteral("2026011500000002"), true), DbError);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("0001")).ZHYE, 120);
    approve(QStringLiteral("2026011500000002"), false);
    // Likewise a second cancel throws, and the balance stays at 20.
    EXPECT_THROW(approve(QStringLiteral("2026011500000002"), false), DbError);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("0001")).ZHYE, 20);
}

TEST_F(RechargeTest, CustomerLookUpIsAContainsSearchOverFiveColumnsTakenLiterally)
{
    // Gives 0001 a card number and initials so the cases can hit those columns.
    database().exec(QStringLiteral("UPDATE bm_kh SET KH='VIP77', JP='ZS' WHERE BM='0001'"));
    struct Case {
        const char* text;
        QStringList codes;
    };
    // A customer is listed when any of the searched columns contains the text; "13" finds the 138
    // and 139 phones but not 0571-8888, "%" and "_" match only the code holding them, the quoted
    // text finds nothing, and "999" is found though SetUp never inserts it.
    const Case cases[] = {
        {"0003", {QStringLiteral("0003")}},
        {"VIP7", {QStringLiteral("0001")}},                             // card number
        {"zs", {QStringLiteral("0001")}},                               // initials, without case
        {"李", {QStringLiteral("0002")}},                               // name
        {"13", {QStringLiteral("0001"), QStringLiteral("0002")}},       // phones
        {"%", {QStringLiteral("0%_4")}},                                // no wildcard
        {"_", {QStringLiteral("0%_4")}},
        {"0' OR '1'='1", {}},
        {"999", {QStringLiteral("999")}},                               // the walk-in customer too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList codes;
        // Codes are collected in the order the look-up returns them, so each case also fixes that
        // order, e.g. 0001 before 0002.
        for (const RechargeCustomer& found : FindRechargeCustomers(database(), QString::fromUtf8(c.text), 10))
            codes << found.BM;
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(RechargeTest, ANewUserRechargesAMemberApprovesAndCancels)
{
    // Records what the print sends out; the count is checked at the end.
    report::RecordingReportOutput output;
    TCZD w;
    showAndActivate(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("客户充值单"));
    EXPECT_EQ(w.size(), QSize(550, 325));
    // Before a new recharge exists, approve and cancel are disabled, and the four figure boxes are
    // for display only.
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn1")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn2")->isEnabled());
    for (const char* name : {"KHMC", "ZJE", "TYE", "TSYJF"})
        EXPECT_FALSE(edit(w, name)->isEnabled()) << name;

    // SpeedButton1 starts a new recharge, which takes the first number of the day and enables
    // approval at once.
    click(w, QStringLiteral("SpeedButton1"));
    const QString id = QStringLiteral("2026011500000001");
    EXPECT_EQ(w.number(), id);
    EXPECT_TRUE(edit(w, "KHBM")->hasFocus());
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn1")->isEnabled());

    // One customer found by name: code, name, balance and points shown.
    typeAndLeave(w, "KHBM", QStringLiteral("张三"), "SRD_JE");
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(edit(w, "KHBM")->text(), QStringLiteral("0001"));
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("张三"));
    EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("20.00"));
    EXPECT_EQ(edit(w, "TSYJF")->text(), QStringLiteral("200"));
    // Leaving each money box recomputes ZJE as SRD_JE + ZS_JE: 500, then 500 + 50 = 550; ZS_JF is
    // only set, and the save still takes it.
    typeAndLeave(w, "SRD_JE", QStringLiteral("500"), "ZS_JE");
    EXPECT_EQ(edit(w, "ZJE")->text(), QStringLiteral("500"));
    typeAndLeave(w, "ZS_JE", QStringLiteral("50"), "ZS_JF");
    EXPECT_EQ(edit(w, "ZJE")->text(), QStringLiteral("550"));
    edit(w, "ZS_JF")->setText(QStringLiteral("100"));

    // Saving tells nothing when it works.
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(column(id, "KH").toString(), QStringLiteral("张三"));
    EXPECT_EQ(column(id, "KHBM").toString(), QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(column(id, "ZJE").toDouble(), 550);
    EXPECT_DOUBLE_EQ(column(id, "ZSJF").toDouble(), 100);
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("F"));
    // Saving consumed the number, so the next one ends in 02.
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Recharge), QStringLiteral("2026011500000002"));

    // Approval credits from the stored row, 20 + 550 = 570, 300 + 100 = 400 and 200 + 100 = 300,
    // and refreshes the shown figures.
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核成功！")});
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("T"));
    EXPECT_EQ(column(id, "KH").toString(), QStringLiteral("张三"));
    Account a = account(QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(a.ZHYE, 570);
    EXPECT_DOUBLE_EQ(a.ZJF, 400);
    EXPECT_DOUBLE_EQ(a.SYJF, 300);
    EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("570.00"));
    EXPECT_EQ(edit(w, "TSYJF")->text(), QStringLiteral("300"));
    // What the approval credited cannot be changed until it is cancelled.
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn1")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn2")->isEnabled());
    for (const char* name : {"KHBM", "SRD_JE", "ZS_JE", "ZS_JF"})
        EXPECT_TRUE(edit(w, name)->isReadOnly()) << name;
    EXPECT_FALSE(child<QToolButton>(w, "xmxz")->isEnabled());

    // The cancel asks no right and takes back what the stored row holds.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='' WHERE BM='000'"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("取消审核成功！")});
    a = account(QStringLiteral("0001"));
    // The account returns to its seeded 20 / 300 / 200, and the boxes and approve button become
    // usable again.
    EXPECT_DOUBLE_EQ(a.ZHYE, 20);
    EXPECT_DOUBLE_EQ(a.ZJF, 300);
    EXPECT_DOUBLE_EQ(a.SYJF, 200);
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("F"));
    EXPECT_FALSE(edit(w, "SRD_JE")->isReadOnly());
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn1")->isEnabled());

    // Print saves first and always previews.
    const QByteArray bytes = readAll(SourcePath(QStringLiteral("resources/program/PrintFormat/充值单打印格式.frf")));
    home->write(QStringLiteral("PrintFormat/充值单打印格式.frf"), bytes);
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton5"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("打印成功")});
    EXPECT_EQ(output.entries.size(), 1);
}

TEST_F(RechargeTest, TheLookUpsThreeOutcomes)
{
    TCZD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton1"));

    // None: said, boxes emptied, back in the code box.
    edit(w, "KHMC")->setText(QStringLiteral("旧名"));
    // Quotes and a percent sign match nothing and are taken as text, ending in the not-found
    // message rather than a query error.
    typeAndLeave(w, "KHBM", QStringLiteral("x'\"%"), "SRD_JE");
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您所输入的编码不存在！")});
    EXPECT_TRUE(edit(w, "KHBM")->text().isEmpty());
    EXPECT_TRUE(edit(w, "KHMC")->text().isEmpty());
    EXPECT_TRUE(edit(w, "KHBM")->hasFocus());

    // Several: the picker opens filtered by the text, its choice fills the boxes.
    dialogs->clear();
    QString filter;
    int listed = 0;
    // The picker opens while the code box is being left and typeAndLeave returns only after it is
    // gone, so its checks are queued on the event loop to run while it is shown; it picks 0002 and
    // closes the picker if choosing did not.
    QTimer::singleShot(0, &w, [&] {
        Txzkh* picker = CustomerPicker();
        filter = picker->filterBox()->text();
        RecordSet* rs = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->recordSet();
        listed = rs->rowCount();
        rs->setCurrentRow(rs->find(QStringLiteral("BM"), QStringLiteral("0002")));
        picker->chooser()->choose();
        if (picker->isVisible())
            picker->close();
    });
    typeAndLeave(w, "KHBM", QStringLiteral("13"), "SRD_JE");
    EXPECT_EQ(filter, QStringLiteral("13"));
    // "13" lists 0001 and 0002, the two customers whose phones hold it.
    EXPECT_EQ(listed, 2);
    // The chooser carries the window's name as its tag.
    EXPECT_EQ(CustomerPicker()->chooser()->tag(), QStringLiteral("TCZD"));
    EXPECT_EQ(edit(w, "KHBM")->text(), QStringLiteral("0002"));
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("李四"));
    EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(dialogs->shown().isEmpty());
    showAndActivate(w);  // back in the window once the picker is gone
    // Leaving the box again with the chosen code asks nothing more.
    edit(w, "KHBM")->setFocus();
    edit(w, "SRD_JE")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(dialogs->shown().isEmpty());

    // One: the walk-in customer may be recharged too.
    typeAndLeave(w, "KHBM", QStringLiteral("999"), "SRD_JE");
    EXPECT_EQ(edit(w, "KHBM")->text(), QStringLiteral("999"));
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("普通客户"));
}

TEST_F(RechargeTest, BadFiguresAndAStaleTotalNeverReachTheRow)
{
    TCZD w;
    showAndActivate(w);
    // With no recharge loaded, save does nothing and shows nothing.
    click(w, QStringLiteral("SpeedButton2"));  // nothing loaded: nothing happens
    EXPECT_TRUE(dialogs->shown().isEmpty());
    click(w, QStringLiteral("SpeedButton1"));
    const QString id = w.number();
    click(w, QStringLiteral("SpeedButton2"));
    // A new recharge with no customer is refused with an information message, not a warning.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("请输入姓名!")});
    EXPECT_EQ(dialogs->shown().last().icon, MsgIcon::Information);

    typeAndLeave(w, "KHBM", QStringLiteral("0003"), "SRD_JE");
    struct Case {
        const char* box;
        const char* message;
    };
    // For each box "12x" is refused on leaving, with focus kept in the box, and again on save, and
    // no row is written; the box is emptied afterwards so its error cannot mask the next case.
    for (const Case& c : {Case{"SRD_JE", "请输入正确的金额！"}, Case{"ZS_JE", "请输入正确的金额！"},
                          Case{"ZS_JF", "请输入正确的积分！"}}) {
        SCOPED_TRACE(c.box);
        dialogs->clear();
        typeAndLeave(w, c.box, QStringLiteral("12x"), "KHBM");
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(edit(w, c.box)->hasFocus());
        dialogs->clear();
        click(w, QStringLiteral("SpeedButton2"));
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM czd_zb")).toInt(), 0);
        edit(w, c.box)->clear();
    }

    // Only the amount typed and left: the empty boxes are stored as 0. The bonus typed
    // just before the tool-bar click still counts in the total.
    dialogs->clear();
    typeAndLeave(w, "SRD_JE", QStringLiteral("200"), "ZS_JE");
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_DOUBLE_EQ(column(id, "ZS").toDouble(), 0);
    EXPECT_DOUBLE_EQ(column(id, "ZSJF").toDouble(), 0);
    EXPECT_DOUBLE_EQ(column(id, "ZJE").toDouble(), 200);
    EXPECT_EQ(edit(w, "ZS_JE")->text(), QStringLiteral("0"));
    // ZS_JE is set without leaving it, yet approval saves first with the current boxes: total 200
    // + 30 = 230, and 0003's balance 5 + 230 = 235.
    edit(w, "ZS_JE")->setText(QStringLiteral("30"));
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_DOUBLE_EQ(column(id, "ZJE").toDouble(), 230);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("0003")).ZHYE, 235);
    EXPECT_EQ(edit(w, "ZJE")->text(), QStringLiteral("230"));
}

TEST_F(RechargeTest, AFailedApprovalIsShownAsStoredAndDeleteKeepsTheCredit)
{
    TCZD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton1"));
    const QString id = w.number();
    typeAndLeave(w, "KHBM", QStringLiteral("0003"), "SRD_JE");
    typeAndLeave(w, "SRD_JE", QStringLiteral("100"), "ZS_JE");
    // The customer is removed after the look-up, so the approval's posting fails.
    database().exec(QStringLiteral("DELETE FROM bm_kh WHERE BM='0003'"));
    click(w, QStringLiteral("BitBtn1"));
    ASSERT_FALSE(dialogs->shown().isEmpty());
    // The failure message begins with a fixed text; the row stays unapproved and the window stays
    // editable with approve enabled.
    EXPECT_TRUE(dialogs->lastText().startsWith(QStringLiteral("审核失败！")));
    EXPECT_EQ(column(id, "SH").toString(), QStringLiteral("F"));
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn1")->isEnabled());
    EXPECT_FALSE(edit(w, "SRD_JE")->isReadOnly());

    // An approved recharge is deleted at once; the customer keeps what it credited.
    click(w, QStringLiteral("SpeedButton1"));
    typeAndLeave(w, "KHBM", QStringLiteral("0002"), "SRD_JE");
    typeAndLeave(w, "SRD_JE", QStringLiteral("80"), "ZS_JE");
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_DOUBLE_EQ(account(QStringLiteral("0002")).ZHYE, 80);
    dialogs->clear();
    // SpeedButton6 deletes the approved recharge without cancelling it, so 0002 keeps 80, and the
    // window is emptied with cancel disabled.
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("删除成功!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM czd_zb WHERE KHBM='0002'")).toInt(), 0);
    EXPECT_DOUBLE_EQ(account(QStringLiteral("0002")).ZHYE, 80);
    EXPECT_TRUE(w.number().isEmpty());
    EXPECT_TRUE(edit(w, "SRD_JE")->text().isEmpty());
    EXPECT_TRUE(edit(w, "ZJE")->text().isEmpty());
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn2")->isEnabled());
}

TEST_F(RechargeTest, ARechargeApprovedElsewhereIsNotSavedOver)
{
    const QString id = QStringLiteral("2026011400000001");
    storeRecharge(id, QStringLiteral("0001"), 100, 0, 0);
    // Saved, or approved, from a window that loaded the recharge before another
    // installation approved it.
    for (const char* button : {"SpeedButton2", "BitBtn1"}) {
        SCOPED_TRACE(button);
        // Puts the row back to unapproved if an earlier round left it approved, so each round
        // starts from 20.
        if (flag(id) == QLatin1String("T"))
            approve(id, false);
        TCZD w;
        showAndActivate(w);
        // Typing the number into Edit_ID loads the stored recharge.
        edit(w, "Edit_ID")->setText(id);
        // The approval comes from outside the window after the load: 20 + 100 = 120.
        approve(id, true);
        EXPECT_DOUBLE_EQ(account(QStringLiteral("0001")).ZHYE, 120);
        typeAndLeave(w, "SRD_JE", QStringLiteral("900"), "ZS_JE");
        dialogs->clear();
        // Both the save and the approve find the row approved and refuse, so neither 900 nor a
        // second credit is stored, and the window shows the stored row again.
        click(w, QString::fromLatin1(button));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已被审核，不能保存！")});
        EXPECT_DOUBLE_EQ(column(id, "ZJE").toDouble(), 100);
        EXPECT_DOUBLE_EQ(account(QStringLiteral("0001")).ZHYE, 120);
        // Shown as stored: approved and read-only.
        EXPECT_EQ(edit(w, "SRD_JE")->text(), QStringLiteral("100.00"));
        EXPECT_TRUE(edit(w, "SRD_JE")->isReadOnly());
        // The cancel takes back exactly what was credited.
        dialogs->clear();
        click(w, QStringLiteral("BitBtn2"));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("取消审核成功！")});
        // 120 - 100 = 20: the cancel takes back the stored 100, not the 900 typed.
        EXPECT_DOUBLE_EQ(account(QStringLiteral("0001")).ZHYE, 20);
    }
}

TEST_F(RechargeTest, LoadingShowsTheCustomersFiguresNowAndClosingAsksWhileUnsaved)
{
    storeRecharge(QStringLiteral("2026011400000001"), QStringLiteral("0001"), 50, 0, 0);
    {
        TCZD w;
        showAndActivate(w);
        edit(w, "Edit_ID")->setText(QStringLiteral("2026011400000001"));
        // The customer figures come from bm_kh as they stand, so the unapproved 50 leaves 20.00
        // and 200 shown.
        EXPECT_EQ(edit(w, "KHBM")->text(), QStringLiteral("0001"));
        EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("张三"));
        EXPECT_EQ(edit(w, "TYE")->text(), QStringLiteral("20.00"));
        EXPECT_EQ(edit(w, "TSYJF")->text(), QStringLiteral("200"));
        EXPECT_EQ(edit(w, "SRD_JE")->text(), QStringLiteral("50.00"));  // money: two places
        // Loaded and untouched: nothing to ask.
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(dialogs->shown().isEmpty());
    }
    // The first window was destroyed at its closing brace before this one opens.
    TCZD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton1"));
    // A new row is being inserted: closing asks, "否" keeps the window.
    dialogs->answer(Answer::No);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
    typeAndLeave(w, "KHBM", QStringLiteral("0002"), "SRD_JE");
    // After the save, setting SRD_JE makes the window unsaved again even without leaving the box,
    // so closing asks once more; a second save lets it close silently.
    click(w, QStringLiteral("SpeedButton2"));
    dialogs->clear();
    edit(w, "SRD_JE")->setText(QStringLiteral("9"));
    dialogs->answer(Answer::No);
    EXPECT_FALSE(w.close());
    click(w, QStringLiteral("SpeedButton2"));
    dialogs->clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

}  // namespace zq::test

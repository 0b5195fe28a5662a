// A shop whose database is a shared file, while another till holds it locked: the
// action that fails names itself ("审核通过失败！", not "保存失败！"), and a read that
// fails is told as the lock it is, never as a figure of 0.
#include "windows/tczghd.h"
#include "windows/tdxjfd.h"
#include "windows/txsd.h"

#include "data_module.h"
#include "fresh_database.h"
#include "support/dialogs_test.h"
#include "support/grid_typing.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"

#include <QLineEdit>
#include <QTest>

namespace zq::test {

namespace {

const QString Locked = QStringLiteral("数据库文件正被其他程序锁定");

class LockedSharedFileTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZJF, DXJF, SYJF) VALUES ('0001', '张三', 2449, 0, 2449)"));
        database().exec(QStringLiteral("INSERT INTO bm_jfsp (BM, MC, DW, JF, KCSL) VALUES ('G1', '相框', '个', 200, 10)"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, DW, LSJ, YJ, ZJ) VALUES "
                                       "('B1', '头纱', 'ts', '件', 100, 50, 20)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ, JCSL) VALUES "
                                       "('B1', '白', '均码', 1, 40, 40, 0)"));
        // The program's connection as it opens a file shared with other machines; a
        // short wait keeps the test quick.
        const QString path = database().path();
        dm().closeDatabase();
        dm().setDatabase(Database::open(shared(path)));
        otherTill = Database::open(shared(path));
    }
    void TearDown() override
    {
        otherTill.reset();
        DialogsTest::TearDown();
    }
    static Database::Options shared(const QString& path)
    {
        Database::Options o;
        o.path = path;
        o.key = DefaultDatabaseKey();
        o.shared = true;
        o.busyTimeoutMs = 100;
        return o;
    }
    QLineEdit* box(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    // A new redemption of one frame (200 points) for member 0001, typed as a clerk does.
    void typeRedemption(TDXJFD& w)
    {
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton2"));  // 新增
        QLineEdit* member = box(w, "KHBM");
        member->setFocus();
        member->selectAll();
        QTest::keyClicks(member, QStringLiteral("0001"));
        QTest::keyClick(member, Qt::Key_Tab);
        ASSERT_EQ(box(w, "KHMC")->text(), QStringLiteral("张三"));
        ASSERT_EQ(box(w, "TYE")->text(), QStringLiteral("2449"));
        click(w, QStringLiteral("nbInsert"));
        typeIntoCell(*w.grid(), 0, QStringLiteral("SPBM"), QStringLiteral("G1"));
        w.grid()->setCurrentCell(0, QStringLiteral("BZ"));
        ASSERT_EQ(box(w, "YS")->text(), QStringLiteral("200"));
        ASSERT_TRUE(dialogs->shown().isEmpty()) << dialogs->lastText().toStdString();
    }
    QString flag(const TDXJFD& w)
    {
        return scalar(QStringLiteral("SELECT SH FROM djf_zb WHERE ID=?"), {w.number()}).toString();
    }

    std::unique_ptr<Database> otherTill;
};

}  // namespace

// The other till is writing (it holds the write lock): the approval's save cannot
// start, and it is the approval that is said to have failed.
TEST_F(LockedSharedFileTest, AnApprovalThatCannotWriteSaysTheApprovalFailed)
{
    TDXJFD w;
    typeRedemption(w);
    otherTill->exec(QStringLiteral("BEGIN IMMEDIATE"));
    click(w, QStringLiteral("BitBtn_sh"));
    ASSERT_EQ(dialogs->shown().size(), 1);
    const QString said = dialogs->lastText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("审核通过失败！"))) << said.toStdString();
    EXPECT_TRUE(said.contains(Locked)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("保存失败"))) << said.toStdString();

    otherTill->exec(QStringLiteral("ROLLBACK"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(flag(w), QStringLiteral("T"));
}

// The rental window runs its stages itself: 出租审核 names itself the same way.
TEST_F(LockedSharedFileTest, ARentalStageThatCannotWriteSaysTheApprovalFailed)
{
    Tczghd w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));  // 新增
    w.scanBox()->setText(QStringLiteral("ts"));
    click(w, QStringLiteral("BitBtn1"));
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王"));
    w.Edit1->setText(QStringLiteral("70"));
    dialogs->clear();
    otherTill->exec(QStringLiteral("BEGIN IMMEDIATE"));
    click(w, QStringLiteral("BitBtn_sh"));
    ASSERT_EQ(dialogs->shown().size(), 1);
    const QString said = dialogs->lastText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("审核通过失败！"))) << said.toStdString();
    EXPECT_TRUE(said.contains(Locked)) << said.toStdString();
    otherTill->exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM czghd_zb WHERE SH='T'")).toInt(), 0);
}

// 结账 saves the sale before the checkout opens: that save failing is the checkout failing.
TEST_F(LockedSharedFileTest, ACheckoutWhoseSaveCannotWriteSaysTheCheckoutFailed)
{
    Txsd w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));  // 新增
    w.scanBox()->setText(QStringLiteral("ts"));
    click(w, QStringLiteral("BitBtn1"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    dialogs->clear();
    otherTill->exec(QStringLiteral("BEGIN IMMEDIATE"));
    click(w, QStringLiteral("BitBtn2"));  // 结账
    otherTill->exec(QStringLiteral("ROLLBACK"));
    ASSERT_EQ(dialogs->shown().size(), 1);
    const QString said = dialogs->lastText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("结账失败！"))) << said.toStdString();
    EXPECT_TRUE(said.contains(Locked)) << said.toStdString();
}

// The other till is committing (it holds the file exclusively): even the member's
// points cannot be read. That is told as the lock, not as a member without points.
TEST_F(LockedSharedFileTest, ARedemptionWhosePointsCannotBeReadSaysTheFileIsLocked)
{
    TDXJFD w;
    typeRedemption(w);
    otherTill->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    click(w, QStringLiteral("BitBtn_sh"));
    ASSERT_FALSE(dialogs->shown().isEmpty());
    for (const QString& said : dialogs->texts()) {
        EXPECT_FALSE(said.contains(QStringLiteral("不足"))) << said.toStdString();
        EXPECT_TRUE(said.contains(Locked)) << said.toStdString();
    }
    EXPECT_TRUE(dialogs->lastText().startsWith(QStringLiteral("审核通过失败！"))) << dialogs->lastText().toStdString();
    // No figure stands in for points that could not be read.
    EXPECT_NE(box(w, "TYE")->text(), QStringLiteral("0"));

    // The member typed again: not read is not "no such member", and no points are made up.
    dialogs->clear();
    QLineEdit* member = box(w, "KHBM");
    member->setFocus();
    member->selectAll();
    QTest::keyClicks(member, QStringLiteral("0001"));
    QTest::keyClick(member, Qt::Key_Tab);
    ASSERT_FALSE(dialogs->shown().isEmpty());
    for (const QString& said : dialogs->texts()) {
        EXPECT_FALSE(said.contains(QStringLiteral("不存在"))) << said.toStdString();
        EXPECT_TRUE(said.contains(Locked)) << said.toStdString();
    }
    EXPECT_EQ(member->text(), QStringLiteral("0001"));
    EXPECT_EQ(box(w, "KHMC")->text(), QStringLiteral("张三"));
    EXPECT_NE(box(w, "TYE")->text(), QStringLiteral("0"));

    otherTill->exec(QStringLiteral("ROLLBACK"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(box(w, "TYE")->text(), QStringLiteral("2249"));
}

}  // namespace zq::test

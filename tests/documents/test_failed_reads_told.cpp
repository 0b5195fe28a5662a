// A read that fails is told as the failure, once, with its reason: a rights check
// that cannot be read is not "no right", and a customer that cannot be read leaves
// the boxes showing the customer they showed, under that customer's code.
#include "windows/tbm_kh.h"
#include "windows/tczghd.h"
#include "windows/tdxjfd.h"
#include "windows/tformsp.h"
#include "windows/tkc_kcdtb.h"
#include "windows/txsd.h"
#include "windows/txtd.h"

#include "data_module.h"
#include "fresh_database.h"
#include "report/report_dataset.h"
#include "support/broken_table.h"
#include "support/dialogs_test.h"
#include "support/grid_typing.h"
#include "support/widget_find.h"
#include "table_print.h"
#include "ui/data_grid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <optional>

namespace zq::test {

namespace {

const QString Locked = QStringLiteral("数据库文件正被其他程序锁定");
const QString RightsUnread = QStringLiteral("读取操作权限失败！");

class FailureToldAsItselfTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-10,11,12,13,14,15,18,' WHERE BM='000'"));
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, DH, ZHYE, ZJF, DXJF, SYJF) VALUES "
                                       "('0001', '张三', '13800000001', 300, 2449, 0, 2449), "
                                       "('0002', '李四', '13900000002', 500, 0, 0, 0)"));
        database().exec(QStringLiteral("INSERT INTO bm_jfsp (BM, MC, DW, JF, KCSL) VALUES ('G1', '相框', '个', 200, 10)"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, DW, LSJ, YJ, ZJ) VALUES "
                                       "('B1', '头纱', 'ts', '件', 100, 50, 20)"));
    }
    void TearDown() override
    {
        otherTill.reset();
        SetPointsAdjustmentOpener({});
        DialogsTest::TearDown();
    }
    // The program's connection as it opens a file shared with other tills, and another
    // till on the same file. A short wait keeps the test quick.
    void shareTheFile()
    {
        Database::Options o;
        o.path = database().path();
        o.key = DefaultDatabaseKey();
        o.shared = true;
        o.busyTimeoutMs = 100;
        dm().closeDatabase();
        dm().setDatabase(Database::open(o));
        otherTill = Database::open(o);
    }
    // The customer code typed into its box, as a clerk does, then Tab.
    static void typeCustomer(QWidget& w, const QString& code)
    {
        auto* box = child<QLineEdit>(w, "KHBM");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    static QString text(QWidget& w, const char* box) { return child<QLineEdit>(w, box)->text(); }

    std::unique_ptr<Database> otherTill;
};

}  // namespace

// 取消审核 while another till holds the file: the right could not be read, and that is
// what is said, not that the operator (who holds it) lacks it.
TEST_F(FailureToldAsItselfTest, ACancelWhoseRightCannotBeReadSaysSoNotThatTheRightIsMissing)
{
    shareTheFile();
    TDXJFD w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));  // 新增
    typeCustomer(w, QStringLiteral("0001"));
    click(w, QStringLiteral("nbInsert"));
    typeIntoCell(*w.grid(), 0, QStringLiteral("SPBM"), QStringLiteral("G1"));
    w.grid()->setCurrentCell(0, QStringLiteral("BZ"));
    click(w, QStringLiteral("BitBtn_sh"));
    ASSERT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过成功！")});
    const auto flag = [&] { return scalar(QStringLiteral("SELECT SH FROM djf_zb WHERE ID=?"), {w.number()}).toString(); };

    dialogs->clear();
    otherTill->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    click(w, QStringLiteral("BitBtn_fsh"));
    otherTill->exec(QStringLiteral("ROLLBACK"));
    ASSERT_EQ(dialogs->shown().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs->lastHeadline(), RightsUnread);
    EXPECT_TRUE(dialogs->lastText().contains(Locked)) << dialogs->lastText().toStdString();
    EXPECT_EQ(flag(), QStringLiteral("T"));

    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("取消审核成功！")});
    EXPECT_EQ(flag(), QStringLiteral("F"));
}

// Every other place that reads a right: the action is refused, the columns stay
// hidden or read-only, and what is said is that the rights could not be read, once.
TEST_F(FailureToldAsItselfTest, EveryRightsCheckThatCannotBeReadSaysSoOnce)
{
    TFormSP goods;
    goods.show();
    QStringList pointsOpened;
    SetPointsAdjustmentOpener([&pointsOpened](QWidget*, const QString& member) { pointsOpened << member; });
    TBM_KH members;
    members.show();
    report::MemoryDataSet table;
    table.addField({QStringLiteral("BM"), QStringLiteral("编码"), report::FieldType::Text, true, {}});
    table.addRow({QStringLiteral("B1")});
    TKC_KCDTB stock;
    Tczghd rental;
    Txsd sale;

    const struct {
        const char* name;
        std::function<void()> act;
        std::function<bool()> refused;  // nothing was done that needs the right
    } cases[] = {
        {"清空商品资料", [&] { click(goods, QStringLiteral("Button1")); },
         [&] { return scalar(QStringLiteral("SELECT count(*) FROM bm_sp")).toInt() == 1; }},
        {"修改积分", [&] { click(members, QStringLiteral("BitBtn2")); }, [&] { return pointsOpened.isEmpty(); }},
        {"导出", [&] { EXPECT_TRUE(ExportDataSetToExcel(table, QStringLiteral("表")).isEmpty()); }, [] { return true; }},
        {"库存成本与金额", [&] { stock.show(); },
         [&] { return stock.DBGridEh1->isColumnHidden(QStringLiteral("CBJJ")) && stock.DBGridEh1->isColumnHidden(QStringLiteral("KCJE")); }},
        {"出租单价格", [&] { rental.show(); }, [&] { return !rental.ComboBox1->isEnabled(); }},
        {"销售单价格", [&] { sale.show(); }, [] { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        {
            BrokenTable broken(database(), QStringLiteral("bm_yg"));
            c.act();
        }
        ASSERT_EQ(dialogs->shown().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs->lastHeadline(), RightsUnread) << dialogs->lastText().toStdString();
        EXPECT_GT(dialogs->lastText().size(), RightsUnread.size() + 1);  // and the reason
        EXPECT_TRUE(c.refused());
    }
}

// The rental and the sales window: a new customer that cannot be read leaves the
// previous customer's code with its name, phone and account, says that reading failed
// and why, and never blames what was typed.
TEST_F(FailureToldAsItselfTest, ACustomerThatCannotBeReadLeavesThePreviousOneUnderItsOwnCode)
{
    shareTheFile();
    Tczghd rental;
    Txsd sale;
    std::optional<BrokenTable> broken;
    const struct {
        const char* name;
        std::function<void()> fail, mend;
        QString reason;
    } failures[] = {
        {"another till holds the file", [&] { otherTill->exec(QStringLiteral("BEGIN EXCLUSIVE")); },
         [&] { otherTill->exec(QStringLiteral("ROLLBACK")); }, QStringLiteral("数据库正被其他电脑使用")},
        {"the customers' table is broken", [&] { broken.emplace(database(), QStringLiteral("bm_kh")); },
         [&] { broken.reset(); }, QStringLiteral("数据库中缺少要查找的表")},
    };
    for (DocumentForm* w : {static_cast<DocumentForm*>(&rental), static_cast<DocumentForm*>(&sale)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        showAndActivate(*w);
        click(*w, QStringLiteral("SpeedButton2"));  // 新增
        typeCustomer(*w, QStringLiteral("0001"));
        ASSERT_EQ(text(*w, "KHMC"), QStringLiteral("张三"));
        ASSERT_EQ(text(*w, "E_zhye"), QStringLiteral("300.00"));
        auto* phone = w->findChild<QLineEdit*>(QStringLiteral("KHBZR"));
        if (phone) {
            ASSERT_EQ(phone->text(), QStringLiteral("13800000001"));
        }

        for (const auto& c : failures) {
            SCOPED_TRACE(c.name);
            dialogs->clear();
            c.fail();
            typeCustomer(*w, QStringLiteral("0002"));
            c.mend();
            ASSERT_EQ(dialogs->shown().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(dialogs->lastHeadline(), QStringLiteral("读取客户资料失败！")) << dialogs->lastText().toStdString();
            EXPECT_TRUE(dialogs->lastText().contains(c.reason)) << dialogs->lastText().toStdString();
            EXPECT_FALSE(dialogs->lastText().contains(QStringLiteral("修改查找内容"))) << dialogs->lastText().toStdString();
            EXPECT_EQ(text(*w, "KHBM"), QStringLiteral("0001"));
            EXPECT_EQ(text(*w, "KHMC"), QStringLiteral("张三"));
            EXPECT_EQ(text(*w, "E_zhye"), QStringLiteral("300.00"));
            if (phone) {
                EXPECT_EQ(phone->text(), QStringLiteral("13800000001"));
            }
        }

        // Readable again, the new customer comes with its own figures.
        dialogs->clear();
        typeCustomer(*w, QStringLiteral("0002"));
        EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->lastText().toStdString();
        EXPECT_EQ(text(*w, "KHMC"), QStringLiteral("李四"));
        EXPECT_EQ(text(*w, "E_zhye"), QStringLiteral("500.00"));
    }
}

// F1 in the sale reads the default customer once: a read that fails is one message,
// and no figure stands in for the account.
TEST_F(FailureToldAsItselfTest, ANewSaleWhoseCustomerCannotBeReadSaysSoOnce)
{
    Txsd w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));  // 新增
    ASSERT_EQ(text(w, "KHBM"), QStringLiteral("999"));
    ASSERT_TRUE(dialogs->shown().isEmpty()) << dialogs->lastText().toStdString();

    {
        BrokenTable broken(database(), QStringLiteral("bm_kh"));
        QTest::keyClick(w.scanBox(), Qt::Key_F1);
    }
    ASSERT_EQ(dialogs->shown().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs->lastHeadline().startsWith(QStringLiteral("读取客户"))) << dialogs->lastText().toStdString();
    EXPECT_EQ(text(w, "E_zhye"), QString());
    EXPECT_EQ(text(w, "E_zhqk"), QString());
}

// A new document whose default handler or customer cannot be read says that reading
// failed, once: not that the shop has no employee with a name, and not once for the price
// column and again for the discount.
TEST_F(FailureToldAsItselfTest, ANewDocumentWhoseDefaultsCannotBeReadSaysSoOnce)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DocumentForm>()> make;
        const char* table;
        const char* toldOnce;
        const char* never;
    };
    const Case cases[] = {
        {"销售出库单, handler", [] { return std::make_unique<Txsd>(); }, "bm_yg", "读取员工资料失败！",
         "请在“基础资料-员工资料”"},
        {"销售退货单, customer", [] { return std::make_unique<Txtd>(); }, "bm_kh", "读取客户", "读取客户折扣"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DocumentForm> w = c.make();
        showAndActivate(*w);
        dialogs->clear();
        {
            BrokenTable broken(database(), QString::fromLatin1(c.table));
            click(*w, QStringLiteral("SpeedButton2"));  // 新增
        }
        const QString told = dialogs->texts().join(QLatin1Char('|'));
        EXPECT_EQ(dialogs->texts().filter(QString::fromUtf8(c.toldOnce)).size(), 1) << told.toStdString();
        EXPECT_FALSE(told.contains(QString::fromUtf8(c.never))) << told.toStdString();
    }
}

// The sales windows read the store's factors and the rights as they are made, quietly,
// and again each time they are shown, telling a failure: opening one on a store that
// cannot be read says so once.
TEST_F(FailureToldAsItselfTest, OpeningASalesWindowWhoseStoreCannotBeReadSaysSoOnce)
{
    const std::function<std::unique_ptr<QWidget>()> windows[] = {[] { return std::make_unique<Txsd>(); },
                                                                  [] { return std::make_unique<Txtd>(); }};
    for (const auto& make : windows) {
        dialogs->clear();
        std::unique_ptr<QWidget> w;
        {
            BrokenTable broken(database(), QStringLiteral("bm_gsxx"));
            w = make();
            showAndActivate(*w);
        }
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_EQ(dialogs->texts().filter(QStringLiteral("读取本店折扣失败！")).size(), 1)
            << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
}

}  // namespace zq::test

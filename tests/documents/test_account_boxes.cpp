// The customer's account on the rental window's tool bar, in the form every other
// money figure has: "0.00", "2300.00", as the sales window shows the same boxes; and
// the other money boxes the windows fill themselves.
#include "windows/tczd.h"
#include "windows/tczghd.h"
#include "windows/trkd.h"
#include "windows/txsd.h"

#include "support/dialogs_test.h"
#include "support/widget_find.h"

#include <QLineEdit>
#include <QTest>
#include <functional>

namespace zq::test {

namespace {

class AccountBoxesTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, HYLX, ZHYE, ZHQK) VALUES "
                                       "('1001', '欠款张', '储值卡', 0, 2300), ('1002', '余额李', '储值卡', 120.5, 0)"));
    }
    // The customer code typed into the focused box, then Enter.
    static void typeCustomer(QWidget& w, const QString& code)
    {
        auto* box = child<QLineEdit>(w, "KHBM");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

}  // namespace

TEST_F(AccountBoxesTest, TheRentalAndTheSaleShowTheAccountWithTwoPlaces)
{
    const struct {
        const char* code;
        const char* balance;
        const char* arrears;
    } cases[] = {{"1001", "0.00", "2300.00"}, {"1002", "120.50", "0.00"}};

    Tczghd rental;
    showAndActivate(rental);
    click(rental, QStringLiteral("SpeedButton2"));
    Txsd sale;
    showAndActivate(sale);
    click(sale, QStringLiteral("SpeedButton2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        for (QWidget* w : {static_cast<QWidget*>(&rental), static_cast<QWidget*>(&sale)}) {
            showAndActivate(*w);
            typeCustomer(*w, QString::fromLatin1(c.code));
            EXPECT_EQ(child<QLineEdit>(*w, "E_zhye")->text().toStdString(), c.balance) << w->objectName().toStdString();
            EXPECT_EQ(child<QLineEdit>(*w, "E_zhqk")->text().toStdString(), c.arrears) << w->objectName().toStdString();
        }
    }
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->lastText().toStdString();
}

// The recharge's "余额：" is the same balance: two places; the points stay whole.
TEST_F(AccountBoxesTest, TheRechargeShowsTheBalanceWithTwoPlaces)
{
    database().exec(QStringLiteral("INSERT INTO czd_zb (ID, KHBM, KH, RQ, JE, ZJE) VALUES "
                                   "('2026011500000001', '1002', '余额李', '2026-01-15', 100, 100)"));
    database().exec(QStringLiteral("UPDATE bm_kh SET SYJF=35 WHERE BM='1002'"));
    TCZD w;
    showAndActivate(w);
    w.openNumber(QStringLiteral("2026011500000001"));
    EXPECT_EQ(child<QLineEdit>(w, "TYE")->text().toStdString(), "120.50");
    EXPECT_EQ(child<QLineEdit>(w, "TSYJF")->text().toStdString(), "35");
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->lastText().toStdString();
}

// Entering the purchase's 实付 fills in the amount due, also when nothing is due yet.
TEST_F(AccountBoxesTest, ThePurchasesPaidBoxFillsInTwoPlaces)
{
    Trkd w;
    showAndActivate(w);
    click(w, QStringLiteral("SpeedButton2"));  // 新增
    QLineEdit* paid = child<QLineEdit>(w, "SF");
    paid->setFocus();
    EXPECT_EQ(paid->text().toStdString(), "0.00");
}

// An account that cannot be read (here the customers' table is broken) shows no
// figure: "0.00" would tell the cashier that nothing is owed.
TEST_F(AccountBoxesTest, AnAccountThatCannotBeReadShowsNoFigureAndSaysWhy)
{
    Tczghd rental;
    Txsd sale;
    struct Case {
        DocumentForm* window;
        std::function<void()> showAgain;  // what reads the account once more
    };
    const Case cases[] = {
        {&rental, [&rental] { rental.openNumber(rental.number()); }},  // a stored rental loaded
        {&sale, [&sale] { sale.hide(); showAndActivate(sale); }},      // the sale shown again
    };
    for (const Case& c : cases) {
        DocumentForm& w = *c.window;
        SCOPED_TRACE(w.objectName().toStdString());
        showAndActivate(w);
        click(w, QStringLiteral("SpeedButton2"));  // 新增
        typeCustomer(w, QStringLiteral("1001"));
        ASSERT_EQ(child<QLineEdit>(w, "E_zhqk")->text(), QStringLiteral("2300.00"));
        if (&w == &rental)
            click(w, QStringLiteral("SpeedButton1"));  // 保存
        dialogs->clear();
        database().exec(QStringLiteral("ALTER TABLE bm_kh RENAME TO bm_kh_kept"));
        database().exec(QStringLiteral("CREATE VIEW bm_kh AS SELECT * FROM bm_kh_gone"));
        c.showAgain();
        database().exec(QStringLiteral("DROP VIEW bm_kh"));
        database().exec(QStringLiteral("ALTER TABLE bm_kh_kept RENAME TO bm_kh"));
        EXPECT_EQ(child<QLineEdit>(w, "E_zhqk")->text(), QString());
        EXPECT_EQ(child<QLineEdit>(w, "E_zhye")->text(), QString());
        ASSERT_FALSE(dialogs->shown().isEmpty());
        // The headline, then the reason the data layer gave.
        const QString headline = QStringLiteral("读取客户账户失败！\n");
        EXPECT_TRUE(dialogs->lastText().startsWith(headline)) << dialogs->lastText().toStdString();
        EXPECT_GT(dialogs->lastText().size(), headline.size()) << dialogs->lastText().toStdString();
    }
}

}  // namespace zq::test

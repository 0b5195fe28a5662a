// The sales list and the sales ranking as a person new to the shop uses them from
// the main window's menu, with every real window registered: a month's sales summed,
// filtered and one double-clicked into the real sales window; a month's goods ranked
// by amount. Run on a virtual X display too (ctest), where the pictures go to
// ZELQUA_TEST_SHOT.
#include "all_windows.h"
#include "document_form.h"
#include "document_query_form.h"
#include "report_table.h"
#include "ui/data_grid.h"
#include "windows/tbbxsdmxtj.h"
#include "windows/tform1.h"
#include "windows/txsd.h"

#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QApplication>
#include <QBrush>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace zq {
namespace {

class ListsNewUserTest : public test::MainWindowTest {
protected:
    ListsNewUserTest() : MainWindowTest(RegisterAllWindows) {}

    // Approved sales of January and one of February, with their lines.
    void sales()
    {
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH, KHMC, JBR, ZDR, ZSL, ZJE) VALUES "
                                       "('XS2026010301', '2026-01-03', 'T', '王五', '张', '000', 3, 2600), "
                                       "('XS2026012001', '2026-01-20', 'T', '李四', '张', '000', 5, 500), "
                                       "('XS2026020201', '2026-02-02', 'T', '王五', '张', '000', 1, 9000)"));
        database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, DW, SL, DJ, JE, JJ, ML) VALUES "
                                       "('XS2026010301', 'K10001', '婚纱礼服', '件', 1, 1999, 1999, 1000, 999), "
                                       "('XS2026010301', 'K20001', '头纱', '件', 2, 300.5, 601, 200, 401), "
                                       "('XS2026012001', 'K20001', '头纱', '件', 5, 100, 500, 400, 100), "
                                       "('XS2026020201', 'K20001', '头纱', '件', 1, 9000, 9000, 1, 8999)"));
    }
    static void setMonth(QDateEdit* from, QDateEdit* to)
    {
        from->setDate(QDate(2026, 1, 1));
        to->setDate(QDate(2026, 1, 31));
    }
};

TEST_F(ListsNewUserTest, SumsAMonthFiltersAndOpensTheSaleInTheSalesWindow)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    sales();
    auto* list = qobject_cast<DocumentQueryForm*>(test::OpenFromMenu(*main, QStringLiteral("BB_XSDCX")));
    ASSERT_NE(list, nullptr);
    setMonth(list->DateTimePicker1, list->DateTimePicker2);
    test::click(*list, QStringLiteral("SpeedButton1"));
    while (list->isReading())
        QApplication::processEvents();
    EXPECT_EQ(list->DBGridEh1->footerText(QStringLiteral("ID")), QStringLiteral("合计:(2条)"));
    list->Edit1->setText(QStringLiteral("王"));
    ASSERT_EQ(list->ADOQuery1->rowCount(), 1);
    EXPECT_EQ(list->DBGridEh1->footerText(QStringLiteral("ZJE")), QStringLiteral("2600.00"));

    test::doubleClickRow(*list->DBGridEh1->view(), 0);
    QApplication::processEvents();

    auto* sale = live<Txsd>("YW_XSD");
    ASSERT_NE(sale, nullptr);
    EXPECT_TRUE(sale->isVisible());
    EXPECT_EQ(sale->number(), QStringLiteral("XS2026010301"));
    ASSERT_EQ(sale->lines().rowCount(), 2);
    QStringList goods;
    for (int row = 0; row < sale->lines().rowCount(); ++row)
        goods << sale->lines().value(row, QStringLiteral("SPBM")).toString();
    goods.sort();
    EXPECT_EQ(goods, (QStringList{"K10001", "K20001"}));
    EXPECT_TRUE(sale->state().approved);
    // The price columns an operator with the price right may edit keep the grid's own
    // background (an empty colour once painted them black).
    QAbstractItemModel* lines = sale->grid()->view()->model();
    for (int c = 0; c < lines->columnCount(); ++c) {
        const QVariant background = lines->index(0, c).data(Qt::BackgroundRole);
        EXPECT_TRUE(!background.isValid() || qvariant_cast<QBrush>(background).color().isValid())
            << lines->headerData(c, Qt::Horizontal).toString().toStdString();
    }
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    test::SaveTestShot(*main);
}

TEST_F(ListsNewUserTest, RanksAMonthsGoodsByAmountWithTheBestSellerFirst)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    sales();
    auto* ranking = qobject_cast<Tbbxsdmxtj*>(test::OpenFromMenu(*main, QStringLiteral("BB_XSPH")));
    ASSERT_NE(ranking, nullptr);
    setMonth(ranking->DateTimePicker1, ranking->DateTimePicker2);
    test::clickAndWait(*ranking, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(ranking->ClientDataSet1->rowCount(), 2);

    // By quantity 头纱 (7) would lead; by amount 婚纱礼服 (1999 against 1101);
    // February's large sale stays out of the month.
    test::click(*ranking, QStringLiteral("RadioButton2"));
    EXPECT_TRUE(ranking->RadioButton2->isChecked());
    RecordSet* shown = ranking->DBGridEh1->recordSet();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("K10001"));
    EXPECT_EQ(shown->value(0, QStringLiteral("MC")).toString(), QStringLiteral("1"));
    EXPECT_EQ(shown->value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("K20001"));
    EXPECT_EQ(shown->value(1, QStringLiteral("MC")).toString(), QStringLiteral("2"));
    QTableView* view = ranking->DBGridEh1->view();
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("婚纱礼服"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    test::SaveTestShot(*main);
}

}  // namespace
}  // namespace zq

// The sales list used through the real main window: chosen from the menu, a month
// summed and filtered, a double-click opens the sale in the sales window; an
// employee without the sales window's right gets nothing from the double-click.
#include "data_module.h"
#include "document_query_form.h"
#include "rights.h"
#include "support/all_windows_test.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/tform1.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace zq::test {

namespace {

class QueryScenarioTest : public AllWindowsTest {
protected:
    void SetUp() override
    {
        AllWindowsTest::SetUp();
        // The sales window as far as the list needs it: its number box.
        if (!WindowRegistry::instance().has(QStringLiteral("YW_XSD"))) {
            WindowRegistry::instance().add(QStringLiteral("YW_XSD"), [] {
                auto* w = new QWidget;
                w->setWindowTitle(QStringLiteral("销售出库单"));
                (new QLineEdit(w))->setObjectName(QStringLiteral("Edit_id"));
                return w;
            });
        }
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHMC, ZJE, SH) VALUES "
                                       "('S1', '2026-01-03', '王五', 100, 'T'), ('S2', '2026-01-20', '李四', 50, 'T'), "
                                       "('S3', '2026-02-02', '王五', 70, 'T')"));
    }
    void TearDown() override
    {
        // The operator row the data module keeps outlives the test: leave the administrator's.
        dm().login.CurrentUserCode = QStringLiteral("000");
        ReloadSqlQx();
        AllWindowsTest::TearDown();
    }
    // An employee who may open the sales list, and the sales window only when asked.
    void loginEmployee(bool salesWindow)
    {
        std::array<QString, 4> columns{QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("null"),
                                       QStringLiteral("null")};
        QStringList items{QStringLiteral("BB_XSDCX")};
        if (salesWindow)
            items << QStringLiteral("YW_XSD");
        for (const QString& item : items) {
            int group = 0;
            int position = 0;
            ASSERT_TRUE(FindMenuItem(item, &group, &position));
            QString& column = columns[group - 1];
            if (column == QLatin1String("null"))
                column.clear();
            column += MenuRightCode(group, position) + QLatin1Char(',');
        }
        database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, QX1, QX2, QX3, QX4, QXQT) "
                                       "VALUES ('101', '店员', 'dy', ?, ?, ?, ?, 'QX-18,')"),
                        {columns[0], columns[1], columns[2], columns[3]});
        dm().login.CurrentUserCode = QStringLiteral("101");
        dm().login.CurrentUserName = QStringLiteral("店员");
    }
    // Menu, month, 汇总, filter "王", double-click the one row left.
    QWidget* openSaleFromTheList(Tform1& main)
    {
        main.SetupQX();
        main.show();
        click(main, QStringLiteral("BB_XSDCX"));
        auto* list = qobject_cast<DocumentQueryForm*>(WindowRegistry::instance().live(QStringLiteral("BB_XSDCX")));
        if (!list) {
            ADD_FAILURE() << "the sales list did not open";
            return nullptr;
        }
        QApplication::processEvents();
        list->DateTimePicker1->setDate(QDate(2026, 1, 1));
        list->DateTimePicker2->setDate(QDate(2026, 1, 31));
        click(*list, QStringLiteral("SpeedButton1"));
        while (list->isReading())
            QApplication::processEvents();
        EXPECT_EQ(list->DBGridEh1->footerText(QStringLiteral("ID")), QStringLiteral("合计:(2条)"));
        list->Edit1->setText(QStringLiteral("王"));
        EXPECT_EQ(list->ADOQuery1->rowCount(), 1);
        EXPECT_EQ(list->DBGridEh1->footerText(QStringLiteral("ZJE")), QStringLiteral("100.00"));
        doubleClickRow(*list->DBGridEh1->view(), 0);
        QApplication::processEvents();
        return WindowRegistry::instance().live(QStringLiteral("YW_XSD"));
    }
};

}  // namespace

TEST_F(QueryScenarioTest, SalesListOpensTheSaleInTheSalesWindow)
{
    loginEmployee(true);
    Tform1 main;
    QWidget* sale = openSaleFromTheList(main);
    ASSERT_TRUE(sale);
    EXPECT_TRUE(sale->isVisible());
    EXPECT_EQ(sale->findChild<QLineEdit*>(QStringLiteral("Edit_id"))->text(), QStringLiteral("S1"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(QueryScenarioTest, WithoutTheSalesWindowsRightTheDoubleClickDoesNothing)
{
    loginEmployee(false);
    Tform1 main;
    EXPECT_EQ(openSaleFromTheList(main), nullptr);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

}  // namespace zq::test

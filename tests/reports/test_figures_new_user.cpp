// The money and stock figures as a person new to the shop uses them from the main
// window's menu, with every real window registered: a month's profit with the details
// shown, the cash journal of that month printed to the preview, the stock view's
// grouped totals by category, and a month's stock movement. Run on a virtual X
// display too (ctest), where the pictures go to ZELQUA_TEST_SHOT.
#include "all_windows.h"
#include "report/report_output.h"
#include "report_table.h"
#include "ui/data_grid.h"
#include "windows/tbbkcdtbhz.h"
#include "windows/tbbkchz.h"
#include "windows/tbblr.h"
#include "windows/tbblsz.h"
#include "windows/tform1.h"
#include "windows/tkc_kcdtb.h"

#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

namespace zq {
namespace {

// Fixture whose base is built with RegisterAllWindows, so each menu entry the tests open brings up
// its real window class. month() seeds the database, setMonth() picks the date range, and column()
// reads report rows.
class FiguresNewUserTest : public test::MainWindowTest {
protected:
    FiguresNewUserTest() : MainWindowTest(RegisterAllWindows) {}

    // January: a purchase, two approved sales and an unapproved one, a rental paid in
    // cash at booking; one sale in February.
    void month()
    {
        // Two categories, then one article in each: K10001 in 01 and K20001 in 02. The stock view
        // groups its totals by these categories.
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES ('01', '婚纱'), ('02', '饰品')"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES "
                                       "('K10001', '婚纱礼服', '01'), ('K20001', '头纱', '02')"));
        // K10001 has two rows of 2 and 1, which add to 3. K20001 has one row of 5. These are the
        // ZSL values {3, 5} that the stock totals test expects.
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE) VALUES "
                                       "('K10001', '白', 'M', 2, 2000), ('K10001', '红', 'S', 1, 1000), "
                                       "('K20001', '白', '', 5, 250)"));
        // One approved January purchase: total 3250, paid 3000, owing 250. The profit figures use
        // both 3250 and 3000, and the journal's outgoing cash is 3000.
        database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, RQ, SH, GHSBM, GHSMC, ZJE, SF, QK) VALUES "
                                       "('RK2026010201', '2026-01-02', 'T', '001', '通用供货商', 3250, 3000, 250)"));
        database().exec(QStringLiteral("INSERT INTO rkd_mx (ID, SPBM, SL, JE) VALUES "
                                       "('RK2026010201', 'K10001', 4, 3000), ('RK2026010201', 'K20001', 5, 250)"));
        // Approved January sales are 1999 (cash 2000, change 1) and 500, so sales are 1999 + 500 =
        // 2499. The 9999 sale has SH 'F', and the 300 sale falls in February, so neither is in the
        // January figures.
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH, KHBM, KHMC, ZJE, SS, ZL, QK, ZML) VALUES "
                                       "('XS2026010301', '2026-01-03', 'T', '999', '王五', 1999, 2000, 1, 0, 999), "
                                       "('XS2026012001', '2026-01-20', 'T', '999', '李四', 500, 500, 0, 0, 100), "
                                       "('XS2026012101', '2026-01-21', 'F', '999', '李四', 9999, 9999, 0, 0, 9999), "
                                       "('XS2026020201', '2026-02-02', 'T', '999', '王五', 300, 300, 0, 0, 50)"));
        // Margins of the two approved January lines are 999 + 100 = 1099, which is the Edit22
        // figure. Quantities sold in January are 1 of K10001 and 5 of K20001.
        database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SL, JE, ML) VALUES "
                                       "('XS2026010301', 'K10001', 1, 1999, 999), "
                                       "('XS2026012001', 'K20001', 5, 500, 100), "
                                       "('XS2026012101', 'K20001', 99, 9999, 9999), "
                                       "('XS2026020201', 'K10001', 1, 300, 50)"));
        // A rental booking whose advance of 200 is paid in cash on its own date. It is the 200
        // that appears in CZ_Edit01, in the profit sums and as the first journal entry.
        database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, KHBM, KHMC, YYSH, YYSK, YYSK_RQ, YYSK_FS, SH, QX, "
                                       "YSYJ, YSZJ) VALUES ('CZ2026011001', '2026-01-10', '999', '王五', 'T', 200, "
                                       "'2026-01-10', '现金', 'F', 'F', 500, 800)"));
    }
    // Covers every January row and leaves out the sale dated 2026-02-02.
    static void setMonth(QDateEdit* from, QDateEdit* to)
    {
        from->setDate(QDate(2026, 1, 1));
        to->setDate(QDate(2026, 1, 31));
    }
    // Returns the field's value for every row as text, in table order, so comparing with a
    // QStringList checks order as well as content. An empty table gives an empty list.
    static QStringList column(const ReportTable& t, const char* field)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.value(r, QString::fromLatin1(field)).toString();
        return out;
    }

    // Collects the print requests; the journal test expects exactly one entry after pressing
    // print.
    report::RecordingReportOutput output;
};

TEST_F(FiguresNewUserTest, ProfitOfAMonthWithDetailsThenTheJournalPrintedToThePreview)
{
    // The window must be exposed before the checks below, because isVisible() on the detail groups
    // only holds inside a shown window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    month();
    // qobject_cast gives nullptr if the menu entry opened some other window type, so the ASSERT
    // stops the test there.
    auto* profit = qobject_cast<Tbblr*>(test::OpenFromMenu(*main, QStringLiteral("BB_LR")));
    ASSERT_NE(profit, nullptr);
    // Before details are shown the window is 700 by 199. Ticking CheckBox1 shows both groups and
    // makes it taller, while the width stays the same.
    EXPECT_EQ(profit->size(), QSize(700, 199));
    setMonth(profit->DateTimePicker1, profit->DateTimePicker2);
    test::click(*profit, QStringLiteral("CheckBox1"));
    EXPECT_TRUE(profit->GroupBox1->isVisible());
    EXPECT_TRUE(profit->GroupBox2->isVisible());
    EXPECT_EQ(profit->width(), 700);
    EXPECT_GE(profit->height(), 630);  // taller where the font needs it
    // The boxes are read only after clickAndWait returns.
    test::clickAndWait(*profit, QStringLiteral("SpeedButton1"));

    // Sales 2499 (cash 2500 - 1), the purchase 3250 (paid 3000), the booking 200 in cash.
    EXPECT_EQ(profit->box(QStringLiteral("Edit5"))->text(), QStringLiteral("2499.00"));
    EXPECT_EQ(profit->box(QStringLiteral("Edit8"))->text(), QStringLiteral("2499.00"));
    EXPECT_EQ(profit->box(QStringLiteral("Edit1"))->text(), QStringLiteral("3250.00"));
    EXPECT_EQ(profit->box(QStringLiteral("CZ_Edit01"))->text(), QStringLiteral("200.00"));
    EXPECT_EQ(profit->box(QStringLiteral("CZ_Edit11"))->text(), QStringLiteral("200"));
    EXPECT_EQ(profit->box(QStringLiteral("Edit19"))->text(), QStringLiteral("-551.00"));  // 200 + 2499 - 3250
    EXPECT_EQ(profit->box(QStringLiteral("Edit20"))->text(), QStringLiteral("-301.00"));  // 200 + 2499 - 3000
    // -250 equals the 3000 paid minus the 3250 purchase total, the amount still owing.
    EXPECT_EQ(profit->box(QStringLiteral("Edit21"))->text(), QStringLiteral("-250.00"));
    // 999 + 100, the margins of the two approved January sales; the unapproved sale's 9999 margin
    // is left out.
    EXPECT_EQ(profit->box(QStringLiteral("Edit22"))->text(), QStringLiteral("1099.00"));
    // The last dialog text is printed on failure, so an unexpected message shows up in the log.
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    test::SaveTestShot(*main);

    auto* journal = qobject_cast<Tbblsz*>(test::OpenFromMenu(*main, QStringLiteral("N1")));
    ASSERT_NE(journal, nullptr);
    setMonth(journal->DateTimePicker1, journal->DateTimePicker2);
    test::clickAndWait(*journal, QStringLiteral("SpeedButton1"));
    // Rows come in ascending ID order. The unapproved sale and the February sale are absent.
    EXPECT_EQ(column(*journal->ClientDataSet1, "ID"),
              (QStringList{"CZ2026011001", "RK2026010201", "XS2026010301", "XS2026012001"}));
    // The till's figures, as profit and cash's: 200 + (2000 - 1 change) + 500 in, 3000 out.
    EXPECT_EQ(journal->SR->text(), QStringLiteral("2699"));
    EXPECT_EQ(journal->ZC->text(), QStringLiteral("3000"));
    // 2699 in minus 3000 out, which matches Edit20 in the profit window.
    EXPECT_EQ(journal->YE->text(), QStringLiteral("-301"));
    // Pressing print should add one report, not sent directly (direct is false).
    test::click(*journal, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_FALSE(output.entries[0].direct);
    // value(0) returns an empty page when there is none, so a missing page makes the checks below
    // fail instead of crashing. The texts are joined with '|' so substrings can be searched.
    const QString page = output.entries[0].doc.pages.value(0).texts().join(QLatin1Char('|'));
    EXPECT_TRUE(page.contains(QStringLiteral("RK2026010201"))) << page.toStdString();
    // The supplier appears as code and name joined by '-'.
    EXPECT_TRUE(page.contains(QStringLiteral("001-通用供货商"))) << page.toStdString();
    // The print step may show a success message; any other dialog fails the test.
    EXPECT_TRUE(dialogs.shown().isEmpty() || dialogs.lastText() == QStringLiteral("打印成功"))
        << dialogs.lastText().toStdString();
    test::SaveTestShot(*main);
}

TEST_F(FiguresNewUserTest, StockViewTotalsByCategoryThenAMonthsStockMovement)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    month();
    auto* view = qobject_cast<TKC_KCDTB*>(test::OpenFromMenu(*main, QStringLiteral("BB_KCMX")));
    ASSERT_NE(view, nullptr);
    // BitBtn1 opens the totals window that belongs to this stock view, and Of(view) looks it up.
    test::click(*view, QStringLiteral("BitBtn1"));
    TBBKCDTBHZ* totals = TBBKCDTBHZ::Of(view);
    ASSERT_NE(totals, nullptr);
    // The rows are read only after the window has loaded them.
    test::WaitForWindowRead(*totals);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(totals));
    // The default grouping is by category, which gives one row per category, labelled code:name.
    EXPECT_EQ(totals->ComboBox1->currentText(), QStringLiteral("按类别"));
    EXPECT_EQ(column(*totals->ClientDataSet1, "MC"), (QStringList{"01:婚纱", "02:饰品"}));
    EXPECT_EQ(column(*totals->ClientDataSet1, "ZSL"), (QStringList{"3", "5"}));
    // The first grid column's header follows the chosen grouping.
    EXPECT_EQ(totals->DBGridEh1->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("按类别"));
    test::SaveTestShot(*totals);
    // Closed before the next window opens from the menu.
    totals->close();

    auto* movement = qobject_cast<TBBKCHZ*>(test::OpenFromMenu(*main, QStringLiteral("N2")));
    ASSERT_NE(movement, nullptr);
    setMonth(movement->DateTimePicker1, movement->DateTimePicker2);
    test::clickAndWait(*movement, QStringLiteral("SpeedButton1"));
    // Bought 4 and 5, sold 1 and 5 in January; February and the unapproved sale stay out.
    EXPECT_EQ(column(*movement->ClientDataSet1, "SPBM"), QStringList{"K10001"});
    EXPECT_EQ(column(*movement->ClientDataSet1, "SPMC"), QStringList{"婚纱礼服"});
    EXPECT_EQ(column(*movement->ClientDataSet1, "RKSL"), QStringList{"4"});
    EXPECT_EQ(column(*movement->ClientDataSet1, "CKSL"), QStringList{"1"});
    // 4 bought minus 1 sold in January.
    EXPECT_EQ(column(*movement->ClientDataSet1, "JCSL"), QStringList{"3"});
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    test::SaveTestShot(*main);
}

}  // namespace
}  // namespace zq

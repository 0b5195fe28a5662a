// The sales ranking, the sales totals and the rental statistics: the rules on small
// fixtures, then the windows driven by their buttons.
#include "data_module.h"
#include "office/workbook_reader.h"
#include "report/report_output.h"
#include "rights.h"
#include "sales_statistics.h"
#include "support/background_wait.h"
#include "ui/background_read_bar.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/tbbczghtj.h"
#include "windows/tbbxsdhz.h"
#include "windows/tbbxsdmxtj.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace zq::test {

namespace {

// January 2026, first to last day. The fixtures put sales on both end days and one on 1 February
// to show the range includes both ends.
const QDate kFrom(2026, 1, 1);
const QDate kTo(2026, 1, 31);

class StatisticsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ReloadSqlQx();  // the administrator, who may see costs and profits
    }
    // ZDR is always '000', so totals by maker put every approved sale in one group. At 795 that
    // group is 1+2+3 = 6, with the unapproved sale S4 left out.
    void sale(const char* id, const char* rq, const char* sh, const char* kh = "甲", const char* jbr = "张",
              double zsl = 0, double zje = 0, double qk = 0)
    {
        database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH, KHMC, JBR, ZDR, ZSL, ZJE, QK) "
                                       "VALUES (?, ?, ?, ?, ?, '000', ?, ?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(rq), QString::fromLatin1(sh), QString::fromUtf8(kh),
                         QString::fromUtf8(jbr), zsl, zje, qk});
    }
    // sl is a QVariant so a line can store a text such as "abc" in SL.
    void line(const char* id, const char* spbm, const char* spmc, const QVariant& sl, double je, double ml)
    {
        database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, TXM, XH, DW, SL, JE, ML) "
                                       "VALUES (?, ?, ?, '', '', '件', ?, ?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(spbm), QString::fromUtf8(spmc), sl, je, ml});
    }
    // The three flags are QVariants so a document can store NULL in YYSH, SH or QX.
    void rental(const char* id, const char* rq, const QVariant& yysh, const QVariant& sh, const QVariant& qx)
    {
        database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, YYSH, SH, QX) VALUES (?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(rq), yysh, sh, qx});
    }
    // ZT defaults to NULL. The name is always 婚纱, which the filter check at 843 relies on.
    void rentalLine(const char* id, const char* spbm, double sl, const QVariant& zt = QVariant())
    {
        database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SPMC, TXM, SCPH, SCPH1, SL, ZT) "
                                       "VALUES (?, ?, '婚纱', '', '白', 'M', ?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(spbm), sl, zt});
    }
    // Three goods sold in January: by quantity C > A > B, by amount A > B > C, by profit B > C > A.
    void threeGoods()
    {
        // Sums in range: A is qty 2+1=3, amount 300+0.1=300.1, profit 10+0.2=10.2. B is 1, 200,
        // 50. C is 5, 100, 20.
        sale("S1", "2026-01-01", "T");
        line("S1", "A", "甲", 2, 300, 10);
        line("S1", "B", "乙", 1, 200, 50);
        sale("S2", "2026-01-31", "T");
        line("S2", "C", "丙", 5, 100, 20);
        line("S2", "A", "甲", 1, 0.1, 0.2);
        // S3 and S4 carry 9999 amounts, so counting either one by mistake would put B first in
        // every measure.
        sale("S3", "2026-01-15", "F");  // not approved
        line("S3", "B", "乙", 100, 9999, 9999);
        sale("S4", "2026-02-01", "T");  // after the range
        line("S4", "B", "乙", 100, 9999, 9999);
    }
    // A NULL shows as "-", which is how the unset ranks and SCCJ are checked.
    static QStringList column(const ReportTable& t, const char* field)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            const QVariant v = t.value(r, QString::fromLatin1(field));
            out << (v.isValid() ? v.toString() : QStringLiteral("-"));
        }
        return out;
    }
    FakeDialogs dialogs;
    report::RecordingReportOutput output;
};

}  // namespace

TEST_F(StatisticsTest, RankingSumsApprovedSalesInRangeAndRanksByEachMeasure)
{
    threeGoods();
    ReportTable t(SalesRankingFields());
    FillSalesRanking(database(), t, kFrom, kTo);
    // A fresh fill lists the goods by code, with MC and SCCJ NULL until RankSalesBy runs.
    EXPECT_EQ(column(t, "SPBM"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(column(t, "SXSL"), (QStringList{"3", "1", "5"}));
    EXPECT_EQ(t.value(0, QStringLiteral("SXJE")).toDouble(), 300.1);
    EXPECT_EQ(t.value(0, QStringLiteral("SXML")).toDouble(), 10.2);
    EXPECT_EQ(column(t, "MC"), (QStringList{"-", "-", "-"}));
    EXPECT_EQ(column(t, "SCCJ"), (QStringList{"-", "-", "-"}));

    struct Case {
        const char* field;
        QStringList order;
    } cases[] = {{"SXSL", {"C", "A", "B"}}, {"SXJE", {"A", "B", "C"}}, {"SXML", {"B", "C", "A"}}};
    for (const Case& c : cases) {
        // Each call orders the rows by the given measure, largest first, and numbers MC 1, 2, 3 in
        // that order. The cases reuse one table.
        RankSalesBy(t, QString::fromLatin1(c.field));
        EXPECT_EQ(column(t, "SPBM"), c.order) << c.field;
        EXPECT_EQ(column(t, "MC"), (QStringList{"1", "2", "3"})) << c.field;
    }
}

TEST_F(StatisticsTest, RankingGroupsCaseBlindCodesAndGivesEqualValuesConsecutiveRanks)
{
    sale("S1", "2026-01-10", "T");
    // "a01" and "A01" fold into one row: 2+2 gives the 4 checked at 762, the first row in code
    // order.
    line("S1", "a01", "裙", 2, 10, 1);
    line("S1", "A01", "裙", 2, 10, 1);
    line("S1", "B", "一二三四五六七八九十壹", 4, 10, 1);
    line("S1", "C", "衣", QStringLiteral("abc"), 10, 1);  // an import's text: counts 0
    ReportTable t(SalesRankingFields());
    FillSalesRanking(database(), t, kFrom, kTo);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.value(0, QStringLiteral("SXSL")).toDouble(), 4.0);
    // A name past the field's width is kept whole: the width is how wide it shows.
    EXPECT_EQ(t.value(1, QStringLiteral("SPMC")).toString(), QStringLiteral("一二三四五六七八九十壹"));
    EXPECT_EQ(t.value(2, QStringLiteral("SXSL")).toDouble(), 0.0);
    // The grouped row and B both have quantity 4 but still get ranks 1 and 2, not a shared rank.
    // C, counted as 0, comes last.
    RankSalesBy(t, QStringLiteral("SXSL"));
    EXPECT_EQ(column(t, "MC"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(t, "SPBM").last(), QStringLiteral("C"));

    // With the start after the end no rows come back, and the three rows filled before are gone
    // too.
    FillSalesRanking(database(), t, kTo, kFrom);  // reversed range
    EXPECT_EQ(t.rowCount(), 0);
}

TEST_F(StatisticsTest, TotalsPerCustomerHandlerAndMaker)
{
    // For 乙 (S1 and S2): ZSL 1+2=3, ZJE 0.1+0.2=0.3, QK 5. By handler, 王 gets S1 and S3 = 1+3 = 4
    // and 李 forms the second group. S4 is unapproved and counts nowhere.
    sale("S1", "2026-01-01", "T", "乙", "王", 1, 0.1, 0);
    sale("S2", "2026-01-31", "T", "乙", "李", 2, 0.2, 5);
    sale("S3", "2026-01-20", "T", "甲", "王", 3, 10, 0);
    sale("S4", "2026-01-20", "F", "甲", "王", 99, 99, 99);
    ReportTable t(SalesTotalsFields(QStringLiteral("KHMC"), QStringLiteral("客户")));
    FillSalesTotals(database(), t, QStringLiteral("KHMC"), kFrom, kTo);
    EXPECT_EQ(column(t, "KHMC"), (QStringList{"乙", "甲"}));  // in group order
    const int yi = t.locate(QStringLiteral("KHMC"), QStringLiteral("乙"));
    ASSERT_GE(yi, 0);
    EXPECT_EQ(t.value(yi, QStringLiteral("ZSL")).toDouble(), 3.0);
    EXPECT_EQ(t.value(yi, QStringLiteral("ZJE")).toDouble(), 0.3);  // exact, not 0.30000000000000004
    EXPECT_EQ(t.value(yi, QStringLiteral("QK")).toDouble(), 5.0);

    ReportTable byHandler(SalesTotalsFields(QStringLiteral("JBR"), QStringLiteral("经办人")));
    FillSalesTotals(database(), byHandler, QStringLiteral("JBR"), kFrom, kTo);
    EXPECT_EQ(byHandler.rowCount(), 2);
    EXPECT_EQ(byHandler.value(byHandler.locate(QStringLiteral("JBR"), QStringLiteral("王")), QStringLiteral("ZSL")).toDouble(), 4.0);
    ReportTable byMaker(SalesTotalsFields(QStringLiteral("ZDR"), QStringLiteral("制单人")));
    FillSalesTotals(database(), byMaker, QStringLiteral("ZDR"), kFrom, kTo);
    EXPECT_EQ(column(byMaker, "ZSL"), QStringList{"6"});

    // Only the three combo labels map to a column. Any other text, such as one carrying SQL, gives
    // an empty name. SalesTotalsSql throws for a column outside those three.
    EXPECT_EQ(SalesTotalsColumn(QStringLiteral("客户")), QStringLiteral("KHMC"));
    EXPECT_EQ(SalesTotalsColumn(QStringLiteral("经办人")), QStringLiteral("JBR"));
    EXPECT_EQ(SalesTotalsColumn(QStringLiteral("制单人")), QStringLiteral("ZDR"));
    EXPECT_TRUE(SalesTotalsColumn(QStringLiteral("KHMC; DROP TABLE xsd_zb")).isEmpty());
    EXPECT_THROW(SalesTotalsSql(QStringLiteral("BZ")), std::invalid_argument);
}

TEST_F(StatisticsTest, RentalStatesOnATableOfDocuments)
{
    // Header flags are passed as YYSH, SH, QX. The trailing comments give how each document
    // counts.
    rental("R1", "2026-01-01", "T", "F", "F");        // booked only
    rentalLine("R1", "G1", 1);
    rental("R2", "2026-01-10", "T", QVariant(), "F");  // rental flag empty: not booked only
    rentalLine("R2", "G2", 1);
    rental("R3", "2026-01-31", "T", "T", QVariant());  // rented, return flag empty: not returned
    rentalLine("R3", "G3", 2.5);
    rental("R4", "2026-01-12", "T", "T", "F");
    rentalLine("R4", "G3", 1);
    rentalLine("R4", "G4", 1, QStringLiteral("待清洗"));
    rental("R5", "2026-01-12", "T", "T", "T");        // returned
    rentalLine("R5", "G5", 2, QStringLiteral("损坏"));
    rentalLine("R5", "G6", 1, QStringLiteral("待清洗"));
    rental("R6", "2026-02-01", "T", "F", "F");        // outside the range
    rentalLine("R6", "G1", 7, QStringLiteral("损坏"));

    struct Case {
        RentalState state;
        QStringList codes;
        QStringList quantities;
    } cases[] = {
        {RentalState::BookedOnly, {"G1"}, {"1"}},
        {RentalState::RentedOut, {"G3", "G4"}, {"3.5", "1"}},
        {RentalState::AwaitingWash, {"G4", "G6"}, {"1", "1"}},
        {RentalState::Damaged, {"G5"}, {"2"}},
    };
    ReportTable t(RentalStatisticsFields());
    for (const Case& c : cases) {
        // The same table is filled for each state, so each fill must replace the previous rows.
        FillRentalStatistics(database(), t, c.state, kFrom, kTo);
        EXPECT_EQ(column(t, "SPBM"), c.codes) << int(c.state);
        EXPECT_EQ(column(t, "SL"), c.quantities) << int(c.state);
    }
    // The filter: code or name, literally.
    FillRentalStatistics(database(), t, RentalState::RentedOut, kFrom, kTo);
    t.setFilter(CodeOrNameContains(QStringLiteral("4")));
    EXPECT_EQ(column(t, "SPBM"), QStringList{"G4"});
    // "%" matches no row, so the filter treats it as a literal character, not a wildcard. "婚"
    // matches both rows through the name 婚纱.
    t.setFilter(CodeOrNameContains(QStringLiteral("%")));
    EXPECT_EQ(t.rowCount(), 0);
    t.setFilter(CodeOrNameContains(QStringLiteral("婚")));
    EXPECT_EQ(t.rowCount(), 2);
}

// ---------------------------------------------------------------- windows

TEST_F(StatisticsTest, RankingWindowRanksOnlyWhenTheChoiceChanges)
{
    threeGoods();
    Tbbxsdmxtj w;
    w.show();
    // The window opens with no measure chosen, so no ranking runs until one is picked.
    EXPECT_FALSE(w.RadioButton1->isChecked() || w.RadioButton2->isChecked() || w.RadioButton3->isChecked());
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 15));
    w.DateTimePicker1->setDate(kFrom);
    w.DateTimePicker2->setDate(kTo);
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), (QStringList{"A", "B", "C"}));
    // The grid shows the fields in order with their labels.
    QTableView* view = w.DBGridEh1->view();
    // Header positions follow the order of the ranking fields, with 名次 at column 9.
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("商品名称"));
    EXPECT_EQ(view->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("名次"));

    // By amount the order is A, B, C, the same as code order, so only the ranks show that ranking
    // ran.
    clickAndWait(w, QStringLiteral("RadioButton2"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(column(*w.ClientDataSet1, "MC"), (QStringList{"1", "2", "3"}));
    // A new 汇总 leaves the ranks empty; the same choice again does not rank.
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    clickAndWait(w, QStringLiteral("RadioButton2"));
    EXPECT_EQ(column(*w.ClientDataSet1, "MC"), (QStringList{"-", "-", "-"}));
    // Picking a different measure ranks again: by profit B(50), C(20), A(10.2), then by quantity
    // C(5), A(3), B(1). The grid's record set follows.
    clickAndWait(w, QStringLiteral("RadioButton3"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), (QStringList{"B", "C", "A"}));
    clickAndWait(w, QStringLiteral("RadioButton1"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(w.DBGridEh1->recordSet()->value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("C"));

    click(w, QStringLiteral("SpeedButton5"));  // 设计 does nothing
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The print goes to the recording output. Its first page starts with the window's title.
    click(w, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    const QStringList texts = output.entries[0].doc.pages[0].texts();
    EXPECT_EQ(texts.first(), QStringLiteral("商品销售排行"));
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("2026-01-15")));
}

// While the window reads, its bar shows "停止" and the controls that would start another
// read wait; Esc (or 停止) ends the read and leaves the window as it was, silently.
TEST_F(StatisticsTest, RankingWindowReadsOffItsThreadAndStopsOnEscOrStopButton)
{
    threeGoods();
    Tbbxsdmxtj w;
    w.show();
    w.DateTimePicker1->setDate(kFrom);
    w.DateTimePicker2->setDate(kTo);
    EXPECT_FALSE(w.ReadBar->isVisible());
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(w.ClientDataSet1->rowCount(), 3);
    // This sale adds D after the first read. A read that ran to the end would show four rows, so
    // the stopped reads must leave A, B, C.
    sale("S9", "2026-01-10", "T");
    line("S9", "D", "丁", 1, 5, 1);
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "停止");
        // click does not wait, so the read is still running while the bar and the disabled
        // controls are checked.
        click(w, QStringLiteral("SpeedButton1"));
        EXPECT_TRUE(w.Read->isRunning());
        EXPECT_TRUE(w.ReadBar->isVisible());
        EXPECT_FALSE(w.SpeedButton1->isEnabled());
        EXPECT_FALSE(w.RadioButton2->isEnabled());
        if (byEsc)
            QTest::keyClick(w.DateTimePicker1, Qt::Key_Escape);
        else
            click(w, QStringLiteral("StopButton"));
        // Both ways of stopping are waited out, and both end with the old rows, the bar hidden,
        // the controls enabled and no dialog.
        ASSERT_TRUE(WaitForWindowRead(w));
        EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), (QStringList{"A", "B", "C"}));  // as it was
        EXPECT_FALSE(w.ReadBar->isVisible());
        EXPECT_TRUE(w.SpeedButton1->isEnabled());
        EXPECT_TRUE(w.RadioButton2->isEnabled());
        EXPECT_TRUE(dialogs.shown().isEmpty());
    }
    // An uninterrupted read afterwards picks up D.
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), (QStringList{"A", "B", "C", "D"}));
}

// Amount minus profit is the cost: without other right 10 the ranking neither shows,
// ranks by, prints nor exports the profit.
TEST_F(StatisticsTest, RankingWithoutTheCostRightHasNoProfit)
{
    threeGoods();
    // User 007's rights hold 18 but not 10. Rights are reloaded before the window is made.
    database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, QXQT) VALUES ('007', '店员', 'QX-18,')"));
    dm().login.CurrentUserCode = QStringLiteral("007");
    ReloadSqlQx();
    Tbbxsdmxtj w;
    w.show();
    for (auto [box, date] : {std::pair{w.DateTimePicker1, kFrom}, std::pair{w.DateTimePicker2, kTo}})
        box->setDate(date);
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(w.ClientDataSet1->rowCount(), 3);
    EXPECT_FALSE(w.RadioButton3->isVisible());
    EXPECT_TRUE(w.DBGridEh1->isColumnHidden(QStringLiteral("SXML")));
    EXPECT_FALSE(w.DBGridEh1->isColumnHidden(QStringLiteral("SXJE")));

    click(w, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    const QString printed = output.entries[0].doc.pages[0].texts().join(QLatin1Char('|'));
    EXPECT_TRUE(printed.contains(QStringLiteral("销售金额")));
    EXPECT_FALSE(printed.contains(QStringLiteral("销售利润")));
    // B's profit of 50 must not be printed, in either the two-decimal form or the short form
    // between separators.
    EXPECT_FALSE(printed.contains(QStringLiteral("50.00")) || printed.contains(QStringLiteral("|50|"))) << printed.toStdString();

    const QString file = home->file(QStringLiteral("ranking.xlsx"));
    dialogs.answerFile(file);
    click(w, QStringLiteral("SpeedButton4"));
    QStringList cells;
    for (const QVariantList& row : ReadWorkbookSheet(file))
        for (const QVariant& cell : row)
            cells << cell.toString();
    EXPECT_TRUE(cells.contains(QStringLiteral("销售金额"))) << cells.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("销售利润")));
    EXPECT_FALSE(cells.contains(QStringLiteral("50")));  // B's profit

    // The administrator sees it all.
    dm().login.CurrentUserCode = QStringLiteral("000");
    ReloadSqlQx();
    Tbbxsdmxtj admin;
    admin.show();
    EXPECT_TRUE(admin.RadioButton3->isVisible());
    EXPECT_FALSE(admin.DBGridEh1->isColumnHidden(QStringLiteral("SXML")));
}

TEST_F(StatisticsTest, RankingWindowShowsTheDataLayersMessageAndNoRows)
{
    threeGoods();
    Tbbxsdmxtj w;
    w.show();
    w.DateTimePicker1->setDate(kFrom);
    w.DateTimePicker2->setDate(kTo);
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(w.ClientDataSet1->rowCount(), 3);
    // With xsd_mx renamed, the next read fails. The test expects one dialog whose text names the
    // table, no rows left from the earlier read, and the window usable again.
    database().exec(QStringLiteral("ALTER TABLE xsd_mx RENAME TO xsd_mx_old"));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("xsd_mx")));
    EXPECT_EQ(w.ClientDataSet1->rowCount(), 0);
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    EXPECT_TRUE(w.BusyLabel->isHidden());
    database().exec(QStringLiteral("ALTER TABLE xsd_mx_old RENAME TO xsd_mx"));
}

TEST_F(StatisticsTest, TotalsWindowLabelsColumnsByTheComboAndReopensAtCustomer)
{
    sale("S1", "2026-01-15", "T", "甲", "王", 1, 10, 0);
    sale("S2", "2026-01-15", "T", "乙", "王", 2, 20, 3);
    {
        Tbbxsdhz w;
        w.show();
        EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("客户"));
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
        // user's choice would.
        w.ComboBox1->setCurrentIndex(1);
        emit w.ComboBox1->activated(1);
        clickAndWait(w, QStringLiteral("SpeedButton1"));
        EXPECT_EQ(w.groupColumn(), QStringLiteral("JBR"));
        QTableView* view = w.DBGridEh1->view();
        QStringList titles;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            titles << view->model()->headerData(c, Qt::Horizontal).toString();
            // Every column is 125 wide and titled by the combo's label. Both sales were handled by
            // 王, so one row holds 10+20 = 30.
            EXPECT_EQ(view->columnWidth(c), 125);
        }
        EXPECT_EQ(titles, (QStringList{"经办人", "总数量", "总金额", "总欠款"}));
        ASSERT_EQ(w.ADOQuery1->rowCount(), 1);
        EXPECT_EQ(w.ADOQuery1->value(0, QStringLiteral("ZJE")).toDouble(), 30.0);

        click(w, QStringLiteral("SpeedButton3"));  // no template file: the plain table
        ASSERT_EQ(output.entries.size(), 1);
        EXPECT_TRUE(output.entries[0].doc.pages[0].texts().contains(QStringLiteral("经办人")));
    }
    // The first window is destroyed at the end of the block. A new one opens grouping by customer
    // again, with 甲 and 乙.
    Tbbxsdhz again;
    again.show();
    clickAndWait(again, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(again.ComboBox1->currentText(), QStringLiteral("客户"));
    EXPECT_EQ(again.ADOQuery1->rowCount(), 2);
    EXPECT_EQ(again.DBGridEh1->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("客户"));
}

// Every amount of the ranking and the totals has two decimals, on screen and on paper,
// so "1147795.80" stands beside "2956480.35"; quantities and ranks stay as they are.
TEST_F(StatisticsTest, AmountsShowAndPrintWithTwoDecimals)
{
    sale("S1", "2026-01-10", "T", "甲", "王", 2, 1147795.8, 100.5);
    line("S1", "A", "甲", 2, 1147795.8, 1000.1);
    sale("S2", "2026-01-11", "T", "乙", "王", 1, 2956480.35, 0);
    line("S2", "B", "乙", 1, 2956480.35, 77);
    // Each window over January: what its grid shows in a column, top to bottom, and which
    // of the texts asked about its printed page holds, in order.
    struct Column {
        const char* field;
        QStringList shown;
    };
    // The generic lambda serves both window types, which share the date pickers and button names.
    // Printed texts are kept only if they appear in either list and must equal the two-decimal
    // amounts in order, so a stray short form such as "1147795.8" makes the check fail.
    const auto check = [this](auto& w, DataGrid& grid, const QList<Column>& columns, const QStringList& amounts,
                              const QStringList& shortForms) {
        w.show();
        w.DateTimePicker1->setDate(kFrom);
        w.DateTimePicker2->setDate(kTo);
        clickAndWait(w, QStringLiteral("SpeedButton1"));
        const QAbstractItemModel* model = grid.view()->model();
        for (const Column& c : columns) {
            QStringList shown;
            for (int r = 0; r < model->rowCount(); ++r)
                shown << model->index(r, grid.columnOf(QString::fromLatin1(c.field))).data().toString();
            EXPECT_EQ(shown, c.shown) << c.field;
        }
        // The output is cleared so entries[0] belongs to the window being checked.
        output.entries.clear();
        click(w, QStringLiteral("SpeedButton3"));
        ASSERT_EQ(output.entries.size(), 1);
        QStringList printed;
        for (const QString& t : output.entries[0].doc.pages[0].texts())
            if (amounts.contains(t) || shortForms.contains(t))
                printed << t;
        EXPECT_EQ(printed, amounts);
    };
    Tbbxsdmxtj ranking;
    check(ranking, *ranking.DBGridEh1,
          {{"SXJE", {"1147795.80", "2956480.35"}}, {"SXML", {"1000.10", "77.00"}}, {"SXSL", {"2", "1"}}},
          {"1147795.80", "1000.10", "2956480.35", "77.00"}, {"1147795.8", "1000.1", "77"});
    Tbbxsdhz totals;  // by customer in the statement's order: 乙 before 甲
    check(totals, *totals.DBGridEh1,
          {{"ZJE", {"2956480.35", "1147795.80"}}, {"QK", {"0.00", "100.50"}}, {"ZSL", {"1", "2"}}},
          {"2956480.35", "0.00", "1147795.80", "100.50"}, {"1147795.8", "100.5", "0"});
}

TEST_F(StatisticsTest, RentalWindowRunsOnEveryStateChangeAndFilters)
{
    rental("R1", "2026-01-15", "T", "F", "F");
    rentalLine("R1", "G1", 1);
    rental("R2", "2026-01-15", "T", "T", "F");
    rentalLine("R2", "G2", 2);
    rentalLine("R2", "X3", 1);
    Tbbczghtj w;
    w.show();
    // The window opens with the first state chosen but runs nothing until the state changes.
    EXPECT_TRUE(w.RadioButton1->isChecked());
    EXPECT_EQ(w.ClientDataSet1->rowCount(), 0);  // nothing runs at opening
    clickAndWait(w, QStringLiteral("RadioButton2"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), (QStringList{"G2", "X3"}));
    // The filter applies as the text changes, without a button, and matches "g" against G2
    // regardless of case. X3 and its name 婚纱 do not contain it.
    w.Edit1->setText(QStringLiteral("g"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), QStringList{"G2"});
    EXPECT_EQ(w.DBGridEh1->recordSet()->rowCount(), 1);
    w.Edit1->setText(QString());
    clickAndWait(w, QStringLiteral("RadioButton1"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), QStringList{"G1"});

    click(w, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_EQ(output.entries[0].doc.pages[0].texts().first(), QStringLiteral("出租情况汇总表"));

    // With rights cut to 10 only, the export button shows 您没有导出权！ in the window that is already
    // open.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,' WHERE BM = '000'"));
    ReloadSqlQx();
    click(w, QStringLiteral("SpeedButton4"));
    EXPECT_TRUE(dialogs.saw(QStringLiteral("您没有导出权！")));
}

}  // namespace zq::test

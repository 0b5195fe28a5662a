// The grouped stock totals of the stock view and the stock movement summary: the rules
// on tables of cases, then the windows by their buttons.
#include "data_module.h"
#include "document_form.h"
#include "report/report_output.h"
#include "rights.h"
#include "stock_figures.h"
#include "stock_month_sums.h"
#include "maintenance_scripts.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/statistics_windows.h"
#include "windows/tbbkcdtbhz.h"
#include "windows/tbbkchz.h"
#include "windows/tkc_kcdtb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

namespace zq::test {

namespace {

// Fixture for the stock figures tests: its helpers write rows of goods, categories, stock and
// documents straight into the test database, and its members record the dialogs and report output
// the window tests check.
class StockFiguresTest : public DbTest {
protected:
    // Clears the grouped totals hook before DbTest finishes, so nothing set during a test stays
    // for the next one.
    void TearDown() override
    {
        DocumentHooks::instance().openGroupedStockTotals = nullptr;
        DbTest::TearDown();
    }
    // Takes the category as a QVariant so a goods row can be written with a null category, as g4
    // is; the name is always 名 followed by the code, and the model is always X.
    void goods(const char* bm, const QVariant& lb, const char* sccj = "", const char* bz = "")
    {
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, XH, LB, SCCJ, BZ) VALUES (?, ?, 'X', ?, ?, ?)"),
                        {QString::fromLatin1(bm), QStringLiteral("名") + QString::fromLatin1(bm), lb,
                         QString::fromUtf8(sccj), QString::fromUtf8(bz)});
    }
    void category(const char* bm, const char* mc)
    {
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES (?, ?)"),
                        {QString::fromLatin1(bm), QString::fromUtf8(mc)});
    }
    // Writes one stock row with the colour in SCPH and an empty SCPH1, with the given quantity and
    // amount.
    void stock(const char* spbm, const char* colour, double kcsl, double kcje)
    {
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE) VALUES (?, ?, '', ?, ?)"),
                        {QString::fromLatin1(spbm), QString::fromLatin1(colour), kcsl, kcje});
    }
    // One document with one line of each given code.
    void doc(const char* kind, const char* id, const char* rq, const char* sh,
             std::initializer_list<std::pair<const char*, double>> lines)
    {
        const QString k = QString::fromLatin1(kind);
        // The header goes into <kind>_zb with its date and approval flag; T marks it approved in
        // the cases below.
        database().exec(QStringLiteral("INSERT INTO %1_zb (ID, RQ, SH) VALUES (?, ?, ?)").arg(k),
                        {QString::fromLatin1(id), QString::fromLatin1(rq), QString::fromLatin1(sh)});
        // Stocktaking documents keep their quantity in YKSL; every other kind keeps it in SL.
        const QString column = k == QStringLiteral("pdd") ? QStringLiteral("YKSL") : QStringLiteral("SL");
        // Each pair becomes its own line row, so a repeated code gives two lines, as D1 does with
        // P.
        for (const auto& [code, q] : lines)
            database().exec(QStringLiteral("INSERT INTO %1_mx (ID, SPBM, %2) VALUES (?, ?, ?)").arg(k, column),
                            {QString::fromLatin1(id), QString::fromLatin1(code), q});
    }
    // Reads one field of every row as text, with "-" for an invalid value, so the expectations can
    // mark empty figures.
    static QStringList column(const ReportTable& t, const char* field)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            const QVariant v = t.value(r, QString::fromLatin1(field));
            out << (v.isValid() ? v.toString() : QStringLiteral("-"));
        }
        return out;
    }
    // Records each message box shown; the window test reads its text, caption and icon.
    FakeDialogs dialogs;
    // Records each printout; the movement window test checks that one page was printed and what it
    // says.
    report::RecordingReportOutput output;
};

}  // namespace

TEST_F(StockFiguresTest, GroupedTotalsByEachGrouping)
{
    category("01", "婚纱");
    goods("g1", "01", "甲厂", "备一");
    goods("G2", "01", "乙厂", "");
    goods("g3", "09", "", "");  // a category that does not exist
    goods("g4", QVariant(), "", "");
    stock("G1", "白", 2, 200);   // codes join without case
    stock("g1", "红", 1, 100);
    stock("G2", "白", -3, -30);  // negative stock counts as it is
    stock("G3", "白", 5, 50);
    stock("g4", "白", 1, 1);
    stock("gone", "白", 100, 1000);  // no goods: left out

    // One grouping choice as the combo shows it, with the group names and total quantities
    // expected in row order.
    struct Case {
        const char* choice;
        QStringList names;
        QStringList quantities;
    } cases[] = {
        {"按类别", {"01:婚纱", "09:", ":"}, {"0", "5", "1"}},
        {"按其他属性", {"", "乙厂", "甲厂"}, {"6", "-3", "3"}},
        {"按备注", {"", "备一"}, {"3", "3"}},
    };
    // The choice picks both the table's fields and the grouping column. For 按类别: 01 sums g1's 2+1
    // with G2's -3 to 0, the unknown 09 keeps G3's 5, and the null category gives ":" with 1.
    for (const Case& c : cases) {
        ReportTable t(GroupedStockFields(QString::fromUtf8(c.choice)));
        FillGroupedStockTotals(database(), t, GroupedStockColumn(QString::fromUtf8(c.choice)));
        EXPECT_EQ(column(t, "MC"), c.names) << c.choice;
        EXPECT_EQ(column(t, "ZSL"), c.quantities) << c.choice;
    }
    // A choice with no grouping column behind it yields an empty column.
    EXPECT_TRUE(GroupedStockColumn(QStringLiteral("按颜色")).isEmpty());
    // A column that is not one of the groupings is refused.
    EXPECT_THROW(GroupedStockSql(QStringLiteral("b.MC")), std::invalid_argument);
}

TEST_F(StockFiguresTest, MovementOnATableOfCases)
{
    category("01", "婚纱");
    category("011", "长款");
    category("02", "礼服");
    goods("10", "01");
    goods("100", "011");
    goods("S", "02");
    goods("B", "01");
    goods("P", "01");
    // Before the range only.
    doc("rkd", "R0", "2025-12-31", "T", {{"10", 5}});
    // Opening stock of 10 is the receipt of 5 less this sale of 1, which gives the QCSL of 4.
    doc("xsd", "X0", "2025-12-30", "T", {{"10", 1}});
    // In the range.
    doc("rkd", "R1", "2026-01-01", "T", {{"100", 2}, {"B", 4}, {"S", 1}});
    doc("xtd", "T1", "2026-01-31", "T", {{"100", 1}});
    doc("xsd", "X1", "2026-01-15", "T", {{"B", 4}});
    doc("thd", "H1", "2026-01-15", "T", {{"100", 0.5}});
    doc("pdd", "D1", "2026-01-10", "T", {{"P", 3}, {"P", -5}});  // one pass: 2 fewer
    // A positive stocktaking difference counts as a receipt, so S gets 1+3=4.
    doc("pdd", "D2", "2026-01-11", "T", {{"S", 3}});
    doc("rkd", "R2", "2026-01-12", "T", {{"gone", 7}});  // deleted goods
    // Ignored: unapproved, after the range, rentals.
    doc("rkd", "R3", "2026-01-12", "F", {{"10", 99}});
    doc("xsd", "X2", "2026-02-01", "T", {{"10", 99}});
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, SH) VALUES ('C1', '2026-01-05', 'T')"));
    database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SL) VALUES ('C1', '10', 3)"));

    // Built with no category, so the summary covers all goods.
    StockMovement all;
    all.Summarize(database(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    ReportTable t(StockMovementFields());
    all.fillTable(t);
    // B was bought and sold equally: hidden; "合  计" has no remaining figure: hidden.
    EXPECT_EQ(column(t, "SPBM"), (QStringList{"10", "100", "gone", "P", "S"}));
    // Only 10 has an opening figure, and it has no movement in the range.
    EXPECT_EQ(column(t, "QCSL"), (QStringList{"4", "-", "-", "-", "-"}));
    EXPECT_EQ(column(t, "RKSL"), (QStringList{"-", "3", "7", "-", "4"}));
    EXPECT_EQ(column(t, "CKSL"), (QStringList{"-", "0.5", "-", "2", "-"}));
    EXPECT_EQ(column(t, "JCSL"), (QStringList{"4", "2.5", "7", "-2", "4"}));
    // Row 2 is the stock of the deleted goods, which gets no name and carries this note.
    EXPECT_EQ(t.value(2, QStringLiteral("BZ")).toString(), QStringLiteral("该商品可能已删除！"));
    EXPECT_EQ(t.value(2, QStringLiteral("SPMC")).toString(), QString());
    EXPECT_EQ(t.value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("名10"));
    // With the filter cleared, the hidden rows come back: the five goods plus B and the total row
    // make 7.
    t.setFilter({});
    EXPECT_EQ(t.rowCount(), 7);
    EXPECT_EQ(column(t, "SPMC").first(), QStringLiteral("合  计"));

    // A category with its sub-categories, not its sibling; the before-range too.
    StockMovement cat01(QStringLiteral("01"));
    cat01.Summarize(database(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    cat01.fillTable(t);
    // 10 counts through its opening stock and 100 through the sub-category 011; S in 02 is left
    // out, and B stays hidden.
    EXPECT_EQ(column(t, "SPBM"), (QStringList{"10", "100", "P"}));
    StockMovement sub(QStringLiteral("011"));
    sub.Summarize(database(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    sub.fillTable(t);
    EXPECT_EQ(column(t, "SPBM"), QStringList{"100"});

    // The pattern escapes %, _ and backslash with a backslash, then appends % so the code matches
    // as a literal prefix.
    EXPECT_EQ(StockMovement::CategoryPattern(QStringLiteral("0%_\\")), QStringLiteral("0\\%\\_\\\\%"));
    category("0%", "怪");
    goods("W", "0%");
    goods("V", "0A");
    doc("rkd", "R9", "2026-01-02", "T", {{"W", 1}, {"V", 1}});
    // With the escaping, W in category 0% matches but V in 0A does not; an unescaped % would have
    // matched both.
    StockMovement literal(QStringLiteral("0%"));
    literal.Summarize(database(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    literal.fillTable(t);
    EXPECT_EQ(column(t, "SPBM"), QStringList{"W"});
}

// The monthly sums the movement reads stay those of a count from the documents
// whatever writes them: approving, cancelling, a changed date, edited, moved and
// deleted lines, lines written before their document, a deleted document, and the
// initialisation that empties the documents.
TEST_F(StockFiguresTest, MonthlySumsFollowEveryWriteOfTheDocuments)
{
    Database& db = database();
    // Reads the stored monthly sums that are not both zero, as text, ordered by month and by code
    // in lower case.
    const auto sums = [&db] {
        QStringList out;
        Statement st = db.prepare(QStringLiteral("SELECT YF, lower(SPBM), SL, N FROM kc_spyhz "
                                                 "WHERE SL <> 0 OR N <> 0 ORDER BY 1, 2"));
        while (st.step())
            out << QStringLiteral("%1 %2 %3 %4").arg(st.value(0).toString(), st.value(1).toString(),
                                                     st.value(2).toString(), st.value(3).toString());
        return out;
    };
    // Rebuilds the sums inside a transaction that is rolled back, so the comparison leaves the
    // stored table as the writes left it.
    const auto counted = [&db, &sums] {
        Transaction tx(db);  // rolled back
        RebuildStockMonthSums(db);
        return sums();
    };
    struct Step {
        const char* name;
        std::function<void()> write;
    };
    // Turns a statement into a step that runs it.
    const auto sql = [&db](const char* text) { return [&db, text] { db.exec(QString::fromUtf8(text)); }; };
    // The steps run in order and each builds on the state the steps before it left.
    const std::vector<Step> steps = {
        {"approved receipt", [this] { doc("rkd", "R1", "2021-01-10", "T", {{"a", 5}, {"b", 2.5}}); }},
        {"saved sale", [this] { doc("xsd", "S1", "2021-01-20", "F", {{"a", 1}, {"A", 0.25}}); }},
        {"sale approved", sql("UPDATE xsd_zb SET SH = 'T' WHERE ID = 'S1'")},
        {"stocktaking", [this] { doc("pdd", "P1", "2021-02-03", "T", {{"a", -1.5}, {"c", 2}}); }},
        {"lines before their document",
         sql("INSERT INTO xtd_mx (ID, SPBM, SL) VALUES ('X1', 'b', 1), ('X1', NULL, 3)")},
        {"their document approved", sql("INSERT INTO xtd_zb (ID, RQ, SH) VALUES ('X1', '2021-03-01', 'T')")},
        {"return approved in small letters", [this] { doc("thd", "H1", "2021-03-05", "t", {{"a", 2}}); }},
        {"approved sale's date changed", sql("UPDATE xsd_zb SET RQ = '2021-02-01' WHERE ID = 'S1'")},
        {"approved line's quantity changed", sql("UPDATE rkd_mx SET SL = 7 WHERE ID = 'R1' AND SPBM = 'a'")},
        {"approved line's goods changed", sql("UPDATE rkd_mx SET SPBM = 'd' WHERE ID = 'R1' AND SPBM = 'b'")},
        {"line moved to another document", sql("UPDATE xsd_mx SET ID = 'X1' WHERE ID = 'S1' AND SPBM = 'A'")},
        {"receipt cancelled", sql("UPDATE rkd_zb SET SH = 'F' WHERE ID = 'R1'")},
        {"unapproved line edited", sql("UPDATE rkd_mx SET SL = 9 WHERE ID = 'R1'")},
        {"receipt approved again", sql("UPDATE rkd_zb SET SH = 'T' WHERE ID = 'R1'")},
        {"approved line deleted", sql("DELETE FROM pdd_mx WHERE SPBM = 'c'")},
        {"approved document deleted", sql("DELETE FROM xsd_zb WHERE ID = 'S1'")},
        {"its lines deleted", sql("DELETE FROM xsd_mx WHERE ID = 'S1'")},
        {"approved without a date", [this] { doc("rkd", "R2", "", "T", {{"a", 1}}); }},
        {"its date cleared", sql("UPDATE rkd_zb SET RQ = NULL WHERE ID = 'R2'")},
    };
    // After every single write, the stored sums must equal a fresh count from the documents.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        EXPECT_EQ(sums(), counted());
    }
    // SL appears as ten thousand times the quantity: R1's lines were set to 9 while cancelled,
    // then approved again, giving 90000 each. The stocktaking's -1.5 gives -15000, thd H1's 2
    // counts as -20000, and X1's null code gives 30000.
    EXPECT_EQ(sums(), (QStringList{"2021-01 a 90000 1", "2021-01 d 90000 1", "2021-02 a -15000 1",
                                   "2021-03  30000 1", "2021-03 a -20000 1", "2021-03 b 10000 1"}));
    // Once the initialisation has emptied the documents, no sums remain.
    RunScriptLines(db, InitialiseDocumentsLines());
    EXPECT_EQ(sums(), QStringList());
}

TEST_F(StockFiguresTest, GroupedTotalsWindowBelongsToTheStockViewAndFollowsTheCombo)
{
    category("01", "婚纱");
    goods("g1", "01", "甲厂");
    stock("g1", "白", 2, 200);
    // Gives user 000 the other rights 10, 11 and 18; ReloadSqlQx makes the change take effect.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,11,18,' WHERE BM = '000'"));
    ReloadSqlQx();
    RegisterStatisticsWindows();
    auto view = std::make_unique<TKC_KCDTB>();
    view->show();
    // The BitBtn1 button of the stock view opens the grouped totals window that belongs to that
    // view.
    click(*view, QStringLiteral("BitBtn1"));
    // A QPointer, so the window's deletion can be seen later.
    QPointer<TBBKCDTBHZ> w = TBBKCDTBHZ::Of(view.get());
    ASSERT_TRUE(w);
    // The window reads its figures in the background; the checks wait until the read is done.
    WaitForWindowRead(*w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->size(), QSize(776, 482));
    EXPECT_EQ(column(*w->ClientDataSet1, "MC"), QStringList{"01:婚纱"});
    // With other right 11 the amount column is shown.
    EXPECT_FALSE(w->DBGridEh1->isColumnHidden(QStringLiteral("ZJE")));
    click(*view, QStringLiteral("BitBtn1"));
    // A second press brings back the same window rather than a new one.
    EXPECT_EQ(TBBKCDTBHZ::Of(view.get()), w.data());  // the same window

    // Changing the choice rereads the figures with the new grouping.
    w->ComboBox1->setCurrentText(QStringLiteral("按其他属性"));
    WaitForWindowRead(*w);
    EXPECT_EQ(column(*w->ClientDataSet1, "MC"), QStringList{"甲厂"});
    w->ComboBox1->setEditText(QStringLiteral("随便"));  // keeps the grouping, labels with the text
    WaitForWindowRead(*w);
    // Text that matches no choice keeps the last grouping column, here the maker's.
    EXPECT_EQ(w->groupColumn(), QStringLiteral("b.SCCJ"));
    EXPECT_EQ(w->DBGridEh1->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("随便"));
    EXPECT_EQ(column(*w->ClientDataSet1, "MC"), QStringList{"甲厂"});
    // Empty text empties the table and warns with a message.
    w->ComboBox1->setEditText(QString());
    WaitForWindowRead(*w);
    EXPECT_EQ(w->ClientDataSet1->rowCount(), 0);
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("请选择汇总方式！"));
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("提示："));
    EXPECT_EQ(dialogs.shown().last().icon, MsgIcon::Warning);

    // Closing the stock view closes this window; the next press starts with "按类别".
    view->close();
    // Runs the deferred deletions so the window is really destroyed and the QPointer turns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    view->show();
    click(*view, QStringLiteral("BitBtn1"));
    TBBKCDTBHZ* again = TBBKCDTBHZ::Of(view.get());
    ASSERT_TRUE(again);
    WaitForWindowRead(*again);
    EXPECT_EQ(again->ComboBox1->currentText(), QStringLiteral("按类别"));

    // Without other right 11 the value is neither shown nor exported.
    again->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Drops right 11 and keeps 10 and 18.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,18,' WHERE BM = '000'"));
    ReloadSqlQx();
    click(*view, QStringLiteral("BitBtn1"));
    TBBKCDTBHZ* limited = TBBKCDTBHZ::Of(view.get());
    ASSERT_TRUE(limited);
    WaitForWindowRead(*limited);
    EXPECT_TRUE(limited->DBGridEh1->isColumnHidden(QStringLiteral("ZJE")));
    // The amount field is not in the data set at all, so an export cannot carry it.
    EXPECT_EQ(limited->ClientDataSet1->dataSet()->fieldNames(), (QStringList{"MC", "ZSL"}));
}

TEST_F(StockFiguresTest, MovementWindowPrintsTheRangeAndToday)
{
    // One approved receipt of 2 for goods 10 inside January.
    goods("10", "01");
    doc("rkd", "R1", "2026-01-02", "T", {{"10", 2}});
    TBBKCHZ w;
    w.show();
    // The category list begins with 全部.
    EXPECT_EQ(w.TLB->itemText(0), QStringLiteral("全部"));
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    // SpeedButton1 runs the summary for the chosen dates.
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(column(*w.ClientDataSet1, "SPBM"), QStringList{"10"});
    // SpeedButton5 prints nothing.
    click(w, QStringLiteral("SpeedButton5"));
    EXPECT_TRUE(output.entries.isEmpty());
    // SpeedButton3 prints exactly one report.
    click(w, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    const QString page = output.entries[0].doc.pages[0].texts().join(QLatin1Char('|'));
    EXPECT_TRUE(page.contains(QStringLiteral("日期范围:2026-01-01至2026-01-31"))) << page.toStdString();
    // The page also carries a date after ---, which this test expects to be 2026-01-15.
    EXPECT_TRUE(page.contains(QStringLiteral("---2026-01-15"))) << page.toStdString();
}

}  // namespace zq::test

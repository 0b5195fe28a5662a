// Profit and cash, the daily cash report and the cash journal on one month with every
// document kind, approved and unapproved copies.
#include "data_module.h"
#include "money_figures.h"
#include "report/report_output.h"
#include "rights.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/tbblr.h"
#include "windows/tbblsz.h"
#include "windows/tbbrb.h"
#include "windows/txsd.h"
#include "windows/txsdjz.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QSet>
#include <QRadioButton>

namespace zq::test {

namespace {

// Each test inserts its own documents through row() and then checks a money window or function
// against sums traced by hand.
class MoneyFiguresTest : public DbTest {
protected:
    // One "?" is bound per column, so `values` must match `columns` in count and order.
    void row(const char* table, const QStringList& columns, const QVariantList& values)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        database().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QString::fromLatin1(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                        values);
    }
    // One month with every document kind. The unapproved copies (R2, C2, S3, and D3 at every step)
    // carry large amounts, so any figure that lets them in is far off. For example, SalesTotal 800
    // is S1 500 + S2 300, with S3's 1e6 left out. SalesCash 500 is S1's 520 tendered less 20
    // change. SalesProfit 230 is ZML 150 + 80.
    void month()
    {
        const QStringList rkd{"ID", "RQ", "SH", "GHSBM", "GHSMC", "ZJE", "SF", "QK"};
        // R2 repeats the supplier with 9999 everywhere but is unapproved, so PurchaseTotal stays
        // at R1's 100.
        row("rkd_zb", rkd, {"R1", "2026-01-05", "T", "001", "通用供货商", 100, 60, 40});
        row("rkd_zb", rkd, {"R2", "2026-01-05", "F", "001", "通用供货商", 9999, 9999, 9999});
        row("xtd_zb", {"ID", "RQ", "SH", "KHBM", "KHMC", "ZJE", "SF", "QK", "ZML"},
            {"T1", "2026-01-06", "T", "999", "普通客户", 30, 30, 0, -5});
        row("zcd_zb", {"ID", "RQ", "XM", "JE"}, {"Z1", "2026-01-07", "房租", 12.5});
        row("thd_zb", {"ID", "RQ", "SH", "GHSBM", "GHSMC", "ZJE", "SS", "QK"}, {"H1", "2026-01-08", "T", "001", "供", 20, 15, 5});
        const QStringList czd{"ID", "RQ", "SH", "KH", "JE"};
        row("czd_zb", czd, {"C1", "2026-01-09", "T", "王五", 200});
        row("czd_zb", czd, {"C2", "2026-01-09", "F", "王五", 5000});
        const QStringList xsd{"ID", "RQ", "SH", "KHBM", "KHMC", "ZJE", "SS", "ZL", "SS_CZ", "SS_SK", "SS_DJQ", "QK", "ZML"};
        // S2 is paid by stored value 100, card 50.5 and voucher 49.5, which gives
        // SalesStoredValueCardVouchers 200, with 100 left as arrears.
        row("xsd_zb", xsd, {"S1", "2026-01-10", "T", "999", "普通客户", 500, 520, 20, 0, 0, 0, 0, 150});
        row("xsd_zb", xsd, {"S2", "2026-01-11", "T", "999", "普通客户", 300, 0, 0, 100, 50.5, 49.5, 100, 80});
        row("xsd_zb", xsd, {"S3", "2026-01-11", "F", "999", "普通客户", 1e6, 1e6, 0, 0, 0, 0, 0, 1e6});
        row("srd_zb", {"ID", "RQ", "XM", "JE"}, {"I1", "2026-01-12", "杂项", 8});
        row("fkd_zb", {"ID", "RQ", "SH", "GHSBM", "GHSMC", "SS"}, {"F1", "2026-01-13", "T", "001", "供", 40});
        row("skd_zb", {"ID", "RQ", "SH", "KHBM", "KHMC", "SS"}, {"K1", "2026-01-14", "T", "999", "普通客户", 25});
        const QStringList cz{"ID", "RQ", "KHBM", "KHMC", "YYSH", "YYSK", "YYSK_RQ", "YYSK_FS", "SH", "SS", "SS_RQ", "SS_FS",
                             "QX", "QXSK", "QXSK_RQ", "QXSK_FS", "YSYJ", "YSZJ"};
        // Three steps, three methods.
        row("czghd_zb", cz, {"D1", "2026-01-03", "999", "普通客户", "T", 100, "2026-01-03", "现金", "T", 200, "2026-01-04",
                             "充值金额", "T", -50, "2026-01-05", "刷卡", 300, 200});
        // Reserved in range (no method), rented next month.
        row("czghd_zb", cz, {"D2", "2026-01-20", "999", "普通客户", "T", 50, "2026-01-20", QVariant(), "T", 70, "2026-02-02",
                             "现金", "F", 0, QVariant(), QVariant(), 100, 70});
        // Not approved at any step: nowhere.
        row("czghd_zb", cz, {"D3", "2026-01-21", "999", "普通客户", "F", 900, "2026-01-21", "现金", "F", 900, "2026-01-21",
                             "现金", "F", 900, "2026-01-21", "现金", 900, 900});
    }
    FakeDialogs dialogs;
    report::RecordingReportOutput output;
};

}  // namespace

using P = ProfitFigure;

// The rental figures trace from D1 and D2: booking 100 + 50 = 150, renting only D1's 200 (D2's 70
// is dated February), return −50. The three together give RentalReceipts 300. The methods give
// cash 100, stored value 200 and other −50, only 250, because D2's booking has no method and
// counts in none of them.
TEST_F(MoneyFiguresTest, ProfitFiguresOfAMonthWithEveryKind)
{
    month();
    ProfitFigures f;
    f.Compute(database(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    ASSERT_TRUE(f.complete());
    const std::pair<ProfitFigure, const char*> expected[] = {
        {P::PurchaseTotal, "100.00"},     {P::PurchaseCash, "60.00"},      {P::PurchaseArrears, "40.00"},      {P::SalesReturnTotal, "30.00"},
        {P::SalesReturnCash, "30.00"},     {P::SalesReturnArrears, "0.00"},      {P::SalesReturnProfit, "-5.00"},     {P::ExpenseTotal, "12.50"},
        {P::ExpenseCash, "12.50"},     {P::PurchaseReturnTotal, "20.00"},      {P::PurchaseReturnCash, "15.00"},      {P::PurchaseReturnArrears, "5.00"},
        {P::TopUpTotal, "200.00"},    {P::TopUpCash, "200.00"},    {P::SalesTotal, "800.00"},     {P::SalesCash, "500.00"},
        {P::SalesArrears, "100.00"},    {P::SalesProfit, "230.00"},    {P::SalesStoredValueCardVouchers, "200"},       {P::OtherIncomeTotal, "8.00"},
        {P::OtherIncomeCash, "8.00"},       {P::PaymentsCash, "40.00"},     {P::ReceiptsCash, "25.00"},     {P::RentalBookingReceipts, "150.00"},
        {P::RentalRentingReceipts, "200.00"}, {P::RentalReturnReceipts, "-50.00"}, {P::RentalDepositTotal, "400.00"}, {P::RentalRentTotal, "270.00"},
        {P::RentalDepositSettled, "300.00"}, {P::RentalRentSettled, "200.00"}, {P::RentalDepositLeft, "100.00"}, {P::RentalRentLeft, "70.00"},
        {P::RentalReceipts, "300.00"}, {P::RentalCash, "100"},    {P::RentalStoredValue, "200"},    {P::RentalOtherMethods, "-50"},
        {P::SummaryTotal, "1185.50"},   {P::SummaryCash, "905.50"},    {P::SummaryArrears, "65.00"},     {P::SummaryProfit, "435.00"},
    };
    for (const auto& [figure, text] : expected)
        EXPECT_EQ(f.text(figure), QString::fromUtf8(text)) << int(figure);
    // filled() must hold exactly the 40 figures listed, so a figure Compute fills but this test
    // does not check fails here.
    EXPECT_EQ(f.filled().size(), int(std::size(expected)));

    // An empty range (and a reversed one): "0.00" everywhere, "0" in the four.
    for (const auto& [from, to] : {std::pair{QDate(2025, 1, 1), QDate(2025, 1, 31)}, std::pair{QDate(2026, 1, 31), QDate(2026, 1, 1)}}) {
        // Both a month with no documents and a from-date after the to-date must give zeros, not
        // empty boxes.
        ProfitFigures empty;
        empty.Compute(database(), from, to);
        // The four general-form figures (card and voucher takings and the three rental methods)
        // print without decimals, as "200" and "-50" above do.
        for (ProfitFigure figure : empty.filled())
            EXPECT_EQ(empty.text(figure), ProfitFigures::IsGeneralForm(figure) ? QStringLiteral("0") : QStringLiteral("0.00"))
                << int(figure);
    }
}

// The rental figures come from one statement per step; each must equal the statement
// of its own that it replaces, on rentals with every method (none, empty, other),
// missing amounts and flags, steps dated inside and outside the range.
TEST_F(MoneyFiguresTest, RentalFiguresEqualAStatementPerFigure)
{
    // E1 to E4 add an empty method, NULL amounts and flags, and step dates on both sides of the
    // range. Each hand-written statement below is the reference the rental figures must equal.
    month();
    const QStringList cz{"ID", "RQ", "YYSH", "YYSK", "YYSK_RQ", "YYSK_FS", "SH", "SS", "SS_RQ", "SS_FS",
                         "QX", "QXSK", "QXSK_RQ", "QXSK_FS", "YSYJ", "YSZJ"};
    const QVariant none;
    row("czghd_zb", cz, {"E1", "2026-01-02", "T", 10.25, "2026-01-02", "", "T", none, "2026-01-02", "刷卡", "T", 3, "2026-01-31",
                         "充值金额", none, 5});
    row("czghd_zb", cz, {"E2", "2025-12-31", "T", 7, "2026-01-01", "现金", none, 9, "2026-01-09", "现金", "T", 4, "2026-02-01",
                         "现金", 11, none});
    row("czghd_zb", cz, {"E3", "2026-01-15", none, 8, "2026-01-15", "现金", "T", 6.5, "2026-01-16", none, "T", 2, "2026-01-17",
                         "支付宝", 1, 2});
    row("czghd_zb", cz, {"E4", "2026-01-16", "T", 1, "2026-01-16", "现金", "F", 1, "2026-01-16", "现金", none, 1, "2026-01-16",
                         "现金", 3, 4});
    // Dates are bound as ISO text, so BETWEEN compares them as strings, the same way the columns
    // are stored.
    const QVariantList range{QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31")};
    auto sum = [&](const char* sql) { return Decimal::fromVariant(scalar(QString::fromUtf8(sql), range)); };
    // One step of a rental: its amount, its method, its approval flag and its own date column.
    struct Step {
        const char *amount, *method, *flag, *date;
    } steps[] = {{"YYSK", "YYSK_FS", "YYSH", "YYSK_RQ"}, {"SS", "SS_FS", "SH", "SS_RQ"}, {"QXSK", "QXSK_FS", "QX", "QXSK_RQ"}};
    // Sums one method condition over the three steps, each step only where its own flag is 'T' and
    // its own date is in range. In SQL a NULL method matches neither "= '现金'" nor the "<>" pair,
    // so it lands in no method. An empty string does count as another method, as with E1's 10.25.
    auto byMethod = [&](const char* condition) {
        Decimal total;
        for (const Step& st : steps)
            total += Decimal::fromVariant(scalar(QStringLiteral("SELECT SUM(%1) FROM czghd_zb WHERE %2 AND %3 = 'T' AND %4 BETWEEN ? AND ?")
                                                     .arg(QLatin1String(st.amount),
                                                          QString::fromUtf8(condition).arg(QLatin1String(st.method)),
                                                          QLatin1String(st.flag), QLatin1String(st.date)),
                                                 range));
        return total;
    };
    // Deposit and rent totals are filtered by the rental's RQ and by either of the first two
    // flags, while the settled amounts need QX. The "left" figures are then total minus settled,
    // as in 400 − 300 = 100 in the month.
    const std::pair<ProfitFigure, Decimal> expected[] = {
        {P::RentalBookingReceipts, sum("SELECT SUM(YYSK) FROM czghd_zb WHERE YYSH = 'T' AND YYSK_RQ BETWEEN ? AND ?")},
        {P::RentalRentingReceipts, sum("SELECT SUM(SS) FROM czghd_zb WHERE SH = 'T' AND SS_RQ BETWEEN ? AND ?")},
        {P::RentalReturnReceipts, sum("SELECT SUM(QXSK) FROM czghd_zb WHERE QX = 'T' AND QXSK_RQ BETWEEN ? AND ?")},
        {P::RentalDepositTotal, sum("SELECT SUM(YSYJ) FROM czghd_zb WHERE (YYSH = 'T' OR SH = 'T') AND RQ BETWEEN ? AND ?")},
        {P::RentalRentTotal, sum("SELECT SUM(YSZJ) FROM czghd_zb WHERE (YYSH = 'T' OR SH = 'T') AND RQ BETWEEN ? AND ?")},
        {P::RentalDepositSettled, sum("SELECT SUM(YSYJ) FROM czghd_zb WHERE QX = 'T' AND RQ BETWEEN ? AND ?")},
        {P::RentalRentSettled, sum("SELECT SUM(YSZJ) FROM czghd_zb WHERE QX = 'T' AND RQ BETWEEN ? AND ?")},
        {P::RentalCash, byMethod("%1 = '现金'")},
        {P::RentalStoredValue, byMethod("%1 = '充值金额'")},
        {P::RentalOtherMethods, byMethod("(%1 <> '充值金额' AND %1 <> '现金')")},
    };
    ProfitFigures f;
    f.Compute(database(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    for (const auto& [figure, value] : expected)
        EXPECT_EQ(f.value(figure), value) << int(figure) << " " << value.toPlainString().toStdString();
    // Takes the 13 figures that start at RentalBookingReceipts, so the rental figures must come
    // out together and in this order.
    const QList<ProfitFigure> order = f.filled().mid(f.filled().indexOf(P::RentalBookingReceipts), 13);
    EXPECT_EQ(order, (QList<ProfitFigure>{P::RentalBookingReceipts, P::RentalRentingReceipts, P::RentalReturnReceipts,
                                          P::RentalDepositTotal, P::RentalRentTotal, P::RentalDepositSettled,
                                          P::RentalRentSettled, P::RentalDepositLeft, P::RentalRentLeft,
                                          P::RentalReceipts, P::RentalCash, P::RentalStoredValue,
                                          P::RentalOtherMethods}));
}

TEST_F(MoneyFiguresTest, ProfitWindowSizesFiguresPrintAndFailure)
{
    month();
    Tbblr w;
    w.show();
    // With the details unchecked the window is 700 by 199 and the group boxes are hidden.
    // CheckBox1 toggles the details back and forth.
    EXPECT_EQ(w.size(), QSize(700, 199));
    EXPECT_FALSE(w.GroupBox1->isVisibleTo(&w));
    click(w, QStringLiteral("CheckBox1"));
    // The details' usual height, or taller where the font needs it to show every panel.
    EXPECT_EQ(w.width(), 700);
    EXPECT_GE(w.height(), 630);
    EXPECT_TRUE(w.GroupBox2->isVisibleTo(&w));
    click(w, QStringLiteral("CheckBox1"));
    EXPECT_EQ(w.size(), QSize(700, 199));
    // The from-date starts at the test clock's day.
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 15));

    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    // Edit22 must show 435.00, which is SummaryProfit, and CZ_Edit11 "100", RentalCash's general
    // form.
    EXPECT_EQ(w.box(QStringLiteral("Edit22"))->text(), QStringLiteral("435.00"));
    EXPECT_EQ(w.box(QStringLiteral("CZ_Edit11"))->text(), QStringLiteral("100"));
    // Every figure has a box of its own and shows there.
    QSet<QLineEdit*> boxes;
    for (int i = 0; i < kProfitFigureCount; ++i) {
        const auto figure = ProfitFigure(i);
        QLineEdit* e = w.box(figure);
        ASSERT_NE(e, nullptr) << i;
        boxes << e;
        EXPECT_EQ(e->text(), w.figures().text(figure)) << i;
    }
    EXPECT_EQ(boxes.size(), kProfitFigureCount);

    // No template file: reported by name, never "打印成功".
    click(w, QStringLiteral("SpeedButton3"));
    // Without the template nothing is sent to the output. The only trace is the message naming the
    // missing file.
    EXPECT_TRUE(output.entries.isEmpty());
    EXPECT_TRUE(dialogs.texts().join(QLatin1Char('|')).contains(QStringLiteral("利润报表打印格式.frf")))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(dialogs.saw(QStringLiteral("打印成功")));

    // A failing sum: its message, the figures before it stay.
    dialogs.clear();
    // Renaming czd_zb makes the top-up sum fail partway through the Compute.
    database().exec(QStringLiteral("ALTER TABLE czd_zb RENAME TO czd_zb_old"));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("czd_zb")));
    // Edit1 keeps purchase total 100 because it was computed before the failing sum. Edit5, which
    // comes after it, stays empty.
    EXPECT_EQ(w.box(QStringLiteral("Edit1"))->text(), QStringLiteral("100"));
    EXPECT_TRUE(w.box(QStringLiteral("Edit5"))->text().isEmpty());
    // The table's name is restored before the test ends.
    database().exec(QStringLiteral("ALTER TABLE czd_zb_old RENAME TO czd_zb"));
}

TEST_F(MoneyFiguresTest, DailyCashAtTheClocksDay)
{
    // R2 (the 14th) and S2 (unapproved) must stay out of the day's cash.
    row("rkd_zb", {"ID", "RQ", "SH", "SF"}, {"R1", "2026-01-15", "T", 10});
    row("rkd_zb", {"ID", "RQ", "SH", "SF"}, {"R2", "2026-01-14", "T", 1000});
    row("thd_zb", {"ID", "RQ", "SH", "SS"}, {"H1", "2026-01-15", "T", 3});
    row("xsd_zb", {"ID", "RQ", "SH", "SS", "ZL"}, {"S1", "2026-01-15", "T", 100, 5});
    row("xsd_zb", {"ID", "RQ", "SH", "SS", "ZL"}, {"S2", "2026-01-15", "F", 100, 5});
    row("xtd_zb", {"ID", "RQ", "SH", "SF"}, {"T1", "2026-01-15", "T", 7});
    row("skd_zb", {"ID", "RQ", "SH", "SS"}, {"K1", "2026-01-15", "T", 20});
    row("fkd_zb", {"ID", "RQ", "SH", "SS"}, {"F1", "2026-01-15", "T", 4});
    row("srd_zb", {"ID", "RQ", "JE"}, {"I1", "2026-01-15", 2.5});
    row("zcd_zb", {"ID", "RQ", "JE"}, {"Z1", "2026-01-15", 1});
    // The window sums at show, for the clock's day, with no click.
    Tbbrb w;
    w.show();
    // The sale tendered 100 and gave 5 back: 95 stayed in the till.
    const char* expected[] = {"10.00", "3.00", "95.00", "7.00", "20.00", "4.00", "2.50", "1.00", "98.50"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w.box(QStringLiteral("Edit%1").arg(i + 1))->text(), QString::fromLatin1(expected[i])) << i;
    EXPECT_EQ(w.size(), QSize(320, 515));
}

TEST_F(MoneyFiguresTest, JournalRowsTotalsCarriedBalancesFilterAndOrder)
{
    month();
    // S0 lies before the range and is carried in. S9 (the 16th) and S8 (the 17th) lie after a
    // to-date of the 15th.
    row("xsd_zb", {"ID", "RQ", "SH", "SS"}, {"S0", "2025-12-31", "T", 10});
    row("xsd_zb", {"ID", "RQ", "SH", "SS"}, {"S9", "2026-01-16", "T", 7});
    row("xsd_zb", {"ID", "RQ", "SH", "SS"}, {"S8", "2026-01-17", "T", 1000});

    const std::vector<JournalRow> rows = JournalRows(database(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    QStringList kinds;
    for (const JournalRow& r : rows)
        kinds << r.id;
    // Rows come grouped by document kind in a fixed order, and by date within a kind (S1, S2, S9,
    // S8). Unapproved S3 and D3 never appear.
    EXPECT_EQ(kinds, (QStringList{"R1", "H1", "S1", "S2", "S9", "S8", "T1", "D1", "D2", "F1", "K1", "C1", "I1", "Z1"}));
    // D1's income is its three step receipts, 100 + 200 − 50 = 250.
    const JournalRow& d1 = rows[7];
    EXPECT_EQ(d1.kind, QStringLiteral("出租归还单"));
    EXPECT_EQ(d1.detail, QStringLiteral("999-普通客户"));
    EXPECT_EQ(d1.income, Decimal::fromString(u"250"));
    EXPECT_EQ(rows[6].expense, Decimal::fromString(u"30"));  // the sales return's refund
    EXPECT_EQ(rows[11].detail, QStringLiteral("王五"));
    // The balances are the journal's rule: carried in before the range, the rows' own
    // sums, and what came after it up to tomorrow (today is 2026-01-15).
    const JournalBalances b = JournalBalancesOf(database(), rows, QDate(2026, 1, 1), QDate(2026, 1, 15), QDate(2026, 1, 15));
    EXPECT_EQ(b.carriedIn.income, Decimal(10));
    EXPECT_EQ(b.carriedOut.income, Decimal(7));
    Decimal income;
    for (const JournalRow& r : rows)
        income += r.income;
    // The range figure is just the sum of the rows passed in, so it must match the hand-summed
    // income.
    EXPECT_EQ(b.range.income, income);

    Tbblsz w;
    w.show();
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 15));  // to-date today: carried out is tomorrow only
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    // Eleven of the month's rows fall on or before the 15th. D2 (the 20th), S9 and S8 fall
    // outside.
    EXPECT_EQ(w.ClientDataSet1->rowCount(), 11);
    EXPECT_EQ(w.ClientDataSet1->value(0, QStringLiteral("ID")).toString(), QStringLiteral("C1"));
    EXPECT_EQ(w.SR->text(), QStringLiteral("998"));  // 15 + (520 - 20 change) + 0 + 250 + 25 + 200 + 8
    // Cash out is R1 60 + T1 30 + F1 40 + Z1 12.5 = 142.5. The balance is 998 − 142.5 = 855.5.
    EXPECT_EQ(w.ZC->text(), QStringLiteral("142.5"));
    EXPECT_EQ(w.YE->text(), QStringLiteral("855.5"));
    EXPECT_EQ(w.CSSR->text(), QStringLiteral("10"));
    EXPECT_EQ(w.CSZC->text(), QStringLiteral("0"));
    EXPECT_EQ(w.CXSR->text(), QStringLiteral("7"));
    EXPECT_EQ(w.CXYE->text(), QStringLiteral("7"));

    click(w, QStringLiteral("CheckBox1"));
    // CheckBox1 hides rows that moved no cash. The totals stay the same because S2 added 0 to
    // them.
    EXPECT_EQ(w.ClientDataSet1->rowCount(), 10);  // S2 took no cash
    EXPECT_EQ(w.ClientDataSet1->locate(QStringLiteral("ID"), QStringLiteral("S2")), -1);
    EXPECT_EQ(w.SR->text(), QStringLiteral("998"));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(w.ClientDataSet1->rowCount(), 10);  // the filter again after 汇总
    // RadioButton2 re-orders the rows, and a payment row then comes first.
    clickAndWait(w, QStringLiteral("RadioButton2"));
    EXPECT_EQ(w.ClientDataSet1->value(0, QStringLiteral("DJLX")).toString(), QStringLiteral("付款单"));

    // Past the to-date the carried-out range is reversed: 0.
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    // From a to-date of the 31st, the carried-out range runs from February 1 back to the 16th, so
    // it is empty.
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(w.CXSR->text(), QStringLiteral("0"));

    // No template file behind "bb_lsz": the plain table, with the journal's rows.
    click(w, QStringLiteral("SpeedButton3"));
    // Without a template the window prints its plain table, titled with the window's name.
    ASSERT_EQ(output.entries.size(), 1);
    const QStringList texts = output.entries[0].doc.pages[0].texts();
    EXPECT_EQ(texts.first(), QStringLiteral("流水账查询"));
    EXPECT_TRUE(texts.contains(QStringLiteral("出租归还单")));
}

// A cash sale of 199 tendered with 200 through the sales window and its checkout: the
// journal takes in the 199 that stayed in the till, as profit and cash's 现金 does.
TEST_F(MoneyFiguresTest, ACashSaleWithChangeIsWhatStayedInTheTillInTheJournal)
{
    // These rights let the operator sell through Txsd. ReloadSqlQx must follow so the new rights
    // take effect.
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, LSJ, TJF) VALUES ('A01', '婚纱A', 'HSA', 199, 1)"));
    // Five pieces in stock at cost 100, so the sale can be approved.
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ) VALUES "
                                   "('A01', '白', 'M', 5, 500, 100)"));
    Txsd sale;
    sale.show();
    click(sale, QStringLiteral("SpeedButton2"));
    sale.scanBox()->setText(QStringLiteral("HSA"));
    click(sale, QStringLiteral("BitBtn1"));
    click(sale, QStringLiteral("BitBtn2"));
    TXSDJZ* checkout = CheckoutDialog();
    ASSERT_NE(checkout, nullptr);
    // 200 is tendered on a 199 sale, so the checkout shows 1.00 in change.
    checkout->Edit1->setText(QStringLiteral("200"));
    EXPECT_EQ(checkout->Edit5->text(), QStringLiteral("1.00"));
    click(*checkout, QStringLiteral("BitBtn1"));
    ASSERT_TRUE(sale.state().approved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The sale stores the 200 tendered in SS. The journal must take off the change to show 199.
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("SELECT SS FROM xsd_zb WHERE ID=?"), {sale.number()})),
              Decimal(200));

    const QDate today = clock->today();
    Tbblsz journal;
    journal.show();
    journal.DateTimePicker1->setDate(today);
    journal.DateTimePicker2->setDate(today);
    clickAndWait(journal, QStringLiteral("SpeedButton1"));
    const int row = journal.ClientDataSet1->locate(QStringLiteral("ID"), sale.number());
    ASSERT_GE(row, 0);
    EXPECT_EQ(Decimal::fromVariant(journal.ClientDataSet1->value(row, QStringLiteral("SRJE"))), Decimal(199));
    EXPECT_EQ(journal.SR->text(), QStringLiteral("199"));
    EXPECT_EQ(journal.YE->text(), QStringLiteral("199"));

    Tbblr profit;
    profit.show();
    profit.DateTimePicker1->setDate(today);
    profit.DateTimePicker2->setDate(today);
    clickAndWait(profit, QStringLiteral("SpeedButton1"));
    // The profit window's Edit8 must show the same 199 as the journal.
    EXPECT_EQ(profit.box(QStringLiteral("Edit8"))->text(), QStringLiteral("199.00"));
}

TEST_F(MoneyFiguresTest, ShippedTemplatesGetTheWindowsFigures)
{
    month();
    // The two shipped templates are copied into the home's PrintFormat folder, where the windows
    // look for them by name.
    QDir().mkpath(home->file(QStringLiteral("PrintFormat")));
    for (const char* name : {"利润报表打印格式.frf", "流水账打印格式1.frf"}) {
        const QString file = QString::fromUtf8(name);
        ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("resources/program/PrintFormat/") + file),
                                home->file(QStringLiteral("PrintFormat/") + file)));
    }
    Tbblr profit;
    profit.show();
    profit.DateTimePicker1->setDate(QDate(2026, 1, 1));
    profit.DateTimePicker2->setDate(QDate(2026, 1, 31));
    clickAndWait(profit, QStringLiteral("SpeedButton1"));
    click(profit, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    QString page = output.entries[0].doc.pages[0].texts().join(QLatin1Char('|'));
    EXPECT_TRUE(page.contains(QStringLiteral("300.00"))) << page.toStdString();  // 共收
    // The to-date must reach the printed page.
    EXPECT_TRUE(page.contains(QStringLiteral("2026-01-31"))) << page.toStdString();

    output.entries.clear();
    Tbblsz journal;
    journal.show();
    journal.DateTimePicker1->setDate(QDate(2026, 1, 1));
    journal.DateTimePicker2->setDate(QDate(2026, 1, 31));
    clickAndWait(journal, QStringLiteral("SpeedButton1"));
    click(journal, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    page = output.entries[0].doc.pages[0].texts().join(QLatin1Char('|'));
    EXPECT_TRUE(page.contains(QStringLiteral("房租"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("2026-01-01"))) << page.toStdString();
    // With a template found, printing ends with the success message, unlike the no-template case
    // above.
    EXPECT_TRUE(dialogs.saw(QStringLiteral("打印成功")));
}

// A figure no shop can reach (a damaged or imported amount) stops the sums with a
// message in each money window; the program goes on.
TEST_F(MoneyFiguresTest, AnAmountBeyondTheMoneyRangeIsSaidNotACrash)
{
    // 1e18 is far past any money amount. S1 is dated the clock's day, so the daily window started
    // at show picks it up.
    row("xsd_zb", {"ID", "RQ", "SH", "KHBM", "KHMC", "ZJE", "SS"}, {"S1", "2026-01-15", "T", "999", "普通客户", 1e18, 1e18});
    const QString said = QStringLiteral("金额超出范围，无法汇总！");

    Tbblr profit;
    profit.show();
    clickAndWait(profit, QStringLiteral("SpeedButton1"));
    // Exactly one message, with the button enabled again, so the window can be used after the
    // failure.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.lastText(), said);
    EXPECT_TRUE(profit.SpeedButton1->isEnabled());

    dialogs.clear();
    Tbblsz journal;
    journal.show();
    clickAndWait(journal, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.lastText(), said);

    dialogs.clear();
    Tbbrb daily;
    daily.show();
    // The daily window sums at show, so its message comes without a click.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.lastText(), said);
}

}  // namespace zq::test

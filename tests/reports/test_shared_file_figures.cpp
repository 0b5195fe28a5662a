// The cash journal, profit and cash and the stock movement on a file shared by several
// tills (rollback journal): each reads a long range in parts and lets another till
// commit between them, and its figures still agree with one another. The other till
// saves from the slice hook, which runs on the worker between two parts, and gives up
// at once on a held file (busy time-out 0): no timing anywhere.
#include "data_module.h"
#include "db/background_read.h"
#include "db/value_kinds.h"
#include "db/read_connections.h"
#include "fresh_database.h"
#include "money_figures.h"
#include "report_table.h"
#include "stock_figures.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/shared_file_till.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tbbkchz.h"
#include "windows/tbblr.h"
#include "windows/tbblsz.h"

#include <sqlcipher/sqlite3.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace zq::test {

namespace {

QString Day(const QDate& d)
{
    return StoredDate(d);
}

class SharedFileFiguresTest : public DbTest {
protected:
    void TearDown() override
    {
        ReadProgress::setSliceHook({});
        till.reset();
        DropReadConnections();
        DbTest::TearDown();
    }

    // The program and the other till on the file as the shops share it.
    void useSharedFile() { till = OpenOtherTill(UseTheFileAsShared()); }

    // `save` runs at the other till, as one transaction, at the first boundary between
    // two parts of the read; the boundaries are counted.
    void atFirstBoundary(std::function<void(Database&)> save)
    {
        ReadProgress::setSliceHook([this, save = std::move(save)] {
            if (boundaries++ > 0)
                return;
            try {
                till->exec(QStringLiteral("BEGIN IMMEDIATE"));
                save(*till);
                till->exec(QStringLiteral("COMMIT"));
                failure.clear();
            } catch (const DbError& e) {
                sqlite3_exec(till->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
                failure = e.message().isEmpty() ? QStringLiteral("failed") : e.message();
            }
        });
    }

    void exec(const QString& sql, const QVariantList& values, Database* on = nullptr)
    {
        (on ? *on : database()).exec(sql, values);
    }

    int boundaries = 0;
    QString failure = QStringLiteral("no save");
    FakeDialogs dialogs;
    std::unique_ptr<Database> till;
};

Decimal Box(QLineEdit* e)
{
    return Decimal::parse(e->text()).value_or(Decimal::fromRaw(-1));
}

}  // namespace

// The journal of November and December read while the other till moves an income from
// early November (read in the first part) back into October (the carried-in range, read
// later) and saves a sale for January (carried out): the moved income counts once, the
// new sale counts, the range's figures are its rows' sums, and the three balances
// together are every document's money as it now stands.
TEST_F(SharedFileFiguresTest, TheCashJournalReadsInPartsAndItsBalancesAgree)
{
    for (QDate d(2025, 9, 1); d <= QDate(2026, 1, 14); d = d.addDays(3))
        exec(QStringLiteral("INSERT INTO srd_zb (ID, RQ, XM, JE) VALUES (?, ?, '杂项', 10)"),
             {QStringLiteral("I") + d.toString(QStringLiteral("yyyyMMdd")), Day(d)});
    exec(QStringLiteral("INSERT INTO srd_zb (ID, RQ, XM, JE) VALUES ('MOVED', '2025-11-05', '房租退回', 500)"), {});
    exec(QStringLiteral("INSERT INTO zcd_zb (ID, RQ, XM, JE) VALUES ('Z1', '2025-12-24', '房租', 7.5)"), {});
    useSharedFile();
    atFirstBoundary([this](Database& db) {
        exec(QStringLiteral("UPDATE srd_zb SET RQ = '2025-10-20' WHERE ID = 'MOVED'"), {}, &db);
        exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHMC, ZJE, SS, ZL, SH) VALUES ('NEW', '2026-01-10', '顾客', 80, 100, 20, 'T')"),
             {}, &db);
    });

    Tbblsz w;
    w.show();
    w.DateTimePicker1->setDate(QDate(2025, 11, 1));
    w.DateTimePicker2->setDate(QDate(2025, 12, 31));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(boundaries, 2) << "the journal was read in one piece";
    EXPECT_EQ(failure.toStdString(), "");

    // The rows: each document once, the moved income among them (read before it moved).
    QSet<QString> ids;
    Decimal income, expense;
    for (int r = 0; r < w.ClientDataSet1->rowCount(); ++r) {
        EXPECT_FALSE(ids.contains(w.ClientDataSet1->value(r, QStringLiteral("ID")).toString()));
        ids << w.ClientDataSet1->value(r, QStringLiteral("ID")).toString();
        income += Decimal::fromVariant(w.ClientDataSet1->value(r, QStringLiteral("SRJE")));
        expense += Decimal::fromVariant(w.ClientDataSet1->value(r, QStringLiteral("ZCJE")));
    }
    EXPECT_TRUE(ids.contains(QStringLiteral("MOVED")));
    EXPECT_EQ(Box(w.SR), income);
    EXPECT_EQ(Box(w.ZC), expense);
    EXPECT_EQ(Box(w.YE), income - expense);
    // The new sale carried out, the moved income not carried in a second time.
    EXPECT_EQ(Box(w.CXSR), Decimal(80 + 10 * 5));
    const JournalTotals all = JournalSums(database(), JournalEpoch(), QDate(2026, 1, 16));
    EXPECT_EQ(Box(w.CSSR) + Box(w.SR) + Box(w.CXSR), all.income);
    EXPECT_EQ(Box(w.CSZC) + Box(w.ZC) + Box(w.CXZC), all.expense);
}

// Profit and cash of November and December: the other till saves a returned rental
// and a sale for late December, which a later part reads. Every figure is then the
// figure of the file as it now stands, and the save did not wait for the read.
TEST_F(SharedFileFiguresTest, ProfitAndCashReadsInPartsAndShowsTheLaterSave)
{
    for (QDate d(2025, 11, 1); d <= QDate(2025, 12, 31); d = d.addDays(2))
        exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHMC, ZJE, SS, ZL, ZML, SH) VALUES (?, ?, '顾客', 100, 100, 0, 30, 'T')"),
             {QStringLiteral("S") + d.toString(QStringLiteral("yyyyMMdd")), Day(d)});
    useSharedFile();
    atFirstBoundary([this](Database& db) {
        exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, KHMC, ZJE, SS, ZL, ZML, SH) VALUES ('NEW', '2025-12-30', '顾客', 55, 60, 5, 9, 'T')"),
             {}, &db);
        exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, KHMC, YYSH, YYSK, YYSK_RQ, YYSK_FS, QX, QXSK, QXSK_RQ, QXSK_FS, "
                            "YSYJ, YSZJ) VALUES ('D1', '2025-12-29', '顾客', 'T', 300, '2025-12-29', '现金', 'T', -100, "
                            "'2025-12-31', '现金', 300, 200)"),
             {}, &db);
    });

    Tbblr w;
    w.show();
    w.DateTimePicker1->setDate(QDate(2025, 11, 1));
    w.DateTimePicker2->setDate(QDate(2025, 12, 31));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(boundaries, 1) << "profit and cash was read in one piece";
    EXPECT_EQ(failure.toStdString(), "");
    ASSERT_TRUE(w.figures().complete());

    ReadProgress::setSliceHook({});
    ProfitFigures now;
    now.Compute(database(), QDate(2025, 11, 1), QDate(2025, 12, 31));
    for (int i = 0; i < kProfitFigureCount; ++i)
        EXPECT_EQ(w.figures().value(ProfitFigure(i)), now.value(ProfitFigure(i))) << i;
    EXPECT_EQ(w.figures().value(ProfitFigure::SalesTotal), Decimal(31 * 100 + 55));
    EXPECT_EQ(w.figures().value(ProfitFigure::RentalDepositLeft), Decimal());
    EXPECT_EQ(w.box(ProfitFigure::RentalReceipts)->text(), QStringLiteral("200.00"));
}

// The stock movement of November and December: the other till saves a sale of the goods
// for late December, which a later part reads. The stocktaking's two differences (+5
// in November, -3 in December, in different parts) still count as their sum, +2 added,
// and every row's remaining is its before + added - removed.
TEST_F(SharedFileFiguresTest, TheStockMovementReadsInPartsAndItsRowsAgree)
{
    exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES ('A', '婚纱', '01')"), {});
    auto document = [this](const char* header, const char* lines, const char* quantity, const QString& id,
                           const QDate& day, int amount, Database* on = nullptr) {
        exec(QStringLiteral("INSERT INTO %1 (ID, RQ, SH) VALUES (?, ?, 'T')").arg(QLatin1String(header)), {id, Day(day)}, on);
        exec(QStringLiteral("INSERT INTO %1 (ID, SPBM, %2) VALUES (?, 'A', ?)").arg(QLatin1String(lines), QLatin1String(quantity)),
             {id, amount}, on);
    };
    document("rkd_zb", "rkd_mx", "SL", QStringLiteral("R0"), QDate(2025, 10, 3), 40);
    for (QDate d(2025, 11, 1); d <= QDate(2025, 12, 31); d = d.addDays(5))
        document("rkd_zb", "rkd_mx", "SL", QStringLiteral("R") + d.toString(QStringLiteral("MMdd")), d, 2);
    document("pdd_zb", "pdd_mx", "YKSL", QStringLiteral("P1"), QDate(2025, 11, 2), 5);
    document("pdd_zb", "pdd_mx", "YKSL", QStringLiteral("P2"), QDate(2025, 12, 28), -3);
    useSharedFile();
    atFirstBoundary([&](Database& db) { document("xsd_zb", "xsd_mx", "SL", QStringLiteral("NEW"), QDate(2025, 12, 30), 7, &db); });

    TBBKCHZ w;
    w.show();
    w.DateTimePicker1->setDate(QDate(2025, 11, 1));
    w.DateTimePicker2->setDate(QDate(2025, 12, 31));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(boundaries, 2) << "the stock movement was read in one piece";
    EXPECT_EQ(failure.toStdString(), "");

    const int row = w.ClientDataSet1->locate(QStringLiteral("SPBM"), QStringLiteral("A"));
    ASSERT_GE(row, 0);
    auto figure = [&](const char* field) { return w.ClientDataSet1->value(row, QString::fromLatin1(field)).toDouble(); };
    EXPECT_EQ(figure("QCSL"), 40);
    EXPECT_EQ(figure("RKSL"), 13 * 2 + 2);
    EXPECT_EQ(figure("CKSL"), 7);
    EXPECT_EQ(figure("JCSL"), figure("QCSL") + figure("RKSL") - figure("CKSL"));
}

}  // namespace zq::test

// Lists, reports and reminders on the busy shop: each entry calls the plain C++
// rule or the window that the program runs, against the same statements run
// directly on the engine.
#include "bench.h"

#include "db/database.h"
#include "db/recordset.h"
#include "document_query_form.h"
#include "query_kinds.h"
#include "reminders.h"
#include "report_table.h"
#include "money_figures.h"
#include "sales_statistics.h"
#include "stock_figures.h"
#include "settings_catalog.h"
#include "ui/data_grid.h"
#include "windows/tsrtx.h"
#include "windows/txftx.h"

#include <QApplication>
#include <QDateEdit>
#include <memory>

namespace zq::bench {

namespace {

// One list window per list kind, shown offscreen, kept for all its entries.
DocumentQueryForm* ListWindow(Bench& b, const QueryKind& kind)
{
    auto& w = b.windows[kind.windowClass];
    if (!w) {
        w = std::make_unique<DocumentQueryForm>(kind);
        w->resize(1100, 700);
        w->show();
        QApplication::processEvents();
    }
    return static_cast<DocumentQueryForm*>(w.get());
}

// Every list for 1 month, 1 year and 5 years up to the shop's last day: the time
// to the first screen of rows (汇总 returned and the window painted) and to the
// last row (the streamed chunks read and the footer summed).
void AddListEntries(Bench& b)
{
    const struct {
        const char* label;
        int months;
    } periods[] = {{"1 month", 1}, {"1 year", 12}, {"5 years", 60}};
    for (const QueryKind& kind : QueryKinds()) {
        for (const auto& period : periods) {
            const QDate to = b.today;
            const QDate from = to.addMonths(-period.months).addDays(1);
            const QueryKind* k = &kind;
            auto setDates = [&b, k, from, to](int) {
                DocumentQueryForm* w = ListWindow(b, *k);
                w->DateTimePicker1->setDate(from);
                w->DateTimePicker2->setDate(to);
            };
            auto statement = [k, from, to]() {
                ListConditions c;
                c.from = from;
                c.to = to;
                if (!k->bases.isEmpty())
                    c.basis = k->bases.first();
                return BuildListStatement(*k, c);
            };
            const bool long5 = period.months == 60;
            {
                Entry e;
                e.name = QStringLiteral("list %1, %2: first screen").arg(kind.caption, QLatin1String(period.label));
                // The last run's read is stopped and its rows let go of, untimed.
                e.before = [&b, k, setDates](int run) {
                    DocumentQueryForm* w = ListWindow(b, *k);
                    w->stopReading();
                    while (w->isReading())
                        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    w->ADOQuery1->close();
                    setDates(run);
                };
                e.floor = [&b, statement](int) {
                    const ListStatement st = statement();
                    b.raw->query(st.sql, st.params, DocumentQueryForm::FirstRows);
                };
                e.program = [&b, k](int) {
                    DocumentQueryForm* w = ListWindow(b, *k);
                    w->SpeedButton1Click();
                    // The worker hands the first screen over as soon as it has read it.
                    while (w->isReading() && w->ADOQuery1->rowCount() == 0)
                        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    w->repaint();
                };
                // The window first reads up to 40 ms itself (a short list whole): against a
                // floor of a millisecond or two only the 300 ms of the first screen counts.
                e.goal = Goal{300, 0, 0, {}};
                e.runs = long5 ? 2 : 3;
                b.entries.push_back(e);
            }
            {
                Entry e;
                e.name = QStringLiteral("list %1, %2: last row").arg(kind.caption, QLatin1String(period.label));
                e.before = setDates;
                e.floor = [&b, statement](int) {
                    const ListStatement st = statement();
                    b.raw->query(st.sql, st.params);
                };
                e.program = [&b, k](int) {
                    DocumentQueryForm* w = ListWindow(b, *k);
                    w->SpeedButton1Click();
                    while (w->isReading())
                        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    w->repaint();
                };
                e.goal = Goal{0, 1.3, 50, {}};
                e.runs = long5 ? 1 : 3;
                e.warmUp = !long5;
                // The list's last entry closes its window: only one long list is held at a time.
                if (long5)
                    e.after = [&b, k] { b.windows.erase(k->windowClass); };
                b.entries.push_back(e);
            }

        }
    }
}

// The reminders that run when the program starts (birthdays, lost customers) and the
// expiry list, each as its window opens it.
void AddReminderEntries(Bench& b)
{
    DayCountCheck days = CheckDayCount(ReadSetting(settings::xsd_srtxS), 180);
    const int birthdayDays = days.ok ? days.days : 7;
    const BoundStatement birthdays = BirthdayWindowQuery(birthdayDays, b.today, TSRTX::ListColumns());
    b.addQuery(QStringLiteral("birthday reminder at start (%1 days)").arg(birthdayDays), birthdays.sql,
               [birthdays](int) { return birthdays.params; }, Goal{300, 1.3, 50, {}});
    const BoundStatement lost = LostCustomerQuery(365, b.today, TXFTX::ListColumns());
    b.addQuery(QStringLiteral("lost-customer reminder at start (365 days)"), lost.sql,
               [lost](int) { return lost.params; }, Goal{300, 1.3, 50, {}});
    const BoundStatement lostCount = LostCustomerCountQuery(365, b.today);
    b.addQuery(QStringLiteral("lost-customer count at start (365 days)"), lostCount.sql,
               [lostCount](int) { return lostCount.params; }, Goal{300, 1.3, 1, {}});
    {
        // Both lists made at every start, as the program opens them: under 0.3 s together.
        Entry e;
        e.name = QStringLiteral("both reminders at start (birthdays, lost customers + count)");
        e.floor = [&b, birthdays, lost, lostCount](int) {
            b.raw->query(birthdays.sql, birthdays.params);
            b.raw->query(lost.sql, lost.params);
            b.raw->query(lostCount.sql, lostCount.params);
        };
        e.program = [&b, birthdays, lost, lostCount](int) {
            RecordSet birthdayList;
            birthdayList.openQuery(*b.db, birthdays.sql, birthdays.params);
            RecordSet lostList;
            lostList.openQuery(*b.db, lost.sql, lost.params);
            b.db->scalar(lostCount.sql, lostCount.params);
        };
        e.goal = Goal{300, 0, 0, {}};
        b.entries.push_back(e);
    }
    const BoundStatement expiry = ExpiryQuery(ExpiryKind::NotExpired, -1, b.today);
    b.addQuery(QStringLiteral("expiry reminder: every row not yet expired"), expiry.sql,
               [expiry](int) { return expiry.params; }, Goal{300, 1.3, 50, {}});
    const BoundStatement greetings = BirthdayOnDayQuery(b.today);
    b.addQuery(QStringLiteral("birthday greetings check (members of one day)"), greetings.sql,
               [greetings](int) { return greetings.params; }, Goal{300, 1.3, 1, {}});
}

// The statistics for 1 month, 1 year and 5 years: the rule that fills the window's
// in-memory table (and the grid's view of it), against its statement on the engine.
void AddReportEntries(Bench& b)
{
    const struct {
        const char* label;
        int months;
    } periods[] = {{"1 month", 1}, {"1 year", 12}, {"5 years", 60}};
    const QString t = QStringLiteral("yyyy-MM-dd");
    for (const auto& period : periods) {
        const QDate to = b.today;
        const QDate from = to.addMonths(-period.months).addDays(1);
        const QVariantList dates{from.toString(t), to.toString(t)};
        const QString label = QLatin1String(period.label);
        const Goal goal{2000, 1.3, 50, {}};
        const int runs = period.months == 60 ? 3 : 5;
        {
            Entry e;
            e.name = QStringLiteral("sales ranking by amount, %1").arg(label);
            e.floor = [&b, dates](int) { b.raw->query(SalesRankingLinesSql(), dates); };
            e.program = [&b, from, to](int) {
                ReportTable table(SalesRankingFields());
                FillSalesRanking(*b.db, table, from, to);
                RankSalesBy(table, QStringLiteral("SXJE"));
            };
            e.goal = goal;
            e.runs = runs;
            b.entries.push_back(e);
        }
        {
            const QString column = SalesTotalsColumn(QStringLiteral("客户"));
            Entry e;
            e.name = QStringLiteral("sales totals per customer, %1").arg(label);
            e.floor = [&b, dates, column](int) { b.raw->query(SalesTotalsSql(column), dates); };
            e.program = [&b, from, to, column](int) {
                ReportTable table(SalesTotalsFields(column, QStringLiteral("客户")));
                FillSalesTotals(*b.db, table, column, from, to);
            };
            e.goal = goal;
            e.runs = runs;
            b.entries.push_back(e);
        }
        // The money and stock figures: each rule as its window runs it.
        auto figure = [&b, runs](const QString& name, Action program) {
            Entry e;
            e.name = name;
            e.program = std::move(program);
            e.goal = Goal{2000, 0, 0, {}};
            e.runs = runs;
            b.entries.push_back(e);
        };
        figure(QStringLiteral("profit and cash, %1").arg(label), [&b, from, to](int) {
            ProfitFigures figures;
            figures.Compute(*b.db, from, to);
        });
        // As its window: the range's rows and totals, then the sums before and after the range.
        figure(QStringLiteral("cash journal with balances, %1").arg(label), [&b, from, to](int) {
            ReportTable table(JournalFields());
            const std::vector<JournalRow> rows = JournalRows(*b.db, from, to);
            FillJournal(table, rows);
            JournalTotals range;
            for (const JournalRow& r : rows) {
                range.income += r.income;
                range.expense += r.expense;
            }
            JournalSums(*b.db, JournalEpoch(), from.addDays(-1));
            JournalSums(*b.db, to.addDays(1), b.today.addDays(1));
        });
        const auto stockMovement = [&b](const QDate& first, const QDate& last) {
            StockMovement movement;
            movement.Summarize(*b.db, first, last);
            ReportTable table(StockMovementFields());
            movement.fillTable(table);
        };
        figure(QStringLiteral("stock movement summary, every category, %1").arg(label),
               [stockMovement, from, to](int) { stockMovement(from, to); });
        // One day at the end: the stock before it is the whole history.
        if (period.months == 1)
            figure(QStringLiteral("stock movement summary, every category, the last day"),
                   [stockMovement, to](int) { stockMovement(to, to); });
        const struct {
            RentalState state;
            const char* name;
        } states[] = {{RentalState::BookedOnly, "booked"},
                      {RentalState::RentedOut, "rented out"},
                      {RentalState::AwaitingWash, "awaiting washing"},
                      {RentalState::Damaged, "damaged"}};
        for (const auto& st : states) {
            const RentalState state = st.state;
            Entry e;
            e.name = QStringLiteral("rental statistics, %1, %2").arg(QLatin1String(st.name), label);
            e.floor = [&b, dates, state](int) { b.raw->query(RentalStatisticsSql(state), dates); };
            e.program = [&b, from, to, state](int) {
                ReportTable table(RentalStatisticsFields());
                FillRentalStatistics(*b.db, table, state, from, to);
            };
            e.goal = goal;
            e.runs = runs;
            b.entries.push_back(e);
        }
    }
}

// Figures of one moment: today's cash and the stock totals by category.
void AddFigureEntries(Bench& b)
{
    {
        Entry e;
        e.name = QStringLiteral("daily cash of the last day");
        e.program = [&b](int) { DailyCash(*b.db, b.today); };
        e.goal = Goal{300, 0, 0, {}};
        b.entries.push_back(e);
    }
    {
        const QString column = GroupedStockColumn(QStringLiteral("按类别"));
        Entry e;
        e.name = QStringLiteral("stock totals by category");
        e.floor = [&b, column](int) { b.raw->query(GroupedStockSql(column)); };
        e.program = [&b, column](int) {
            ReportTable table(GroupedStockFields(QStringLiteral("类别")));
            FillGroupedStockTotals(*b.db, table, column);
        };
        e.goal = Goal{2000, 1.3, 50, {}};
        b.entries.push_back(e);
    }
}

}  // namespace

void AddBusinessEntries(Bench& b)
{
    AddReminderEntries(b);
    AddListEntries(b);
    AddReportEntries(b);
    AddFigureEntries(b);
}

}  // namespace zq::bench

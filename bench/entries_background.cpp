// The long reports through their windows, on the worker: the time from the press of
// 汇总 to the result in the window, and the longest the window thread went without
// running a 10 ms timer meanwhile (the goal: never more than 100 ms). Then the ways of
// reading the five-year sales ranking, each as the engine does it alone.
#include "bench.h"

#include "db/background_read.h"
#include "db/database.h"
#include "db/read_connections.h"
#include "db/recordset.h"
#include "grouped_sums.h"
#include "query_kinds.h"
#include "money_figures.h"
#include "report_table.h"
#include "sales_statistics.h"
#include "slow_reads.h"
#include "stock_figures.h"
#include "windows/tbbczghtj.h"
#include "windows/tbbkchz.h"
#include "windows/tbblr.h"
#include "windows/tbblsz.h"
#include "windows/tbbxsdhz.h"
#include "windows/tbbxsdmxtj.h"

#include <sqlcipher/sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace zq::bench {

namespace {

// The figures of one press of a report button: totalMs runs from the press to the end of the
// window's read, and longestGapMs is the widest spacing between ticks of a 10 ms timer on the
// window thread, counting the stretch after the last tick.
struct WindowRun {
    double totalMs = 0;
    double longestGapMs = 0;
};

// Presses the button and lets the events run until the window's read ended.
WindowRun RunThroughWindow(QWidget& window, const char* button)
{
    // The button is found by its object name, the read by its type (the first BackgroundRead
    // child); without either the entry throws a DbError instead of timing nothing.
    auto* press = window.findChild<QAbstractButton*>(QString::fromLatin1(button));
    auto* read = window.findChild<BackgroundRead*>();
    if (!press || !read)
        throw DbError(QStringLiteral("no button or read in ") + window.objectName());
    QElapsedTimer clock;
    clock.start();
    // last starts at 0, so the first tick's gap is measured from the start of the clock; each tick
    // then takes the time since the tick before it, e.g. ticks at 10, 20 and 150 ms give a gap of
    // 130 ms.
    double last = 0, gap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        gap = std::max(gap, now - last);
        last = now;
    });
    tick.start();
    QEventLoop loop;
    QObject::connect(read, &BackgroundRead::ended, &loop, &QEventLoop::quit);
    bool failed = false;
    // Connected before the click so that a failure reported during the click itself is seen; the
    // flag is only checked once the loop has quit on ended.
    QObject::connect(read, &BackgroundRead::failed, &loop, [&failed] { failed = true; });
    press->click();
    // A read that has already ended inside the click would never send ended again, so the loop is
    // entered only while the read still runs.
    if (read->isRunning())
        loop.exec();
    WindowRun r;
    r.totalMs = clock.nsecsElapsed() / 1e6;
    // The time after the last tick counts too: a last tick at 40 ms and a total of 300 ms make a
    // gap of 260 ms, even when no tick came late.
    r.longestGapMs = std::max(gap, r.totalMs - last);
    // The figures are taken before the failure is thrown, but the throw means the run yields none.
    if (failed)
        throw DbError(QStringLiteral("the read failed in ") + window.objectName());
    return r;
}

struct ReportWindow {
    const char* name;
    std::function<QWidget*()> make;
};

// Bytes as mebibytes with one decimal: 3,670,016 bytes give "3.5 MB".
QString Size(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

// The bytes the file's pages hold (free pages, which a new table or index fills
// first, left out).
qint64 FileBytes(RawConnection& raw)
{
    // Pages in use are page_count less freelist_count, times page_size: 10,000 pages with 500 free
    // at 4,096 bytes make 38,912,000 bytes, so a dropped index's freed pages no longer count.
    const qint64 pages = raw.row(QStringLiteral("PRAGMA page_count")).value(0).toLongLong() -
                         raw.row(QStringLiteral("PRAGMA freelist_count")).value(0).toLongLong();
    const qint64 size = raw.row(QStringLiteral("PRAGMA page_size")).value(0).toLongLong();
    return pages * size;
}

// The time of saving `sales` sales of four lines each into the lines table (rolled
// back), per sale: what an index of the lines adds to every sale's save.
double LinesSaveMsPerSale(RawConnection& raw, int sales)
{
    // All inserts run in one transaction that is rolled back, so the shop's lines are left as they
    // were; the clock stops before the ROLLBACK, timing only the inserts.
    raw.exec(QStringLiteral("BEGIN"));
    QElapsedTimer t;
    t.start();
    for (int s = 0; s < sales; ++s) {
        // The sale number is padded to six digits (s = 42 gives XSBENCH000042); the goods code
        // varies by line and by s % 100 (s = 142, l = 2 gives K10116), so the rows spread over the
        // index.
        const QString id = QStringLiteral("XSBENCH%1").arg(s, 6, 10, QLatin1Char('0'));
        for (int l = 0; l < 4; ++l)
            raw.exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, TXM, XH, DW, SL, DJ, JE, JJ, ML) "
                                    "VALUES (?, ?, ?, ?, ?, ?, 1, 99, 99, 50, 49)"),
                     {id, QStringLiteral("K%1").arg(10000 + l * 37 + s % 100), QStringLiteral("婚纱礼服%1").arg(l),
                      QStringLiteral("69%1").arg(10000000 + s), QStringLiteral("XL"), QStringLiteral("件")});
    }
    const double ms = t.nsecsElapsed() / 1e6;
    raw.exec(QStringLiteral("ROLLBACK"));
    // The total time divided by the number of sales, each sale being four inserted lines.
    return ms / sales;
}

}  // namespace

void AddBackgroundReportEntries(Bench& b)
{
    const QDate to = b.today;
    // 60 whole months ending on and including today: going back 60 months and then one day forward
    // keeps the range from starting on the same day of the month as today.
    const QDate from = to.addMonths(-60).addDays(1);
    const QString t = QStringLiteral("yyyy-MM-dd");
    const QVariantList dates{from.toString(t), to.toString(t)};

    // ---- through the windows
    const auto dated = [from, to](QWidget* w) {
        // Only the two date boxes named DateTimePicker1 (start) and DateTimePicker2 (end) are set;
        // any other date edit keeps its value.
        const auto edits = w->findChildren<QDateEdit*>();
        for (QDateEdit* e : edits) {
            if (e->objectName() == QLatin1String("DateTimePicker1"))
                e->setDate(from);
            else if (e->objectName() == QLatin1String("DateTimePicker2"))
                e->setDate(to);
        }
        return w;
    };
    // Each make builds a new window and dates it; the rental statistics window also checks
    // RadioButton2 before the dates are set.
    const ReportWindow windows[] = {
        {"sales ranking", [dated] { return dated(new Tbbxsdmxtj); }},
        {"sales totals per customer", [dated] { return dated(new Tbbxsdhz); }},
        {"rental statistics, rented out",
         [dated] {
             auto* w = new Tbbczghtj;
             w->RadioButton2->setChecked(true);
             return dated(w);
         }},
        {"stock movement summary", [dated] { return dated(new TBBKCHZ); }},
        {"cash journal with balances", [dated] { return dated(new Tbblsz); }},
        {"profit and cash", [dated] { return dated(new Tbblr); }},
    };
    for (const ReportWindow& rw : windows) {
        const QString key = QStringLiteral("background ") + QLatin1String(rw.name);
        // The window is made once and kept in b.windows under its key, so both entries of a report
        // and all their runs press the same window; it is shown and its events run at once so that
        // its show event has already put the date boxes back to today.
        auto window = [&b, key, make = rw.make]() -> QWidget& {
            auto& slot = b.windows[key];
            if (!slot) {
                slot.reset(make());
                // The window's own date boxes start at today in their show event.
                slot->show();
                QApplication::processEvents();
            }
            return *slot;
        };
        // Shared by the two entries of the report: the first keeps the whole run, the second
        // returns its longest gap as the run's figure.
        auto last = std::make_shared<WindowRun>();
        // The show event undoes the dates set when the window was made, so every run first sets
        // the five-year range again.
        const auto redate = [dated, window] { dated(&window()); };
        {
            Entry e;
            e.name = QStringLiteral("%1 through its window, 5 years").arg(QLatin1String(rw.name));
            e.before = [redate](int) { redate(); };
            e.program = [window, last](int) { *last = RunThroughWindow(window(), "SpeedButton1"); };
            e.goal = Goal{2000, 0, 0, {}};
            e.runs = 3;
            b.entries.push_back(e);
        }
        {
            Entry e;
            e.name = QStringLiteral("%1, longest wait of the window thread, 5 years").arg(QLatin1String(rw.name));
            e.before = [redate](int) { redate(); };
            e.program = [window, last](int) { *last = RunThroughWindow(window(), "SpeedButton1"); };
            // The run's figure is the longest gap, not the time of the program, and is held to 100
            // ms.
            e.figure = [last] { return last->longestGapMs; };
            e.goal = Goal{100, 0, 0, QStringLiteral("< 100 ms")};
            e.runs = 3;
            e.warmUp = false;
            b.entries.push_back(e);
        }
    }

    // ---- the five-year ranking's ways of reading, each on the engine alone
    {
        // The program's statement as it reads now: the lines' own index covers it.
        Entry e;
        e.name = QStringLiteral("ranking way C (taken): covering index of the lines, 5 years");
        // The ranking's statement run alone on the raw connection, with the lines' current index
        // in place.
        e.program = [&b, dates](int) { b.raw->query(SalesRankingLinesSql(), dates); };
        e.goal = Goal{2000, 0, 0, {}};
        e.runs = 3;
        b.entries.push_back(e);
    }
    {
        // As it read before: the document-number index, then each line from the table.
        Entry e;
        e.name = QStringLiteral("ranking way A (before): lines from the table by document number, 5 years");
        // before runs ahead of every run of either side; the flag makes the index changes and the
        // printout happen only on the first one.
        auto made = std::make_shared<bool>(false);
        e.before = [&b, made](int) {
            if (*made)
                return;
            *made = true;
            const qint64 size = FileBytes(*b.raw);
            // The order matters: size and save time with the ranking index, then the size without
            // it, then the save time with the document-number index alone; size - without is the
            // ranking index and FileBytes - without the document-number index.
            const double saveWith = LinesSaveMsPerSale(*b.raw, 500);
            b.raw->exec(QStringLiteral("DROP INDEX IF EXISTS ix_xsd_mx_ranking"));
            const qint64 without = FileBytes(*b.raw);
            b.raw->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_xsd_mx_id ON xsd_mx (ID)"));
            const double saveBefore = LinesSaveMsPerSale(*b.raw, 500);
            std::fprintf(stderr,
                         "  lines index: ix_xsd_mx_ranking holds %s, ix_xsd_mx_id %s; file now %s, before %s; "
                         "four lines of a sale saved in %.3f ms now, %.3f ms before\n",
                         qPrintable(Size(size - without)), qPrintable(Size(FileBytes(*b.raw) - without)),
                         qPrintable(Size(size)), qPrintable(Size(FileBytes(*b.raw))), saveWith, saveBefore);
        };
        e.program = [&b, dates](int) { b.raw->query(SalesRankingLinesSql(), dates); };
        // Puts the lines back as the other entries expect them: the ranking index created again
        // and the document-number index dropped.
        e.after = [&b] {
            b.raw->exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_xsd_mx_ranking "
                                       "ON xsd_mx (ID, SPBM, SPMC, TXM, XH, DW, SL, JE, ML)"));
            b.raw->exec(QStringLiteral("DROP INDEX IF EXISTS ix_xsd_mx_id"));
        };
        e.goal = Goal{2000, 0, 0, {}};
        e.runs = 3;
        b.entries.push_back(e);
    }
    {
        // Four connections, each a quarter of the dates; their groups merged after.
        Entry e;
        e.name = QStringLiteral("ranking way B: parallel reads by date range on 4 connections, 5 years");
        e.program = [&b, from, to](int) {
            // The days are cut into four adjoining ranges: 1,827 days start at offsets 0, 456, 913
            // and 1,370 and end at 455, 912, 1,369 and 1,826, so the last ends on to and no day is
            // read twice.
            const qint64 days = from.daysTo(to) + 1;
            std::vector<std::thread> workers;
            for (int part = 0; part < 4; ++part) {
                const QDate a = from.addDays(days * part / 4), z = from.addDays(days * (part + 1) / 4 - 1);
                workers.emplace_back([&b, a, z] {
                    // Each thread opens its own connection to the shop's file inside the timed
                    // program, so the opening time counts in the figure.
                    RawConnection own(b.shopFile, b.key);
                    own.query(SalesRankingLinesSql(), {a.toString(QStringLiteral("yyyy-MM-dd")),
                                                       z.toString(QStringLiteral("yyyy-MM-dd"))});
                });
            }
            for (std::thread& w : workers)
                w.join();
        };
        e.goal = Goal{2000, 0, 0, {}};
        e.runs = 3;
        b.entries.push_back(e);
    }
    {
        // A per-day summary of the approved lines by goods (what the approvals would keep).
        Entry e;
        e.name = QStringLiteral("ranking way D: per-day summary kept by the approvals, 5 years");
        auto made = std::make_shared<bool>(false);
        // The summary table is made once, on the first run, and dropped in after; only the SELECT
        // over it is timed.
        e.before = [&b, made](int) {
            if (*made)
                return;
            *made = true;
            const qint64 size = FileBytes(*b.raw);
            QElapsedTimer clock;
            clock.start();
            // Only approved sales (SH = 'T') are summed, one row per day and goods, with quantity,
            // amount and margin added up; the index on RQ serves the date range of the timed
            // SELECT.
            b.raw->exec(QStringLiteral(
                "CREATE TABLE bench_xsd_day AS SELECT Z.RQ AS RQ, M.SPBM AS SPBM, M.SPMC AS SPMC, M.TXM AS TXM, "
                "M.XH AS XH, M.DW AS DW, SUM(M.SL) AS SL, SUM(M.JE) AS JE, SUM(M.ML) AS ML "
                "FROM xsd_zb Z JOIN xsd_mx M ON Z.ID = M.ID WHERE Z.SH = 'T' "
                "GROUP BY Z.RQ, M.SPBM, M.SPMC, M.TXM, M.XH, M.DW"));
            b.raw->exec(QStringLiteral("CREATE INDEX bench_xsd_day_rq ON bench_xsd_day (RQ)"));
            std::fprintf(stderr, "  per-day summary: %lld rows made in %.0f ms, file +%s\n",
                         b.raw->row(QStringLiteral("SELECT count(*) FROM bench_xsd_day")).value(0).toLongLong(),
                         clock.nsecsElapsed() / 1e6, qPrintable(Size(FileBytes(*b.raw) - size)));
        };
        e.program = [&b, dates](int) {
            b.raw->query(QStringLiteral("SELECT SPBM, SPMC, TXM, XH, DW, SL, JE, ML FROM bench_xsd_day "
                                        "WHERE RQ >= ? AND RQ <= ?"),
                         dates);
        };
        e.after = [&b] { b.raw->exec(QStringLiteral("DROP TABLE IF EXISTS bench_xsd_day")); };
        e.goal = Goal{2000, 0, 0, {}};
        e.runs = 3;
        b.entries.push_back(e);
    }

    // ---- another till saving while a long read runs on a shared file (rollback journal)
    {
        // A copy of the shop as a shared file: the same pages, the rollback journal.
        auto sharedFile = std::make_shared<Database::Options>();
        sharedFile->key = b.key;
        sharedFile->shared = true;
        const QString sharedName = QStringLiteral("reads-shared.db");
        // The scratch name is claimed once, here, for all the entries of the loop; a second claim
        // would throw.
        auto prepare = [&b, sharedFile, sharedPath = b.scratchFile(sharedName)] {
            if (!sharedFile->path.isEmpty())
                return;
            sharedFile->path = sharedPath;
            // A copy left by an earlier run is removed first, since QFile::copy does not overwrite
            // an existing file.
            QFile::remove(sharedFile->path);
            if (!QFile::copy(b.shopFile, sharedFile->path))
                throw DbError(QStringLiteral("no copy of the shop for the shared file"));
            auto db = Database::open(*sharedFile);
            // The table the other till's saves go into; the connection is closed when db goes out
            // of scope.
            db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_saves (n INTEGER)"));
        };
        const QueryKind* lines = FindQueryKind(QStringLiteral("BB_XSDMXCX"));
        ListConditions c;
        c.from = from;
        c.to = to;
        using Read = std::function<qint64(Database&, ReadProgress&, bool inParts)>;
        struct Way {
            QString name;
            bool inParts;
            Read read;
            bool slowed = false;  // the shop's file read at 40 MB/s, as on a slower share
        };
        // In parts, the list is read through ReadListRows with progress; otherwise its whole
        // statement is read by one readQuery.
        const Read list = [lines, c](Database& worker, ReadProgress& progress, bool inParts) -> qint64 {
            if (inParts)
                return ReadListRows(worker, *lines, c, progress).rows->rowCount();
            const ListStatement whole = BuildListStatement(*lines, c);
            return RecordSet::readQuery(worker, whole.sql, whole.params).rows->rowCount();
        };
        // A null progress pointer makes FillSalesRanking read the ranking as one piece.
        const Read ranking = [from, to](Database& worker, ReadProgress& progress, bool inParts) -> qint64 {
            ReportTable table(SalesRankingFields());
            FillSalesRanking(worker, table, from, to, inParts ? &progress : nullptr);
            return table.rowCount();
        };
        const QString listName = QStringLiteral("the 5-year list ") + lines->caption;
        const QString rankingName = QStringLiteral("the 5-year sales ranking");
        // The reads that stay one transaction: a list in another order than its dates,
        // and the reports whose figures must agree with each other (balances, stock).
        const QueryKind* rentalLines = FindQueryKind(QStringLiteral("BB_CZGHDMXCX"));
        ListConditions byRentalDate = c;
        byRentalDate.basis = QStringLiteral("按租借日期");
        // inParts is ignored: this list is only read one way, which the ways table lists once.
        const Read rentalList = [rentalLines, byRentalDate](Database& worker, ReadProgress& progress, bool) -> qint64 {
            return ReadListRows(worker, *rentalLines, byRentalDate, progress).rows->rowCount();
        };
        // The journal, profit and cash and the stock movement as their windows read them
        // (in date parts), or in one read transaction as they read before.
        const Read journal = [from, to](Database& worker, ReadProgress& progress, bool inParts) -> qint64 {
            return qint64(ReadJournal(worker, from, to, to, inParts ? &progress : nullptr).rows.size());
        };
        const QDate yearFrom = to.addYears(-1).addDays(1);
        const Read yearJournal = [yearFrom, to](Database& worker, ReadProgress& progress, bool inParts) -> qint64 {
            return qint64(ReadJournal(worker, yearFrom, to, to, inParts ? &progress : nullptr).rows.size());
        };
        // The figures are computed for their time only; the 1 returned just ends the job.
        const Read profit = [from, to](Database& worker, ReadProgress& progress, bool inParts) -> qint64 {
            ProfitFigures figures;
            figures.Compute(worker, from, to, inParts ? &progress : nullptr);
            return 1;
        };
        const Read movement = [from, to](Database& worker, ReadProgress& progress, bool inParts) -> qint64 {
            StockMovement m;
            m.Summarize(worker, from, to, inParts ? &progress : nullptr);
            return 1;
        };
        // The fourth member marks the ways whose reads go through the 40 MB/s layer; the others
        // leave it false.
        const Way ways[] = {
            {listName + QStringLiteral(", one read transaction (before)"), false, list},
            {listName + QStringLiteral(", read in date parts"), true, list},
            {rankingName + QStringLiteral(", one read transaction (before)"), false, ranking},
            {rankingName + QStringLiteral(", read in date parts"), true, ranking},
            {QStringLiteral("the 5-year list ") + rentalLines->caption + QStringLiteral(" 按租借日期 (one piece)"), false,
             rentalList},
            {QStringLiteral("the 5-year cash journal with balances, one read transaction (before)"), false, journal},
            {QStringLiteral("the 5-year cash journal with balances, read in date parts"), true, journal},
            {QStringLiteral("the 5-year profit and cash, one read transaction (before)"), false, profit},
            {QStringLiteral("the 5-year profit and cash, read in date parts"), true, profit},
            {QStringLiteral("the 5-year stock movement summary, one read transaction (before)"), false, movement},
            {QStringLiteral("the 5-year stock movement summary, read in date parts"), true, movement},
            // A slower share: the program's reads of the file at 40 MB/s (the other till's
            // own reads at full speed, as on its own machine).
            {QStringLiteral("the 1-year cash journal with balances at 40 MB/s, one read transaction (before)"), false,
             yearJournal, true},
            {QStringLiteral("the 1-year cash journal with balances at 40 MB/s, read in date parts"), true, yearJournal, true},
            {QStringLiteral("the 5-year profit and cash at 40 MB/s, read in date parts"), true, profit, true},
            {QStringLiteral("the 5-year stock movement summary at 40 MB/s, read in date parts"), true, movement, true},
        };
        for (const Way& way : ways) {
            // The longest save wait of the last run, handed from the program to figure.
            auto longest = std::make_shared<double>(0);
            Entry e;
            e.name = QStringLiteral("a save at another till on a shared file during %1: longest wait of the save, ms")
                         .arg(way.name);
            e.program = [prepare, sharedFile, sharedName, longest, inParts = way.inParts, job = way.read,
                         slowed = way.slowed](int) {
                // Runs on every call, but only the first makes the copy.
                prepare();
                // The worker's connection opened anew, through the slowed file layer or not.
                DropReadConnections();
                std::unique_ptr<SlowReads> slow;
                if (slowed)
                    slow = std::make_unique<SlowReads>(sharedName, 40e6);
                BackgroundRead read;
                QEventLoop loop;
                QObject::connect(&read, &BackgroundRead::ended, &loop, &QEventLoop::quit);
                // Set false by the read's done callback and again after the loop, so the till
                // stops even when that callback never runs.
                std::atomic<bool> reading{true};
                read.start<qint64>(
                    *sharedFile,
                    [job, inParts](Database& worker, ReadProgress& progress) { return job(worker, progress, inParts); },
                    [&reading](qint64&) { reading = false; });
                // The other till saves every 50 ms while the list is read, each save one
                // transaction with the program's busy time-out.
                double most = 0;
                // The other till: its own reads are exempt from the slowing, and it waits 100 ms
                // so the read is under way before the first save.
                std::thread till([&] {
                    SlowReads::exemptThisThread();
                    auto db = Database::open(*sharedFile);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    for (int n = 0; reading; ++n) {
                        QElapsedTimer t;
                        t.start();
                        try {
                            // BEGIN IMMEDIATE takes the write lock at once; on a rollback journal
                            // the COMMIT cannot finish while a reader holds its shared lock, so a
                            // long read transaction shows up as the save's wait.
                            db->exec(QStringLiteral("BEGIN IMMEDIATE"));
                            db->exec(QStringLiteral("INSERT INTO bench_saves (n) VALUES (?)"), {n});
                            db->exec(QStringLiteral("COMMIT"));
                        } catch (const DbError& error) {
                            // The busy time-out ran out: the save failed (counted as its wait).
                            std::fprintf(stderr, "  the save failed after %.0f ms: %s\n", t.nsecsElapsed() / 1e6,
                                         qPrintable(error.message()));
                            // Ends the failed save's transaction so the next BEGIN IMMEDIATE can
                            // start.
                            db->exec(QStringLiteral("ROLLBACK"));
                        }
                        // A failed save counts with the time it waited before failing.
                        most = std::max(most, t.nsecsElapsed() / 1e6);
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                });
                if (read.isRunning())
                    loop.exec();
                // The till is stopped and joined before its longest wait is read and before any
                // error is thrown, since a joinable std::thread may not be destroyed.
                reading = false;
                till.join();
                // The slowed layer is removed and the read connections dropped again before the
                // next run or entry.
                slow.reset();
                DropReadConnections();
                // The read's error is thrown only after the till and the connections are cleaned
                // up.
                if (read.lastError())
                    std::rethrow_exception(read.lastError());
                *longest = most;
            };
            e.figure = [longest] { return *longest; };
            const bool before = way.name.contains(QLatin1String("(before)"));
            // The one-transaction ways have neither ms nor ratio set, so they are only shown,
            // printed as "-"; the ways in parts are held to 2,000 ms.
            e.goal = before ? Goal{0, 0, 0, QStringLiteral("-")} : Goal{2000, 0, 0, QStringLiteral("< 2000 ms")};
            e.runs = 2;
            // No untimed first run: each of the two runs gives a figure.
            e.warmUp = false;
            b.entries.push_back(e);
        }
    }
}

}  // namespace zq::bench

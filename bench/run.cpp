// bench_run: times the program on a generated shop and prints one table.
//
//   bench_run --shop FILE [--results FILE] [--runs N] [--only TEXT]
//
// The shop file is copied into a scratch program folder first, so the
// measurements (backups, compacts, imports) never touch the original.
#include "bench.h"

#include "all_windows.h"
#include "data_module.h"
#include "db/database.h"
#include "fresh_database.h"
#include "report/report_engine.h"
#include "db/recordset.h"
#include "shell/single_instance.h"
#include "startup.h"
#include "shop_database.h"
#include "windows/tdl.h"
#include "windows/tform1.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>
#include <cstdio>
#include <ctime>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>

#include "shell/clock.h"
#include "shell/program_dir.h"

namespace zq::bench {

// ------------------------------------------------------------------ raw connection

RawConnection::RawConnection(const QString& path, const QString& key)
{
    // The C API takes UTF-8 paths. NOMUTEX puts this connection in SQLite's multi-thread mode, so
    // it must not be used from two threads at once.
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("cannot open ") + path);
    const QByteArray k = key.toUtf8();
    // SQLCipher needs the key before the first read of the file, which is why it comes before the
    // query below.
    sqlite3_key(db_, k.constData(), k.size());
    // Waits up to 5 s on locks, since the program's own connection works on the same file.
    sqlite3_busy_timeout(db_, 5000);
    // The first read checks the key, so a wrong key throws here from the constructor and not
    // during a timed run.
    query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

RawConnection::~RawConnection()
{
    // close_v2 holds the close back until statements still open are finalised.
    sqlite3_close_v2(db_);
}

namespace {

volatile qint64 sink_ = 0;  // keeps the reads of the floor from being optimised away

// Qt Int and LongLong bind as 64-bit integers and Double as a double. Every other type binds as
// its toString text, which SQLite copies (SQLITE_TRANSIENT) because the buffer dies at the end of
// the case. SQLite counts parameters from 1, hence i + 1.
void bindRaw(sqlite3_stmt* st, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
        }
    }
}

}  // namespace

// Steps at most maxRows rows (0 or less means all) and reads every column of every row, so the
// time spent fetching values counts in the floor. Returns the number of rows read.
qint64 RawConnection::query(const QString& sql, const QVariantList& params, qint64 maxRows)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(": ") + sql);
    bindRaw(st, params);
    qint64 rows = 0;
    qint64 touched = 0;
    int rc = SQLITE_DONE;
    // The row limit is tested before sqlite3_step, so hitting maxRows stops without another step;
    // rc is then still SQLITE_ROW, which counts as no error below.
    while ((maxRows <= 0 || rows < maxRows) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            // Every value read out, as a program must.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                touched += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                touched += qint64(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                // Text adds its byte length plus one, so the text pointer is fetched as well and
                // not only the length.
                touched += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
                break;
            default:
                break;
            }
        }
    }
    sink_ = touched;
    // The message is taken before finalize, and the statement is finalised before any throw, so a
    // failing statement is not kept open.
    const QString error = rc == SQLITE_DONE || rc == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        throw DbError(error + QStringLiteral(": ") + sql);
    return rows;
}

// Same as query with no row limit: any rows are read and dropped.
void RawConnection::exec(const QString& sql, const QVariantList& params)
{
    query(sql, params);
}

// Returns the columns of the first row only, or an empty list when no row comes back. NULL and
// BLOB columns become invalid QVariants.
QVariantList RawConnection::row(const QString& sql, const QVariantList& params)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), text.size(), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(": ") + sql);
    bindRaw(st, params);
    QVariantList values;
    if (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                values << QVariant(qlonglong(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                values << QVariant(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                values << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
                break;
            default:
                values << QVariant();
            }
        }
    }
    sqlite3_finalize(st);
    return values;
}

// ------------------------------------------------------------------ bench

QStringList Bench::samples(const QString& sql, int count)
{
    // Collects the first column of up to count rows as text. When there are none, the list holds
    // one empty string, so callers can take element 0 of any result.
    QStringList values;
    Statement st = db->prepare(sql);
    while (st.step() && values.size() < count)
        values << st.value(0).toString();
    if (values.isEmpty())
        values << QString();
    return values;
}

// Registers one query twice: as floor on the raw connection and as program through a RecordSet on
// the program's connection. Both sides get params(run) for the same run index.
void Bench::addQuery(const QString& name, const QString& sql, std::function<QVariantList(int run)> params, Goal goal)
{
    Entry e;
    e.name = name;
    // Captures this, so the Bench must live as long as its entries are measured.
    e.floor = [this, sql, params](int run) { raw->query(sql, params ? params(run) : QVariantList()); };
    // The rows stay loaded until the next run, as a window keeps them on screen:
    // freeing them is not part of opening.
    auto shown = std::make_shared<std::unique_ptr<RecordSet>>();
    // Measure calls before ahead of each timed program call, so freeing the rows of the previous
    // run stays outside the timing.
    e.before = [shown](int) { shown->reset(); };
    e.program = [this, sql, params, shown](int run) {
        *shown = std::make_unique<RecordSet>();
        (*shown)->openQuery(*db, sql, params ? params(run) : QVariantList());
    };
    e.goal = goal;
    entries.push_back(std::move(e));
}

namespace {

// Milliseconds with a fraction, on the monotonic clock, so wall-clock changes do not bend the
// timings.
double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Floor and program timings of one entry, in ms, one value per run.
struct Result {
    QString name;
    std::vector<double> floor, program;
    Goal goal;
    QString error;
};

// An empty list gives 0.
double Min(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Takes a copy, so sorting leaves the caller's order alone. {4,1,3,2} sorts to 1,2,3,4 and gives
// (2+3)/2 = 2.5; an odd count takes the middle value.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Fewer decimals as values grow: 250.4 shows "250", 12.34 shows "12.3", 0.1234 shows "0.123".
QString Ms(double ms)
{
    if (ms >= 100)
        return QString::number(ms, 'f', 0);
    if (ms >= 1)
        return QString::number(ms, 'f', 1);
    return QString::number(ms, 'f', 3);
}

// A goal's own text wins. Otherwise the ms bound and the ratio bound are joined, the ratio one
// only when a floor was measured: ratio 1.3 and slack 1 give "<= 1.3 x floor + 1 ms". With neither
// it prints "-".
QString GoalText(const Goal& g, bool hasFloor)
{
    if (!g.text.isEmpty())
        return g.text;
    QStringList parts;
    if (g.ms > 0)
        parts << QStringLiteral("< %1 ms").arg(g.ms);
    if (g.ratio > 0 && hasFloor)
        parts << (g.slackMs > 0 ? QStringLiteral("<= %1 x floor + %2 ms").arg(g.ratio).arg(g.slackMs)
                                : QStringLiteral("<= %1 x floor").arg(g.ratio));
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

// An error wins, and an entry with no goal that applies is "info". Otherwise the program median
// must meet every goal that applies: with a floor median of 2 ms, ratio 1.3 and slack 1, the limit
// is 3.6 ms, so 3.5 is "ok" and 3.7 is "over".
QString Verdict(const Result& r)
{
    if (!r.error.isEmpty())
        return QStringLiteral("failed");
    const bool hasFloor = !r.floor.empty();
    if (r.goal.ms <= 0 && (r.goal.ratio <= 0 || !hasFloor))
        return QStringLiteral("info");
    const double p = Median(r.program);
    bool ok = true;
    if (r.goal.ms > 0 && p > r.goal.ms)
        ok = false;
    if (r.goal.ratio > 0 && hasFloor && p > r.goal.ratio * Median(r.floor) + r.goal.slackMs)
        ok = false;
    return ok ? QStringLiteral("ok") : QStringLiteral("over");
}

Result Measure(Bench& bench, const Entry& e, int runsOverride)
{
    Result r;
    r.name = e.name;
    r.goal = e.goal;
    // A positive --runs can only lower an entry's own count: --runs 3 gives 3 runs to an entry set
    // to 10, and still 2 to one set to 2.
    const int runs = runsOverride > 0 ? std::min(runsOverride, e.runs) : e.runs;
    try {
        // The warm-up runs each side once with run index 0 and is not timed.
        if (e.warmUp) {
            if (e.before)
                e.before(0);
            if (e.floor)
                e.floor(0);
            if (e.before)
                e.before(0);
            e.program(0);
        }
        // Floor and program take turns, so both see the same machine.
        for (int i = 0; i < runs; ++i) {
            if (e.floor) {
                if (e.before)
                    e.before(i);
                const double t = NowMs();
                e.floor(i);
                r.floor.push_back(NowMs() - t);
            }
            if (e.before)
                e.before(i);
            const double t = NowMs();
            e.program(i);
            // When the entry has a figure, its value is stored in place of the wall time.
            r.program.push_back(e.figure ? e.figure() : NowMs() - t);
        }
    } catch (const std::exception& ex) {
        // Runs timed before the error stay in r, but Verdict reports the entry as failed.
        r.error = QString::fromUtf8(ex.what());
    }
    // after runs even when a run threw.
    if (e.after)
        e.after();
    Q_UNUSED(bench);
    return r;
}

// ------------------------------------------------------------------ start-up

// The child: the program's own start (main window, login dialog, login as "sa"),
// printing the moments on the monotonic clock that parent and child share.
int StartupChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle());
    const QPixmap icon(ResolvePath(QStringLiteral("log.jpg")));
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(icon));
    // When another instance holds the guard, the child exits with 3, and MeasureStartup records
    // that as a start that failed.
    SingleInstanceGuard guard(ApplicationTitle());
    if (!guard.acquired())
        return 3;
    DataModule::instance();
    RegisterAllWindows();
    double loginClicked = 0;
    // Replaces the interactive login. The dialog is shown and its events are processed before its
    // moment is printed, so the moment falls after it is on screen. Both edits are filled, the
    // click moment is stamped, and the button handler runs.
    Tform1::setLoginRunner([&loginClicked](Tdl& dialog) {
        dialog.show();
        QApplication::processEvents();
        std::printf("login-dialog %.3f\n", NowMs());
        dialog.Edit1->setText(QStringLiteral("sa"));
        dialog.Edit2->setText(QStringLiteral("806"));
        loginClicked = NowMs();
        dialog.BitBtn4Click();
        return dialog.result();
    });
    Tform1 mainWindow;
    // Exit code 4 when the main window cannot be created.
    if (!mainWindow.FormCreate())
        return 4;
    CreateStartupDialogs(&mainWindow);
    mainWindow.showMaximized();
    QApplication::processEvents();
    // Prints "name value" lines, which MeasureStartup splits on the single space.
    std::printf("login-clicked %.3f\nmain-window %.3f\n", loginClicked, NowMs());
    // The flush is needed because std::_Exit does not flush stdio buffers, and the parent would
    // get no output without it.
    std::fflush(stdout);
    // No close protocol: the run ends here without backup questions.
    std::_Exit(0);
}

// Runs the child `runs` times; returns start -> login dialog and login -> main window.
std::pair<Result, Result> MeasureStartup(const QString& self, const QString& home, int runs)
{
    // Only toDialog gets an ms goal, so toMain is reported as "info".
    Result toDialog, toMain;
    toDialog.name = QStringLiteral("start of the program -> login dialog");
    toDialog.goal.ms = 1000;
    toMain.name = QStringLiteral("login (sa) -> main window shown");
    // Runs one extra child because the first start is thrown away below.
    for (int i = 0; i < runs + 1; ++i) {
        QProcess child;
        // Points the program's home, HOME and the config folder into the scratch folder, so the
        // child uses no settings of the user who runs the bench, and it runs on the offscreen
        // platform.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELQUA_HOME"), home);
        env.insert(QStringLiteral("HOME"), home + QStringLiteral("/user"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/user/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        const double started = NowMs();
        child.start(self, {QStringLiteral("--startup-child")});
        // A child that takes more than 120 s or exits nonzero fails both results and stops the
        // loop; samples from earlier children are kept.
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            toDialog.error = toMain.error = QStringLiteral("the program did not start (exit %1): %2")
                                                .arg(child.exitCode())
                                                .arg(QString::fromUtf8(child.readAllStandardError()).left(300));
            break;
        }
        double dialog = 0, clicked = 0, main = 0;
        // A line that is missing leaves its moment at 0.
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            if (parts[0] == "login-dialog")
                dialog = parts[1].toDouble();
            else if (parts[0] == "login-clicked")
                clicked = parts[1].toDouble();
            else if (parts[0] == "main-window")
                main = parts[1].toDouble();
        }
        if (i == 0)
            continue;  // the first start fills the file cache and writes the desktop launcher
        // The dialog time counts from just before the process launch, so it includes creating the
        // process.
        toDialog.program.push_back(dialog - started);
        toMain.program.push_back(main - clicked);
    }
    return {toDialog, toMain};
}

// Uses the value of the first "model name" line, or the CPU architecture when the file cannot be
// read or has no such line.
QString CpuName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    return QSysInfo::currentCpuArchitecture();
}

// Copies folders recursively, hidden files included. Files already present at the target are left
// as they are, and the first copy that fails returns false.
bool CopyShippedFiles(const QString& from, const QString& to)
{
    QDir source(from);
    for (const QFileInfo& fi : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + fi.fileName();
        if (fi.isDir()) {
            QDir().mkpath(target);
            if (!CopyShippedFiles(fi.filePath(), target))
                return false;
        } else if (!QFile::exists(target) && !QFile::copy(fi.filePath(), target)) {
            return false;
        }
    }
    return true;
}

}  // namespace

}  // namespace zq::bench

int main(int argc, char* argv[])
{
    using namespace zq::bench;
    // Child modes are chosen before any QApplication exists, since each child creates its own.
    if (argc > 1 && QByteArray(argv[1]) == "--startup-child")
        return StartupChild(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--list-memory-child")
        return ListMemoryChild(argc, argv);

    // A platform set by the caller is kept; only an unset one becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString shop, results, only;
    int runs = 0;
    const QStringList args = app.arguments().mid(1);
    // A flag with no value gets an empty string. --runs with text that is not a number gives 0,
    // which means the default counts.
    for (int i = 0; i < args.size(); ++i) {
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (args[i] == QLatin1String("--shop"))
            shop = value, ++i;
        else if (args[i] == QLatin1String("--results"))
            results = value, ++i;
        else if (args[i] == QLatin1String("--runs"))
            runs = value.toInt(), ++i;
        else if (args[i] == QLatin1String("--only"))
            only = value, ++i;
        else {
            std::fprintf(stderr, "usage: bench_run --shop FILE [--results FILE] [--runs N] [--only TEXT]\n");
            return 2;
        }
    }
    if (shop.isEmpty() || !QFileInfo::exists(shop)) {
        std::fprintf(stderr, "bench_run: no shop file (make one with make_shop)\n");
        return 2;
    }

    // A scratch program folder with the shipped files and a copy of the shop.
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    QDir().mkpath(home.filePath(QStringLiteral("user/Desktop")));
    QDir().mkpath(home.filePath(QStringLiteral("scratch")));
    CopyShippedFiles(QStringLiteral(ZQ_SHIPPED_DIR), home.path());
    QFile::remove(home.filePath(QStringLiteral("data/.keep")));
    std::fprintf(stderr, "copying the shop ...\n");
    const QString shopFile = home.filePath(QStringLiteral("data/data.db"));
    if (!QFile::copy(shop, shopFile)) {
        std::fprintf(stderr, "bench_run: cannot copy %s\n", qPrintable(shop));
        return 1;
    }
    qputenv("ZELQUA_HOME", home.path().toUtf8());
    qputenv("HOME", home.filePath(QStringLiteral("user")).toUtf8());

    std::vector<Result> table;
    const auto wanted = [&only](const QString& name) { return only.isEmpty() || name.contains(only, Qt::CaseInsensitive); };

    // Either word brings in both start-up rows, since one child run measures both.
    if (wanted(QStringLiteral("start")) || wanted(QStringLiteral("login"))) {
        std::fprintf(stderr, "start-up ...\n");
        // Five timed starts unless --runs is given.
        auto [toDialog, toMain] = MeasureStartup(app.applicationFilePath(), home.path(), runs > 0 ? runs : 5);
        table.push_back(toDialog);
        table.push_back(toMain);
    }

    // The program's connection, opened as the login opens it, operator "000".
    zq::dm().setDatabase(zq::OpenShopDatabase());
    zq::dm().login.CurrentUserCode = QStringLiteral("000");
    zq::dm().login.CurrentUserName = QStringLiteral("sa");
    zq::dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    RawConnection raw(shopFile, zq::DefaultDatabaseKey());
    // The program's clock stands on the shop's last business day, so "this month" and
    // the reminders see the shop as its staff would that evening.
    const QDate lastDay = QDate::fromString(
        zq::dm().db().scalar(QStringLiteral("SELECT max(RQ) FROM xsd_zb")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    zq::FixedClock clock(QDateTime(lastDay.isValid() ? lastDay : QDate::currentDate(), QTime(18, 0)));
    // Reset to nullptr at the end of main, before clock goes out of scope.
    zq::Clock::setInstance(&clock);
    Bench bench;
    bench.shopFile = shopFile;
    bench.key = zq::DefaultDatabaseKey();
    bench.scratch = home.filePath(QStringLiteral("scratch"));
    bench.today = clock.today();
    bench.raw = &raw;
    bench.db = &zq::dm().db();
    // The shop's rows before the entries add their own documents.
    QString shopRows;
    {
        QStringList rows;
        for (const char* t : {"bm_sp", "kc_kcdtb", "bm_kh", "xsd_zb", "xsd_mx", "czghd_zb", "czghd_mx", "rkd_zb",
                              "rkd_mx", "xtd_zb", "skd_zb", "czd_zb", "djf_zb"}) {
            const QString name = QString::fromLatin1(t);
            rows << QStringLiteral("%1 %2").arg(name).arg(
                        zq::dm().db().scalar(QStringLiteral("SELECT count(*) FROM ") + name).toLongLong());
        }
        shopRows = rows.join(QStringLiteral(", "));
    }
    zq::RegisterAllWindows();
    try {
        AddShellEntries(bench);
        AddDocumentEntries(bench);
        AddBusinessEntries(bench);
        AddBackgroundReportEntries(bench);
        AddCompactListEntries(bench);
        AddDurabilityEntries(bench);
    } catch (const std::logic_error& e) {
        std::fprintf(stderr, "bench_run: %s\n", e.what());
        return 2;
    }

    for (const Entry& e : bench.entries) {
        if (!wanted(e.name))
            continue;
        std::fprintf(stderr, "%s ...\n", qPrintable(e.name));
        bench.db = &zq::dm().db();  // an entry may have opened the connection again
        table.push_back(Measure(bench, e, runs));
        if (!table.back().error.isEmpty())
            std::fprintf(stderr, "  failed: %s\n", qPrintable(table.back().error));
    }

    // On Linux ru_maxrss is in kilobytes, hence / 1024 below for MB. RUSAGE_CHILDREN covers only
    // children that were waited for, which here are the start-up children.
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);

    QString md;
    md += QStringLiteral("| action | floor ms (min / median) | program ms (min / median) | ratio | goal | result |\n");
    md += QStringLiteral("|---|---:|---:|---:|---|---|\n");
    int over = 0, failed = 0;
    // The ratio is median over median: a program median of 3 ms and a floor median of 2 ms give
    // "1.50".
    for (const Result& r : table) {
        const bool hasFloor = !r.floor.empty();
        const QString verdict = Verdict(r);
        over += verdict == QLatin1String("over");
        failed += verdict == QLatin1String("failed");
        md += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                  .arg(r.name,
                       hasFloor ? Ms(Min(r.floor)) + QStringLiteral(" / ") + Ms(Median(r.floor)) : QStringLiteral("-"),
                       r.program.empty() ? QStringLiteral("-")
                                         : Ms(Min(r.program)) + QStringLiteral(" / ") + Ms(Median(r.program)),
                       hasFloor && Median(r.floor) > 0 ? QString::number(Median(r.program) / Median(r.floor), 'f', 2)
                                                       : QStringLiteral("-"),
                       GoalText(r.goal, hasFloor),
                       r.error.isEmpty() ? verdict : verdict + QStringLiteral(": ") + r.error.left(120));
    }
    const QString memory = QStringLiteral("Peak memory (resident set): bench_run %1 MB, the program's start-up runs %2 MB.")
                               .arg(self.ru_maxrss / 1024)
                               .arg(children.ru_maxrss / 1024);
    std::printf("%s\n%s\n", qPrintable(md), qPrintable(memory));

    if (!results.isEmpty()) {
        QString text;
        text += QStringLiteral("# Benchmark results\n\n");
        text += QStringLiteral("Run of %1 UTC on %2 (%3 cores), Qt %4, shop file %5 (%6 MB).\n\n")
                    .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm")), CpuName())
                    .arg(QThread::idealThreadCount())
                    .arg(QString::fromLatin1(qVersion()), QFileInfo(shop).fileName())
                    .arg(QFileInfo(shop).size() / (1024 * 1024));
        text += QStringLiteral("Rows: ") + shopRows + QStringLiteral(".\n\n");
        text += QStringLiteral(
            "Each action runs several times after one untimed warm-up (the heavy ones fewer times, "
            "without warm-up); the floor is the same statements run directly on SQLCipher through its C API, "
            "reading every column of every row. Statement-bound entries are held to 1.3 x floor plus 1 ms "
            "(the call and clock overhead of sub-millisecond look-ups); entries that show a window get about "
            "50 ms of screen work on top.\n\n");
        text += md + QLatin1Char('\n') + memory + QLatin1Char('\n');
        // The notes below the table (from its first "## " heading) are written by hand
        // and stay: what is over its goal, and why.
        QFile old(results);
        if (old.open(QIODevice::ReadOnly)) {
            const QString before = QString::fromUtf8(old.readAll());
            // Everything from the first line starting "## " to the end of the old file is appended
            // after the new table.
            const qsizetype notes = before.indexOf(QStringLiteral("\n## "));
            if (notes >= 0)
                text += before.mid(notes);
            old.close();
        }
        QFile out(results);
        // Truncate replaces the whole file, so the old table is dropped and only the notes carried
        // over remain.
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(text.toUtf8());
    }
    // An entry over its goal is a figure to explain in the notes; one that could not run
    // at all fails the run.
    if (over)
        std::fprintf(stderr, "bench_run: %d entries over their goal (explained in the notes of the results)\n", over);
    if (failed)
        std::fprintf(stderr, "bench_run: %d entries failed\n", failed);
    zq::Clock::setInstance(nullptr);
    zq::dm().closeDatabase();
    // Only failed entries make the exit code 1; entries over their goal still exit with 0.
    return failed ? 1 : 0;
}

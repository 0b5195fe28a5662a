// The long lists as the shop meets them: the memory one list window holds (measured
// in a process of its own), the longest pause of the window thread while a list is
// read, and the customer picker window opening on every member.
#include "bench.h"

#include "data_module.h"
#include "db/recordset.h"
#include "document_query_form.h"
#include "query_kinds.h"
#include "shell/clock.h"
#include "shop_database.h"
#include "windows/txzkh.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace zq::bench {

namespace {

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when absent.
double StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

QDate FiveYearsBefore(const QDate& to)
{
    return to.addMonths(-60).addDays(1);
}

}  // namespace

// Opens one list window on the shop of the parent's program folder, as the parent's
// operator, reads the period to its last row and paints it; prints how far the
// resident set grew from the window's start to its peak.
int ListMemoryChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const QueryKind* kind = FindQueryKind(QString::fromUtf8(argv[2]));
    const QDate from = QDate::fromString(QString::fromUtf8(argv[3]), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromUtf8(argv[4]), Qt::ISODate);
    if (!kind || !from.isValid() || !to.isValid())
        return 2;
    dm().setDatabase(OpenShopDatabase());
    dm().login.CurrentUserCode = QStringLiteral("000");
    dm().login.CurrentUserName = QStringLiteral("sa");
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    FixedClock clock(QDateTime(to, QTime(18, 0)));
    Clock::setInstance(&clock);
    auto w = std::make_unique<DocumentQueryForm>(*kind);
    w->resize(1100, 700);
    w->show();
    QApplication::processEvents();
    w->DateTimePicker1->setDate(from);
    w->DateTimePicker2->setDate(to);
    QApplication::processEvents();
    // The peak counts from here: the window is open, the list not yet read.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const double start = StatusKb("VmRSS:");
    w->SpeedButton1Click();
    while (w->isReading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    w->repaint();
    QApplication::processEvents();
    const double peak = std::max(StatusKb("VmHWM:"), StatusKb("VmRSS:"));
    std::printf("growth %.1f\nrows %d\n", (peak - start) / 1024.0, w->ADOQuery1->totalRowCount());
    std::fflush(stdout);
    std::_Exit(0);
}

void AddCompactListEntries(Bench& b)
{
    const QDate to = b.today;
    const QDate from = FiveYearsBefore(to);

    // The 5-year sales lines: how much one open window adds to the resident set.
    {
        if (const QueryKind* kind = FindQueryKind(QStringLiteral("BB_XSDMXCX"))) {
            Entry e;
            e.name = QStringLiteral("list %1, 5 years: resident set growth of its window, MB (own process)")
                         .arg(kind->caption);
            e.goal = Goal{300, 0, 0, QStringLiteral("<= 300 MB")};
            e.runs = 1;
            e.warmUp = false;
            const QString windowClass = kind->windowClass;
            auto figure = std::make_shared<double>(0);
            e.figure = [figure] { return *figure; };
            e.program = [windowClass, from, to, figure](int) {
                *figure = [&] {
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--list-memory-child"), windowClass, from.toString(Qt::ISODate),
                             to.toString(Qt::ISODate)});
                if (!child.waitForFinished(600000) || child.exitCode() != 0)
                    throw std::runtime_error("the list's own process failed: " +
                                             child.readAllStandardError().left(300).toStdString());
                for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
                    if (line.startsWith("growth "))
                        return line.mid(7).toDouble();
                throw std::runtime_error("the list's own process printed no figure");
                }();
            };
            b.entries.push_back(e);
        }
    }

    // Every list over 5 years: the longest the window thread goes without turning to
    // its events (a 10 ms timer's longest gap) from 汇总 to the last row painted.
    for (const QueryKind& kind : QueryKinds()) {
        const QueryKind* k = &kind;
        Entry e;
        e.name = QStringLiteral("list %1, 5 years: longest pause of the window thread, ms").arg(kind.caption);
        e.goal = Goal{100, 0, 0, QStringLiteral("< 100 ms")};
        e.runs = 1;
        e.warmUp = false;
        auto figure = std::make_shared<double>(0);
        e.figure = [figure] { return *figure; };
        e.program = [k, from, to, figure](int) {
            *figure = [&] {
            auto w = std::make_unique<DocumentQueryForm>(*k);
            w->resize(1100, 700);
            w->show();
            w->DateTimePicker1->setDate(from);
            w->DateTimePicker2->setDate(to);
            if (!k->bases.isEmpty())
                w->DBComboBoxEh1->setCurrentText(k->bases.first());
            QApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            qint64 last = 0;
            qint64 longest = 0;
            QTimer tick;
            tick.setInterval(10);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const qint64 now = clock.nsecsElapsed();
                longest = std::max(longest, now - last);
                last = now;
            });
            tick.start();
            last = clock.nsecsElapsed();
            w->SpeedButton1Click();
            while (w->isReading())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            w->repaint();
            QApplication::processEvents();
            longest = std::max(longest, clock.nsecsElapsed() - last);
            tick.stop();
            return double(longest) / 1e6;
            }();
        };
        b.entries.push_back(e);
    }

    // The customer picker showing every member, as a document opens it: the set read
    // again and painted; against the same statement on the engine.
    {
        auto picker = std::make_shared<std::unique_ptr<Txzkh>>();
        const QString sql = QStringLiteral("SELECT rowid AS __rowid, * FROM bm_kh ORDER BY BM ASC");
        Entry e;
        e.name = QStringLiteral("customer picker window: shown with every customer");
        e.floor = [&b, sql](int) { b.raw->query(sql); };
        e.before = [picker](int) {
            if (!*picker)
                *picker = std::make_unique<Txzkh>();
            (*picker)->hide();
            QApplication::processEvents();
        };
        e.program = [picker](int) {
            (*picker)->show();
            (*picker)->repaint();
        };
        e.after = [picker] { picker->reset(); };
        e.goal = Goal{300, 1.3, 50, {}};
        b.entries.push_back(e);
    }
}

}  // namespace zq::bench

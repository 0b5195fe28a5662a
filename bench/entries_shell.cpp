// Subsystem 1 on the busy shop: opening the file, the look-ups every window
// makes, backup, compact, table export and import, table print.
#include "bench.h"

#include "backup.h"
#include "data_module.h"
#include "db/database.h"
#include "fresh_database.h"
#include "shell/owner_files.h"
#include "report/report_dataset.h"
#include "report/report_renderer.h"
#include "table_print.h"
#include "table_transfer.h"
#include "shop_database.h"
#include "slow_reads.h"

#include <QDir>
#include <QFile>
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace zq::bench {

namespace {

// Statement-bound: 1.3 x the engine plus the call overhead of a sub-millisecond look-up.
Goal LookUp(double ms)
{
    return Goal{ms, 1.3, 1.0, {}};
}

void RemoveFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sets the peak resident size back to the present size (Linux 4.0 and later).
bool ResetResidentPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace

void AddShellEntries(Bench& b)
{
    {
        Entry e;
        e.name = QStringLiteral("open + key of the shop file");
        e.floor = [&b](int) { RawConnection c(b.shopFile, b.key); };
        e.program = [](int) { auto db = OpenShopDatabase(); };
        e.goal = Goal{0, 1.3, 1.0, {}};
        b.entries.push_back(e);
    }

    // Look-ups: each run asks for another goods or customer of the shop.
    const QStringList codes = b.samples(QStringLiteral("SELECT BM FROM bm_sp ORDER BY rowid DESC"));
    const QStringList barcodes = b.samples(QStringLiteral("SELECT TXM FROM bm_sp ORDER BY rowid"));
    const QStringList initials = b.samples(QStringLiteral("SELECT substr(JP, 1, 2) FROM bm_sp ORDER BY rowid"));
    const QStringList words = b.samples(QStringLiteral("SELECT substr(MC, 3, 2) FROM bm_sp ORDER BY rowid"));
    const QStringList members = b.samples(QStringLiteral("SELECT BM FROM bm_kh WHERE BM <> '999' ORDER BY rowid"));
    auto one = [](const QStringList& values, const QString& prefix = {}, const QString& suffix = {}) {
        return [values, prefix, suffix](int run) {
            return QVariantList{prefix + values[run % values.size()] + suffix};
        };
    };
    b.addQuery(QStringLiteral("goods by code"), QStringLiteral("SELECT * FROM bm_sp WHERE BM = ?"), one(codes),
               LookUp(50));
    b.addQuery(QStringLiteral("goods by barcode"), QStringLiteral("SELECT * FROM bm_sp WHERE TXM = ?"), one(barcodes),
               LookUp(50));
    b.addQuery(QStringLiteral("goods by initials prefix"), QStringLiteral("SELECT * FROM bm_sp WHERE JP LIKE ?"),
               one(initials, {}, QStringLiteral("%")), LookUp(50));
    b.addQuery(QStringLiteral("goods by name contains"), QStringLiteral("SELECT * FROM bm_sp WHERE MC LIKE ?"),
               one(words, QStringLiteral("%"), QStringLiteral("%")), LookUp(50));
    b.addQuery(QStringLiteral("stock rows of a goods code"), QStringLiteral("SELECT * FROM kc_kcdtb WHERE SPBM = ?"),
               one(codes), LookUp(50));
    b.addQuery(QStringLiteral("customer by code"), QStringLiteral("select * from bm_kh where bm=?"), one(members),
               LookUp(50));
    // What the pickers load when they open on their root node: a window, so with
    // about 50 ms of screen work on top of the statement.
    b.addQuery(QStringLiteral("product picker: all goods"),
               QStringLiteral("select * from bm_sp  where LB like ? order by BM"),
               [](int) { return QVariantList{QStringLiteral("%")}; }, Goal{300, 1.3, 50.0, {}});
    b.addQuery(QStringLiteral("stock picker: every stock row on hand"),
               QStringLiteral("select k.SPBM,s.MC as SPMC,s.TXM,s.XH,s.JX,s.SCCJ,s.PZWH,k.SCPH,k.SCPH1,k.YXQZ,s.BZ,k.KCSL,"
                              "s.YJ,s.ZJ,k.CBJJ,k.KCJE,s.LSJ,s.SJ1,s.SJ2,s.SJ3,s.SJ4,s.SJ5,s.LB,s.jp from bm_sp s,kc_kcdtb k  "
                              "where (k.spbm=s.bm) and ( k.kcsl<>0) and (LB like ?) order by SPBM asc"),
               [](int) { return QVariantList{QStringLiteral("%")}; }, Goal{300, 1.3, 50.0, {}});
    b.addQuery(QStringLiteral("customer picker: every customer"), QStringLiteral("select * from bm_kh order by bm asc"),
               {}, Goal{300, 1.3, 50.0, {}});

    // Backups of a new shop's small file and of the large shop against the least any
    // checked copy costs: the file copied as it lies, synced once, and the same quick
    // check of the copy that the backup runs.
    {
        const QString smallShop = b.scratchFile(QStringLiteral("small.db"));
        RemoveFiles(smallShop);
        auto small = std::shared_ptr<Database>(CreateFreshDatabase(smallShop, b.key));
        const struct {
            QString name;
            std::shared_ptr<Database> db;
            QString file;
            Goal goal;
            QString copies;
        } shops[] = {
            {QStringLiteral("backup of a new shop's file vs plain copy + one sync + check"), small, smallShop,
             Goal{300, 0, 0, QStringLiteral("< 300 ms")}, QStringLiteral("small")},
            {QStringLiteral("backup of the large shop vs plain copy + one sync + check"), nullptr, b.shopFile,
             Goal{0, 1.5, 0, {}}, QStringLiteral("large")},
        };
        for (const auto& shop : shops) {
            const QString target = b.scratchFile(shop.copies + QStringLiteral("-timed.bak"));
            const QString plain = b.scratchFile(shop.copies + QStringLiteral("-plain.bak"));
            Entry e;
            e.name = shop.name;
            e.before = [target, plain](int) {
                RemoveFiles(target);
                RemoveFiles(plain);
            };
            e.floor = [&b, file = shop.file, plain](int) {
                if (!QFile::copy(file, plain) || !SyncToDisk(plain))
                    throw DbError(QStringLiteral("plain copy failed"));
                RawConnection copy(plain, b.key);
                if (copy.row(QStringLiteral("PRAGMA quick_check")).value(0).toString() != QLatin1String("ok"))
                    throw DbError(QStringLiteral("plain copy does not pass its check"));
            };
            e.program = [&b, db = shop.db, target](int) { BackupDatabaseTo(db ? *db : *b.db, target); };
            e.goal = shop.goal;
            e.runs = 3;
            e.warmUp = false;
            b.entries.push_back(e);
        }
    }
    // Another till of a shared file saving once every 100 ms while the large shop is
    // backed up: the longest a save waits. The backup copies in steps and lets the
    // file go between them, so a save waits at most about one step. Once as the file
    // lies on this disk, once read at 40 MB/s as from a slower share (the other till's
    // own reads at full speed, as on its own machine). On the slower share one read of
    // the whole file takes about 12 s, and the copy is one state of the file only once a
    // whole read saw no save: there the till saves as a busy counter does, a burst of
    // saves every 100 ms for 3 s, then 15 s without one (under saves that never pause
    // the backup gives up with its message and keeps the older backup).
    for (const bool slowed : {false, true}) {
        const QString name = slowed ? QStringLiteral("backup-slow-shared") : QStringLiteral("backup-shared");
        const QString shared = b.scratchFile(name + QStringLiteral(".db"));
        const QString target = b.scratchFile(name + QStringLiteral(".bak"));
        auto longestWait = std::make_shared<double>(0);
        auto saves = std::make_shared<int>(0);
        auto source = std::make_shared<std::unique_ptr<Database>>();
        auto slow = std::make_shared<std::unique_ptr<SlowReads>>();
        Entry e;
        e.name = slowed ? QStringLiteral("backup of the large shared shop read at 40 MB/s: longest save of another till meanwhile")
                        : QStringLiteral("backup of the large shared shop: longest save of another till meanwhile");
        e.before = [&b, shared, target, source, slow, slowed, name](int) {
            source->reset();
            slow->reset();
            RemoveFiles(shared);
            RemoveFiles(target);
            if (!QFile::copy(b.shopFile, shared))
                throw DbError(QStringLiteral("cannot copy the shop"));
            if (slowed)
                *slow = std::make_unique<SlowReads>(name + QStringLiteral(".db"), 40e6);
            Database::Options options;
            options.path = shared;
            options.key = b.key;
            options.shared = true;
            *source = Database::open(options);
            (*source)->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_saves (id INTEGER PRIMARY KEY, at REAL)"));
        };
        e.program = [&b, shared, target, source, longestWait, saves, slowed](int) {
            std::atomic<bool> stop{false};
            *longestWait = 0;
            *saves = 0;
            std::exception_ptr failed;
            std::thread till([&] {
                SlowReads::exemptThisThread();
                try {
                    Database::Options options;
                    options.path = shared;
                    options.key = b.key;
                    options.shared = true;
                    auto db = Database::open(options);
                    while (!stop) {
                        const auto t = std::chrono::steady_clock::now();
                        try {
                            db->exec(QStringLiteral("INSERT INTO bench_saves (at) VALUES (?)"), {double(*saves)});
                        } catch (const DbError& error) {
                            // The busy time-out ran out: the save failed (counted as its wait).
                            std::fprintf(stderr, "  a save failed: %s\n", qPrintable(error.message()));
                        }
                        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - t;
                        *longestWait = std::max(*longestWait, waited.count());
                        ++*saves;
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        if (slowed && *saves % 30 == 0)  // the burst is over: the counter is quiet
                            for (int rest = 0; rest < 150 && !stop; ++rest)
                                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                } catch (...) {
                    failed = std::current_exception();
                }
            });
            try {
                BackupDatabaseTo(**source, target);
            } catch (...) {
                stop = true;
                till.join();
                throw;
            }
            stop = true;
            till.join();
            if (failed)
                std::rethrow_exception(failed);
        };
        e.figure = [longestWait] { return *longestWait; };
        e.after = [source, slow, shared, target] {
            source->reset();
            slow->reset();
            RemoveFiles(shared);
            RemoveFiles(target);
        };
        e.goal = Goal{2000, 0, 0, QStringLiteral("< 2 s")};
        e.runs = 2;
        e.warmUp = false;
        b.entries.push_back(e);
    }
    {
        Entry e;
        e.name = QStringLiteral("compact (VACUUM)");
        e.floor = [&b](int) { b.raw->exec(QStringLiteral("VACUUM")); };
        e.program = [](int) { CompactDatabase(db(), false); };
        e.goal = Goal{0, 1.3, 0, {}};
        e.runs = 2;
        e.warmUp = false;
        b.entries.push_back(e);
    }

    // Export of the goods table and import back (replacing it), both formats.
    const QString folder = b.scratchFile(QStringLiteral("transfer"));
    QDir().mkpath(folder);
    auto onlyGoods = [&b](int) {
        b.db->exec(QStringLiteral("DELETE FROM gg_xtb WHERE MC <> ?"), {QStringLiteral("bm_sp")});
    };
    // The import's floor: the same DELETE and one bound INSERT per row, in one transaction.
    auto reinsertGoods = [&b](int) {
        std::vector<QVariantList> rows;
        QStringList columns;
        {
            Statement st = b.db->prepare(QStringLiteral("SELECT * FROM bm_sp"));
            while (st.step()) {
                if (columns.isEmpty())
                    for (int c = 0; c < st.columnCount(); ++c)
                        columns << st.columnName(c);
                QVariantList row;
                for (int c = 0; c < st.columnCount(); ++c)
                    row << st.value(c);
                rows.push_back(row);
            }
        }
        b.raw->exec(QStringLiteral("BEGIN"));
        b.raw->exec(QStringLiteral("DELETE FROM bm_sp"));
        const QByteArray sql = QStringLiteral("INSERT INTO bm_sp (%1) VALUES (%2)")
                                   .arg(columns.join(QLatin1Char(',')),
                                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(b.raw->handle(), sql.constData(), sql.size(), &st, nullptr);
        for (const QVariantList& row : rows) {
            for (int c = 0; c < row.size(); ++c) {
                const QVariant& v = row[c];
                if (v.isNull())
                    sqlite3_bind_null(st, c + 1);
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(st, c + 1, v.toDouble());
                else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                    sqlite3_bind_int64(st, c + 1, v.toLongLong());
                else {
                    const QByteArray t = v.toString().toUtf8();
                    sqlite3_bind_text(st, c + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        b.raw->exec(QStringLiteral("COMMIT"));
    };
    const struct {
        const char* label;
        TransferFormat format;
    } formats[] = {{".xlsx", TransferFormat::Excel}, {".dat", TransferFormat::Dat}};
    for (const auto& f : formats) {
        Entry e;
        e.name = QStringLiteral("export of the goods table to %1").arg(QLatin1String(f.label));
        e.before = onlyGoods;
        const TransferFormat format = f.format;
        e.program = [&b, folder, format](int) {
            const TransferOutcome o = ExportTables(*b.db, folder, format);
            if (!o.ok)
                throw DbError(o.error);
        };
        e.runs = 3;
        b.entries.push_back(e);
    }
    for (const auto& f : formats) {
        Entry e;
        e.name = QStringLiteral("import of the goods table from %1 (replace)").arg(QLatin1String(f.label));
        e.before = onlyGoods;
        e.floor = reinsertGoods;
        const TransferFormat format = f.format;
        e.program = [&b, folder, format](int) {
            const TransferOutcome o = ImportTables(*b.db, folder, format, ImportMode::Replace);
            if (!o.ok)
                throw DbError(o.error);
        };
        e.goal = Goal{0, 0, 0, QStringLiteral("- (reads the file)")};
        e.runs = 3;
        b.entries.push_back(e);
    }

    {
        Entry e;
        e.name = QStringLiteral("table print of 10,000 sales to PDF");
        const QString pdf = b.scratchFile(QStringLiteral("table.pdf"));
        e.program = [&b, pdf](int) {
            const auto data = report::QueryDataSet(
                *b.db, QStringLiteral("SELECT ID, RQ, KHMC, JBR, ZSL, ZJE, SS, QK, SH FROM xsd_zb ORDER BY ID DESC LIMIT ?"),
                {10000});
            const report::ReportDocument doc =
                LayoutTablePrint(QStringLiteral("销售单列表"), QString(), QString(), *data, 9, true);
            QString error;
            if (!report::WritePdf(doc, pdf, &error))
                throw DbError(error);
        };
        e.runs = 3;
        b.entries.push_back(e);
    }

    // A table of a million rows out to a file and back in: the rows pass one at a time,
    // so the resident size grows by a bounded amount, whatever the table's length. The
    // peak is set back before the run and its growth is checked after it.
    {
        constexpr int kRows = 1000000;
        constexpr qint64 kBoundMb = 256;
        const QString bigFolder = b.scratchFile(QStringLiteral("transfer-million"));
        QDir().mkpath(bigFolder);
        auto onlyTheBigTable = [&b](int) {
            if (!b.db->tableExists(QStringLiteral("bench_million"))) {
                b.db->exec(QStringLiteral("CREATE TABLE bench_million (BM TEXT, MC TEXT, SL INTEGER, JE REAL, RQ TEXT)"));
                b.db->exec(QStringLiteral(
                               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                               "INSERT INTO bench_million SELECT printf('%07d', x), '婚纱礼服' || x, x % 100, "
                               "(x % 100000) / 100.0, date('2020-01-01', '+' || (x % 2000) || ' days') FROM c"),
                           {kRows});
            }
            b.db->exec(QStringLiteral("DELETE FROM gg_xtb"));
            b.db->exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES (?, ?, ?)"),
                       {QStringLiteral("bench_million"), QStringLiteral("百万行"), QStringLiteral("F")});
        };
        const struct {
            const char* label;
            TransferFormat format;
        } bigFormats[] = {{".xlsx", TransferFormat::Excel}, {".dat", TransferFormat::Dat}};
        for (const auto& f : bigFormats) {
            Entry e;
            e.name = QStringLiteral("export and import (replace) of a 1,000,000-row table, %1").arg(QLatin1String(f.label));
            e.before = onlyTheBigTable;
            const TransferFormat format = f.format;
            e.program = [&b, bigFolder, format, label = QString::fromLatin1(f.label)](int) {
                if (!ResetResidentPeak())
                    throw DbError(QStringLiteral("the peak resident size cannot be reset here"));
                const qint64 startKb = StatusKb("VmRSS");
                TransferOutcome o = ExportTables(*b.db, bigFolder, format);
                if (o.ok)
                    o = ImportTables(*b.db, bigFolder, format, ImportMode::Replace);
                if (!o.ok)
                    throw DbError(o.error);
                if (b.db->scalar(QStringLiteral("SELECT count(*) FROM bench_million")).toInt() != kRows)
                    throw DbError(QStringLiteral("rows were lost on the way"));
                const qint64 growthMb = (StatusKb("VmHWM") - startKb) / 1024;
                std::fprintf(stderr, "  %s: resident size grew by %lld MB at its peak\n", qPrintable(label),
                             static_cast<long long>(growthMb));
                if (growthMb > kBoundMb)
                    throw DbError(QStringLiteral("resident size grew by %1 MB").arg(growthMb));
            };
            e.goal = Goal{0, 0, 0, QStringLiteral("peak resident growth <= %1 MB (else failed)").arg(kBoundMb)};
            e.runs = 1;
            e.warmUp = false;
            b.entries.push_back(e);
        }
        // The last entry puts the shop's list back as the goods entries left it.
        b.entries.back().after = [&b] {
            b.db->exec(QStringLiteral("DROP TABLE IF EXISTS bench_million"));
            b.db->exec(QStringLiteral("DELETE FROM gg_xtb"));
            b.db->exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES (?, ?, ?)"),
                       {QStringLiteral("bm_sp"), QStringLiteral("商品"), QStringLiteral("F")});
        };
    }
}

}  // namespace zq::bench

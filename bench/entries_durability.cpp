// What it costs that a confirmed write survives a power cut on a file shared by
// several tills: the same approval on the same shared file, once with the full sync
// alone (the folder not synced after the journal goes: the last approval could come
// back undone) and once as the program opens a shared file.
#include "bench.h"

#include "db/database.h"
#include "document_store.h"
#include "fresh_database.h"
#include "purchase_rules.h"
#include "windows/trkd.h"

#include <QFile>
#include <memory>

namespace zq::bench {

void AddDurabilityEntries(Bench& b)
{
    const QString file = b.scratchFile(QStringLiteral("approval-shared.db"));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
    {
        auto made = CreateFreshDatabase(file, b.key);
        Transaction tx(*made);
        made->exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, LB) VALUES ('B0001', '婚纱礼服', '01')"));
        made->exec(QStringLiteral("INSERT INTO rkd_zb (ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SF, QK, HK, SH) "
                                  "VALUES ('RK0001', ?, '001', '通用供货商', 'sa', 'sa', 3, 300, 300, 0, 0, 'F')"),
                   {b.today.toString(QStringLiteral("yyyy-MM-dd"))});
        for (const char* size : {"S", "M", "L"})
            made->exec(QStringLiteral("INSERT INTO rkd_mx (ID, SPBM, SPMC, SCPH, SCPH1, SL, DJ, JE) "
                                      "VALUES ('RK0001', 'B0001', '婚纱礼服', '白', ?, 1, 100, 100)"),
                       {QString::fromLatin1(size)});
        tx.commit();
    }
    Database::Options options;
    options.path = file;
    options.key = b.key;
    options.shared = true;
    // Two tills on the file: the program's, and one with the full sync alone.
    std::shared_ptr<Database> program(Database::open(options));
    std::shared_ptr<Database> fullOnly(Database::open(options));
    fullOnly->exec(QStringLiteral("PRAGMA synchronous=FULL"));
    auto approve = std::make_shared<bool>(false);
    auto run = [approve](Database& db) {
        *approve = !*approve;
        ApprovalContext context{db, Trkd::Kind().tables, QStringLiteral("RK0001"), *approve, {}};
        RunApproval(db, ApprovePurchaseReceipt, context, {});
    };
    Entry e;
    e.name = QStringLiteral("approve / cancel a 3-line purchase receipt on a shared file: synchronous FULL (floor) vs EXTRA");
    e.floor = [run, fullOnly](int) { run(*fullOnly); };
    e.program = [run, program](int) { run(*program); };
    // One more sync (of the folder) per commit: the commit's own syncs stay the larger part.
    e.goal = Goal{0, 1.5, 1.0, QStringLiteral("< 1.5 x FULL + 1 ms")};
    e.runs = 20;
    b.entries.push_back(e);
}

}  // namespace zq::bench

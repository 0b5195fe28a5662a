#pragma once
// The benchmark table: each entry is one action of the program on the
// generated shop, timed against its floor, the same statements run directly
// on the engine. Adding an entry is adding a row in one of the Add*Entries
// functions: a name, the floor, the program's action and the goal.
#include "scratch_names.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace zq {
class Database;
}

namespace zq::bench {

// What an entry is held to. ok when the median is within `ms` (when set) and,
// where a floor exists, within ratio x floor + slackMs (when ratio is set).
struct Goal {
    double ms = 0;
    double ratio = 0;
    double slackMs = 0;
    QString text;  // as printed; empty: made from the figures
};

// Run number (0, 1, ...) so that each run can look up another code or document.
using Action = std::function<void(int run)>;

struct Entry {
    QString name;
    Action floor;     // empty: no floor
    Action program;
    Goal goal;
    int runs = 5;
    bool warmUp = true;  // one untimed run of each side first
    Action before;       // untimed, before every run of either side
    std::function<void()> after;  // untimed, once the runs are done
    // When set, each run's figure (ms) is what it returns after the program ran, not
    // the program's time (the longest wait of the window thread, say).
    std::function<double()> figure;
};

// A second, plain connection to the shop's file for the floors.
class RawConnection {
public:
    RawConnection(const QString& path, const QString& key);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    sqlite3* handle() const { return db_; }
    // Prepares, binds, steps every row (at most maxRows when > 0) reading every
    // column, finalizes. Returns the rows.
    qint64 query(const QString& sql, const QVariantList& params = {}, qint64 maxRows = 0);
    void exec(const QString& sql, const QVariantList& params = {});
    // The first row's values (empty when there is none).
    QVariantList row(const QString& sql, const QVariantList& params = {});

private:
    sqlite3* db_ = nullptr;
};

// Everything the entries need: the program's connection (the data module's,
// opened by the program's own routine), the raw one, a scratch folder and
// sample values from the shop.
struct Bench {
    QString shopFile;      // the copy in the program folder
    QString key;
    QString scratch;       // a folder for backups, exports, PDFs
    ScratchNames scratchNames;
    // The path of a file or folder in the scratch folder that one entry alone uses
    // (a second claim of the name throws std::logic_error).
    QString scratchFile(const QString& name) { return scratch + QLatin1Char('/') + scratchNames.claim(name); }
    QDate today;           // the shop's last business day: the program's clock stands there
    RawConnection* raw = nullptr;
    Database* db = nullptr;
    std::vector<Entry> entries;
    // Windows the entries keep open between runs (closed before the application ends).
    std::map<QString, std::unique_ptr<QWidget>> windows;

    // Sample values, one per run: SELECT's first column, from the shop itself.
    QStringList samples(const QString& sql, int count = 20);

    // An entry whose floor and program run the same SELECT: directly on the
    // engine, and through the program's data layer (RecordSet, as the windows do).
    void addQuery(const QString& name, const QString& sql, std::function<QVariantList(int run)> params, Goal goal);
};

// Subsystem 1 and the look-ups every window makes.
void AddShellEntries(Bench& bench);
// Documents: opening, approvals, the windows that load big tables, as their code exists.
void AddDocumentEntries(Bench& bench);
// Lists, reports and reminders, as their code exists.
void AddBusinessEntries(Bench& bench);
// The reports through their windows (time to the result, longest wait of the window
// thread) and the ways of reading the five-year sales ranking.
void AddBackgroundReportEntries(Bench& bench);
// A confirmed write on a shared file: the sync that keeps it through a power cut.
void AddDurabilityEntries(Bench& bench);
// The long lists' memory, pauses of the window thread and pickers.
void AddCompactListEntries(Bench& bench);
// The child process of a list memory entry: `bench_run --list-memory-child CLASS FROM TO`.
int ListMemoryChild(int argc, char* argv[]);

}  // namespace zq::bench

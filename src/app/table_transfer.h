#pragma once
// Export and import of the tables listed in gg_xtb, one file per table.
#include <QString>
#include <QStringList>
#include <functional>

namespace zq {

class Database;

enum class TransferFormat { Excel, Dat };
enum class ImportMode { Append, Replace };

struct TransferOutcome {
    bool ok = true;
    QString error;  // the reason, when not ok
};

// Table names of gg_xtb in table order (the runs check that each is a table).
QStringList TransferTableNames(Database& db);
// Clears the selection flag (XZ = "F") of every listed table.
void ClearTransferSelection(Database& db);
// The file of one table in the folder ("<folder>/<table>.dat" or ".xlsx"; for an
// import, an older ".xls" of that name when there is no ".xlsx").
QString TransferFile(const QString& folder, const QString& table, TransferFormat format, bool forImport);

// Told the 1-based number of the table at its start (rows 0) and, every thousand
// rows, how many of its rows are done.
using TransferProgress = std::function<void(int table, qint64 rows)>;

// Each table is one step. The run stops at the first error. Tables pass through
// a row at a time, never held whole. A table's import is one transaction, so a
// failing table is left exactly as it was; every value is checked against its
// column's type, and an error names the table, the row as the file numbers it
// (the sheet's own row, the ".dat" file's row) and the column.
TransferOutcome ExportTables(Database& db, const QString& folder, TransferFormat format,
                             const TransferProgress& progress = {});
TransferOutcome ImportTables(Database& db, const QString& folder, TransferFormat format, ImportMode mode,
                             const TransferProgress& progress = {});

}  // namespace zq

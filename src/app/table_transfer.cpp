#include "table_transfer.h"

#include "db/database.h"
#include "office/table_files.h"
#include "office/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <optional>

namespace zq {

namespace {

// Rows between two reports of a table's progress.
constexpr qint64 kRowsPerReport = 1000;

QString quoted(const QString& identifier)
{
    return Database::quoteIdentifier(identifier);
}

struct ColumnInfo {
    QStringList names;
    QStringList types;
    QVariantList emptyValues;  // what an empty cell becomes: the default of a NOT NULL column, else null
};

// The value of a default that is a plain literal (0, 1.5, 'F'); null for anything else.
QVariant literalDefault(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return {};
}

// Columns that never leave the database in a file nor come into it from one: the
// operators' password hashes and remembered-login tokens. An import keeps those of
// the rows it replaces, found by the key column.
struct Secrets {
    QString key;
    QStringList columns;
};

Secrets secretsOf(const QString& table)
{
    if (table.compare(QLatin1String("bm_yg"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("BM"), {QStringLiteral("MM"), QStringLiteral("DLLP")}};
    return {};
}

ColumnInfo tableColumns(Database& db, const QString& table)
{
    ColumnInfo info;
    const QStringList secret = secretsOf(table).columns;
    Statement st = db.prepare(QStringLiteral("PRAGMA table_info(") + quoted(table) + QLatin1Char(')'));
    while (st.step()) {
        if (secret.contains(st.value(1).toString(), Qt::CaseInsensitive))
            continue;
        info.names << st.value(1).toString();
        info.types << st.value(2).toString();
        // A money or quantity column that must not be empty counts an empty cell as its default (0).
        info.emptyValues << (st.value(3).toInt() != 0 && !st.isNull(4) ? literalDefault(st.value(4).toString())
                                                                        : QVariant());
    }
    return info;
}

// Writes the table row by row as it is read; a read transaction keeps the rows the
// file announces and the rows it gets the same.
void exportTable(Database& db, const QString& table, const QString& file, TransferFormat format,
                 const TransferProgress& progress, int tableNumber)
{
    const ColumnInfo columns = tableColumns(db, table);
    Transaction tx(db);
    QStringList selected;
    for (const QString& name : columns.names)
        selected << quoted(name);
    Statement st = db.prepare(QStringLiteral("SELECT ") + selected.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                              + quoted(table) + QStringLiteral(" ORDER BY rowid"));
    std::optional<DatFileWriter> dat;
    std::optional<SheetFileWriter> sheet;
    if (format == TransferFormat::Dat) {
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted(table)).toLongLong();
        dat.emplace(file, table, columns.names, columns.types, rows);
    } else {
        sheet.emplace(file, columns.names);
    }
    QVariantList row;
    qint64 done = 0;
    while (st.step()) {
        row.clear();
        for (int c = 0; c < st.columnCount(); ++c)
            row << st.value(c);
        if (dat)
            dat->write(row);
        else
            sheet->write(row);
        if (++done % kRowsPerReport == 0 && progress)
            progress(tableNumber, done);
    }
    if (dat)
        dat->finish();
    else
        sheet->finish();
    tx.commit();
}

// A number read from a sheet into a text column keeps its plain form ("1", not "1.0").
// Larger figures than any shop's amounts, and still exact to the cent.
constexpr double kLargestFigure = 1e12;
// Whole numbers a 64-bit column holds, as doubles: [-2^63, 2^63).
constexpr double kIntegerBound = 9223372036854775808.0;

bool isEmptyValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

QString shown(const QVariant& value)
{
    return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17) : value.toString();
}

QVariant forIntegerColumn(const QVariant& value)
{
    if (isEmptyValue(value))
        return QVariant();
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d) && std::floor(d) == d && std::fabs(d) < kIntegerBound)
            return static_cast<qlonglong>(d);
        break;
    }
    default: {
        const double d = value.toDouble(&ok);
        if (ok && std::isfinite(d) && std::floor(d) == d && std::fabs(d) < kIntegerBound)
            return static_cast<qlonglong>(d);
        break;
    }
    }
    throw TableFileError(QStringLiteral("不是整数：") + shown(value));
}

QVariant forRealColumn(const QVariant& value)
{
    // Money, quantities and points must be figures the program can count with.
    if (isEmptyValue(value))
        return QVariant();
    bool ok = false;
    const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                           : value.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > kLargestFigure)
        throw TableFileError(QStringLiteral("数值不正确：") + shown(value));
    return d;
}

QVariant forTextColumn(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qlonglong>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return value;
}

// The value as the column's declared type takes it (the engine's own affinity
// rules: INT first, then TEXT, then REAL); a value that does not fit is refused.
QVariant forColumn(const QVariant& value, const QString& type)
{
    if (type.contains(QLatin1String("INT"), Qt::CaseInsensitive))
        return forIntegerColumn(value);
    if (type.contains(QLatin1String("CHAR"), Qt::CaseInsensitive) ||
        type.contains(QLatin1String("CLOB"), Qt::CaseInsensitive) ||
        type.contains(QLatin1String("TEXT"), Qt::CaseInsensitive))
        return forTextColumn(value);
    if (type.contains(QLatin1String("REAL"), Qt::CaseInsensitive) ||
        type.contains(QLatin1String("FLOA"), Qt::CaseInsensitive) ||
        type.contains(QLatin1String("DOUB"), Qt::CaseInsensitive) ||
        type.contains(QLatin1String("NUM"), Qt::CaseInsensitive) ||
        type.contains(QLatin1String("DEC"), Qt::CaseInsensitive))
        return forRealColumn(value);
    return value;
}

// The rows of one file, a row at a time: the values of `names` in that order, and
// the row's number in the file (a sheet's own row number, a ".dat" file's row count).
struct RowSource {
    QStringList names;
    std::function<bool(QVariantList* values, qint64* number)> next;
};

void importTable(Database& db, const QString& table, const RowSource& source, ImportMode mode,
                 const TransferProgress& progress, int tableNumber)
{
    const ColumnInfo columns = tableColumns(db, table);
    // Only columns the table has are copied, matched without case.
    QList<int> sourceIndex;
    QStringList targetColumns;
    QStringList targetTypes;
    QVariantList emptyValues;
    for (int i = 0; i < source.names.size(); ++i) {
        for (int n = 0; n < columns.names.size(); ++n) {
            if (columns.names.at(n).compare(source.names.at(i), Qt::CaseInsensitive) == 0 &&
                !targetColumns.contains(columns.names.at(n))) {
                sourceIndex << i;
                targetColumns << columns.names.at(n);
                targetTypes << columns.types.at(n);
                emptyValues << columns.emptyValues.at(n);
                break;
            }
        }
    }

    // The whole table is one transaction: a file that fails anywhere leaves it as it was.
    Transaction tx(db);
    const Secrets secrets = secretsOf(table);
    QList<QVariantList> keptSecrets;  // key, then the secret columns
    if (mode == ImportMode::Replace && !secrets.columns.isEmpty()) {
        QStringList names{quoted(secrets.key)};
        for (const QString& c : secrets.columns)
            names << quoted(c);
        Statement kept = db.prepare(QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                                    + quoted(table));
        while (kept.step()) {
            QVariantList values;
            for (int c = 0; c < kept.columnCount(); ++c)
                values << kept.value(c);
            keptSecrets << values;
        }
    }
    if (mode == ImportMode::Replace)
        db.exec(QStringLiteral("DELETE FROM ") + quoted(table));
    if (!targetColumns.isEmpty()) {
        QStringList quotedColumns;
        for (const QString& c : targetColumns)
            quotedColumns << quoted(c);
        Statement insert = db.prepare(QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") +
                                      quotedColumns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                      QStringList(targetColumns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                                      QLatin1Char(')'));
        QVariantList row;
        qint64 number = 0;
        qint64 done = 0;
        while (source.next(&row, &number)) {
            insert.reset();
            for (int k = 0; k < sourceIndex.size(); ++k) {
                const int i = sourceIndex.at(k);
                try {
                    const QVariant value = i < row.size() ? forColumn(row.at(i), targetTypes.at(k)) : QVariant();
                    insert.bind(k + 1, value.isNull() ? emptyValues.at(k) : value);
                } catch (const TableFileError& e) {
                    throw TableFileError(
                        QStringLiteral("%1 表第 %2 行“%3”%4").arg(table).arg(number).arg(targetColumns.at(k), e.message()));
                }
            }
            try {
                insert.exec();
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("%1 表第 %2 行：%3").arg(table).arg(number).arg(e.message()), e.code());
            }
            if (++done % kRowsPerReport == 0 && progress)
                progress(tableNumber, done);
        }
    } else {
        QVariantList row;
        qint64 number = 0;
        while (source.next(&row, &number)) {
        }
    }
    if (!keptSecrets.isEmpty()) {
        QStringList assignments;
        for (const QString& c : secrets.columns)
            assignments << quoted(c) + QStringLiteral(" = ?");
        Statement restore = db.prepare(QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ")
                                       + assignments.join(QLatin1Char(',')) + QStringLiteral(" WHERE ")
                                       + quoted(secrets.key) + QStringLiteral(" = ?"));
        for (const QVariantList& values : keptSecrets) {
            restore.reset();
            for (int c = 1; c < values.size(); ++c)
                restore.bind(c, values.at(c));
            restore.bind(int(values.size()), values.first());
            restore.exec();
        }
    }
    tx.commit();
}

void importDat(Database& db, const QString& table, const QString& file, ImportMode mode,
               const TransferProgress& progress, int tableNumber)
{
    DatFileReader reader(file);
    qint64 rows = 0;
    RowSource source{reader.columns(), [&reader, &rows](QVariantList* values, qint64* number) {
                         if (!reader.next(values))
                             return false;
                         *number = ++rows;
                         return true;
                     }};
    importTable(db, table, source, mode, progress, tableNumber);
}

// The first row with cells is the header of column names; only the columns the
// table has are read from the rows below it. A row without a value in any of them
// is no record.
void importSheet(Database& db, const QString& table, const QString& file, ImportMode mode,
                 const TransferProgress& progress, int tableNumber)
{
    SheetReader reader(file, QStringLiteral("sheet1"));
    SheetRow header;
    if (!reader.next(&header)) {  // an empty sheet: no rows (a replacing import empties the table)
        importTable(db, table, RowSource{{}, [](QVariantList*, qint64*) { return false; }}, mode, progress,
                    tableNumber);
        return;
    }
    const ColumnInfo columns = tableColumns(db, table);
    QList<int> kept;
    QStringList names;
    for (const auto& [column, value] : header.cells) {
        const QString name = value.toString().trimmed();
        if (!columns.names.contains(name, Qt::CaseInsensitive) || names.contains(name, Qt::CaseInsensitive))
            continue;
        kept << column;
        names << name;
    }
    reader.keepColumns(kept.isEmpty() ? QList<int>{-1} : kept);
    SheetRow row;
    RowSource source{names, [&](QVariantList* values, qint64* number) {
                         while (reader.next(&row)) {
                             values->fill(QVariant(), kept.size());
                             for (const auto& [column, value] : row.cells)
                                 (*values)[kept.indexOf(column)] = value;
                             *number = row.number;
                             return true;
                         }
                         return false;
                     }};
    importTable(db, table, source, mode, progress, tableNumber);
}

}  // namespace

QStringList TransferTableNames(Database& db)
{
    QStringList names;
    Statement st = db.prepare(QStringLiteral("SELECT MC FROM gg_xtb ORDER BY rowid"));
    while (st.step()) {
        const QString name = st.value(0).toString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void ClearTransferSelection(Database& db)
{
    db.exec(QStringLiteral("UPDATE gg_xtb SET XZ = ?"), {QStringLiteral("F")});
}

QString TransferFile(const QString& folder, const QString& table, TransferFormat format, bool forImport)
{
    const QString base = QDir(folder).filePath(table);
    if (format == TransferFormat::Dat)
        return base + QStringLiteral(".dat");
    if (forImport && !QFileInfo::exists(base + QStringLiteral(".xlsx")) && QFileInfo::exists(base + QStringLiteral(".xls")))
        return base + QStringLiteral(".xls");
    return base + QStringLiteral(".xlsx");
}

TransferOutcome ExportTables(Database& db, const QString& folder, TransferFormat format,
                             const TransferProgress& progress)
{
    TransferOutcome outcome;
    try {
        if (!QFileInfo(folder).isDir())
            throw TableFileError(QStringLiteral("文件夹不存在：") + folder);
        const QStringList tables = TransferTableNames(db);
        for (int i = 0; i < tables.size(); ++i) {
            if (progress)
                progress(i + 1, 0);
            const QString& table = tables.at(i);
            if (!db.tableExists(table))
                throw TableFileError(QStringLiteral("数据表不存在：") + table);
            const QString file = TransferFile(folder, table, format, false);
            QFile::remove(file);
            exportTable(db, table, file, format, progress, i + 1);
        }
    } catch (const DbError& e) {
        outcome = {false, e.message()};
    } catch (const TableFileError& e) {
        outcome = {false, e.message()};
    }
    return outcome;
}

TransferOutcome ImportTables(Database& db, const QString& folder, TransferFormat format, ImportMode mode,
                             const TransferProgress& progress)
{
    TransferOutcome outcome;
    try {
        const QStringList tables = TransferTableNames(db);
        for (int i = 0; i < tables.size(); ++i) {
            if (progress)
                progress(i + 1, 0);
            const QString& table = tables.at(i);
            const QString file = TransferFile(folder, table, format, true);
            if (!QFileInfo::exists(file))
                continue;  // folders may hold files for only some tables
            if (!db.tableExists(table))
                throw TableFileError(QStringLiteral("数据表不存在：") + table);
            if (format == TransferFormat::Dat)
                importDat(db, table, file, mode, progress, i + 1);
            else
                importSheet(db, table, file, mode, progress, i + 1);
        }
    } catch (const DbError& e) {
        outcome = {false, e.message()};
    } catch (const TableFileError& e) {
        outcome = {false, e.message()};
    } catch (const WorkbookError& e) {
        outcome = {false, e.message()};
    }
    return outcome;
}

}  // namespace zq

#include "table_transfer.h"

#include "db/database.h"
#include "office/table_files.h"
#include "office/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace zq {

namespace {

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

TableData readTable(Database& db, const QString& table)
{
    TableData data;
    data.table = table;
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(") + quoted(table) + QLatin1Char(')'));
    while (info.step()) {
        data.columns << info.value(1).toString();
        data.types << info.value(2).toString();
    }
    Statement st = db.prepare(QStringLiteral("SELECT * FROM ") + quoted(table) + QStringLiteral(" ORDER BY rowid"));
    while (st.step()) {
        QVariantList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row << st.value(c);
        data.rows << row;
    }
    return data;
}

TableData readSheet(const QString& path, const QString& table)
{
    TableData data;
    data.table = table;
    QList<QVariantList> rows = ReadWorkbookSheet(path, QStringLiteral("sheet1"));
    if (rows.isEmpty())
        return data;
    for (const QVariant& v : rows.takeFirst())
        data.columns << v.toString();
    data.rows = rows;
    return data;
}

// A number read from a sheet into a text column keeps its plain form ("1", not "1.0").
// Larger figures than any shop's amounts, and still exact to the cent.
constexpr double kLargestFigure = 1e12;

QVariant forColumn(const QVariant& value, const QString& type)
{
    if (value.typeId() == QMetaType::Double && type.contains(QLatin1String("TEXT"), Qt::CaseInsensitive)) {
        const double d = value.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qlonglong>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    // Money, quantities and points must be figures the program can count with.
    if (type.contains(QLatin1String("REAL"), Qt::CaseInsensitive) && !(value.isNull() || !value.isValid())) {
        bool ok = false;
        const QString text = value.toString().trimmed();
        const double d = value.typeId() == QMetaType::QString ? text.toDouble(&ok) : value.toDouble(&ok);
        if (text.isEmpty())
            return QVariant();
        if (!ok || !std::isfinite(d) || std::fabs(d) > kLargestFigure)
            throw TableFileError(QStringLiteral("数值不正确：") + text);
        return d;
    }
    return value;
}

void importTable(Database& db, const QString& table, const TableData& source, ImportMode mode)
{
    // Only columns the table has are copied, matched without case.
    QStringList names;
    QStringList types;
    {
        Statement info = db.prepare(QStringLiteral("PRAGMA table_info(") + quoted(table) + QLatin1Char(')'));
        while (info.step()) {
            names << info.value(1).toString();
            types << info.value(2).toString();
        }
    }
    QList<int> sourceIndex;
    QStringList targetColumns;
    QStringList targetTypes;
    for (int i = 0; i < source.columns.size(); ++i) {
        for (int n = 0; n < names.size(); ++n) {
            if (names.at(n).compare(source.columns.at(i), Qt::CaseInsensitive) == 0 &&
                !targetColumns.contains(names.at(n))) {
                sourceIndex << i;
                targetColumns << names.at(n);
                targetTypes << types.at(n);
                break;
            }
        }
    }

    Transaction tx(db);
    if (mode == ImportMode::Replace)
        db.exec(QStringLiteral("DELETE FROM ") + quoted(table));
    if (!targetColumns.isEmpty()) {
        QStringList quotedColumns;
        for (const QString& c : targetColumns)
            quotedColumns << quoted(c);
        const QString sql = QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") +
                            quotedColumns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                            QStringList(targetColumns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        Statement insert = db.prepare(sql);
        for (const QVariantList& row : source.rows) {
            insert.reset();
            for (int k = 0; k < sourceIndex.size(); ++k) {
                const int i = sourceIndex.at(k);
                try {
                    insert.bind(k + 1, i < row.size() ? forColumn(row.at(i), targetTypes.at(k)) : QVariant());
                } catch (const TableFileError& e) {
                    throw TableFileError(QStringLiteral("%1 表第 %2 行“%3”%4")
                                             .arg(table)
                                             .arg(&row - source.rows.constData() + 1)
                                             .arg(targetColumns.at(k), e.message()));
                }
            }
            insert.exec();
        }
    }
    tx.commit();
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
                             const std::function<void(int)>& progress)
{
    TransferOutcome outcome;
    try {
        if (!QFileInfo(folder).isDir())
            throw TableFileError(QStringLiteral("文件夹不存在：") + folder);
        const QStringList tables = TransferTableNames(db);
        for (int i = 0; i < tables.size(); ++i) {
            if (progress)
                progress(i + 1);
            const QString& table = tables.at(i);
            if (!db.tableExists(table))
                throw TableFileError(QStringLiteral("数据表不存在：") + table);
            const QString file = TransferFile(folder, table, format, false);
            QFile::remove(file);
            const TableData data = readTable(db, table);
            if (format == TransferFormat::Dat)
                WriteDatFile(file, data);
            else
                WriteSheetFile(file, data);
        }
    } catch (const DbError& e) {
        outcome = {false, e.message()};
    } catch (const TableFileError& e) {
        outcome = {false, e.message()};
    }
    return outcome;
}

TransferOutcome ImportTables(Database& db, const QString& folder, TransferFormat format, ImportMode mode,
                             const std::function<void(int)>& progress)
{
    TransferOutcome outcome;
    try {
        const QStringList tables = TransferTableNames(db);
        for (int i = 0; i < tables.size(); ++i) {
            if (progress)
                progress(i + 1);
            const QString& table = tables.at(i);
            const QString file = TransferFile(folder, table, format, true);
            if (!QFileInfo::exists(file))
                continue;  // folders may hold files for only some tables
            if (!db.tableExists(table))
                throw TableFileError(QStringLiteral("数据表不存在：") + table);
            // The file is read whole before the table is touched.
            const TableData data = format == TransferFormat::Dat ? ReadDatFile(file) : readSheet(file, table);
            importTable(db, table, data, mode);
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

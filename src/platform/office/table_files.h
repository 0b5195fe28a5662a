#pragma once
// Files that hold one table each: our own self-describing ".dat" (UTF-8 JSON
// lines: a header with the table's columns and types, then one array per row)
// and a plain workbook sheet (a header row of column names, then the rows).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

namespace zq {

class TableFileError : public std::runtime_error {
public:
    explicit TableFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct TableData {
    QString table;
    QStringList columns;
    QStringList types;  // declared types, one per column (may be empty)
    QList<QVariantList> rows;
};

// Writes atomically (a temporary file renamed into place). Throws TableFileError.
void WriteDatFile(const QString& path, const TableData& data);
TableData ReadDatFile(const QString& path);
// One sheet named "sheet1" with a header row of column names.
void WriteSheetFile(const QString& path, const TableData& data);

}  // namespace zq

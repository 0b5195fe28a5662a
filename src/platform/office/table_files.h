#pragma once
// Files that hold one table each: our own self-describing ".dat" (UTF-8 JSON
// lines: a header with the table's columns and types, then one array per row)
// and a plain workbook sheet (a header row of column names, then the rows).
// Both are written and read a row at a time, so a table of any size passes
// through without being held whole.
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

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

// Writes a ".dat" file: the header at once, then the rows; finish() puts the file in
// place (a temporary file renamed over the old one). The number of rows is part of
// the header, so a file cut short is recognised. Throws TableFileError.
class DatFileWriter {
public:
    DatFileWriter(const QString& path, const QString& table, const QStringList& columns, const QStringList& types,
                  qint64 rows);
    void write(const QVariantList& row);
    void finish();

private:
    QSaveFile file_;
    QString path_;
    qint64 announced_;
    qint64 written_ = 0;
};

// Reads a ".dat" file: the header at once, then one row per next(). Whole numbers
// come back as 64-bit integers, exactly. Throws TableFileError.
class DatFileReader {
public:
    explicit DatFileReader(const QString& path);
    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }
    const QStringList& types() const { return types_; }
    // The next row; false at the end, once the file proved complete.
    bool next(QVariantList* row);

private:
    QFile file_;
    QString name_;
    QString table_;
    QStringList columns_;
    QStringList types_;
    qint64 expected_ = -1;
    qint64 read_ = 0;
    qint64 line_ = 1;  // the file's line last read (the header is line 1)
};

// Writes one sheet named "sheet1", a header row of column names and then the rows,
// streamed to the disk as they come (stored dates and date-times as date cells,
// office/sheet_dates.h); finish() puts the file in place. An unfinished
// file is removed. Throws TableFileError.
class SheetFileWriter {
public:
    SheetFileWriter(const QString& path, const QStringList& columns);
    ~SheetFileWriter();
    SheetFileWriter(const SheetFileWriter&) = delete;
    SheetFileWriter& operator=(const SheetFileWriter&) = delete;
    void write(const QVariantList& row);
    void finish();

private:
    void note(int rc);
    QString path_;
    QString temp_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    quint32 nextRow_ = 1;
    int failed_ = 0;
};

// The whole-table forms of the above (small tables, tests).
void WriteDatFile(const QString& path, const TableData& data);
TableData ReadDatFile(const QString& path);
void WriteSheetFile(const QString& path, const TableData& data);

}  // namespace zq

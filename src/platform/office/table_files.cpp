/*
 * Writes and reads one table as a ".dat" file of JSON lines, and writes it as a workbook sheet, a
 * row at a time. DatFileWriter writes a header line (format tag, version, table, columns, types,
 * row count) into a QSaveFile, then one compact JSON array per row. DatFileReader checks the tag,
 * takes the header and hands out rows until the announced count is proved. Cell values pass
 * through toJson and fromJson, so integers, doubles, texts, byte arrays and nulls come back as the
 * same kinds. SheetFileWriter streams cells into a ".part" file through libxlsxwriter and renames
 * it over the target in finish(). Each writer needs its rows in order and one finish() at the end;
 * WriteDatFile, ReadDatFile and WriteSheetFile run that sequence over a whole TableData.
 */
#include "office/table_files.h"
#include "office/sheet_dates.h"

#include "shell/save_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <xlsxwriter.h>

#include <cstdio>

namespace zq {

namespace {

// Written as the header's "format" and required by DatFileReader, which refuses any file without
// it.
const char* kMagic = "zelqua-table";

QJsonValue toJson(const QVariant& value)
{
    // An invalid variant and a null one both become JSON null, which fromJson turns back into an
    // empty QVariant.
    if (value.isNull() || !value.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QByteArray:
        // Bytes cannot sit in a JSON string, so they are wrapped as an object with a "base64" key;
        // an object is the only shape fromJson reads back as bytes.
        return QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(value.toByteArray().toBase64())}};
    default:
        // Every other type is written as its text form.
        return QJsonValue(value.toString());
    }
}

QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    case QJsonValue::Bool:
        // A JSON boolean reads back as the integer 1 or 0.
        return QVariant(value.toBool() ? 1 : 0);
    case QJsonValue::Double:
        // Whole numbers are read as 64-bit integers (a figure past 2^53 stays exact);
        // the others, and integers past 64 bits, as doubles.
        return value.toVariant();
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Object:
        // Any object is taken as the base64 wrapper made by toJson; without the key it yields
        // empty bytes.
        return QVariant(QByteArray::fromBase64(value.toObject().value(QStringLiteral("base64")).toString().toLatin1()));
    case QJsonValue::Array:
        break;
    }
    // toJson never writes an array as a cell, so an array here means the line was not made by this
    // writer.
    throw TableFileError(QStringLiteral("数据文件格式不正确。"));
}

const QString kTooMuchForASheet =
    QStringLiteral("数据超出工作簿的容量（单元格文字最长 32767 字，最多 16384 列、1048576 行），文件未写入：");

}  // namespace

// ---------------------------------------------------------------- .dat

DatFileWriter::DatFileWriter(const QString& path, const QString& table, const QStringList& columns,
                             const QStringList& types, qint64 rows)
    : file_(path), path_(path), announced_(rows)
{
    // QSaveFile writes to a temporary file; the target is replaced only when finish() commits.
    if (!file_.open(QIODevice::WriteOnly))
        throw TableFileError(QStringLiteral("文件无法写入：") + path);
    const QJsonObject header{{QStringLiteral("format"), QString::fromLatin1(kMagic)},
                             {QStringLiteral("version"), 1},
                             {QStringLiteral("table"), table},
                             {QStringLiteral("columns"), QJsonArray::fromStringList(columns)},
                             {QStringLiteral("types"), QJsonArray::fromStringList(types)},
                             {QStringLiteral("rows"), rows}};
    // The reader takes exactly one line as the header, so the header must stay on one compact
    // line.
    file_.write(QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n');
}

void DatFileWriter::write(const QVariantList& row)
{
    QJsonArray array;
    for (const QVariant& v : row)
        array.append(toJson(v));
    // One compact JSON line per row lets the reader split rows by line.
    if (file_.write(QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n') < 0)
        throw TableFileError(QStringLiteral("文件无法写入：") + path_);
    // Counted against the rows announced in the header, which finish() compares.
    ++written_;
}

void DatFileWriter::finish()
{
    // A count that differs from the header, e.g. 99 rows written against 100 announced, would make
    // the reader refuse the file. cancelWriting makes the following commit discard the temporary
    // file, so an older file at the path stays as it was.
    if (written_ != announced_) {
        file_.cancelWriting();
        file_.commit();
        throw TableFileError(QStringLiteral("数据表在导出时有变动，文件未写入：") + path_);
    }
    if (!CommitSaveFile(file_))
        throw TableFileError(QStringLiteral("文件无法写入：") + path_);
}

DatFileReader::DatFileReader(const QString& path) : file_(path), name_(QFileInfo(path).fileName())
{
    if (!file_.open(QIODevice::ReadOnly))
        throw TableFileError(QStringLiteral("文件无法打开：") + path);
    // Only the first line is parsed as the header; rows start on the second line.
    const QJsonDocument headerDoc = QJsonDocument::fromJson(file_.readLine());
    const QJsonObject header = headerDoc.object();
    if (!headerDoc.isObject() || header.value(QStringLiteral("format")).toString() != QLatin1String(kMagic))
        throw TableFileError(QStringLiteral("不是本系统导出的数据文件：") + name_);
    table_ = header.value(QStringLiteral("table")).toString();
    for (const QJsonValue& v : header.value(QStringLiteral("columns")).toArray())
        columns_ << v.toString();
    for (const QJsonValue& v : header.value(QStringLiteral("types")).toArray())
        types_ << v.toString();
    // A header without "rows" leaves -1, so the very first row exceeds it and the file is refused
    // as incomplete.
    expected_ = header.value(QStringLiteral("rows")).toInteger(-1);
}

bool DatFileReader::next(QVariantList* row)
{
    while (!file_.atEnd()) {
        // Every line is counted, blank ones too, so an error names the line as it stands in the
        // file.
        const QByteArray line = file_.readLine().trimmed();
        ++line_;
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        // A row must be a JSON array with exactly one value per header column; anything else is
        // reported with the file name and line.
        if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != columns_.size())
            throw TableFileError(QStringLiteral("数据文件已损坏：%1 第 %2 行").arg(name_).arg(line_));
        row->clear();
        for (const QJsonValue& v : doc.array())
            *row << fromJson(v);
        // A row beyond the announced count is refused before it is handed out.
        if (++read_ > expected_)
            throw TableFileError(QStringLiteral("数据文件不完整：") + name_);
        return true;
    }
    // A file cut short (a full disk, a copy broken off) is not imported half.
    if (read_ != expected_)
        throw TableFileError(QStringLiteral("数据文件不完整：") + name_);
    return false;
}

void WriteDatFile(const QString& path, const TableData& data)
{
    // The header announces data.rows.size(), so finish() checks that exactly these rows were
    // written.
    DatFileWriter writer(path, data.table, data.columns, data.types, data.rows.size());
    for (const QVariantList& row : data.rows)
        writer.write(row);
    writer.finish();
}

TableData ReadDatFile(const QString& path)
{
    DatFileReader reader(path);
    TableData data;
    data.table = reader.table();
    data.columns = reader.columns();
    data.types = reader.types();
    QVariantList row;
    while (reader.next(&row))
        data.rows << row;
    return data;
}

// ---------------------------------------------------------------- sheets

SheetFileWriter::SheetFileWriter(const QString& path, const QStringList& columns)
    : path_(path), temp_(path + QStringLiteral(".part"))
{
    // A leftover ".part" from an earlier run is removed before libxlsxwriter creates it anew.
    QFile::remove(temp_);
    // Rows go to the disk as they are written; the texts are kept in the rows
    // themselves rather than in one table of the workbook held to the end.
    lxw_workbook_options options = {};
    // In constant-memory mode libxlsxwriter writes out each row once a later row is started, so
    // cells must arrive row by row in increasing order, as nextRow_ keeps them.
    options.constant_memory = LXW_TRUE;
    const QByteArray tempName = QFile::encodeName(temp_);
    workbook_ = workbook_new_opt(tempName.constData(), &options);
    if (!workbook_)
        throw TableFileError(QStringLiteral("文件无法写入：") + path);
    sheet_ = workbook_add_worksheet(workbook_, "sheet1");
    // The two formats carry the number formats of sheet_dates.h, so the day counts written by
    // write() show as a date or a date-time.
    dateFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateFormat_, kDateCellFormat);
    dateTimeFormat_ = workbook_add_format(workbook_);
    format_set_num_format(dateTimeFormat_, kDateTimeCellFormat);
    // Row 0 holds the column names, and data rows start at nextRow_ = 1. Errors here are only
    // noted; they surface at the first write() or at finish().
    for (int c = 0; c < columns.size(); ++c)
        note(worksheet_write_string(sheet_, 0, lxw_col_t(c), columns.at(c).toUtf8().constData(), nullptr));
}

SheetFileWriter::~SheetFileWriter()
{
    // workbook_ is still set only when finish() never ran, so an abandoned file is closed and its
    // ".part" removed, never put in place.
    if (workbook_) {
        workbook_close(workbook_);
        QFile::remove(temp_);
    }
}

void SheetFileWriter::note(int rc)
{
    // Only the first error is kept; later ones leave it as it is.
    if (rc != LXW_NO_ERROR && failed_ == LXW_NO_ERROR)
        failed_ = rc;
}

void SheetFileWriter::write(const QVariantList& row)
{
    // A cell the workbook cannot hold (too long a text, too many columns or rows) fails
    // the whole file instead of leaving it quietly short.
    if (failed_ != LXW_NO_ERROR)
        throw TableFileError(kTooMuchForASheet + path_);
    const auto r = lxw_row_t(nextRow_++);
    for (int c = 0; c < row.size(); ++c) {
        const QVariant& v = row.at(c);
        // A null value leaves the cell blank instead of writing an empty text.
        if (v.isNull())
            continue;
        const int type = v.typeId();
        QDateTime moment;
        bool withTime = false;
        // Only these three types become number cells; every other type is written as its text,
        // unless that text is a stored date.
        if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
            note(worksheet_write_number(sheet_, r, lxw_col_t(c), v.toDouble(), nullptr));
        } else if (type == QMetaType::QString && IsStoredDateText(v.toString(), &moment, &withTime)) {
            // Example: "2026-01-05 08:07:09" becomes year 2026, month 1, day 5, 8:07:09 and takes
            // dateTimeFormat_; a plain date takes dateFormat_.
            lxw_datetime cell{moment.date().year(), moment.date().month(), moment.date().day(),
                              moment.time().hour(), moment.time().minute(), double(moment.time().second())};
            note(worksheet_write_datetime(sheet_, r, lxw_col_t(c), &cell, withTime ? dateTimeFormat_ : dateFormat_));
        } else {
            note(worksheet_write_string(sheet_, r, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr));
        }
    }
    if (failed_ != LXW_NO_ERROR)
        throw TableFileError(kTooMuchForASheet + path_);
}

void SheetFileWriter::finish()
{
    // workbook_ is cleared before anything can throw, so the destructor never closes this workbook
    // a second time.
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    // The partial file is removed either way; a capacity error noted earlier is reported in
    // preference to the close error.
    if (workbook_close(workbook) != LXW_NO_ERROR || failed_ != LXW_NO_ERROR) {
        QFile::remove(temp_);
        if (failed_ != LXW_NO_ERROR)
            throw TableFileError(kTooMuchForASheet + path_);
        throw TableFileError(QStringLiteral("文件无法写入：") + path_);
    }
    // The rename replaces an older file in one step, so a failure leaves it whole.
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) {
        QFile::remove(temp_);
        throw TableFileError(QStringLiteral("文件无法写入：") + path_);
    }
}

void WriteSheetFile(const QString& path, const TableData& data)
{
    SheetFileWriter writer(path, data.columns);
    for (const QVariantList& row : data.rows)
        writer.write(row);
    writer.finish();
}

}  // namespace zq

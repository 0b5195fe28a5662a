#include "office/table_files.h"

#include "shell/save_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

namespace zq {

namespace {

const char* kMagic = "zelqua-table";

QJsonValue toJson(const QVariant& value)
{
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
        return QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(value.toByteArray().toBase64())}};
    default:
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
        return QVariant(value.toBool() ? 1 : 0);
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers written from integer columns come back as integers.
        if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return QVariant(static_cast<qlonglong>(d));
        return QVariant(d);
    }
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Object:
        return QVariant(QByteArray::fromBase64(value.toObject().value(QStringLiteral("base64")).toString().toLatin1()));
    case QJsonValue::Array:
        break;
    }
    throw TableFileError(QStringLiteral("数据文件格式不正确。"));
}

}  // namespace

void WriteDatFile(const QString& path, const TableData& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TableFileError(QStringLiteral("文件无法写入：") + path);
    QJsonObject header{{QStringLiteral("format"), QString::fromLatin1(kMagic)},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("table"), data.table},
                       {QStringLiteral("columns"), QJsonArray::fromStringList(data.columns)},
                       {QStringLiteral("types"), QJsonArray::fromStringList(data.types)},
                       {QStringLiteral("rows"), static_cast<qint64>(data.rows.size())}};
    file.write(QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n');
    for (const QVariantList& row : data.rows) {
        QJsonArray array;
        for (const QVariant& v : row)
            array.append(toJson(v));
        file.write(QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n');
    }
    if (!CommitSaveFile(file))
        throw TableFileError(QStringLiteral("文件无法写入：") + path);
}

TableData ReadDatFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TableFileError(QStringLiteral("文件无法打开：") + path);
    const QString name = QFileInfo(path).fileName();
    const QJsonDocument headerDoc = QJsonDocument::fromJson(file.readLine());
    const QJsonObject header = headerDoc.object();
    if (!headerDoc.isObject() || header.value(QStringLiteral("format")).toString() != QLatin1String(kMagic))
        throw TableFileError(QStringLiteral("不是本系统导出的数据文件：") + name);
    TableData data;
    data.table = header.value(QStringLiteral("table")).toString();
    for (const QJsonValue& v : header.value(QStringLiteral("columns")).toArray())
        data.columns << v.toString();
    for (const QJsonValue& v : header.value(QStringLiteral("types")).toArray())
        data.types << v.toString();
    const qint64 expected = header.value(QStringLiteral("rows")).toInteger(-1);
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != data.columns.size())
            throw TableFileError(QStringLiteral("数据文件已损坏：") + name);
        QVariantList row;
        for (const QJsonValue& v : doc.array())
            row << fromJson(v);
        data.rows << row;
    }
    // A file cut short (a full disk, a copy broken off) is not imported half.
    if (expected != data.rows.size())
        throw TableFileError(QStringLiteral("数据文件不完整：") + name);
    return data;
}

void WriteSheetFile(const QString& path, const TableData& data)
{
    const QString temp = path + QStringLiteral(".part");
    QFile::remove(temp);
    lxw_workbook* workbook = workbook_new(QFile::encodeName(temp).constData());
    if (!workbook)
        throw TableFileError(QStringLiteral("文件无法写入：") + path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "sheet1");
    // A cell the workbook cannot hold (too long a text, too many columns or rows) fails
    // the whole file instead of leaving it quietly short.
    lxw_error failed = LXW_NO_ERROR;
    const auto note = [&failed](lxw_error rc) {
        if (rc != LXW_NO_ERROR && failed == LXW_NO_ERROR)
            failed = rc;
    };
    for (int c = 0; c < data.columns.size(); ++c)
        note(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), data.columns.at(c).toUtf8().constData(),
                                    nullptr));
    for (int r = 0; r < data.rows.size() && failed == LXW_NO_ERROR; ++r) {
        const QVariantList& row = data.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            const auto rr = static_cast<lxw_row_t>(r + 1);
            const auto cc = static_cast<lxw_col_t>(c);
            if (v.isNull())
                continue;
            const int type = v.typeId();
            if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int)
                note(worksheet_write_number(sheet, rr, cc, v.toDouble(), nullptr));
            else
                note(worksheet_write_string(sheet, rr, cc, v.toString().toUtf8().constData(), nullptr));
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR || failed != LXW_NO_ERROR) {
        QFile::remove(temp);
        if (failed != LXW_NO_ERROR)
            throw TableFileError(QStringLiteral("数据超出工作簿的容量（单元格文字最长 32767 字，最多 16384 列、1048576 行），文件未写入：") +
                                 path);
        throw TableFileError(QStringLiteral("文件无法写入：") + path);
    }
    // The rename replaces an older file in one step, so a failure leaves it whole.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        throw TableFileError(QStringLiteral("文件无法写入：") + path);
    }
}

}  // namespace zq

/*
 * Exports a report data set's visible fields to an .xlsx workbook through libxlsxwriter.
 * WriteTableXlsx writes a title row, a label row and one row per record into a hidden temporary
 * file next to the target. Each cell is typed as a number, date or text according to the field's
 * type, and the widest shown text per column sets the column widths. Only after the workbook
 * closes without error is the temporary file renamed onto the target; every failure path removes
 * the temporary file and reports a message through *error.
 */
#include "office/xlsx_writer.h"
#include "db/value_kinds.h"
#include "office/sheet_dates.h"

#include "report/report_expression.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cstdio>

#include <xlsxwriter.h>

namespace zq::office {

using report::FieldType;
using report::ReportField;

namespace {

// Excel counts an East Asian character as two columns of width.
double textWidth(const QString& s)
{
    // Sums over UTF-16 code units: a unit at or above U+2E80 counts 2 and any other counts 1, so
    // two Latin letters plus one CJK character give 4.
    double w = 0;
    for (const QChar c : s)
        w += c.unicode() >= 0x2E80 ? 2.0 : 1.0;
    return w;
}

// Accepts a QDate (taken at midnight), a QDateTime, or text starting with a four-digit year, a
// one- or two-digit month and day, and an optional time after a space or T with optional seconds.
// Missing time parts become 0. The pattern is anchored only at the start, so trailing text such as
// fractional seconds is ignored. Returns true only when the resulting date is valid.
bool parseDateTime(const QVariant& v, QDateTime* out)
{
    if (v.typeId() == QMetaType::QDate) {
        *out = QDateTime(v.toDate(), QTime(0, 0));
        return v.toDate().isValid();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        *out = v.toDateTime();
        return out->isValid();
    }
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?"));
    const auto m = re.match(v.toString().trimmed());
    if (!m.hasMatch())
        return false;
    *out = QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                     QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
    return out->date().isValid();
}

// Copies the parts field by field; any sub-second part of the time is dropped.
lxw_datetime toLxw(const QDateTime& dt)
{
    lxw_datetime d;
    d.year = dt.date().year();
    d.month = dt.date().month();
    d.day = dt.date().day();
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second();
    return d;
}

}  // namespace

// Date and date-time use the shared cell-format constants. "0_ " pads integers on the right by the
// width of a space, "@" marks the cell as text, and Other returns empty so that no number format
// is set on the column.
QString XlsxNumberFormat(FieldType type)
{
    switch (type) {
    case FieldType::Date:
        return QString::fromLatin1(kDateCellFormat);
    case FieldType::DateTime:
        return QString::fromLatin1(kDateTimeCellFormat);
    case FieldType::Time:
        return QStringLiteral("hh:mm:ss");
    case FieldType::Float:
        return QStringLiteral("0.00");
    case FieldType::Integer:
        return QStringLiteral("0_ ");
    case FieldType::Text:
        return QStringLiteral("@");
    case FieldType::Other:
        return {};
    }
    return {};
}

bool WriteTableXlsx(const QString& path, const report::ReportDataSet& data, const XlsxTable& table, QString* error)
{
    const QFileInfo target(path);
    // The temporary name is a dot-prefixed sibling of the target: list.xlsx becomes .list.<first 8
    // hex digits of a fresh UUID>.xlsx in the same folder, so the final rename stays within one
    // directory.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() + QLatin1Char('.') +
                         QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".xlsx");
    // Every failure goes through this lambda: it deletes the temporary file, fills *error when
    // given, and returns false.
    auto fail = [&](const QString& reason) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("无法保存文件“%1”：%2").arg(path, reason);
        return false;
    };
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("文件夹不存在"));
    {
        // Creating and deleting the temporary file up front reports an unwritable folder with the
        // system's own error text before any workbook is built, because libxlsxwriter only writes
        // the file when the workbook is closed.
        QFile probe(temp);
        if (!probe.open(QIODevice::WriteOnly))
            return fail(probe.errorString());
        probe.close();
        probe.remove();
    }

    const QList<ReportField> fields = data.visibleFields();
    const int n = int(fields.size());
    const int rows = data.rowCount();
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook* wb = workbook_new(tempName.constData());
    if (!wb)
        return fail(QStringLiteral("无法创建工作簿"));
    lxw_worksheet* ws = workbook_add_worksheet(wb, table.sheetName.toUtf8().constData());
    // A value the workbook cannot hold (a text past 32767 characters, too many rows or
    // columns) fails the export rather than leaving the cell or row quietly out.
    lxw_error cellError = LXW_NO_ERROR;
    // Keeps only the first cell error; later errors do not overwrite it.
    const auto note = [&cellError](lxw_error rc) {
        if (rc != LXW_NO_ERROR && cellError == LXW_NO_ERROR)
            cellError = rc;
    };

    lxw_format* titleFormat = workbook_add_format(wb);
    const QByteArray fontName = table.titleFont.toUtf8();
    format_set_font_name(titleFormat, fontName.constData());
    format_set_font_size(titleFormat, table.titleSize);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);

    lxw_format* labelFormat = workbook_add_format(wb);
    format_set_border(labelFormat, LXW_BORDER_THIN);

    // Holds one format per visible column, in field order, each with a thin border and the type's
    // number format; the row loop indexes it by column.
    QList<lxw_format*> columnFormats;
    QList<QByteArray> keep;  // format strings must outlive the workbook
    for (const ReportField& f : fields) {
        lxw_format* fmt = workbook_add_format(wb);
        format_set_border(fmt, LXW_BORDER_THIN);
        const QString nf = XlsxNumberFormat(f.type);
        if (!nf.isEmpty()) {
            keep << nf.toUtf8();
            format_set_num_format(fmt, keep.last().constData());
        }
        columnFormats << fmt;
    }

    // Row 1: the title, merged over the columns, in the title font.
    const QByteArray title = table.title.toUtf8();
    // The title row's height grows with the font: at size 18 it is 28.8, and it never goes below
    // the default row height.
    worksheet_set_row(ws, 0, qMax(LXW_DEF_ROW_HEIGHT, table.titleSize * 1.6), titleFormat);
    // With a single column there is nothing to merge, so the title goes straight into A1.
    if (n > 1)
        worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(n - 1), title.constData(), titleFormat);
    else
        worksheet_write_string(ws, 0, 0, title.constData(), titleFormat);

    // widths[c] starts at the label's width and is raised by each shown value. Labels sit in row
    // index 1 and records begin at index 2.
    QList<double> widths;
    for (int c = 0; c < n; ++c) {
        const QByteArray label = fields[c].label.toUtf8();
        note(worksheet_write_string(ws, 1, lxw_col_t(c), label.constData(), labelFormat));
        widths << textWidth(fields[c].label);
    }
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 2);
        for (int c = 0; c < n; ++c) {
            const ReportField& f = fields[c];
            const lxw_col_t col = lxw_col_t(c);
            const QVariant v = data.value(r, f.name);
            QString shown = report::FormatValue(v, f.displayFormat);
            double number = 0;
            QDateTime dt;
            // A null value, or one that formats to empty text, becomes a bordered blank cell and
            // adds no width.
            if (v.isNull() || shown.isEmpty()) {
                note(worksheet_write_blank(ws, row, col, columnFormats[c]));
                shown.clear();
            } else if ((f.type == FieldType::Float || f.type == FieldType::Integer) && report::ToNumber(v, &number)) {
                // A numeric field whose value converts is stored as a number so the sheet can
                // calculate with it; a value that fails to convert falls through to text.
                note(worksheet_write_number(ws, row, col, number, columnFormats[c]));
                // A Float's width is measured as the cell will show it with 0.00, not with the
                // report's display format.
                if (f.type == FieldType::Float)
                    shown = report::FormatNumber(number, QStringLiteral("0.00"));
            } else if ((f.type == FieldType::Date || f.type == FieldType::DateTime) && parseDateTime(v, &dt)) {
                // A Date column drops the time part before writing, and the text used for the
                // width follows the column's own date format.
                lxw_datetime d = toLxw(f.type == FieldType::Date ? QDateTime(dt.date(), QTime(0, 0)) : dt);
                note(worksheet_write_datetime(ws, row, col, &d, columnFormats[c]));
                shown = dt.toString(f.type == FieldType::Date ? ShownDateFormat
                                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            } else {
                // Anything else, including numbers or dates that failed to convert, is written as
                // the formatted text.
                const QByteArray text = shown.toUtf8();
                note(worksheet_write_string(ws, row, col, text.constData(), columnFormats[c]));
            }
            widths[c] = qMax(widths[c], textWidth(shown));
        }
    }
    // The width in characters is the widest text plus 2, bounded to 4..80; a widest value of 7
    // gives 9.
    for (int c = 0; c < n; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qBound(4.0, widths[c] + 2, 80.0), nullptr);
    worksheet_set_selection(ws, 0, 0, 0, 0);

    // The workbook is closed (and so written) before the checks, so the temporary file exists and
    // fail() removes it. A capacity error is reported in preference to a write error.
    const lxw_error rc = workbook_close(wb);
    if (cellError != LXW_NO_ERROR)
        return fail(QStringLiteral("数据超出工作簿的容量（单元格文字最长 32767 字，最多 16384 列、1048576 行）"));
    if (rc != LXW_NO_ERROR)
        return fail(QStringLiteral("工作簿写入失败（磁盘空间不足或文件夹无法写入）"));
    // The rename replaces an older file in one step, so a failure leaves it as it was.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("原文件正在使用或无法替换"));
    return true;
}

}  // namespace zq::office

#pragma once
// Writes a data set as a workbook (.xlsx) laid out like the shop's list exports: a merged,
// centred title row, a row of labels, one row per record with a number format per column
// type, thin borders around labels and data, column widths fitted to the contents.
#include "report/report_dataset.h"

#include <QString>

namespace zq::office {

struct XlsxTable {
    QString title;
    QString titleFont = QStringLiteral("黑体");
    double titleSize = 18;
    QString sheetName = QStringLiteral("Sheet1");
};

// The number format a column of this type gets ("" for none).
QString XlsxNumberFormat(report::FieldType type);

// Writes the visible fields of `data`. The workbook is written beside the target and renamed
// into place, so a failure leaves no partial file (and an old file as it was). False with a
// Chinese message naming the file.
bool WriteTableXlsx(const QString& path, const report::ReportDataSet& data, const XlsxTable& table, QString* error);

}  // namespace zq::office

#pragma once
// Reads the first (or a named) sheet of a workbook as rows of values: .xlsx
// through its zipped XML, the older .xls through libfreexl.
#include <QList>
#include <QString>
#include <QVariantList>
#include <stdexcept>

namespace zq {

class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Rows of the sheet named `sheet` (compared without case), or of the first sheet
// when there is none of that name. Empty cells are null values; numbers are
// doubles; text is text. Throws WorkbookError for a file that cannot be read.
QList<QVariantList> ReadWorkbookSheet(const QString& path, const QString& sheet = QString());

}  // namespace zq

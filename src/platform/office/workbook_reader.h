#pragma once
// Reads the first (or a named) sheet of a workbook: .xlsx through its zipped XML,
// streamed row by row, the older .xls through libfreexl.
#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zq {

class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// One row of a sheet as read.
struct SheetRow {
    int number = 0;                         // the sheet's own row number (the first row is 1)
    QList<std::pair<int, QVariant>> cells;  // 0-based column and value, only cells that hold one
};

// Reads a sheet one row at a time, never holding more of it than one row (and the
// workbook's shared texts). A part of the workbook that inflates out of all
// proportion to its packed size is refused before it fills the memory.
// Values: numbers are doubles, text is text, true/false are 1/0.
class SheetReader {
public:
    // The sheet named `sheet` (compared without case), or the first sheet when there
    // is none of that name. Throws WorkbookError for a file that cannot be read.
    explicit SheetReader(const QString& path, const QString& sheet = QString());
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // From now on only cells of these columns are kept (an empty list keeps all).
    void keepColumns(const QList<int>& columns);
    // The next row that has cells; false at the end. Throws WorkbookError.
    bool next(SheetRow* row);

    struct Source;

private:
    std::unique_ptr<Source> source_;
    std::vector<char> keep_;
};

// Rows of a small sheet, whole: row i of the list is sheet row i + 1, each as long as
// its last cell; empty cells are null values. Throws WorkbookError, also for a sheet
// too large to hold laid out as a grid.
QList<QVariantList> ReadWorkbookSheet(const QString& path, const QString& sheet = QString());

}  // namespace zq

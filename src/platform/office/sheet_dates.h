#pragma once
// Dates in workbooks. The database keeps a date as the text "yyyy-MM-dd" and a
// date-time as "yyyy-MM-dd HH:mm:ss"; a workbook holds them as date cells (a day
// count from 1899-12-30 with a date format), so a spreadsheet sorts and filters them
// as dates. Reading a date cell gives the stored text back, exactly.
#include <QDateTime>
#include <QString>

namespace zq {

// The number formats of date and date-time cells.
inline constexpr const char* kDateCellFormat = "yyyy-mm-dd";
inline constexpr const char* kDateTimeCellFormat = "yyyy-mm-dd hh:mm:ss";

// True when `text` is exactly a stored date ("2026-01-05") or date-time
// ("2026-01-05 08:07:09") of a year a workbook can hold; `withTime` tells which.
bool IsStoredDateText(const QString& text, QDateTime* value, bool* withTime);

// The stored text of a date cell's day count: "yyyy-MM-dd", with " HH:mm:ss" when
// `withTime` (the nearest second). Empty for a count that is no date.
QString StoredDateText(double serial, bool withTime);

// What a cell number format shows: 0 no date, 1 a date, 2 a date and a time. Built-in
// formats by id, a workbook's own by its code (`code` empty for a built-in id).
int DateFormatKind(int numFmtId, const QString& code);

}  // namespace zq

#pragma once
// A long date range read in consecutive parts, each in a slice of a background read
// (ReadProgress::endSlice between them): a month first, then as many days as took
// about `targetMs` in the part before. A part is [start, before) and the last one
// [start, to], so the parts meet without a gap whatever texts the stored dates hold.
#include "db/background_read.h"
#include "db/value_kinds.h"

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <functional>

namespace zq {

// About how long one part of a long read should take: on a shared file a till that
// saves waits this long at most for a list or report another till is reading.
inline int ReadPartMs = 250;

class DateParts {
public:
    DateParts(const QDate& from, const QDate& to, int targetMs)
        : to_(to), start_(from), total_(std::max<qint64>(1, from.daysTo(to) + 1)), from_(from), targetMs_(targetMs)
    {
    }

    // The next part: its first day, and the day it ends before (invalid for the last
    // part, which ends with `to`). False once every part was given.
    bool next(QDate* start, QDate* before)
    {
        if (over_)
            return false;
        *start = start_;
        const QDate end = start_.addDays(days_);
        last_ = end > to_;
        *before = last_ ? QDate() : end;
        clock_.start();
        return true;
    }
    // The part given last was read: sizes the next one by its time.
    void done()
    {
        const qint64 took = clock_.elapsed();
        if (last_) {
            over_ = true;
            return;
        }
        start_ = start_.addDays(days_);
        if (took * 2 < targetMs_)
            days_ = std::min<qint64>(days_ * 2, total_);
        else if (took >= targetMs_)
            days_ = std::max<qint64>(1, days_ * targetMs_ / std::max<qint64>(1, took));
    }
    bool isLast() const { return last_; }
    // Days read so far and days in all, for the progress bar.
    qint64 daysDone() const { return from_.daysTo(start_); }
    qint64 days() const { return total_; }

private:
    QDate to_;
    QDate start_;
    qint64 total_;
    QDate from_;
    int targetMs_;
    qint64 days_ = 31;
    bool last_ = false;
    bool over_ = false;
    QElapsedTimer clock_;
};

// One part of a long range as a condition on a date column (written %D) and its two
// bounds. A part ends before the next one's first day; the last one with the range's own
// last day, so the parts together pick exactly what "BETWEEN from AND to" picks.
struct DatePart {
    QString condition;
    QVariantList bounds;
};

inline DatePart PartOf(const QDate& start, const QDate& before, const QDate& to)
{
    if (before.isValid())
        return {QStringLiteral("%D >= ? AND %D < ?"), {StoredDate(start), StoredDate(before)}};
    return {QStringLiteral("%D >= ? AND %D <= ?"), {StoredDate(start), StoredDate(to)}};
}

// Reads from..to (from before to) part by part, each part a slice of the background read
// (other tills may save between two of them): `read` gets each part, and `report` hears
// the days read and the days in all after each (the progress bar itself when empty).
inline void ReadInDateParts(const QDate& from, const QDate& to, ReadProgress& progress,
                            const std::function<void(const DatePart&)>& read,
                            const std::function<void(qint64 done, qint64 days)>& report = {})
{
    DateParts parts(from, to, ReadPartMs);
    QDate start, before;
    bool first = true;
    while (parts.next(&start, &before)) {
        if (!first)
            progress.endSlice();
        first = false;
        read(PartOf(start, before, to));
        const bool last = parts.isLast();
        parts.done();
        if (report)
            report(parts.daysDone(), parts.days());
        else
            progress.report(parts.daysDone(), parts.days());
        if (last)
            break;
    }
}

}  // namespace zq

/*
 * Converts between the stored date texts "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" and workbook day
 * serials, and decides from a number format whether a cell holds a date. Serials count days from
 * kDayZero, with the fraction giving the time of day. DateFormatKind returns 0 for no date, 1 for
 * a date and 2 for a date with a time.
 */
#include "office/sheet_dates.h"
#include "db/value_kinds.h"

#include <QRegularExpression>

#include <cmath>

namespace zq {

namespace {

const QDate kDayZero(1899, 12, 30);

}  // namespace

bool IsStoredDateText(const QString& text, QDateTime* value, bool* withTime)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    // Only the two exact lengths can match, so the regex is skipped for anything else.
    if (text.size() != 10 && text.size() != 19)
        return false;
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || date.year() < 1900)  // a workbook counts days from 1900 on
        return false;
    const bool timed = m.capturedLength(4) > 0;
    // The regex allows values such as 25:61:00, which QTime rejects.
    const QTime time = timed ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
    if (!time.isValid())
        return false;
    *value = QDateTime(date, time);
    *withTime = timed;
    return true;
}

QString StoredDateText(double serial, bool withTime)
{
    if (!std::isfinite(serial) || serial < 1 || serial > 2958466)  // 1900-01-01 .. 9999-12-31
        return {};
    // Rounding to whole seconds before splitting keeps a serial just under midnight from showing a
    // fraction of a second: 45000.5 gives 3888043200 seconds, which is day 45000 at 12:00:00.
    qint64 seconds = std::llround(serial * 86400.0);
    const QDateTime moment(kDayZero.addDays(seconds / 86400), QTime(0, 0).addSecs(int(seconds % 86400)));
    return moment.toString(withTime ? DateFormat + QStringLiteral(" HH:mm:ss") : DateFormat);
}

int DateFormatKind(int numFmtId, const QString& code)
{
    if (code.isEmpty()) {
        // The built-in date formats (14-17, 22 with a time) and those of East Asian
        // installations (27-36, 50-58).
        if (numFmtId == 22)
            return 2;
        // An empty code means a built-in format known only by its id.
        if ((numFmtId >= 14 && numFmtId <= 17) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 50 && numFmtId <= 58))
            return 1;
        return 0;
    }
    // The letters of the format itself, without quoted texts, escaped characters and [colour] parts.
    QString letters;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char(']'))
            bracket = false;
        else if (!bracket)
            letters += c.toLower();
    }
    // A lone 'm' could be a month or a minute, so only 'y' or 'd' mark a date. "[h]:mm" gives 0,
    // "yyyy-mm-dd" gives 1 and "yyyy-mm-dd hh:mm" gives 2.
    if (!letters.contains(QLatin1Char('y')) && !letters.contains(QLatin1Char('d')))
        return 0;
    return letters.contains(QLatin1Char('h')) || letters.contains(QLatin1Char('s')) ? 2 : 1;
}

}  // namespace zq

#include "next_sequence_code.h"

namespace zq {

namespace {

// The digit string plus one, same width (a carry out of the first digit is lost);
// "" when the text is empty or holds anything but ASCII digits.
QString CountUp(const QString& digits)
{
    if (digits.isEmpty())
        return {};
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    QString result = digits;
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result[i] == QLatin1Char('9')) {
            result[i] = QLatin1Char('0');
            continue;
        }
        result[i] = QChar(result[i].unicode() + 1);
        break;
    }
    return result;
}

}  // namespace

QString NextSequenceCode(const QString& base, const QString& prefix)
{
    if (!prefix.isEmpty() && base.startsWith(prefix, Qt::CaseInsensitive)) {
        if (base.size() <= prefix.size())
            return base;
        const QString tail = CountUp(base.mid(prefix.size()));
        return tail.isEmpty() ? QString() : prefix + tail;
    }
    return CountUp(base);
}

}  // namespace zq

/*
 * Evaluates and formats the bracketed expressions in report texts. ExpandText finds each
 * [expr|format], splitFormat separates the two parts, and a recursive-descent Parser computes the
 * value, asking a ValueSource for names and for SUM, COUNT, AVG, MIN and MAX. FormatValue chooses
 * date or number formatting from the pattern's characters and renders through FormatDateTime or
 * FormatNumber. Sums and differences go through Decimal, falling back to doubles beyond its range,
 * and ExactSum applies the same rule to aggregates.
 */
#include "report/report_expression.h"
#include "db/value_kinds.h"

#include "money/decimal.h"

#include <QDateTime>

#include <cmath>
#include <QLocale>
#include <QRegularExpression>

namespace zq::report {

namespace {

// Shortest decimal text of a double without an exponent ("0.1", "1234.5", "-3").
QString plainDecimal(double v)
{
    return ShortestDecimalText(v);
}

// Turns a date, date-time, time or date-like string into a date-time for date patterns. It returns
// false when the value is none of these or its date is invalid. A time alone is put on a fixed
// base date so that only its clock fields matter.
bool isDateLike(const QVariant& v, QDateTime* out)
{
    const int t = v.typeId();
    if (t == QMetaType::QDate) {
        *out = QDateTime(v.toDate(), QTime(0, 0));
        return v.toDate().isValid();
    }
    if (t == QMetaType::QDateTime) {
        *out = v.toDateTime();
        return out->isValid();
    }
    if (t == QMetaType::QTime) {
        *out = QDateTime(QDate(1899, 12, 30), v.toTime());
        return true;
    }
    if (t == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Accepts a four-digit year with a one- or two-digit month and day joined by '-', '.' or
        // '/'. Hours:minutes and optional seconds may follow after a space or 'T'; missing time
        // parts become 0.
        static const QRegularExpression re(
            QStringLiteral("^(\\d{4})[-./](\\d{1,2})[-./](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
        const auto m = re.match(s);
        if (!m.hasMatch())
            return false;
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime tm(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        *out = QDateTime(d, tm);
        return d.isValid();
    }
    return false;
}

// Any '0' or '#' makes the pattern numeric; otherwise one of the letters y, d, h, n, s or m in
// either case makes it a date pattern. So '#0.00' is numeric and 'yyyy-mm-dd' is a date, while a
// pattern with neither goes to number formatting.
bool looksLikeDatePattern(const QString& f)
{
    if (f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#')))
        return false;
    static const QRegularExpression re(QStringLiteral("[yYdDhHnNsS]|[mM]"));
    return re.match(f).hasMatch();
}

// Text used when no pattern applies: floats without exponent, dates in ShownDateFormat, date-times
// with seconds, booleans as True or False, and anything else through toString.
QString defaultText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainDecimal(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(ShownDateFormat);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// Sums and differences are exact in money's four places; beyond money's range
// (about 1e15) they are plain doubles.
double exactAdd(double x, double y, int sign)
{
    // Decimal::fromDouble throws beyond money's range, and the catch then falls back to the double
    // result.
    try {
        const Decimal a = Decimal::fromDouble(x);
        const Decimal b = Decimal::fromDouble(y);
        return (sign > 0 ? a + b : a - b).toDouble();
    } catch (const std::exception&) {
        return sign > 0 ? x + y : x - y;
    }
}

// Recursive-descent evaluator over one bracket's text.
class Parser {
public:
    // Grammar: expr = term {('+'|'-') term}; term = factor {('*'|'/') factor}; factor = '(' expr
    // ')' | '-' factor | quoted text | number | name | name '(' args ')'. The string and the
    // source are held by reference and must outlive the parser.
    Parser(const QString& s, const ValueSource& src) : s_(s), src_(src) {}

    // Errors are thrown as QString anywhere in the descent and caught here, leaving a null result
    // and the message in error if given. Text left over after a full expression is an error too,
    // so '1 2' fails.
    QVariant run(QString* error)
    {
        QVariant v;
        try {
            v = expr();
            skip();
            if (pos_ < s_.size())
                throw QStringLiteral("多余的字符“%1”").arg(s_.mid(pos_));
        } catch (const QString& e) {
            if (error)
                *error = e;
            return {};
        }
        return v;
    }

private:
    void skip()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    bool eat(QChar c)
    {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Names run until whitespace, an operator, a parenthesis, a comma, a quote or a bar, so dots
    // and '#' stay inside: MASTER.QTY and PAGE# are single names.
    static bool identChar(QChar c)
    {
        static const QString stops = QStringLiteral("+-*/(),'\"|");
        return !c.isSpace() && !stops.contains(c);
    }

    QVariant expr()
    {
        QVariant v = term();
        for (;;) {
            if (eat(QLatin1Char('+')))
                v = add(v, term(), 1);
            else if (eat(QLatin1Char('-')))
                v = add(v, term(), -1);
            else
                return v;
        }
    }
    QVariant term()
    {
        QVariant v = factor();
        for (;;) {
            if (eat(QLatin1Char('*'))) {
                v = mul(v, factor(), false);
            } else if (eat(QLatin1Char('/'))) {
                v = mul(v, factor(), true);
            } else {
                return v;
            }
        }
    }
    // '+' concatenates when either side is non-numeric or both are strings; otherwise it adds,
    // with null counting as 0. So 'A' + 1 gives 'A1', '2' + '3' gives '23', and 2 + null gives 2.
    // '-' with a non-number gives null.
    static QVariant add(const QVariant& a, const QVariant& b, int sign)
    {
        double x, y;
        const bool na = a.isNull() || ToNumber(a, &x), nb = b.isNull() || ToNumber(b, &y);
        if (sign > 0 && (!na || !nb || (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)))
            return FormatValue(a, {}) + FormatValue(b, {});
        if (a.isNull())
            x = 0;
        if (b.isNull())
            y = 0;
        if (!na || !nb)
            return {};
        // Both sides are numeric here; exactAdd keeps money-sized sums exact to four places.
        return exactAdd(x, y, sign);
    }
    // Any non-numeric side, null included, gives null; dividing by zero also gives null, which
    // prints empty.
    static QVariant mul(const QVariant& a, const QVariant& b, bool divide)
    {
        double x = 0, y = 0;
        if (!ToNumber(a, &x) || !ToNumber(b, &y))
            return {};
        if (divide)
            return y == 0 ? QVariant() : QVariant(x / y);
        return x * y;
    }
    QVariant factor()
    {
        // Every nesting passes here; a damaged template must not run the stack out.
        struct Depth {
            int& d;
            explicit Depth(int& depth) : d(depth) { ++d; }
            ~Depth() { --d; }
        } depth(depth_);
        // Depth is counted per factor call and undone by the guard's destructor even when an error
        // is thrown; more than 200 nested levels is an error.
        if (depth_ > 200)
            throw QStringLiteral("表达式嵌套过深");
        skip();
        if (pos_ >= s_.size())
            throw QStringLiteral("表达式不完整");
        const QChar c = s_[pos_];
        if (c == QLatin1Char('(')) {
            ++pos_;
            QVariant v = expr();
            if (!eat(QLatin1Char(')')))
                throw QStringLiteral("缺少“)”");
            return v;
        }
        if (c == QLatin1Char('-')) {
            ++pos_;
            // Unary minus is 0 − factor, so it applies before * and /, and minus on text gives
            // null.
            return add(0.0, factor(), -1);
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text has no escapes: it ends at the next quote of the same kind, and the
            // other kind may appear inside.
            const int end = s_.indexOf(c, pos_ + 1);
            if (end < 0)
                throw QStringLiteral("引号不配对");
            const QString text = s_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return text;
        }
        // Digits and dots are taken greedily and parsed as a double, so '1.2.3' fails; numeric
        // literals are always doubles.
        if (c.isDigit() || c == QLatin1Char('.')) {
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.')))
                ++pos_;
            bool ok = false;
            const double v = s_.mid(start, pos_ - start).toDouble(&ok);
            if (!ok)
                throw QStringLiteral("数字无效");
            return v;
        }
        const int start = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_]))
            ++pos_;
        if (pos_ == start)
            throw QStringLiteral("无法识别“%1”").arg(c);
        const QString name = s_.mid(start, pos_ - start);
        skip();
        // A name followed by '(' is a function call. Otherwise it is looked up, and an unknown
        // name yields null without error.
        if (pos_ < s_.size() && s_[pos_] == QLatin1Char('('))
            return call(name.toUpper());
        bool found = false;
        return src_.lookup(name, &found);
    }
    QVariant call(const QString& fn)
    {
        ++pos_;  // '('
        if (fn == QLatin1String("SUM") || fn == QLatin1String("COUNT") || fn == QLatin1String("AVG") ||
            fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) {
            // Aggregate arguments are not parsed here. The raw text up to the next ')' goes to the
            // source, which evaluates it per row: SUM(QTY*PRICE) hands over 'QTY*PRICE'.
            const int end = s_.indexOf(QLatin1Char(')'), pos_);
            if (end < 0)
                throw QStringLiteral("缺少“)”");
            QString arg = s_.mid(pos_, end - pos_).trimmed();
            pos_ = end + 1;
            return src_.aggregate(fn, arg);
        }
        QVariantList args;
        if (!eat(QLatin1Char(')'))) {
            do {
                args << expr();
            } while (eat(QLatin1Char(',')));
            if (!eat(QLatin1Char(')')))
                throw QStringLiteral("缺少“)”");
        }
        // The pattern comes first, as in FORMATFLOAT('#0.00', X), and a non-numeric value gives
        // empty text. A known function with the wrong number of arguments falls through to the
        // unknown-function error.
        if (fn == QLatin1String("FORMATFLOAT") && args.size() == 2) {
            double v = 0;
            return ToNumber(args[1], &v) ? FormatNumber(v, args[0].toString()) : QString();
        }
        if (fn == QLatin1String("FORMATDATETIME") && args.size() == 2)
            return FormatValue(args[1], args[0].toString());
        if (fn == QLatin1String("UPPER") && args.size() == 1)
            return args[0].toString().toUpper();
        if (fn == QLatin1String("TRIM") && args.size() == 1)
            return args[0].toString().trimmed();
        if (fn == QLatin1String("STR") && args.size() == 1)
            return FormatValue(args[0], {});
        throw QStringLiteral("未知的函数 %1").arg(fn);
    }

    const QString& s_;
    const ValueSource& src_;
    int pos_ = 0;
    int depth_ = 0;
};

// Splits "expr|format" at the first bar outside quotes.
void splitFormat(const QString& inner, QString* expr, QString* format)
{
    // Quote state ends only on the quote that opened it, so "'a|b' + X|#0.00" splits into "'a|b' +
    // X" and "#0.00".
    QChar quote;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('|')) {
            *expr = inner.left(i);
            *format = inner.mid(i + 1);
            return;
        }
    }
    *expr = inner;
    format->clear();
}

// Index of the ']' closing the '[' at `open`, or -1.
int closingBracket(const QString& text, int open)
{
    QChar quote;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(']')) {
            return i;
        } else if (c == QLatin1Char('[')) {
            // Another '[' outside quotes before any ']' means this bracket is unclosed. ExpandText
            // then prints the first '[' literally and resumes after it, so '[a [B]' prints '[a '
            // followed by B's value.
            return -1;
        }
    }
    return -1;
}

}  // namespace

// Numeric types convert directly, and strings count when their trimmed text parses as a double ('
// 12.5 ' gives 12.5). Booleans, dates and null are not numbers, and out is left untouched on
// false.
bool ToNumber(const QVariant& value, double* out)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *out = value.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        const double v = value.toString().trimmed().toDouble(&ok);
        if (ok)
            *out = v;
        return ok;
    }
    default:
        return false;
    }
}

QString FormatNumber(double value, const QString& pattern)
{
    // Only the part before ';' is used. Text before the first and after the last placeholder ('0'
    // or '#') is kept as prefix and suffix. '0' sets a minimum digit, '#' an optional one, and a
    // ',' in the integer part turns on thousands groups.
    QString pat = pattern.section(QLatin1Char(';'), 0, 0);
    int first = -1, last = -1;
    for (int i = 0; i < pat.size(); ++i)
        if (pat[i] == QLatin1Char('0') || pat[i] == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return plainDecimal(value);
    // A dot right after the last placeholder belongs to the number ("0." is unusual; ignore).
    const QString prefix = pat.left(first);
    const QString suffix = pat.mid(last + 1);
    const QString body = pat.mid(first, last - first + 1);
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? body : body.left(dot);
    const QString fracPat = dot < 0 ? QString() : body.mid(dot + 1);
    const int minInt = int(intPat.count(QLatin1Char('0')));
    const int minDec = int(fracPat.count(QLatin1Char('0')));
    const int maxDec = minDec + int(fracPat.count(QLatin1Char('#')));
    const bool thousands = intPat.contains(QLatin1Char(','));

    // The value is rounded to maxDec places, then trailing zeros are trimmed down to minDec. For
    // example, 1234.56 with '#,##0.00' keeps '1234' and '56' and prints '1,234.56'.
    QString text = RoundDecimalText(plainDecimal(value), maxDec);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString frac = text.contains(QLatin1Char('.')) ? text.section(QLatin1Char('.'), 1) : QString();
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no '0' before the dot, a lone zero integer part is dropped, so 0.5 with '#.##' prints
    // '.5'; a value that leaves nothing at all prints '0'.
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    if (thousands)
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    QString out = intPart;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    if (out.isEmpty())
        out = QStringLiteral("0");
    // The minus sign goes before the prefix, not after it.
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// Letters match in either case, and a run of one letter forms one field. A 'y' run of up to two
// gives a two-digit year. For other fields, one letter gives an unpadded number and longer runs
// pad to two digits. Quoted text is copied as is, and an unclosed quote takes the rest of the
// pattern.
QString FormatDateTime(const QDateTime& value, const QString& pattern)
{
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    bool afterHour = false;
    int i = 0;
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const QChar c = pattern[i].toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = pattern.indexOf(pattern[i], i + 1);
            const int stop = end < 0 ? int(pattern.size()) : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = run(c);
        if (c == QLatin1Char('y')) {
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(d.year());
        } else if (c == QLatin1Char('m')) {
            // An 'm' after an 'h', with no 'm' or 'n' in between, means minutes, so 'hh:mm' shows
            // minutes while 'yyyy-mm' shows the month; 'n' always means minutes.
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
            else
                out += n == 1 ? QString::number(d.month()) : QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            out += n == 1 ? QString::number(d.day()) : QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
        } else if (c == QLatin1Char('h')) {
            out += n == 1 ? QString::number(t.hour()) : QString::number(t.hour()).rightJustified(2, QLatin1Char('0'));
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += n == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
            afterHour = false;
        } else if (c == QLatin1Char('s')) {
            out += n == 1 ? QString::number(t.second()) : QString::number(t.second()).rightJustified(2, QLatin1Char('0'));
        } else {
            out += pattern.mid(i, n);
        }
        i += n;
    }
    return out;
}

QString FormatValue(const QVariant& value, const QString& format)
{
    // Null gives empty text whatever the format. A date pattern applies only to date-like values
    // and a number pattern only to numbers or numeric strings; anything else falls back to its
    // default text.
    if (value.isNull() || !value.isValid())
        return {};
    if (format.isEmpty())
        return defaultText(value);
    QDateTime dt;
    if (looksLikeDatePattern(format)) {
        if (isDateLike(value, &dt))
            return FormatDateTime(dt, format);
        return defaultText(value);
    }
    double v = 0;
    if (ToNumber(value, &v))
        return FormatNumber(v, format);
    return defaultText(value);
}

QVariant EvaluateExpression(const QString& expression, const ValueSource& source, QString* error)
{
    // On error the result is null, and a caller passing no error pointer just prints empty.
    return Parser(expression, source).run(error);
}

// Copies text outside brackets unchanged and replaces each [expr|format] with its formatted value.
// A format inside the bracket overrides the object's format, which applies otherwise, and a '['
// with no matching ']' is copied literally.
QString ExpandText(const QString& text, const QString& format, const ValueSource& source)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        const int close = closingBracket(text, open);
        if (close < 0) {
            out += text[open];
            i = open + 1;
            continue;
        }
        QString expr, fmt;
        splitFormat(text.mid(open + 1, close - open - 1), &expr, &fmt);
        const QVariant v = EvaluateExpression(expr, source);
        out += FormatValue(v, fmt.isEmpty() ? format : fmt);
        i = close + 1;
    }
    return out;
}

// Walks brackets the way ExpandText does, but returns their trimmed expression parts with formats
// dropped; UnknownNames evaluates each one.
QStringList BracketExpressions(const QString& text)
{
    QStringList out;
    int i = 0;
    while ((i = text.indexOf(QLatin1Char('['), i)) >= 0) {
        const int close = closingBracket(text, i);
        if (close < 0) {
            ++i;
            continue;
        }
        QString expr, fmt;
        splitFormat(text.mid(i + 1, close - i - 1), &expr, &fmt);
        out << expr.trimmed();
        i = close + 1;
    }
    return out;
}

void ExactSum::add(const QVariant& value)
{
    double v = 0;
    // Nulls, non-numbers and non-finite values are skipped. Each accepted value is counted and
    // added to a double total as well, so that total is ready if the exact one overflows later.
    if (value.isNull() || !ToNumber(value, &v) || !std::isfinite(v))
        return;
    ++count_;
    approximate_ += v;
    // Once Decimal has overflowed, the exact total stops being updated, and value() uses the
    // double total from then on.
    if (overflow_)
        return;
    try {
        exact_ += Decimal::fromDouble(v);
    } catch (const std::exception&) {
        overflow_ = true;  // beyond money's range: the plain double sum
    }
}

double ExactSum::value() const
{
    return overflow_ ? approximate_ : exact_.toDouble();
}

}  // namespace zq::report

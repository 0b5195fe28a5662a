#pragma once
// Texts with [expressions], the formats of printed values and exact sums.
//
// An expression is a field, a variable or a special name (PAGE#, TOTALPAGES, LINE#, DATE,
// TIME), a number, a quoted text, SUM(field), COUNT(), FORMATFLOAT('#0.00', x),
// FORMATDATETIME('yyyy-mm-dd', x), joined with + - * / and brackets. "[expr|format]" formats
// one value; otherwise the object's format applies. See docs/report-templates.md.
#include "money/decimal.h"

#include <QString>
#include <QVariant>

namespace zq::report {

// What an expression can see while a band is printed.
class ValueSource {
public:
    virtual ~ValueSource() = default;
    // A name as written (e.g. "JE", "BM_GSXX.MC", "PAGE#"); found=false when unknown.
    virtual QVariant lookup(const QString& name, bool* found) const = 0;
    // SUM(field) and COUNT() over the rows that the band covers.
    virtual QVariant aggregate(const QString& function, const QString& argument) const = 0;
};

// A value as text under a Delphi-style pattern: numbers "#0.00", "0", "#,##0.00", "0.00元";
// dates "yyyy-mm-dd", "yyyy年m月d日", "hh:nn:ss". An empty format gives the plain text
// (numbers in their shortest form, whole numbers without decimals).
QString FormatValue(const QVariant& value, const QString& format);
QString FormatNumber(double value, const QString& pattern);
QString FormatDateTime(const QDateTime& value, const QString& pattern);

// Evaluates one expression; unknown names are null (empty text), a syntax error gives
// null and sets *error.
QVariant EvaluateExpression(const QString& expression, const ValueSource& source, QString* error = nullptr);

// Replaces every [expression] of a text by its formatted value.
QString ExpandText(const QString& text, const QString& format, const ValueSource& source);

// Names used in a text's brackets (the designer and tests list them).
QStringList BracketExpressions(const QString& text);

// Exact sums: every value is taken as the decimal its shortest text shows and
// added as money (four places), so ten times 0.1 is 1. Values beyond money's
// range (about 1e15) turn the sum into a plain double sum.
class ExactSum {
public:
    void add(const QVariant& value);
    double value() const;
    int count() const { return count_; }

private:
    Decimal exact_;
    double approximate_ = 0;
    bool overflow_ = false;
    int count_ = 0;
};

// A number read from a value (numbers, numeric texts); false when it is none.
bool ToNumber(const QVariant& value, double* out);

}  // namespace zq::report

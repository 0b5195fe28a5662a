#pragma once
// What kind of value a field holds, as the cache and the grids see it.
#include <QDate>
#include <QString>
#include <QVariant>

namespace zq {

// How the database holds a date: text "yyyy-MM-dd", so that text order is date order.
inline const QString DateFormat = QStringLiteral("yyyy-MM-dd");
// A date as the database holds it (the text a statement binds or compares with).
inline QString StoredDate(const QDate& date)
{
    return date.toString(DateFormat);
}
// How a date box, a grid, a printed page and an exported sheet show a date. The same text
// as the stored form today, but a choice of its own: changing how dates look must not
// change what is stored or compared.
inline const QString ShownDateFormat = QStringLiteral("yyyy-MM-dd");
// A date typed or written by hand (a grid cell, a setting): the stored form, or the same
// without leading zeros, without separators, or with "/" or "." between the parts.
// Invalid when the text is none of these.
inline QDate DateFromTypedText(const QString& text)
{
    for (const char* form : {"yyyy-MM-dd", "yyyy-M-d", "yyyyMMdd", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate date = QDate::fromString(text.trimmed(), QString::fromLatin1(form));
        if (date.isValid())
            return date;
    }
    return {};
}

// NULL (or no value at all); an empty text is a value.
inline bool IsNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Every integer type a QVariant can carry: the cache, the grids and the binding of
// statement values all go by this one list.
inline bool IsIntegerValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

inline bool IsNumberValue(const QVariant& v)
{
    return IsIntegerValue(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

}  // namespace zq

#pragma once
// What the rental window's files share (tczghd.cpp, its header controls, its
// stage runner and its print chain): captions, tags, formats and small helpers.
// Included by those files only.
#include "db/value_kinds.h"
#include "rental_approval.h"
#include "money/decimal.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QString>
#include <QVariant>

namespace zq::rental_window {

inline const QString& Caption = HintCaption;
inline const QString LineTag = QStringLiteral("tczghd");
inline const QString CustomerTag = QStringLiteral("TCZGHD");
inline const QString& Cash = RentalCashMethod;  // "现金"
inline const QString& StoredValue = RentalStoredValueMethod;  // "充值金额"
// The columns only right 14 may type in, shaded as 3-D light for the others.
inline const char* const PriceColumns[] = {"LSJ", "CBJJ", "YJ", "TS"};
inline const QColor Shaded(0xE3, 0xE3, 0xE3);

inline bool is(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

inline QDateEdit* makeDateBox(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(ShownDateFormat);
    d->setCalendarPopup(true);
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("2026-01-15")) + 48);
    MakeDateBox(d);  // a year outside 1900-2099 is refused
    return d;
}

inline QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

inline Decimal money(const QVariant& v)
{
    try {
        return Decimal::fromVariant(v);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace zq::rental_window

/*
 * A tick box paired with a date edit. The tick decides whether the widget holds a date, and the
 * date edit is enabled only while ticked. dateChanged fires whenever date() changes. It starts
 * unticked, showing today.
 */
#include "windows/optional_date_edit.h"
#include "db/value_kinds.h"

#include "shell/clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

namespace zq {

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    check_ = new QCheckBox(this);
    check_->setObjectName(QStringLiteral("hasDate"));
    edit_ = new QDateEdit(this);
    edit_->setObjectName(QStringLiteral("date"));
    edit_->setDisplayFormat(ShownDateFormat);
    edit_->setCalendarPopup(true);
    // Today comes from the program's clock, so ticking a fresh box gives today.
    edit_->setDate(Clock::instance().today());
    edit_->setEnabled(false);
    layout->addWidget(check_);
    layout->addWidget(edit_, 1);
    setFocusProxy(check_);
    connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        edit_->setEnabled(on);
        if (on)
            edit_->setFocus();
        // Emitted on both tick and untick, since date() switches between null and the shown date.
        emit dateChanged();
    });
    connect(edit_, &QDateEdit::dateChanged, this, [this] {
        // While unticked, date() stays null, so edits of the hidden date do not signal.
        if (check_->isChecked())
            emit dateChanged();
    });
}

bool OptionalDateEdit::hasDate() const
{
    return check_->isChecked();
}

QDate OptionalDateEdit::date() const
{
    return check_->isChecked() ? edit_->date() : QDate();
}

void OptionalDateEdit::setDate(const QDate& date)
{
    // A null date leaves the shown date as it was, so ticking again brings back the last date.
    if (date.isValid())
        edit_->setDate(date);
    // This runs the toggled handler, which emits and focuses the edit only when the tick state
    // actually flips. Setting a new date on an already ticked box signals through the edit
    // instead.
    check_->setChecked(date.isValid());
}

}  // namespace zq

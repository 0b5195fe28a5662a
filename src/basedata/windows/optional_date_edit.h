#pragma once
// A date box that can also hold "no date": a tick box in front of a date edit, as
// the counter dialogs need for a birthday, a wedding date or a card's end of
// validity that the customer may not give. Unticked, the date is greyed and
// date() is null; picking or typing a date ticks it.
#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace zq {

class OptionalDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);

    bool hasDate() const;
    // The date shown when ticked, else a null date.
    QDate date() const;
    // A valid date ticks the box; a null date unticks it (the shown date stays).
    void setDate(const QDate& date);
    void clear() { setDate({}); }

    QCheckBox* checkBox() const { return check_; }
    QDateEdit* dateEdit() const { return edit_; }

signals:
    void dateChanged();

private:
    QCheckBox* check_;
    QDateEdit* edit_;
};

}  // namespace zq

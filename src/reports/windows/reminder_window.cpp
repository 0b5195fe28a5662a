/*
 * Builds the frame that the reminder windows share: a bar layout above a read-only list, both made
 * in the constructor. A subclass fills the bar with makeBox or addDayAndCountBoxes and then
 * addButtons, and names its columns with setColumns. openList and closeList wrap the rows. On
 * close, onClose runs, then the list is closed and the window hidden. AcceptDayCount checks a day
 * box before a query runs.
 */
#include "reminder_window.h"
#include "ui/window_habits.h"

#include "db/recordset.h"
#include "member_columns.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zq {

ReminderWindow::ReminderWindow(const QString& className, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(className);
    setWindowTitle(caption);
    resize(780, 460);

    CreateList(this, ADOQuery1, DBGridEh1);

    // The bar has no parent until the vertical layout below takes it in with addLayout.
    bar_ = new QHBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar_);
    layout->addWidget(DBGridEh1, 1);
}

QLineEdit* ReminderWindow::makeBox(const char* name, int width, bool readOnly)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedWidth(width);
    box->setReadOnly(readOnly);
    return box;
}

void ReminderWindow::addDayAndCountBoxes(const QString& unit, QLineEdit*& dayBox, QLineEdit*& countBox)
{
    // The day box is editable and 50 wide, and its text is selected on entry; the count box is
    // read-only and only shows results.
    dayBox = makeBox("Edit1", 50);
    SelectFilledTextOnEntry(dayBox);
    countBox = makeBox("Edit2", 70, true);
    bar_->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    bar_->addWidget(dayBox);
    bar_->addWidget(new QLabel(unit, this));
    bar_->addSpacing(16);
    bar_->addWidget(new QLabel(QStringLiteral("客户数量："), this));
    bar_->addWidget(countBox);
}

void ReminderWindow::addButtons()
{
    BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral("查询[&H]"));
    BitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("退出[&E]"));
    // The stretch pushes both buttons to the right end of the bar, after any boxes the subclass
    // added first.
    bar_->addStretch();
    bar_->addWidget(BitBtn1);
    bar_->addWidget(BitBtn2);
}

void ReminderWindow::setColumns(const QList<QPair<QString, QString>>& columns, const QStringList& moneyFields)
{
    QStringList fields;
    for (const auto& [field, title] : columns) {
        fields << field;
        DBGridEh1->setColumnTitle(field, title);
    }
    DBGridEh1->setColumns(fields);
    for (const QString& field : moneyFields)
        DBGridEh1->setNumberFormat(field, MoneyNumberFormat);
}

bool ReminderWindow::openList(const BoundStatement& query)
{
    return OpenList(this, ADOQuery1, query);
}

void ReminderWindow::closeList()
{
    ADOQuery1->close();
}

void ReminderWindow::closeEvent(QCloseEvent* event)
{
    // onClose runs while the list is still open, so a subclass can still read its rows there.
    onClose();
    closeList();
    hide();
    event->accept();
}

void ReminderWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With no screen yet, the window falls back to the primary screen. Example: a 780x460 window
    // has rect().center() (389,229); on an available area of 1920x1040 at the origin, whose centre
    // is (959,519), it moves to (570,290).
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

bool AcceptDayCount(QWidget* owner, QLineEdit* box, int max)
{
    const DayCountCheck check = CheckDayCount(box->text(), max);
    if (check.ok)
        return true;
    dialogs().message(owner, HintCaption, check.message, MsgIcon::Information);
    // Any bad text resets the box to "1", but only an out-of-range count also takes the focus.
    box->setText(QStringLiteral("1"));
    if (check.outOfRange)
        box->setFocus();
    return false;
}

}  // namespace zq

/*
 * Builds the birthday reminder on the shared ReminderWindow: a day box capped at 180, a count box,
 * query and exit buttons, an extra automatic-SMS button and the member columns. The constructor
 * loads the stored day count, swapping in the setting's default when CheckDayCount rejects it, and
 * then runs the list once. Every edit of the day box is checked and written back to the setting.
 * Both the exit button and the automatic-SMS button run CheckGreetings, which reports database
 * errors and a bad greeting setting, and calls the registered greeting hook only on a Run outcome.
 */
#include "tsrtx.h"
#include "ui/window_habits.h"

#include "data_module.h"
#include "db/recordset.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "member_columns.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zq {

const QStringList& TSRTX::ListColumns()
{
    // The same list drives both the grid's visible columns and the fields BirthdayWindowQuery
    // selects, so a field added here appears in both.
    static const QStringList columns = {"BM",  "MC",   "LJ",   "XB",   "DH",   "QQ",   "SR",   "SRBAK", "DW", "DZ",
                              "JG",  "ZK",   "ZJF",  "DXJF", "SYJF", "LJXF", "ZHQK", "ZHYE",  "BZ"};
    return columns;
}

TSRTX::TSRTX(QWidget* parent) : ReminderWindow(QStringLiteral("TSRTX"), QStringLiteral("生日提醒"), parent)
{
    addDayAndCountBoxes(QStringLiteral("天以内"), Edit1, Edit2);
    addButtons();
    BitBtn3 = MakeButton(this, "BitBtn3", QStringLiteral("自动短信"));
    bar()->addWidget(BitBtn3);

    ShowMemberColumns(DBGridEh1, ListColumns());

    // A stored count the box would refuse gives way to the default, without a
    // message at every start of the program.
    QString stored = ReadSetting(settings::xsd_srtxS);
    // The stored text goes through the same 180-day check as typed input, so a bad value such as
    // "500" falls back silently to the setting's own default.
    if (!CheckDayCount(stored, 180).ok)
        stored = QString::fromUtf8(settings::xsd_srtxS.defaultValue);
    // This is set before textChanged is connected at the next line, so loading the box neither
    // runs Edit1Change nor rewrites the setting.
    Edit1->setText(stored);

    connect(Edit1, &QLineEdit::textChanged, this, &TSRTX::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TSRTX::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSRTX::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TSRTX::BitBtn3Click);
    BitBtn1Click();
}

void TSRTX::Edit1Change()
{
    AcceptDayCount(this, Edit1, 180);
    // The setting receives the box's text as it stands after AcceptDayCount, on every keystroke.
    WriteSetting(settings::xsd_srtxS, Edit1->text());
}

void TSRTX::BitBtn1Click()
{
    const DayCountCheck check = CheckDayCount(Edit1->text(), 180);
    if (!check.ok) {
        AcceptDayCount(this, Edit1, 180);
        return;
    }
    // The member count shown is the row count of the list just opened; when openList fails, the
    // earlier count stays.
    if (openList(BirthdayWindowQuery(check.days, Clock::instance().today(), ListColumns())))
        Edit2->setText(QString::number(ADOQuery1->rowCount()));
}

void TSRTX::BitBtn2Click()
{
    CheckGreetings();
    close();
}

void TSRTX::BitBtn3Click()
{
    CheckGreetings();
}

void TSRTX::CheckGreetings()
{
    GreetingCheck check;
    try {
        check = CheckBirthdayGreetings(db(), Clock::instance().today());
    } catch (const DbError& e) {
        dialogs().message(this, QStringLiteral("错误"), e.message(), MsgIcon::Error);
        return;
    }
    if (check.outcome == GreetingCheck::BadSetting) {
        dialogs().message(this, QStringLiteral("错误"), check.message, MsgIcon::Error);
        return;
    }
    // The hook is tested before it is called, so with no hook registered a Run outcome sends
    // nothing.
    if (check.outcome == GreetingCheck::Run && ReminderHooks::runBirthdayGreetings())
        ReminderHooks::runBirthdayGreetings()(this);
}

}  // namespace zq

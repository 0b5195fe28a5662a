/*
 * Builds the lost-customer reminder: members with no purchase in the last N days, where N starts
 * at 365 and is capped at 1000. The query button checks the count, opens the list through
 * LostCustomerQuery for today, and then fills the count box from a separate count statement rather
 * than from the list's rows. A database error on that count is shown, and the list already opened
 * stays as it is.
 */
#include "txftx.h"

#include "data_module.h"
#include "db/recordset.h"
#include "shell/clock.h"
#include "ui/dialogs.h"
#include "member_columns.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zq {

namespace {
constexpr int kMaxDays = 1000;
}

const QStringList& TXFTX::ListColumns()
{
    static const QStringList columns = {"BM", "MC", "ZK", "ZJF", "RQ", "ZJRQ", "JSR", "JB", "SYJF", "LJXF", "ZHQK", "ZHYE", "BZ"};
    return columns;
}

TXFTX::TXFTX(QWidget* parent) : ReminderWindow(QStringLiteral("TXFTX"), QStringLiteral("客户流失提醒"), parent)
{
    addDayAndCountBoxes(QStringLiteral("天内未消费"), Edit1, Edit2);
    addButtons();

    ShowMemberColumns(DBGridEh1, ListColumns());

    // Set before textChanged is connected, so this default does not go through Edit1Change.
    Edit1->setText(QStringLiteral("365"));
    connect(Edit1, &QLineEdit::textChanged, this, &TXFTX::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TXFTX::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    BitBtn1Click();
}

void TXFTX::Edit1Change()
{
    AcceptDayCount(this, Edit1, kMaxDays);
}

void TXFTX::BitBtn1Click()
{
    const DayCountCheck check = CheckDayCount(Edit1->text(), kMaxDays);
    if (!check.ok) {
        AcceptDayCount(this, Edit1, kMaxDays);
        return;
    }
    const QDate today = Clock::instance().today();
    // When the list fails to open, the count statement is skipped and the old count stays in the
    // box.
    if (!openList(LostCustomerQuery(check.days, today, ListColumns())))
        return;
    try {
        const BoundStatement count = LostCustomerCountQuery(check.days, today);
        Edit2->setText(db().scalar(count.sql, count.params).toString());
    } catch (const DbError& e) {
        dialogs().message(this, QStringLiteral("错误"), e.message(), MsgIcon::Error);
    }
}

void TXFTX::onClose()
{
    // Edit1 is connected here, so this reset also runs Edit1Change and AcceptDayCount on "1".
    Edit1->setText(QStringLiteral("1"));
}

}  // namespace zq

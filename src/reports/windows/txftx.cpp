#include "txftx.h"

#include "data_module.h"
#include "db/recordset.h"
#include "shell/clock.h"
#include "ui/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zq {

namespace {
constexpr int kMaxDays = 1000;
}

TXFTX::TXFTX(QWidget* parent) : ReminderWindow(QStringLiteral("TXFTX"), QStringLiteral("客户流失提醒"), parent)
{
    Edit1 = makeBox("Edit1", 50);
    Edit2 = makeBox("Edit2", 70, true);
    bar()->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    bar()->addWidget(Edit1);
    bar()->addWidget(new QLabel(QStringLiteral("天内未消费"), this));
    bar()->addSpacing(16);
    bar()->addWidget(new QLabel(QStringLiteral("客户数量："), this));
    bar()->addWidget(Edit2);
    addButtons();

    setColumns({{QStringLiteral("BM"), QStringLiteral("编码")},
                {QStringLiteral("MC"), QStringLiteral("名称")},
                {QStringLiteral("ZK"), QStringLiteral("适用折扣")},
                {QStringLiteral("ZJF"), QStringLiteral("总积分")},
                {QStringLiteral("RQ"), QStringLiteral("办卡日期")},
                {QStringLiteral("ZJRQ"), QStringLiteral("最后消费")},
                {QStringLiteral("JSR"), QStringLiteral("介绍人")},
                {QStringLiteral("JB"), QStringLiteral("级别")},
                {QStringLiteral("SYJF"), QStringLiteral("剩余积分")},
                {QStringLiteral("LJXF"), QStringLiteral("累计消费")},
                {QStringLiteral("ZHQK"), QStringLiteral("账户欠款")},
                {QStringLiteral("ZHYE"), QStringLiteral("账户余额")},
                {QStringLiteral("BZ"), QStringLiteral("备注")}},
               {QStringLiteral("LJXF"), QStringLiteral("ZHQK"), QStringLiteral("ZHYE")});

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
    if (!openList(LostCustomerQuery(check.days, today)))
        return;
    try {
        const BoundQuery count = LostCustomerCountQuery(check.days, today);
        Edit2->setText(db().scalar(count.sql, count.params).toString());
    } catch (const DbError& e) {
        dialogs().message(this, QStringLiteral("错误"), e.message(), MsgIcon::Error);
    }
}

void TXFTX::onClose()
{
    Edit1->setText(QStringLiteral("1"));
}

}  // namespace zq

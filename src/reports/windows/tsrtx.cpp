#include "tsrtx.h"

#include "data_module.h"
#include "db/recordset.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zq {

TSRTX::TSRTX(QWidget* parent) : ReminderWindow(QStringLiteral("TSRTX"), QStringLiteral("生日提醒"), parent)
{
    Edit1 = makeBox("Edit1", 50);
    Edit2 = makeBox("Edit2", 70, true);
    bar()->addWidget(new QLabel(QStringLiteral("查询范围："), this));
    bar()->addWidget(Edit1);
    bar()->addWidget(new QLabel(QStringLiteral("天以内"), this));
    bar()->addSpacing(16);
    bar()->addWidget(new QLabel(QStringLiteral("客户数量："), this));
    bar()->addWidget(Edit2);
    addButtons();
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("自动短信"));
    bar()->addWidget(BitBtn3);

    setColumns({{QStringLiteral("BM"), QStringLiteral("编码")},
                {QStringLiteral("MC"), QStringLiteral("名称")},
                {QStringLiteral("LJ"), QStringLiteral("年龄")},
                {QStringLiteral("XB"), QStringLiteral("性别")},
                {QStringLiteral("DH"), QStringLiteral("电话")},
                {QStringLiteral("QQ"), QStringLiteral("QQ")},
                {QStringLiteral("SR"), QStringLiteral("公历生日")},
                {QStringLiteral("SRBAK"), QStringLiteral("农历生日")},
                {QStringLiteral("DW"), QStringLiteral("单位")},
                {QStringLiteral("DZ"), QStringLiteral("地址")},
                {QStringLiteral("JG"), QStringLiteral("适用价格")},
                {QStringLiteral("ZK"), QStringLiteral("适用折扣")},
                {QStringLiteral("ZJF"), QStringLiteral("总积分")},
                {QStringLiteral("DXJF"), QStringLiteral("兑现积分")},
                {QStringLiteral("SYJF"), QStringLiteral("剩余积分")},
                {QStringLiteral("LJXF"), QStringLiteral("累计消费")},
                {QStringLiteral("ZHQK"), QStringLiteral("账户欠款")},
                {QStringLiteral("ZHYE"), QStringLiteral("账户余额")},
                {QStringLiteral("BZ"), QStringLiteral("备注")}},
               {QStringLiteral("LJXF"), QStringLiteral("ZHQK"), QStringLiteral("ZHYE")});
    DBGridEh1->setColumnGroup(QStringLiteral("生日（只能输入任意一个）"), {QStringLiteral("SR"), QStringLiteral("SRBAK")});

    // A stored count the box would refuse gives way to the default, without a
    // message at every start of the program.
    QString stored = ReadSetting(settings::xsd_srtxS);
    if (!CheckDayCount(stored, 180).ok)
        stored = QString::fromUtf8(settings::xsd_srtxS.defaultValue);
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
    WriteSetting(settings::xsd_srtxS, Edit1->text());
}

void TSRTX::BitBtn1Click()
{
    const DayCountCheck check = CheckDayCount(Edit1->text(), 180);
    if (!check.ok) {
        AcceptDayCount(this, Edit1, 180);
        return;
    }
    if (openList(BirthdayWindowQuery(check.days, Clock::instance().today())))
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
    if (check.outcome == GreetingCheck::Run && ReminderHooks::runBirthdayGreetings())
        ReminderHooks::runBirthdayGreetings()(this);
}

}  // namespace zq

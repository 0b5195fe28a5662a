/*
 * Builds the expiry alarm for goods in stock. Two radio buttons choose between not-yet-expired and
 * already-expired rows. A checkbox and day box limit the not-expired list to rows within N days of
 * expiry. The window opens on not-expired, limit on, 30 days, and runs the list once. The query
 * button turns these choices into one ExpiryQuery call for today, with -1 standing for "no day
 * limit".
 */
#include "tyxq.h"

#include "shell/clock.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zq {

TYXQ::TYXQ(QWidget* parent) : ReminderWindow(QStringLiteral("TYXQ"), QStringLiteral("有效期报警"), parent)
{
    RadioButton1 = new QRadioButton(QStringLiteral("未过期药品"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("已过期药品"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    CheckBox1 = new QCheckBox(QStringLiteral("查询离过期天数<="), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The second argument is passed to makeBox as given; its meaning is set inside ReminderWindow.
    Edit1 = makeBox("Edit1", 50);
    bar()->addWidget(RadioButton1);
    bar()->addWidget(RadioButton2);
    bar()->addSpacing(16);
    bar()->addWidget(CheckBox1);
    bar()->addWidget(Edit1);
    addButtons();

    // Each pair maps a result field to its Chinese column header, in display order.
    setColumns({{QStringLiteral("BM"), QStringLiteral("商品编码")},
                {QStringLiteral("MC"), QStringLiteral("商品名称")},
                {QStringLiteral("TXM"), QStringLiteral("条形码")},
                {QStringLiteral("XH"), QStringLiteral("型号")},
                {QStringLiteral("JX"), QStringLiteral("剂型")},
                {QStringLiteral("DW"), QStringLiteral("单位")},
                {QStringLiteral("SCCJ"), QStringLiteral("生产厂家")},
                {QStringLiteral("PZWH"), QStringLiteral("批准文号")},
                {QStringLiteral("SCPH"), QStringLiteral("生产批号")},
                {QStringLiteral("YXQZ"), QStringLiteral("有效期至")},
                {QStringLiteral("KCSL"), QStringLiteral("库存数量")},
                {QStringLiteral("LSJ"), QStringLiteral("零售价")},
                {QStringLiteral("LB"), QStringLiteral("类别")},
                {QStringLiteral("BZ"), QStringLiteral("备注")}},
               {QStringLiteral("LSJ")});

    // Checking one radio button in the group leaves RadioButton2 unchecked, so the first run lists
    // goods not yet expired.
    RadioButton1->setChecked(true);
    CheckBox1->setChecked(true);
    Edit1->setText(QStringLiteral("30"));
    connect(BitBtn1, &QPushButton::clicked, this, &TYXQ::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    BitBtn1Click();
}

void TYXQ::BitBtn1Click()
{
    const QDate today = Clock::instance().today();
    // For expired goods the checkbox and day box are ignored and -1 is passed; a bad day count
    // cannot block this list.
    if (RadioButton2->isChecked()) {
        openList(ExpiryQuery(ExpiryKind::Expired, -1, today));
        return;
    }
    // -1 stays when the checkbox is off, so the not-expired list is not limited by days.
    int days = -1;
    if (CheckBox1->isChecked()) {
        // The count is bound as a number, never put into the statement's text.
        days = ParseWholeNumber(Edit1->text().trimmed());
        // For example "30" gives 30 and the list runs. Any result below zero stops the query with
        // a hint and puts focus back in the box.
        if (days < 0) {
            // Nothing runs; the list stays as it was.
            dialogs().message(this, HintCaption, QStringLiteral("请输入大于或等于0的整数！"),
                              MsgIcon::Information);
            Edit1->setFocus();
            return;
        }
    }
    openList(ExpiryQuery(ExpiryKind::NotExpired, days, today));
}

void TYXQ::onClose()
{
    // Nothing is connected to Edit1's text here, so this reset only changes the box.
    Edit1->setText(QStringLiteral("1"));
}

}  // namespace zq

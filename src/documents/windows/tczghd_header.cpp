// The rental window's header controls: boxes, choices, buttons and their wiring.
#include "windows/tczghd.h"
#include "windows/tczghd_parts.h"

#include "add_member.h"
#include "data_module.h"
#include "rental_lines.h"
#include "settings_catalog.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "windows/ttjkh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace zq {

using namespace rental_window;

// Creates every rental header control, places it, binds it to its header column and wires its
// signals; the control members stay null until this runs, so anything touching them depends on it
// having run first.
void Tczghd::buildRentalControls()
{
    // Tool bar: the customer's account.
    E_zhye = HeaderBox(this, "E_zhye", true);
    // The account balance and debt boxes go into the tool bar, each after its caption, not into
    // the header grid with the other customer boxes.
    E_zhqk = HeaderBox(this, "E_zhqk", true);
    toolBar()->addWidget(HeaderCaption(this, QStringLiteral("账户余额：")));
    toolBar()->addWidget(E_zhye);
    toolBar()->addWidget(HeaderCaption(this, QStringLiteral("账户欠款：")));
    toolBar()->addWidget(E_zhqk);

    // The customer group and the charging boxes.
    QGridLayout* g = headerGrid();
    auto* group = new QGroupBox(QStringLiteral("客户资料"), this);
    auto* cg = new QGridLayout(group);
    KHBZR = HeaderBox(group, "KHBZR", false);
    KHQT = makeDateBox(group, "KHQT");
    HYLX = HeaderBox(group, "HYLX", true);
    // HYLX and T_YXQZ are disabled, so only their bindings and the code fill them; the user cannot
    // type in them.
    HYLX->setEnabled(false);
    T_YXQZ = HeaderBox(group, "T_YXQZ", true);
    T_YXQZ->setEnabled(false);
    TTJKH = new QToolButton(group);
    TTJKH->setObjectName(QStringLiteral("TTJKH"));
    TTJKH->setText(QStringLiteral("添加新客户"));
    ZJRQ = makeDateBox(group, "DBDateTimeEditEh3");
    GHRQ = makeDateBox(group, "DBDateTimeEditEh1");
    ComboBox1 = comboBox(group, "ComboBox1", DiscountEntries());
    // An editable combo can show text that is not one of its entries, such as the walk-in rule's
    // "0"; the read-only line edit still stops the user typing any value.
    ComboBox1->setEditable(true);  // the walk-in rule shows "0"
    ComboBox1->lineEdit()->setReadOnly(true);
    // SFFS offers only the two charging modes; the connection further down writes a change to the
    // settings and applies it to the lines.
    SFFS = comboBox(group, "SFFS", {RentalTimedMode, RentalPerRentalMode});
    ComboBox2 = comboBox(group, "ComboBox2", WriteOffEntries());
    QStringList hours;
    for (int h = 0; h < 24; ++h)
        hours << QString::number(h);
    // The hours 0 to 23 are listed as text, so the stored setting is matched by text; a stored
    // value outside that list leaves the current item as it is.
    ComboBox3 = comboBox(group, "ComboBox3", hours);
    Edit2 = HeaderBox(group, "Edit2", true);
    Button2 = MakeToolButton(group, QStringLiteral("Button2"), QStringLiteral("自动计时"));
    cg->addWidget(HeaderCaption(group, QStringLiteral("电话：")), 0, 0);
    cg->addWidget(KHBZR, 0, 1);
    cg->addWidget(HeaderCaption(group, QStringLiteral("婚期：")), 0, 2);
    cg->addWidget(KHQT, 0, 3);
    cg->addWidget(HeaderCaption(group, QStringLiteral("会员类型：")), 0, 4);
    cg->addWidget(HYLX, 0, 5);
    cg->addWidget(HeaderCaption(group, QStringLiteral("有效期至：")), 0, 6);
    cg->addWidget(T_YXQZ, 0, 7);
    cg->addWidget(TTJKH, 0, 8);
    cg->addWidget(HeaderCaption(group, QStringLiteral("租借日期：")), 1, 0);
    cg->addWidget(ZJRQ, 1, 1);
    cg->addWidget(HeaderCaption(group, QStringLiteral("归还日期：")), 1, 2);
    cg->addWidget(GHRQ, 1, 3);
    cg->addWidget(HeaderCaption(group, QStringLiteral("选择折扣：")), 1, 4);
    cg->addWidget(ComboBox1, 1, 5);
    cg->addWidget(HeaderCaption(group, QStringLiteral("收费方式：")), 1, 6);
    cg->addWidget(SFFS, 1, 7);
    cg->addWidget(HeaderCaption(group, QStringLiteral("抹零至：")), 2, 0);
    cg->addWidget(ComboBox2, 2, 1);
    cg->addWidget(HeaderCaption(group, QStringLiteral("超过几点增加一天：")), 2, 2);
    cg->addWidget(ComboBox3, 2, 3);
    cg->addWidget(HeaderCaption(group, QStringLiteral("当前时间：")), 2, 4);
    cg->addWidget(Edit2, 2, 5);
    cg->addWidget(Button2, 2, 6);
    // The customer group spans all eight columns of header row 2; the key hints fill row 3 below
    // it, with the unapproved-list button at column 8 of that row.
    g->addWidget(group, 2, 0, 1, 8);
    auto* hints = new QLabel(QStringLiteral("选择客户：F2    出租(归还)审核：/或F5    新  增：F1    快捷选择：F3或Home    "
                                            "收款：F12    修改租金：F11    修改押金：F10    删除行：Delete"),
                             this);
    hints->setWordWrap(true);
    g->addWidget(hints, 3, 0, 1, 8);

    // T_YXQZ binds to column YXQZ, so the box's name is not its column; the other bindings here
    // use the box's own name.
    bindText(KHBZR, QStringLiteral("KHBZR"));
    bindDate(KHQT, QStringLiteral("KHQT"));
    bindText(HYLX, QStringLiteral("HYLX"));
    bindText(T_YXQZ, QStringLiteral("YXQZ"));
    bindDate(ZJRQ, QStringLiteral("ZJRQ"));
    bindDate(GHRQ, QStringLiteral("GHRQ"));
    bindCombo(SFFS, QStringLiteral("SFFS"));

    // The scan box's hint and the unapproved list.
    if (scanBox()) {
        scanBox()->setPlaceholderText(QStringLiteral("可直接输入编码、条码、简拼进行方便选择！"));
        scanBox()->setToolTip(scanBox()->placeholderText());
    }
    BitBtn2 = MakeToolButton(this, QStringLiteral("BitBtn2"), QStringLiteral("未审核单据列表(F6)"));
    g->addWidget(BitBtn2, 3, 8);

    // Money area: display-only boxes, the amount box, the method and the six stages.
    auto* moneyGrid = new QGridLayout;
    // For each call, addMoney puts the caption at (row, col) and the box at (row, col + 1), then
    // binds the box as money to the field; name and field can differ, e.g. DB_WFJE is bound to QK.
    const auto addMoney = [&](const char* label, const char* name, const char* field, int row, int col) {
        QLineEdit* e = HeaderBox(this, name, true);
        moneyGrid->addWidget(HeaderCaption(this, QString::fromUtf8(label)), row, col);
        moneyGrid->addWidget(e, row, col + 1);
        bindMoney(e, QString::fromLatin1(field));
        return e;
    };
    addMoney("预约收款：", "YYSK", "YYSK", 0, 0);
    addMoney("出租收款：", "SS", "SS", 0, 2);
    addMoney("归还结款：", "QXSK", "QXSK", 0, 4);
    addMoney("应收合计：", "YS", "YS", 1, 0);
    addMoney("其中包括：押金", "YSYJ", "YSYJ", 1, 2);
    addMoney("元、租金", "YSZJ", "YSZJ", 1, 4);
    // This "元" closes the row-1 sentence of deposit and rent, one column after the rent box at
    // columns 4 and 5.
    moneyGrid->addWidget(new QLabel(QStringLiteral("元"), this), 1, 6);
    addMoney("已收：", "DB_SSJE", "SSJE", 2, 0);
    addMoney("未付：", "DB_WFJE", "QK", 2, 2);
    QLineEdit* qkyy = HeaderBox(this, "DB_QKYY", true);
    QLineEdit* qkxs = HeaderBox(this, "DB_QKXS", true);
    // The two hidden boxes keep QK_YY and QK_XS bound to the header without ever showing them.
    qkyy->hide();
    qkxs->hide();
    bindText(qkyy, QStringLiteral("QK_YY"));
    bindText(qkxs, QStringLiteral("QK_XS"));
    Edit1 = HeaderBox(this, "Edit1", false);
    // Only digits, points and minus signs can be typed, in any order or number, so negative
    // amounts for returned deposits are possible; runStage's parse decides whether the text is a
    // valid amount.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), Edit1));
    GuardMoneyEntry(Edit1);
    TSKFS = comboBox(this, "TSKFS", {Cash, StoredValue});
    moneyGrid->addWidget(HeaderCaption(this, QStringLiteral("收  款：")), 3, 0);
    moneyGrid->addWidget(Edit1, 3, 1);
    moneyGrid->addWidget(HeaderCaption(this, QStringLiteral("收款方式：")), 3, 2);
    moneyGrid->addWidget(TSKFS, 3, 3);
    moneyGrid->addWidget(HeaderCaption(this, QStringLiteral("本单应收押金为：")), 3, 4);
    Label11 = new QLabel(this);
    Label11->setObjectName(QStringLiteral("Label11"));
    moneyGrid->addWidget(Label11, 3, 5);
    moneyGrid->addWidget(new QLabel(QStringLiteral("注：退还押金时请在 [收款] 内填写负数！"), this), 4, 0, 1, 6);

    // The six stage buttons; the shape's approve and cancel buttons are "出租审核"/"取消出租".
    QHBoxLayout* bar = approvalBar();
    // The shape's approve and cancel buttons are taken out and added back after the two
    // reservation buttons, giving the order reserve, cancel reserve, rent, cancel rent, return,
    // cancel return.
    bar->removeWidget(approveButton());
    bar->removeWidget(cancelButton());
    BitBtn_YY = MakeToolButton(this, QStringLiteral("BitBtn_YY"), QStringLiteral("预约审核"), bar);
    BitBtn_FYY = MakeToolButton(this, QStringLiteral("BitBtn_FYY"), QStringLiteral("取消预约"), bar);
    approveButton()->setText(QStringLiteral("出租审核"));
    cancelButton()->setText(QStringLiteral("取消出租"));
    // The shape's single approval is not this document's: each button runs its stage.
    disconnect(approveButton(), nullptr, this, nullptr);
    disconnect(cancelButton(), nullptr, this, nullptr);
    bar->addWidget(approveButton());
    bar->addWidget(cancelButton());
    BitBtn_qx = MakeToolButton(this, QStringLiteral("BitBtn_qx"), QStringLiteral("归还审核"), bar);
    BitBtn_fqx = MakeToolButton(this, QStringLiteral("BitBtn_fqx"), QStringLiteral("取消归还"), bar);
    CheckBox3 = new QCheckBox(QStringLiteral("显示预览图"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    bar->addWidget(CheckBox3);
    Panel5 = new QLabel(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedSize(160, 160);
    Panel5->setAlignment(Qt::AlignCenter);
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto* moneyRow = new QHBoxLayout;
    moneyRow->addLayout(moneyGrid, 1);
    moneyRow->addWidget(Panel5);
    // The money row goes just above the approval bar; when the window's layout is not a box
    // layout, the money row is not inserted at all.
    if (auto* outer = qobject_cast<QBoxLayout*>(layout()))
        outer->insertLayout(outer->indexOf(bar), moneyRow);

    // Settings of the window: write-off, hour, picture.
    {
        // The blockers keep the restored values from firing the toggled handler below, which would
        // write the setting straight back and set Panel5's visibility; that visibility is set
        // explicitly after the block.
        const QSignalBlocker b2(ComboBox2), b3(ComboBox3), b4(CheckBox3);
        ComboBox2->setCurrentText(ReadSetting(settings::xsd_ML));
        ComboBox3->setCurrentText(ReadSetting(settings::xsd_TSJ));
        CheckBox3->setChecked(SettingIsT(settings::xsd_YLTP));
    }
    Panel5->setVisible(CheckBox3->isChecked());

    // Events.
    QLineEdit* code = partnerCodeBox();
    // Any edit, typed or written by code, marks the text as not looked up and unlocks the box; the
    // picker "khxz" is enabled only when the stored rented flag is off and the header is open.
    connect(code, &QLineEdit::textChanged, this, [this](const QString&) {
        lookedUp_ = false;
        const bool locked = rentedFlag_;
        partnerCodeBox()->setReadOnly(false);
        if (auto* picker = findChild<QToolButton*>(QStringLiteral("khxz")))
            picker->setEnabled(!locked && header().isOpen());
    });
    // editingFinished fires on Enter and on leaving the box; lookedUp_ stops the same text being
    // looked up twice, and clearing picked_ makes the lookup a contains-search of typed text.
    connect(code, &QLineEdit::editingFinished, this, [this] {
        if (partnerCodeBox()->text().isEmpty() || lookedUp_)
            return;
        picked_ = false;
        LookupCustomer();
    });
    // The account boxes follow each name change, whether it comes from a lookup, a pick or a load.
    connect(partnerNameBox(), &QLineEdit::textChanged, this, [this] { ShowCustomerAccount(); });
    connect(TTJKH, &QToolButton::clicked, this, [this] {
        if (header().isOpen())
            ShowAddMember(this, CustomerTag);
    });
    connect(ZJRQ, &QDateEdit::editingFinished, this, [this] { datesLeft(ZJRQ); });
    connect(GHRQ, &QDateEdit::editingFinished, this, [this] { datesLeft(GHRQ); });
    // currentTextChanged also fires when code or a binding sets the mode; with no open header the
    // handler neither stores the mode nor touches the lines.
    connect(SFFS, &QComboBox::currentTextChanged, this, [this](const QString& mode) {
        if (!header().isOpen())
            return;
        WriteSetting(settings::CZGHD_SFFS, mode);
        applyModeToLines();
    });
    // textActivated fires only when the user picks an entry, so the restored settings above and
    // the walk-in rule's "0" write nothing and apply no discount.
    connect(ComboBox1, &QComboBox::textActivated, this, [this](const QString& entry) { applyDiscount(entry); });
    connect(ComboBox2, &QComboBox::textActivated, this,
            [](const QString& entry) { WriteSetting(settings::xsd_ML, entry); });
    connect(ComboBox3, &QComboBox::textActivated, this,
            [](const QString& entry) { WriteSetting(settings::xsd_TSJ, entry); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        WriteSetting(settings::xsd_YLTP, on ? QStringLiteral("T") : QStringLiteral("F"));
        Panel5->setVisible(on);
    });
    connect(Button2, &QToolButton::clicked, this, &Tczghd::Button2Click);
    connect(BitBtn2, &QToolButton::clicked, this, [] {
        // The hook may be unset; the button is then disabled, and the handler checks again before
        // calling it.
        if (DocumentHooks::instance().showUnapprovedList)
            DocumentHooks::instance().showUnapprovedList(QStringLiteral("BB_CZGHDCX"));
    });
    BitBtn2->setEnabled(bool(DocumentHooks::instance().showUnapprovedList));
    // Each stage button is paired with its stage; every one starts disabled until
    // refreshExtraControls enables it by the stored flags.
    const std::pair<QToolButton*, RentalStage> stages[] = {
        {BitBtn_YY, RentalStage::Reserve},       {BitBtn_FYY, RentalStage::CancelReserve},
        {approveButton(), RentalStage::Rent},    {cancelButton(), RentalStage::CancelRent},
        {BitBtn_qx, RentalStage::Return},        {BitBtn_fqx, RentalStage::CancelReturn},
    };
    for (const auto& [button, stage] : stages) {
        button->setEnabled(false);
        // The stage is copied into the capture by name because a structured binding cannot be
        // captured directly.
        connect(button, &QToolButton::clicked, this, [this, stage = stage] { runStage(stage); });
    }
    // TTJKH also waits for refreshExtraControls, which enables it only for an open document whose
    // entry is not locked.
    TTJKH->setEnabled(false);
}

}  // namespace zq

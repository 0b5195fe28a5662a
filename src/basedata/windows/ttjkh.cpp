/*
 * The add-member dialog builds its boxes once, and each show made by the program resets them,
 * proposes a member code, sets today as the join date and takes the introducer points from the
 * settings. Leaving the code box checks the code against stored members. 确 定 gathers every box
 * into a NewMember, checks it with CheckNewMember and stores it with AddMember. It then keeps the
 * code for storedCode, hands it to the sink registered for the caller tag and closes. The
 * introducer is filled only by the customer picker, through a sink registered under IntroducerTag
 * in the constructor and removed in the destructor.
 */
#include "windows/ttjkh.h"
#include "db/value_kinds.h"

#include "add_member.h"
#include "data_module.h"
#include "member_rules.h"
#include "picker_sinks.h"
#include "settings_catalog.h"
#include "startup.h"
#include "windows/optional_date_edit.h"
#include "windows/pickers.h"

#include "shell/clock.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& Caption = HintCaption;
// Used for both the sink registration and ShowCustomerPicker, so the picker's choice lands in this
// dialog; the destructor removes the sink by the same tag.
const QString IntroducerTag = QStringLiteral("TTJKH");

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* makeList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

OptionalDateEdit* makeDate(QWidget* parent, const char* name)
{
    auto* d = new OptionalDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    MakeDateBox(d->dateEdit());  // a year outside 1900-2099 is refused
    return d;
}

}  // namespace

// buildUi must run first: the connections, the event filter and the picker sink all use member
// pointers that it sets.
TTJKH::TTJKH(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTJKH"));
    setWindowTitle(QStringLiteral("添加会员"));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    buildUi();
    InstallEnterMovesFocus(this);
    // With this filter, eventFilter runs Edit_BMExit when the code box loses focus.
    Edit_BM->installEventFilter(this);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TTJKH::ComboBox1Select);
    connect(BitBtn1, &QPushButton::clicked, this, &TTJKH::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TTJKH::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TTJKH::BitBtn2Click);
    connect(khxz, &QPushButton::clicked, this, &TTJKH::khxzClick);
    // Sets the enabled state of YXQZ for the first card type, because the items were added before
    // the connection and no change signal came for them.
    ComboBox1Select();

    // The customer picker writes the chosen introducer into KHBM and KHMC.
    PickerSink sink;
    sink.window = this;
    // Names are matched case-insensitively; any other name answers null.
    sink.control = [this](const QString& name) -> QWidget* {
        if (name.compare(QLatin1String("KHBM"), Qt::CaseInsensitive) == 0)
            return KHBM;
        if (name.compare(QLatin1String("KHMC"), Qt::CaseInsensitive) == 0)
            return KHMC;
        return nullptr;
    };
    // boxOf maps more names than KHBM and KHMC, but only line edits take the text; a name mapping
    // to a combo box, such as "JG", is ignored by the cast.
    sink.setControlText = [this](const QString& name, const QString& text) {
        if (auto* box = qobject_cast<QLineEdit*>(boxOf(name)))
            box->setText(text);
    };
    PickerSinks::instance().add(IntroducerTag, std::move(sink));
}

TTJKH::~TTJKH()
{
    // Drops this window's registration under the tag, so the picker stops writing into it.
    PickerSinks::instance().remove(IntroducerTag, this);
}

void TTJKH::buildUi()
{
    auto* layout = new QVBoxLayout(this);

    auto* basic = new QGroupBox(QStringLiteral("会员基本信息："), this);
    auto* basicGrid = new QGridLayout(basic);
    auto* detail = new QGroupBox(QStringLiteral("详细信息（选填）："), this);
    auto* detailGrid = new QGridLayout(detail);
    // Adds one labelled row at the grid's current row count. With `after`, the field and the extra
    // widget share column 1, and the field takes the spare width.
    auto row = [](QGridLayout* grid, const QString& label, QWidget* field, QWidget* after = nullptr) {
        const int r = grid->rowCount();
        auto* l = new QLabel(label);
        l->setBuddy(field);
        grid->addWidget(l, r, 0, Qt::AlignRight);
        if (after) {
            auto* line = new QHBoxLayout;
            line->addWidget(field, 1);
            line->addWidget(after);
            grid->addLayout(line, r, 1);
        } else {
            grid->addWidget(field, r, 1);
        }
    };

    Edit_BM = makeEdit(this, "Edit_BM");
    Edit_MC = makeEdit(this, "Edit_MC");
    ComboBox_JG = makeList(this, "ComboBox_JG", CustomerPriceLevels());
    Edit_ZK = makeEdit(this, "Edit_ZK");
    Edit_KH = makeEdit(this, "Edit_KH");
    ComboBox1 = makeList(this, "ComboBox1", MemberCardTypes());
    YXQZ = makeDate(this, "YXQZ");
    row(basicGrid, QStringLiteral("会员编码："), Edit_BM);
    row(basicGrid, QStringLiteral("会员姓名："), Edit_MC);
    row(basicGrid, QStringLiteral("适用价格："), ComboBox_JG);
    row(basicGrid, QStringLiteral("折扣率："), Edit_ZK, new QLabel(QStringLiteral("% （1表示不打折；输入0.1至1的数字）"), this));
    row(basicGrid, QStringLiteral("卡号："), Edit_KH);
    row(basicGrid, QStringLiteral("会员类型："), ComboBox1);
    row(basicGrid, QStringLiteral("有效期至："), YXQZ);

    ComboBox_XB = makeList(this, "ComboBox_XB", {QStringLiteral("男"), QStringLiteral("女")});
    Edit_LJ = makeEdit(this, "Edit_LJ");
    T_SR = makeDate(this, "T_SR");
    RadioButton1 = new QRadioButton(QStringLiteral("公历"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("农历"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* calendars = new QWidget(this);
    auto* calendarsLayout = new QHBoxLayout(calendars);
    calendarsLayout->setContentsMargins(0, 0, 0, 0);
    calendarsLayout->addWidget(RadioButton1);
    calendarsLayout->addWidget(RadioButton2);
    T_HQ = makeDate(this, "T_HQ");
    Edit_DH = makeEdit(this, "Edit_DH");
    Edit_QTDH = makeEdit(this, "Edit_QTDH");
    Edit_ZJLX = makeEdit(this, "Edit_ZJLX");
    Edit_ZJ = makeEdit(this, "Edit_ZJ");
    Edit_QQ = makeEdit(this, "Edit_QQ");
    Edit_DZ = makeEdit(this, "Edit_DZ");
    Edit_BZ = makeEdit(this, "Edit_BZ");
    DateTimePicker3 = new QDateEdit(this);
    DateTimePicker3->setObjectName(QStringLiteral("DateTimePicker3"));
    DateTimePicker3->setDisplayFormat(ShownDateFormat);
    DateTimePicker3->setCalendarPopup(true);
    MakeDateBox(DateTimePicker3);
    KHBM = makeEdit(this, "KHBM");
    KHMC = makeEdit(this, "KHMC");
    // The introducer comes from the customer picker only, so code and name always belong together.
    KHBM->setReadOnly(true);
    KHMC->setReadOnly(true);
    khxz = MakeButton(this, "khxz", QStringLiteral("..."));
    khxz->setMaximumWidth(30);
    auto* introducer = new QWidget(this);
    auto* introducerLayout = new QHBoxLayout(introducer);
    introducerLayout->setContentsMargins(0, 0, 0, 0);
    introducerLayout->addWidget(KHBM);
    introducerLayout->addWidget(KHMC, 1);
    introducerLayout->addWidget(khxz);
    JF = makeEdit(this, "JF");
    JF->setMaximumWidth(80);
    auto* points = new QWidget(this);
    auto* pointsLayout = new QHBoxLayout(points);
    pointsLayout->setContentsMargins(0, 0, 0, 0);
    pointsLayout->addWidget(new QLabel(QStringLiteral("为该客户添加"), this));
    pointsLayout->addWidget(JF);
    pointsLayout->addWidget(new QLabel(QStringLiteral("积分"), this));
    pointsLayout->addStretch(1);
    CheckBox1 = new QCheckBox(QStringLiteral("自动升级"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    row(detailGrid, QStringLiteral("姓别："), ComboBox_XB);
    row(detailGrid, QStringLiteral("年龄："), Edit_LJ);
    row(detailGrid, QStringLiteral("生日："), T_SR, calendars);
    row(detailGrid, QStringLiteral("结婚日期："), T_HQ);
    row(detailGrid, QStringLiteral("手机："), Edit_DH);
    row(detailGrid, QStringLiteral("其他电话："), Edit_QTDH);
    row(detailGrid, QStringLiteral("证件类型："), Edit_ZJLX);
    row(detailGrid, QStringLiteral("证件号码："), Edit_ZJ);
    row(detailGrid, QStringLiteral("QQ："), Edit_QQ);
    row(detailGrid, QStringLiteral("联系地址："), Edit_DZ);
    row(detailGrid, QStringLiteral("其它信息："), Edit_BZ);
    row(detailGrid, QStringLiteral("加入日期："), DateTimePicker3);
    row(detailGrid, QStringLiteral("介绍人："), introducer);
    // The points line and the auto-upgrade box get their own rows in column 1 with no label.
    detailGrid->addWidget(points, detailGrid->rowCount(), 1);
    detailGrid->addWidget(CheckBox1, detailGrid->rowCount(), 1);

    // The factor and the age take digits and points only.
    const QRegularExpression digitsAndPoints(QStringLiteral("[0-9.]*"));
    Edit_ZK->setValidator(new QRegularExpressionValidator(digitsAndPoints, Edit_ZK));
    Edit_LJ->setValidator(new QRegularExpressionValidator(digitsAndPoints, Edit_LJ));
    // The proposed code and points, like the factor and the age, are replaced by typing.
    for (QLineEdit* e : {Edit_ZK, Edit_LJ, Edit_BM, JF})
        SelectFilledTextOnEntry(e);

    layout->addWidget(basic);
    layout->addWidget(detail);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = MakeButton(this, "BitBtn1", QStringLiteral("确 定"));
    BitBtn3 = MakeButton(this, "BitBtn3", QStringLiteral("清 空"));
    BitBtn2 = MakeButton(this, "BitBtn2", QStringLiteral("退 出"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
}

// Maps a field name, case-insensitively, to its box. The names come from problem.field and from
// the picker sink, so "zk" gives Edit_ZK, and both "JSRBM" and "KHBM" give KHBM. An unknown name
// answers null, and the caller then moves no focus.
QWidget* TTJKH::boxOf(const QString& field) const
{
    const std::pair<const char*, QWidget*> boxes[] = {
        {"BM", Edit_BM},     {"MC", Edit_MC},     {"JG", ComboBox_JG}, {"ZK", Edit_ZK},     {"KH", Edit_KH},
        {"HYLX", ComboBox1}, {"XB", ComboBox_XB}, {"LJ", Edit_LJ},     {"DH", Edit_DH},     {"QTDH", Edit_QTDH},
        {"ZJLX", Edit_ZJLX}, {"ZJ", Edit_ZJ},     {"QQ", Edit_QQ},     {"DZ", Edit_DZ},     {"BZ", Edit_BZ},
        {"JSRBM", KHBM},     {"KHBM", KHBM},      {"JSR", KHMC},       {"KHMC", KHMC},      {"JF", JF},
    };
    for (const auto& [name, box] : boxes)
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return box;
    return nullptr;
}

// A spontaneous show, such as the system restoring a minimised window, keeps what was typed; only
// a show made by the program resets the dialog.
void TTJKH::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TTJKH::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the code box for another control of the dialog (not a message box or a
    // pop-up taking the focus for a moment).
    if (watched == Edit_BM && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit_BMExit();
    }
    return QDialog::eventFilter(watched, event);
}

// stored_ is reset first, so storedCode answers none unless 确 定 succeeds during this showing.
// BitBtn3Click empties the text boxes and puts the factor back to 1.
void TTJKH::FormShow()
{
    stored_.reset();
    BitBtn3Click();
    // A new customer starts without the dates of the one before.
    for (OptionalDateEdit* d : {YXQZ, T_SR, T_HQ})
        d->clear();
    try {
        // If the proposal fails, a warning is shown and the code box stays empty.
        Edit_BM->setText(ProposeMemberCode(db()));
    } catch (const DbError& e) {
        dialogs().message(this, Caption, e.message(), MsgIcon::Warning);
    }
    // The name box gets focus because the code is already proposed.
    Edit_MC->setFocus();
    DateTimePicker3->setDate(Clock::instance().today());
    JF->setText(ReadSetting(settings::xsd_JSJF));
}

// An empty code is not checked. A code that is already used is cleared and the focus goes back to
// the box. A database error only shows its message and keeps the code.
void TTJKH::Edit_BMExit()
{
    const QString code = Edit_BM->text();
    if (!code.isEmpty()) {
        try {
            if (MemberCodeExists(db(), code)) {
                dialogs().message(this, Caption, QStringLiteral("当行会员卡号已存在，请换用别的卡号！"), MsgIcon::Warning);
                Edit_BM->clear();
                Edit_BM->setFocus();
            }
        } catch (const DbError& e) {
            dialogs().message(this, Caption, e.message(), MsgIcon::Warning);
        }
    }
    // Runs on every exit from the code box, even with an empty code, so any join date picked
    // earlier goes back to today.
    DateTimePicker3->setDate(Clock::instance().today());
}

void TTJKH::ComboBox1Select()
{
    // Only the stored-value card type disables the valid-until date; BitBtn1Click still reads
    // YXQZ->date() when the box is disabled.
    YXQZ->setEnabled(ComboBox1->currentText() != StoredValueCardType);
}

void TTJKH::BitBtn1Click()
{
    NewMember m;
    m.BM = Edit_BM->text();
    m.MC = Edit_MC->text();
    m.JG = ComboBox_JG->currentText();
    m.ZK = Edit_ZK->text();
    m.KH = Edit_KH->text();
    m.HYLX = ComboBox1->currentText();
    m.YXQZ = YXQZ->date();
    m.XB = ComboBox_XB->currentText();
    m.LJ = Edit_LJ->text();
    m.birthday = T_SR->date();
    m.lunarBirthday = RadioButton2->isChecked();
    m.HQ = T_HQ->date();
    m.DH = Edit_DH->text();
    m.QTDH = Edit_QTDH->text();
    m.ZJLX = Edit_ZJLX->text();
    m.ZJ = Edit_ZJ->text();
    m.QQ = Edit_QQ->text();
    m.DZ = Edit_DZ->text();
    m.BZ = Edit_BZ->text();
    m.RQ = DateTimePicker3->date();
    m.JSRBM = KHBM->text();
    m.JSR = KHMC->text();
    m.points = JF->text();
    m.TSJ = CheckBox1->isChecked();

    // When the check fails, the warning names the problem and the focus goes to the box found by
    // boxOf(problem.field), if there is one.
    const NewMemberProblem problem = CheckNewMember(m);
    if (!problem.ok()) {
        dialogs().message(this, Caption, problem.text, MsgIcon::Warning);
        if (QWidget* box = boxOf(problem.field))
            box->setFocus();
        return;
    }
    try {
        AddMember(db(), m);
    } catch (const DbError& e) {
        // A message containing "UNIQUE" (in any case) is taken as a duplicate code; any other
        // failure gets the general text. The database message is appended in both cases.
        const QString reason = e.message().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)
                                   ? QStringLiteral("会员编码“%1”已经存在，请换用别的编码！").arg(m.BM)
                                   : QStringLiteral("保存失败！");
        dialogs().message(this, Caption, reason + QLatin1Char('\n') + e.message(), MsgIcon::Warning);
        Edit_BM->setFocus();
        return;
    }
    // Set only after AddMember succeeds. A caller tag with no registered sink still stores the
    // member but hands the code to no one.
    stored_ = m.BM;
    if (const AddMemberSink* sink = AddMemberSinks::instance().forCaller(callerTag_))
        sink->takeCode(m.BM);
    done(QDialog::Accepted);
}

// Only the text boxes are emptied. The combo boxes, dates, calendar choice, check box and join
// date keep their values, and the factor goes back to 1, which means no discount.
void TTJKH::BitBtn3Click()
{
    for (QLineEdit* box : {Edit_BM, Edit_MC, Edit_ZK, Edit_KH, Edit_LJ, Edit_DH, Edit_QTDH, Edit_ZJLX, Edit_ZJ,
                           Edit_QQ, Edit_DZ, Edit_BZ, KHBM, KHMC, JF})
        box->clear();
    Edit_ZK->setText(QStringLiteral("1"));
}

void TTJKH::BitBtn2Click()
{
    done(QDialog::Rejected);
}

void TTJKH::khxzClick()
{
    ShowCustomerPicker(IntroducerTag);
}

// Prefers the dialog registered at start-up. Otherwise a parentless one is made on first use and
// held through a QPointer, so a dialog that has been deleted is made again.
TTJKH* AddMemberWindow()
{
    if (auto* shared = qobject_cast<TTJKH*>(StartupDialog(QStringLiteral("TTJKH"))))
        return shared;
    static QPointer<TTJKH> own;
    if (!own)
        own = new TTJKH;
    return own;
}

std::optional<QString> ShowAddMember(QWidget* caller, const QString& callerTag)
{
    TTJKH* dialog = AddMemberWindow();
    // The tag must be set before exec, because BitBtn1Click looks up the sink by it.
    dialog->setCallerTag(callerTag);
    // The dialog is centred on its parent's window, or else on the caller's window; with neither,
    // it is not moved.
    QWidget* around = dialog->parentWidget() ? dialog->parentWidget()->window() : (caller ? caller->window() : nullptr);
    if (around)
        dialog->move(around->frameGeometry().center() - dialog->rect().center());
    dialog->exec();
    // FormShow reset stored_ at this showing, so a dialog left without storing answers none.
    return dialog->storedCode();
}

void RegisterAddMemberDialog()
{
    // The factory creates the dialog as a child of the main window passed in.
    RegisterStartupDialog(QStringLiteral("TTJKH"), [](QWidget* main) { return new TTJKH(main); });
}

}  // namespace zq

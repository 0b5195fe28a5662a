/*
 * Builds the SMS mass-sending window: an account bar, a filterable member list with a tick column,
 * a message editor with a length counter, a recipient list, birthday greeting settings and a fixed
 * terms text. Recipients come from ticked members' phones, from typed entries or from an imported
 * file. Sending checks every number, asks the gateway to check the words, then sends the message
 * with the company name in 【】 to all numbers at once, joined by commas. Every gateway call runs in
 * a wait box, and SMS and HTTP errors become messages. Settings are read when the window is built
 * and written back by its buttons.
 */
#include "tdx_qf.h"
#include "db/value_kinds.h"
#include "ui/window_habits.h"

#include "data_module.h"
#include "db/recordset.h"
#include "gateway_wait.h"
#include "member_columns.h"
#include "member_rules.h"
#include "reminders.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "shell/program_dir.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace zq {

namespace {

// kTip is a reference to HintCaption and is the caption of most message boxes in this window.
const QString& kTip = HintCaption;
// Day counts of the birthday list and the greetings: up to a year, where the
// month-day ranges still mean what they say.
constexpr int kMaxDays = 366;

// The tick column: a check box drawn from the value, toggled by a click or the
// space bar; the value lives in the list's memory only.
class TickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The check state comes from the raw value, where any nonzero value counts as ticked. The text
    // is cleared so only the box is drawn.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(RecordSetModel::RawValueRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                     const QModelIndex& index) override
    {
        // Only a left-button release or the space bar toggles the tick; any other event returns
        // false and is not taken.
        const bool click = event->type() == QEvent::MouseButtonRelease
                           && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress
                           && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (!click && !space)
            return false;
        const bool ticked = index.data(RecordSetModel::RawValueRole).toInt() != 0;
        // The new value is 0 or 1, the same two values setTicked writes, so clicks and the select
        // buttons agree on what a tick is.
        return model->setData(index, ticked ? 0 : 1, RecordSetModel::RawValueRole);
    }
};

// A width of 0 leaves the box's width to the layout.
QLineEdit* box(QWidget* owner, const char* name, int width = 0)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QLabel* label(QWidget* owner, const QString& text)
{
    return new QLabel(text, owner);
}

const QString kTerms = QStringLiteral(
    "短信服务使用须知：\n"
    "1. 短信内容须合法、真实，不得发送广告骚扰、诈骗、色情、赌博等违法信息，否则由发送方承担全部责任。\n"
    "2. 每条短信均附带“【公司名称】”签名和退订提示，接收人回复T即可退订。\n"
    "3. 发送前请先用“内容检查”检查是否含有服务商禁止的字词。\n"
    "4. 请在8:00至21:00之间发送，避免打扰客户休息。\n"
    "5. 大批量发送前，请先发给自己的手机一条，确认接收正常后再群发。\n"
    "6. 余额不足时请及时充值，以免影响生日祝福等自动短信的发送。");

}  // namespace

TDX_QF::TDX_QF(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TDX_QF"));
    setWindowTitle(QStringLiteral("短信群发"));
    // This is a starting size; the constructor later grows it to the layout's minimum if that is
    // larger.
    resize(1000, 680);

    // Account bar.
    UserNameEdt = box(this, "UserNameEdt", 120);
    PwdMsk = box(this, "PwdMsk", 120);
    // Password echo only hides the typed text; the box still holds the plain password that 保 存
    // scrambles.
    PwdMsk->setEchoMode(QLineEdit::Password);
    GSMMEdt = box(this, "GSMMEdt", 160);
    btnSave = MakeButton(this, "btnSave", QStringLiteral("保 存"));
    btnChangePwd = MakeButton(this, "btnChangePwd", QStringLiteral("修改密码"));
    btnBalance = MakeButton(this, "btnBalance", QStringLiteral("余额查询"));
    btnOpenAccount = MakeButton(this, "btnOpenAccount", QStringLiteral("开通账号"));
    btnExit = MakeButton(this, "btnExit", QStringLiteral("退出"));
    auto* accountBar = new QHBoxLayout;
    accountBar->addWidget(label(this, QStringLiteral("用户名：")));
    accountBar->addWidget(UserNameEdt);
    accountBar->addWidget(label(this, QStringLiteral("密码：")));
    accountBar->addWidget(PwdMsk);
    accountBar->addWidget(label(this, QStringLiteral("公司名称：")));
    accountBar->addWidget(GSMMEdt);
    accountBar->addWidget(btnSave);
    accountBar->addStretch();
    for (QPushButton* b : {btnChangePwd, btnBalance, btnOpenAccount, btnExit})
        accountBar->addWidget(b);

    // Member bar.
    Edit4 = box(this, "Edit4", 140);
    btnSelectAll = MakeButton(this, "btnSelectAll", QStringLiteral("全选"));
    btnSelectNone = MakeButton(this, "btnSelectNone", QStringLiteral("全撤"));
    btnAddPhones = MakeButton(this, "btnAddPhones", QStringLiteral("添加电话到[接收短信号码列表]中"));
    btnImportPhones = MakeButton(this, "btnImportPhones", QStringLiteral("导入号码"));
    btnImportMessage = MakeButton(this, "btnImportMessage", QStringLiteral("导入短信"));
    Edit5 = box(this, "Edit5", 40);
    CheckBox1 = new QCheckBox(QStringLiteral("仅显示"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* memberBar = new QHBoxLayout;
    memberBar->addWidget(label(this, QStringLiteral("过滤：")));
    memberBar->addWidget(Edit4);
    for (QPushButton* b : {btnSelectAll, btnSelectNone, btnAddPhones, btnImportPhones, btnImportMessage})
        memberBar->addWidget(b);
    memberBar->addSpacing(12);
    memberBar->addWidget(CheckBox1);
    memberBar->addWidget(Edit5);
    memberBar->addWidget(label(this, QStringLiteral("天内过生日的客户")));
    memberBar->addStretch();
    auto* tip = label(this, QStringLiteral("友情提示：请在发送前先给自己手机发一条，这样就可以知道短信接收情况！"));
    tip->setStyleSheet(QStringLiteral("color: #c00000;"));

    // CreateList sets up both ADOQuery1 and DBGridEh1, which every line below that touches the
    // list depends on.
    CreateList(this, ADOQuery1, DBGridEh1);
    // QF is listed first, matching the tick delegate placed on view column 0. The last argument
    // gives the JB and ZK columns their own headers.
    ShowMemberColumns(DBGridEh1,
                      {"QF", "BM", "MC", "LJ", "XB", "DH", "QQ", "SR", "SRBAK", "DW", "DZ", "JB", "RQ", "ZJLX", "ZJ",
                       "JSR", "JP", "JG", "ZK", "ZJF", "DXJF", "SYJF", "LJXF", "ZHYE", "ZHQK", "BZ", "ZJRQ", "TSJ"},
                      {{QStringLiteral("JB"), QStringLiteral("会员级别")}, {QStringLiteral("ZK"), QStringLiteral("折扣")}});
    // The delegate belongs to the grid and goes away with it.
    DBGridEh1->view()->setItemDelegateForColumn(0, new TickDelegate(DBGridEh1));

    // Message.
    auto* messageBox = new QGroupBox(QStringLiteral("短信内容 提示：每次发送短信内容字数不能超过300字"), this);
    mmoMsg = new QPlainTextEdit(messageBox);
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    lblCount = new QLabel(messageBox);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setWordWrap(true);
    // The red limit line stays hidden until mmoMsgChange finds the text over the limit.
    lblLimit = new QLabel(QStringLiteral("字数达到上限不能接着输入。。。。"), messageBox);
    lblLimit->setObjectName(QStringLiteral("lblLimit"));
    lblLimit->setStyleSheet(QStringLiteral("color: #c00000;"));
    lblLimit->hide();
    auto* messageLayout = new QVBoxLayout(messageBox);
    messageLayout->addWidget(mmoMsg, 1);
    messageLayout->addWidget(lblCount);
    messageLayout->addWidget(lblLimit);

    // Recipients.
    auto* phoneBox = new QGroupBox(QStringLiteral("接收短信号码列表"), this);
    Edit6 = box(phoneBox, "Edit6");
    btnAdd = MakeButton(phoneBox, "btnAdd", QStringLiteral("添加"));
    btnDelete = MakeButton(phoneBox, "btnDelete", QStringLiteral("删除"));
    btnClear = MakeButton(phoneBox, "btnClear", QStringLiteral("清空"));
    mmoPhone = new QPlainTextEdit(phoneBox);
    mmoPhone->setObjectName(QStringLiteral("mmoPhone"));
    btnSend = MakeButton(phoneBox, "btnSend", QStringLiteral("发  送"));
    btnCheck = MakeButton(phoneBox, "btnCheck", QStringLiteral("内容检查"));
    btnDedupe = MakeButton(phoneBox, "btnDedupe", QStringLiteral("删除重复"));
    auto* entry = new QHBoxLayout;
    entry->addWidget(label(phoneBox, QStringLiteral("群发手机号  ")));
    entry->addWidget(Edit6, 1);
    auto* entryButtons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDelete, btnClear})
        entryButtons->addWidget(b);
    auto* sendButtons = new QHBoxLayout;
    for (QPushButton* b : {btnSend, btnCheck, btnDedupe})
        sendButtons->addWidget(b);
    auto* phoneLayout = new QVBoxLayout(phoneBox);
    phoneLayout->addLayout(entry);
    phoneLayout->addLayout(entryButtons);
    phoneLayout->addWidget(mmoPhone, 1);
    phoneLayout->addLayout(sendButtons);

    // Birthday greetings.
    auto* greetBox = new QGroupBox(QStringLiteral("自动发送生日祝福"), this);
    Edit7 = box(greetBox, "Edit7", 40);
    Edit8 = box(greetBox, "Edit8");
    btnGreetSave = MakeButton(greetBox, "btnGreetSave", QStringLiteral("保存"));
    btnGreetSend = MakeButton(greetBox, "btnGreetSend", QStringLiteral("查询并发送"));
    CheckBox2 = new QCheckBox(QStringLiteral("自动发送"), greetBox);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto* days = new QHBoxLayout;
    days->addWidget(label(greetBox, QStringLiteral("提前")));
    days->addWidget(Edit7);
    days->addWidget(label(greetBox, QStringLiteral("天发送")));
    days->addStretch();
    days->addWidget(CheckBox2);
    auto* text = new QHBoxLayout;
    text->addWidget(label(greetBox, QStringLiteral("短信内容：")));
    text->addWidget(Edit8, 1);
    auto* greetButtons = new QHBoxLayout;
    greetButtons->addStretch();
    greetButtons->addWidget(btnGreetSave);
    greetButtons->addWidget(btnGreetSend);
    auto* greetLayout = new QVBoxLayout(greetBox);
    greetLayout->addLayout(days);
    greetLayout->addLayout(text);
    greetLayout->addLayout(greetButtons);

    // The terms text is fixed and shown read-only in the right-hand pane below the greeting
    // settings.
    Memo1 = new QTextBrowser(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(kTerms);
    auto* right = new QVBoxLayout;
    right->addWidget(greetBox);
    right->addWidget(Memo1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(messageBox, 3);
    bottom->addWidget(phoneBox, 2);
    bottom->addLayout(right, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(accountBar);
    layout->addLayout(memberBar);
    layout->addWidget(tip);
    layout->addWidget(DBGridEh1, 3);
    layout->addLayout(bottom, 2);
    // Wider where the desktop's font makes the account bar need it.
    resize(size().expandedTo(layout->totalMinimumSize()));

    // Opening: the member list without the walk-in customer, the account and the
    // greeting settings as the file holds them.
    const MemberListQuery members = AllMembersQuery();
    // openMembers also clears every tick and applies the filter box. Its text is still empty here,
    // and its change signal is connected only later.
    openMembers({members.sql, members.params});
    // The gateway settings are read first; the name and password fields are then overwritten with
    // the saved values.
    account_ = GatewayFromSettings();
    account_.name = ReadSetting(settings::dxqf_UserNameEdt);
    // The stored password is unscrambled with SmsPasswordKey(false), while both save paths
    // scramble with SmsPasswordKey(true).
    account_.password = UnscramblePassword(ReadSetting(settings::dxqf_PwdMsk), SmsPasswordKey(false));
    // signature_ and account_ are read only here. Edits to the account boxes therefore take effect
    // for counting and sending only after saving and reopening the window, as the save messages
    // say.
    signature_ = ReadSetting(settings::dxqf_GSMM);
    UserNameEdt->setText(account_.name);
    PwdMsk->setText(account_.password);
    GSMMEdt->setText(signature_);
    Edit5->setText(ReadSetting(settings::dxqf_ts));
    Edit7->setText(ReadSetting(settings::dxqf_T_SRTS));
    Edit8->setText(ReadSetting(settings::dxqf_T_SRLR));
    // The auto-send box only mirrors its setting; CheckBox2Click writes every change back to it.
    CheckBox2->setChecked(SettingIsT(settings::dxqf_T_ZD));
    // Before any input the counter shows its plain caption; every change counts.
    lblCount->setText(QStringLiteral("您已输入了0个字符。分为1条发送（70字符/条）字数会加“公司名称”"));

    connect(btnSave, &QPushButton::clicked, this, &TDX_QF::btnSaveClick);
    connect(btnChangePwd, &QPushButton::clicked, this, &TDX_QF::btnChangePwdClick);
    connect(btnBalance, &QPushButton::clicked, this, &TDX_QF::btnBalanceClick);
    connect(btnOpenAccount, &QPushButton::clicked, this, &TDX_QF::btnOpenAccountClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(Edit4, &QLineEdit::textChanged, this, &TDX_QF::Edit4Change);
    connect(btnSelectAll, &QPushButton::clicked, this, &TDX_QF::btnSelectAllClick);
    connect(btnSelectNone, &QPushButton::clicked, this, &TDX_QF::btnSelectNoneClick);
    connect(btnAddPhones, &QPushButton::clicked, this, &TDX_QF::btnAddPhonesClick);
    connect(btnImportPhones, &QPushButton::clicked, this, &TDX_QF::btnImportPhonesClick);
    connect(btnImportMessage, &QPushButton::clicked, this, &TDX_QF::btnImportMessageClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TDX_QF::CheckBox1Click);
    connect(mmoMsg, &QPlainTextEdit::textChanged, this, &TDX_QF::mmoMsgChange);
    connect(btnAdd, &QPushButton::clicked, this, &TDX_QF::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TDX_QF::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TDX_QF::btnClearClick);
    connect(btnDedupe, &QPushButton::clicked, this, &TDX_QF::btnDedupeClick);
    // The lambda drops btnSendClick's result, which only btnGreetSendClick uses.
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnCheck, &QPushButton::clicked, this, &TDX_QF::btnCheckClick);
    connect(btnGreetSave, &QPushButton::clicked, this, &TDX_QF::btnGreetSaveClick);
    connect(btnGreetSend, &QPushButton::clicked, this, &TDX_QF::btnGreetSendClick);
    connect(CheckBox2, &QCheckBox::clicked, this, &TDX_QF::CheckBox2Click);
}

void TDX_QF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // placed_ limits the placement to the first show, so the operator can resize or move the
    // window afterwards.
    if (placed_)
        return;
    placed_ = true;
    // Top left of the work area, as large as the main window's picture less 4 pixels.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = frame->mdiArea()) {
            frame->move(0, 0);
            frame->resize(area->viewport()->size() - QSize(4, 4));
        }
    }
}

bool TDX_QF::openMembers(const BoundStatement& query)
{
    // When the open fails, none of the steps below run and the caller gets false.
    if (!OpenList(this, ADOQuery1, query))
        return false;
    // Every tick starts cleared, also on rows the filter box hides.
    ADOQuery1->clearFilter();
    // With the filter cleared, rowCount counts every row, so each tick is reset.
    for (int row = 0; row < ADOQuery1->rowCount(); ++row)
        if (isTicked(row))
            setTicked(row, false);
    // Edit4Change puts the filter box's text back onto the new rows.
    Edit4Change();
    return true;
}

bool TDX_QF::isTicked(int row) const
{
    // Any nonzero QF value counts as ticked, the same test the delegate uses.
    return ADOQuery1->value(row, QStringLiteral("QF")).toInt() != 0;
}

void TDX_QF::setTicked(int row, bool ticked)
{
    ADOQuery1->setValue(row, QStringLiteral("QF"), ticked ? 1 : 0);
}

void TDX_QF::Edit4Change()
{
    // Text changes before the list is open do nothing.
    if (!ADOQuery1->isOpen())
        return;
    // The rows kept are those whose bm, mc, jp or DH contain the box's text.
    ADOQuery1->setContainsFilter({QStringLiteral("bm"), QStringLiteral("mc"), QStringLiteral("jp"), QStringLiteral("DH")},
                                 Edit4->text());
}

void TDX_QF::btnSelectAllClick()
{
    for (int row = 0; row < ADOQuery1->rowCount(); ++row)
        setTicked(row, true);
}

void TDX_QF::btnSelectNoneClick()
{
    for (int row = 0; row < ADOQuery1->rowCount(); ++row)
        setTicked(row, false);
}

void TDX_QF::appendRecipient(const QString& phone)
{
    QString list = mmoPhone->toPlainText();
    // A newline is added only when the list has text that does not already end in one. For
    // example, "A" plus B gives "A\nB", "A\n" plus B gives the same, and an empty list gives just
    // "B", so no blank line appears.
    if (!list.isEmpty() && !list.endsWith(QLatin1Char('\n')))
        list += QLatin1Char('\n');
    mmoPhone->setPlainText(list + phone);
}

void TDX_QF::btnAddPhonesClick()
{
    // Rows are walked from last to first, so ticked phones arrive in reverse list order. Only
    // phones passing IsListablePhone are appended, and nothing already in the list is removed.
    for (int row = ADOQuery1->rowCount() - 1; row >= 0; --row) {
        const QString phone = ADOQuery1->value(row, QStringLiteral("DH")).toString();
        if (isTicked(row) && IsListablePhone(phone))
            appendRecipient(phone);
    }
}

void TDX_QF::btnImportPhonesClick()
{
    // An import replaces the whole recipient list rather than adding to it. The count shown is the
    // number of lines RecipientLines kept.
    const QString path = dialogs().openFile(this, QStringLiteral("载入纯号码文件(注意, 系统不进行重号检查)"), ProgramDir(),
                                            QStringLiteral("纯号码文件(*.txt)"));
    if (path.isEmpty())
        return;
    QString text;
    if (!ReadTextFile(path, text)) {
        dialogs().message(this, kTip, QStringLiteral("文件无法打开：") + path, MsgIcon::Warning);
        return;
    }
    const QStringList lines = RecipientLines(text);
    mmoPhone->setPlainText(lines.join(QLatin1Char('\n')));
    dialogs().message(this, kTip, QStringLiteral("本次共导入%1个手机号码").arg(lines.size()), MsgIcon::Information);
}

void TDX_QF::btnImportMessageClick()
{
    const QString path = dialogs().openFile(this, QStringLiteral("载入文件"), ProgramDir(), QStringLiteral("文件(*.txt)"));
    if (path.isEmpty())
        return;
    QString text;
    if (!ReadTextFile(path, text)) {
        dialogs().message(this, kTip, QStringLiteral("文件无法打开：") + path, MsgIcon::Warning);
        return;
    }
    // The file replaces the message, trimmed of surrounding whitespace; the counter updates
    // through the text-changed signal.
    mmoMsg->setPlainText(text.trimmed());
}

void TDX_QF::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        // Checking the box needs a valid day count of at most kMaxDays. Otherwise it is unchecked
        // again and focus goes to Edit5.
        const DayCountCheck days = CheckDayCount(Edit5->text().trimmed(), kMaxDays);
        if (!days.ok) {
            dialogs().message(this, kTip, days.message, MsgIcon::Information);
            CheckBox1->setChecked(false);
            Edit5->setFocus();
            return;
        }
        // The birthday window is counted from Clock's today and Edit5's day count.
        openMembers(BirthdayWindowQuery(days.days, Clock::instance().today()));
    } else {
        // Unchecking lists every member ordered by BM.
        openMembers({QStringLiteral("select * from bm_kh order by BM"), {}});
    }
    // The day count is saved only after a list was requested, since an invalid count returns
    // before reaching this.
    WriteSetting(settings::dxqf_ts, Edit5->text());
}

void TDX_QF::mmoMsgChange()
{
    // Counting includes signature_, so the figure covers the company name added at send time.
    // overLimit alone decides whether the red line shows.
    const SmsCount count = CountSmsMessage(mmoMsg->toPlainText(), signature_);
    lblCount->setText(count.label);
    lblLimit->setVisible(count.overLimit);
}

void TDX_QF::btnAddClick()
{
    // Blank or whitespace-only entries add nothing.
    const QString phone = Edit6->text().trimmed();
    if (!phone.isEmpty())
        appendRecipient(phone);
}

void TDX_QF::btnDeleteClick()
{
    // The text is split on the same newlines that separate the editor's blocks, so the cursor's
    // block number picks the line to remove. An empty editor splits into one empty string, which
    // is why emptiness is also checked.
    QStringList lines = mmoPhone->toPlainText().split(QLatin1Char('\n'));
    const int line = mmoPhone->textCursor().blockNumber();
    if (line < 0 || line >= lines.size() || mmoPhone->toPlainText().isEmpty())
        return;
    lines.removeAt(line);
    mmoPhone->setPlainText(lines.join(QLatin1Char('\n')));
}

void TDX_QF::btnClearClick()
{
    mmoPhone->clear();
}

void TDX_QF::btnDedupeClick()
{
    QStringList lines;
    // Blank lines are dropped before comparing, and the text is rewritten only when
    // RemoveDuplicateLines changed something. "A\n\nA" becomes "A", while "A\n\nB" keeps its blank
    // line because nothing was removed.
    for (const QString& line : mmoPhone->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line;
    const QStringList kept = RemoveDuplicateLines(lines);
    if (kept != lines)
        mmoPhone->setPlainText(kept.join(QLatin1Char('\n')));
}

// Returns true only when the call returned normally. SmsError shows a warning under the tip
// caption and HttpError an error under 错误; any other exception passes through to the caller.
bool TDX_QF::callGateway(const std::function<void()>& call)
{
    try {
        RunWithWaitBox(this, call);
        return true;
    } catch (const SmsError& e) {
        dialogs().message(this, kTip, e.message(), MsgIcon::Warning);
    } catch (const HttpError& e) {
        dialogs().message(this, QStringLiteral("错误"), e.message(), MsgIcon::Error);
    }
    return false;
}

bool TDX_QF::haveMessage()
{
    // Whitespace-only text counts as no message; focus goes to the editor so the operator can
    // type.
    if (!mmoMsg->toPlainText().trimmed().isEmpty())
        return true;
    dialogs().message(this, kTip, QStringLiteral("请输入短信内容！"), MsgIcon::Information);
    mmoMsg->setFocus();
    return false;
}

bool TDX_QF::btnSendClick()
{
    // Every number must pass IsMobileNumber before the gateway is contacted, and all wrong numbers
    // are listed together in one message.
    const QStringList phones = RecipientLines(mmoPhone->toPlainText());
    if (phones.isEmpty()) {
        dialogs().message(this, kTip, QStringLiteral("请先添加接收短信的手机号码！"), MsgIcon::Information);
        return false;
    }
    QStringList wrong;
    for (const QString& phone : phones)
        if (!IsMobileNumber(phone))
            wrong << phone;
    if (!wrong.isEmpty()) {
        dialogs().message(this, kTip,
                          QStringLiteral("以下手机号码不正确（应为以1开头的11位数字），请修改或删除后再发送：\n")
                              + wrong.join(QLatin1Char('\n')),
                          MsgIcon::Warning);
        return false;
    }
    if (!haveMessage())
        return false;
    const QString message = mmoMsg->toPlainText();
    HttpClient& http = HttpClient::instance();
    const SmsAccount account = account_;
    QString reply;
    // The word check runs on the ASCII-lowered message without the signature. A reply containing
    // -3 is reported as a wrong name or password, any other non-empty reply lists forbidden words,
    // and only an empty reply goes on to sending.
    if (!callGateway([&] { reply = SmsCheckKeywords(http, account, AsciiLower(message)); }))
        return false;
    if (reply.contains(QStringLiteral("-3"))) {
        dialogs().message(this, kTip, QStringLiteral("用户名或密码出错！"), MsgIcon::Warning);
        return false;
    }
    if (!reply.isEmpty()) {
        dialogs().message(this, kTip, QStringLiteral("您发送的以下内容不合法，请检查并删除：") + reply, MsgIcon::Warning);
        return false;
    }
    // The text sent is the message followed by 【signature_】, lowered as a whole. All recipients go
    // in one call, with numbers A and B passed as "A,B".
    const QString text = AsciiLower(message + QStringLiteral("【") + signature_ + QStringLiteral("】"));
    const QString recipients = phones.join(QLatin1Char(','));
    if (!callGateway([&] { reply = SmsSendMessage(http, account, text, recipients, QStringLiteral("0")); }))
        return false;
    // Only a reply containing State:1 counts as sent. That true return is what lets the greeting
    // send record the day.
    if (reply.contains(QStringLiteral("State:1"))) {
        dialogs().message(this, kTip, QStringLiteral("发送成功！"), MsgIcon::Information);
        return true;
    }
    dialogs().message(this, kTip, QStringLiteral("发送失败：") + reply, MsgIcon::Warning);
    return false;
}

void TDX_QF::btnCheckClick()
{
    if (!haveMessage())
        return;
    // Only the message is checked; the signature is added only when sending.
    const QString keywords = AsciiLower(mmoMsg->toPlainText());
    HttpClient& http = HttpClient::instance();
    const SmsAccount account = account_;
    QString reply;
    if (!callGateway([&] { reply = SmsCheckKeywords(http, account, keywords); }))
        return;
    if (reply.isEmpty())
        dialogs().message(this, kTip, QStringLiteral("内容合法，可以发送"), MsgIcon::Information);
    else
        dialogs().message(this, kTip, QStringLiteral("您发送的以下内容不合法：") + reply, MsgIcon::Warning);
}

void TDX_QF::btnBalanceClick()
{
    HttpClient& http = HttpClient::instance();
    const SmsAccount account = account_;
    QString reply;
    if (!callGateway([&] { reply = SmsGetBalance(http, account); }))
        return;
    // When the reply does not parse, the raw reply is shown so the operator sees what the gateway
    // answered.
    const SmsBalance balance = ParseBalance(reply);
    if (!balance.ok) {
        dialogs().message(this, kTip, QStringLiteral("余额查询失败：") + reply, MsgIcon::Warning);
        return;
    }
    dialogs().message(this, kTip,
                      QStringLiteral("总短信条数：") + balance.total + QStringLiteral("   已发送条数：") + balance.sent
                          + QStringLiteral("    剩余可用条数：") + balance.remaining,
                      MsgIcon::Information);
}

void TDX_QF::btnChangePwdClick()
{
    const QString caption = QStringLiteral("输入窗口");
    QString oldPassword;
    // Cancelling either prompt stops without contacting the gateway. An empty old password is
    // still sent, but an empty new one is refused.
    if (!dialogs().inputText(this, caption, QStringLiteral("请输入旧密码："), oldPassword, TextEcho::Password))
        return;
    QString newPassword;
    if (!dialogs().inputText(this, caption, QStringLiteral("请输入新密码："), newPassword, TextEcho::Password))
        return;
    if (newPassword.isEmpty()) {
        dialogs().message(this, kTip, QStringLiteral("新密码不能为空！"), MsgIcon::Information);
        return;
    }
    HttpClient& http = HttpClient::instance();
    const SmsAccount account = account_;
    QString reply;
    if (!callGateway([&] { reply = SmsUpdatePassword(http, account, oldPassword, newPassword); }))
        return;
    // Only a reply of exactly 1 counts as changed.
    if (reply != QLatin1String("1")) {
        dialogs().message(this, kTip, QStringLiteral("修改失败，请检查旧密码是否输入正确！"), MsgIcon::Warning);
        return;
    }
    // Once the gateway has changed the password, the local save can still fail. The warning then
    // tells the operator to type the new password and save it. account_ is not updated either way,
    // hence the request to reopen the window.
    const QByteArray key = SmsPasswordKey(true);
    if (key.isEmpty() || !WriteSetting(settings::dxqf_PwdMsk, ScramblePassword(newPassword, key))) {
        dialogs().message(this, kTip,
                          QStringLiteral("网关的密码已修改，但新密码无法保存到本机，请在“密码：”中输入新密码后按“保 存”！"),
                          MsgIcon::Warning);
        return;
    }
    dialogs().message(this, kTip, QStringLiteral("修改成功！\n请退出短信群发界面重新进入！"), MsgIcon::Information);
}

void TDX_QF::btnSaveClick()
{
    const QByteArray key = SmsPasswordKey(true);
    // The writes run in order and the first failure stops the rest. A failed save may therefore
    // leave the name written but the password and company name unchanged.
    if (key.isEmpty() || !WriteSetting(settings::dxqf_UserNameEdt, UserNameEdt->text())
        || !WriteSetting(settings::dxqf_PwdMsk, ScramblePassword(PwdMsk->text(), key))
        || !WriteSetting(settings::dxqf_GSMM, GSMMEdt->text())) {
        dialogs().message(this, kTip, QStringLiteral("保存失败！"), MsgIcon::Warning);
        return;
    }
    dialogs().message(this, kTip, QStringLiteral("保存成功！请退出短信群发界面重新进入！"), MsgIcon::Information);
}

void TDX_QF::btnOpenAccountClick()
{
    dialogs().message(this, kTip,
                      QStringLiteral("开通短信账号请与您的短信服务商联系。\n"
                                     "取得账号和密码后，填入本窗口的“用户名：”和“密码：”并按“保 存”；"
                                     "短信网关的地址写在 Default.ini 的 [dxqf] GatewayUrl 中（例如 http://主机名:8180）。"),
                      MsgIcon::Information);
}

int TDX_QF::greetingDays()
{
    // Returns 0 after showing the check's message and focusing Edit7; both callers treat 0 as
    // stop.
    const DayCountCheck days = CheckDayCount(Edit7->text().trimmed(), kMaxDays);
    if (days.ok)
        return days.days;
    dialogs().message(this, kTip, days.message, MsgIcon::Information);
    Edit7->setFocus();
    return 0;
}

void TDX_QF::btnGreetSaveClick()
{
    if (greetingDays() == 0)
        return;
    // The day count is saved trimmed and the greeting text as typed.
    if (!WriteSetting(settings::dxqf_T_SRTS, Edit7->text().trimmed()) || !WriteSetting(settings::dxqf_T_SRLR, Edit8->text())) {
        dialogs().message(this, kTip, QStringLiteral("保存失败！"), MsgIcon::Warning);
        return;
    }
    dialogs().message(this, kTip, QStringLiteral("保存成功！"), MsgIcon::Information);
}

void TDX_QF::CheckBox2Click()
{
    // The flag is stored as T or F, the form SettingIsT reads back in the constructor.
    WriteSetting(settings::dxqf_T_ZD, CheckBox2->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

void TDX_QF::btnGreetSendClick()
{
    const int days = greetingDays();
    if (days == 0)
        return;
    const QDate today = Clock::instance().today();
    // The query finds members whose birthday falls on GreetingTargetDay(today, days). The member
    // list is replaced by those members, and a failed open stops before anything is sent.
    if (!openMembers(BirthdayOnDayQuery(GreetingTargetDay(today, days))))
        return;
    // Every member found, whatever the filter box shows.
    ADOQuery1->clearFilter();
    // openMembers has put the filter back, so it is cleared again to reach every row. Phones must
    // pass both IsGreetingPhone and IsMobileNumber, and they are added to whatever the recipient
    // list already holds.
    for (int row = ADOQuery1->rowCount() - 1; row >= 0; --row) {
        const QString phone = ADOQuery1->value(row, QStringLiteral("DH")).toString();
        if (IsGreetingPhone(phone) && IsMobileNumber(phone))
            appendRecipient(phone);
    }
    // The filter box is applied again for the grid once the walk is done.
    Edit4Change();
    // The saved greeting replaces the message box, which also updates the counter through its
    // change signal.
    mmoMsg->setPlainText(Edit8->text());
    // The day counts as done only once the gateway took the greetings; a failed
    // send is tried again at the next check.
    if (btnSendClick())
        WriteSetting(settings::dxqf_T_SRTSRQ, StoredDate(today));
}

}  // namespace zq

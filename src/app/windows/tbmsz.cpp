/*
 * Reads and writes the settings window's controls through two binding tables built by buildUi.
 * checks_ pairs each check box with one key stored as "T" or "F". texts_ pairs each line edit or
 * editable combo box with a key to read and a key to write. loadSettings fills the controls from
 * the settings file and keeps a snapshot of them in kept_. SpeedButton2Click writes every binding
 * in one call and refreshes kept_, and closeEvent compares the screen with kept_ to decide whether
 * to ask before closing. The drawer test uses the controls as they stand and swaps the port
 * mapping only while the test runs.
 */
#include "windows/tbmsz.h"

#include "cash_drawer.h"
#include "data_module.h"
#include "device_settings.h"
#include "login_rules.h"
#include "devices/port_mapping.h"
#include "devices/device_error.h"
#include "settings/ini_file.h"
#include "ui/dialogs.h"
#include "ui/window_habits.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace zq {

namespace {

// A reference, so messages always show whatever HintCaption holds at the time.
const QString& kCaption = HintCaption;
// Shared by JFExit and SpeedButton2Click, although the save also lets 0 through.
const QString kJFMessage = QStringLiteral("请输入1至10000之间的整数！");

// Gives the box an object name so it can be found by name, like the shop's other controls.
QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Editable, so that whatever the file holds (an empty text included) is shown as it is.
    box->setEditable(true);
    // Text typed into the box stays only as its current text and is never added to the item list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // The pulse choices are longer than the box: the list shows them whole.
    box->view()->setTextElideMode(Qt::ElideNone);
    // Widest item plus 8 pixels, so the drop-down list is wider than the box itself when an item
    // is long.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 8);
    return box;
}

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Reads either kind of bound control; any other widget reads as an empty string.
QString textOf(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit->text();
    return {};
}

// On an editable combo box, setCurrentText puts any text in the edit, including text that is not
// one of the items.
void setTextOf(QWidget* box, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        combo->setCurrentText(text);
        // A long text shows its beginning (the pulse choice's number), not its end.
        if (combo->lineEdit())
            combo->lineEdit()->setCursorPosition(0);
    } else if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setText(text);
}

// The introducer points as typed: a whole number, or nothing when it is not one.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    // Only surrounding spaces are forgiven: " 12 " gives 12, while "1.5", "12a" and "" give
    // nothing.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

}  // namespace

// The order here is the order of the items in ComboBox_QXKZF.
QStringList TBMSZ::drawerPulseChoices()
{
    return {
        QStringLiteral("01:chr(27)+'p'+chr(7)"),
        QStringLiteral("02:Chr(27)+'p'+Chr(0)+Chr(17)+Chr(8)"),
        QStringLiteral("03:Chr(27)+'p'+Chr(0)+Chr(5)+Chr(255)"),
        QStringLiteral("04:Chr(27)+'p'+Chr(0)+Chr(50)+Chr(200)"),
        QStringLiteral("05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)"),
        QStringLiteral("06:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(240)"),
        QStringLiteral("07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"),
    };
}

TBMSZ::TBMSZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BMSZ"));
    setWindowTitle(QStringLiteral("系统设置"));
    // buildUi must come first, because loadSettings walks the binding tables that buildUi fills.
    buildUi();
    loadSettings();
    setFixedSize(491, 326);
}

void TBMSZ::buildUi()
{
    using namespace settings;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 4);
    root->setSpacing(2);

    // Tool bar: like the shop's speed buttons they take no focus, so a click never
    // counts as leaving the box being edited.
    auto* bar = new QHBoxLayout;
    // SpeedButton2 saves and SpeedButton1 closes. SpeedButton2 is created first and sits first in
    // the bar.
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("保 存[&S]"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("退 出[&E]"));
    for (QToolButton* b : {SpeedButton2, SpeedButton1}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    }
    bar->addStretch();
    root->addLayout(bar);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // Goes through closeWindow, so inside an MDI frame the frame closes and closeEvent still asks
    // about unsaved changes.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { closeWindow(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1);

    // Page "常用设置".
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid1 = new QGridLayout(page1);
    grid1->setContentsMargins(4, 4, 4, 4);

    auto* salesGroup = new QGroupBox(QStringLiteral("销售单设置"), page1);
    auto* salesLayout = new QVBoxLayout(salesGroup);
    salesLayout->setSpacing(1);
    CheckBox3 = makeCheck(salesGroup, "CheckBox3", QStringLiteral("审核后自动新增单据"));
    CheckBox_XP = makeCheck(salesGroup, "CheckBox_XP", QStringLiteral("使用固定打印格式"));
    CheckBox5 = makeCheck(salesGroup, "CheckBox5", QStringLiteral("审核后弹出钱箱"));
    CheckBox6 = makeCheck(salesGroup, "CheckBox6", QStringLiteral("禁止负库存销售"));
    CheckBox9 = makeCheck(salesGroup, "CheckBox9", QStringLiteral("开单后刷卡选择客户"));
    CheckBox4 = makeCheck(salesGroup, "CheckBox4", QStringLiteral("欠款提示"));
    // Hidden, but it stays in checks_, so its value is still read, compared and written with the
    // others.
    CheckBox4->setVisible(false);
    for (QCheckBox* b : {CheckBox3, CheckBox_XP, CheckBox5, CheckBox6, CheckBox9, CheckBox4})
        salesLayout->addWidget(b);
    salesLayout->addStretch();

    auto* drawerGroup = new QGroupBox(QStringLiteral("钱箱设置"), page1);
    auto* drawerLayout = new QFormLayout(drawerGroup);
    drawerLayout->setVerticalSpacing(3);
    // The first and last items are words rather than port names. Every item can be looked up in
    // the mapping the drawer test installs, where a name it does not know goes to
    // DefaultPortTarget.
    ComboBox_QXFS = makeCombo(drawerGroup, "ComboBox_QXFS",
                              {QStringLiteral("打印机驱动"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                               QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                               QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6"),
                               QStringLiteral("指令")});
    ComboBox_QXBTL = makeCombo(drawerGroup, "ComboBox_QXBTL",
                               {QStringLiteral("1800"), QStringLiteral("4800"), QStringLiteral("9600"),
                                QStringLiteral("19200")});
    ComboBox_QXKZF = makeCombo(drawerGroup, "ComboBox_QXKZF", drawerPulseChoices());
    QXFST = makeEdit(drawerGroup, "QXFST");
    QXFST->setMaximumWidth(30);
    BitBtn1 = new QPushButton(QStringLiteral("测试钱箱"), drawerGroup);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(ComboBox_QXFS, 1);
    portRow->addWidget(QXFST);
    drawerLayout->addRow(QStringLiteral("端口："), portRow);
    drawerLayout->addRow(QStringLiteral("波特率："), ComboBox_QXBTL);
    drawerLayout->addRow(QStringLiteral("指令："), ComboBox_QXKZF);
    drawerLayout->addRow(BitBtn1);

    auto* printGroup = new QGroupBox(QStringLiteral("打印设置"), page1);
    auto* printLayout = new QHBoxLayout(printGroup);
    CheckBox1 = makeCheck(printGroup, "CheckBox1", QStringLiteral("不预览直接打印"));
    CheckBox2 = makeCheck(printGroup, "CheckBox2", QStringLiteral("收款确认后打印"));
    CheckBox7 = makeCheck(printGroup, "CheckBox7", QStringLiteral("未审核单据禁止打印"));
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox7})
        printLayout->addWidget(b);

    grid1->addWidget(salesGroup, 0, 0);
    grid1->addWidget(drawerGroup, 0, 1);
    grid1->addWidget(printGroup, 1, 0, 1, 2);
    grid1->setColumnStretch(1, 1);  // the drawer's lists take the room the check boxes leave
    PageControl1->addTab(page1, QStringLiteral("常用设置"));

    // Page "其他设置".
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout2 = new QVBoxLayout(page2);
    auto* jfRow = new QHBoxLayout;
    JF = makeEdit(page2, "JF");
    JF->setMaximumWidth(80);
    // Only JF is watched, so eventFilter's leave check runs for this box alone.
    JF->installEventFilter(this);
    jfRow->addWidget(new QLabel(QStringLiteral("介绍新客户获得"), page2));
    jfRow->addWidget(JF);
    jfRow->addWidget(new QLabel(QStringLiteral("积分"), page2));
    jfRow->addSpacing(20);
    TMWS = makeEdit(page2, "TMWS");
    for (QLineEdit* e : {JF, TMWS})
        SelectFilledTextOnEntry(e);
    TMWS->setMaximumWidth(60);
    jfRow->addWidget(new QLabel(QStringLiteral("条码识别位数："), page2));
    jfRow->addWidget(TMWS);
    jfRow->addStretch();
    layout2->addLayout(jfRow);

    auto* displayGroup = new QGroupBox(QStringLiteral("顾客显示屏设置"), page2);
    auto* displayLayout = new QFormLayout(displayGroup);
    ComboBox_GX_XH = makeCombo(displayGroup, "ComboBox_GX_XH",
                               {QStringLiteral("无顾显"), QStringLiteral("DIY PD-LED8"), QStringLiteral("LANPOS IC-851")});
    ComboBox_GX_DK = makeCombo(displayGroup, "ComboBox_GX_DK", {QStringLiteral("COM1"), QStringLiteral("COM2")});
    displayLayout->addRow(QStringLiteral("型号："), ComboBox_GX_XH);
    displayLayout->addRow(QStringLiteral("端口："), ComboBox_GX_DK);
    layout2->addWidget(displayGroup);
    CheckBox10 = makeCheck(page2, "CheckBox10", QStringLiteral("使用短单号（网络版请勿勾选）"));
    CheckBox11 = makeCheck(page2, "CheckBox11", QStringLiteral("归还审核后商品暂不入库，待清洗状态"));
    layout2->addWidget(CheckBox10);
    layout2->addWidget(CheckBox11);
    layout2->addStretch();
    PageControl1->addTab(page2, QStringLiteral("其他设置"));

    // Page "设备": what the port names of the drawer, the receipt and the display mean on this machine.
    auto* page3 = new QWidget;
    page3->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout3 = new QGridLayout(page3);
    layout3->setVerticalSpacing(3);
    // Spans all four columns. Below it, the printer boxes take columns 0–1 and the serial boxes
    // take columns 2–3, and both start at row 1.
    layout3->addWidget(new QLabel(QStringLiteral("各端口对应的设备文件（如 /dev/usb/lp0）或打印队列（cups:队列名）："), page3),
                       0, 0, 1, 4);
    QLineEdit* lpt1 = makeEdit(page3, "Edit_LPT1");
    QLineEdit* lpt2 = makeEdit(page3, "Edit_LPT2");
    QLineEdit* queue = makeEdit(page3, "Edit_ReceiptQueue");
    queue->setPlaceholderText(QStringLiteral("空：与 LPT1 相同"));
    const std::pair<QString, QLineEdit*> printers[] = {
        {QStringLiteral("LPT1："), lpt1}, {QStringLiteral("LPT2："), lpt2}, {QStringLiteral("小票打印机："), queue}};
    int row = 1;
    // Rows 1 to 3, one per printer entry, in the order LPT1, LPT2, receipt queue.
    for (const auto& [label, edit] : printers) {
        layout3->addWidget(new QLabel(label, page3), row, 0);
        layout3->addWidget(edit, row++, 1);
    }
    const SettingKey comKeys[] = {dev_COM1, dev_COM2, dev_COM3, dev_COM4, dev_COM5, dev_COM6};
    std::vector<std::pair<QLineEdit*, SettingKey>> serial;
    row = 1;
    for (const SettingKey& k : comKeys) {
        // The port's label and object name come from the key's name, e.g. the dev_COM3 key gives
        // "COM3：" and "Edit_COM3".
        const QString port = QString::fromLatin1(k.key);
        QLineEdit* edit = makeEdit(page3, "");
        edit->setObjectName(QStringLiteral("Edit_") + port);
        layout3->addWidget(new QLabel(port + QStringLiteral("："), page3), row, 2);
        layout3->addWidget(edit, row++, 3);
        serial.emplace_back(edit, k);
    }
    // row is 7 after the six serial rows; that row soaks up the spare height, so the boxes stay at
    // the top.
    layout3->setRowStretch(row, 1);
    PageControl1->addTab(page3, QStringLiteral("设备"));

    // The order of checks_ and then texts_ fixes the order of shownValues(), so kept_ and the
    // screen are compared item by item.
    checks_ = {
        {CheckBox3, xsd_zdkd},  {CheckBox_XP, xsd_gdxp}, {CheckBox5, xsd_tcqx},   {CheckBox6, xsd_NOFKC},
        {CheckBox9, xsd_KH_SK}, {CheckBox4, xsd_qk},     {CheckBox1, xsd_yl},     {CheckBox2, xsd_skdy},
        {CheckBox7, xsd_dyqx},  {CheckBox10, xsd_DDH},   {CheckBox11, xsd_CZQX},
    };
    // Every entry reads and writes the same key except JF, which is read with xsd_JSJF and written
    // with xsd_jsjf.
    texts_ = {
        {JF, xsd_JSJF, xsd_jsjf},
        {ComboBox_QXFS, xsd_tcqx1, xsd_tcqx1},
        {ComboBox_QXBTL, xsd_tcqx2, xsd_tcqx2},
        {ComboBox_QXKZF, xsd_tcqx3, xsd_tcqx3},
        {QXFST, xsd_tcqxFS, xsd_tcqxFS},
        {TMWS, SP_TM, SP_TM},
        {ComboBox_GX_XH, xsd_GXXH, xsd_GXXH},
        {ComboBox_GX_DK, xsd_GXDK, xsd_GXDK},
        {lpt1, dev_LPT1, dev_LPT1},
        {lpt2, dev_LPT2, dev_LPT2},
        {queue, dev_ReceiptQueue, dev_ReceiptQueue},
    };
    // The serial boxes come after the fixed entries, in the order COM1 to COM6.
    for (const auto& [edit, k] : serial)
        texts_.push_back({edit, k, k});
    // Only the two LPT boxes and the six COM boxes are listed here; the receipt queue box is not.
    portBoxes_ = {{QStringLiteral("LPT1"), lpt1}, {QStringLiteral("LPT2"), lpt2}};
    for (const auto& [edit, k] : serial)
        portBoxes_.emplace_back(QString::fromLatin1(k.key), edit);
}

void TBMSZ::loadSettings()
{
    const IniFile file(SettingsPath());
    // Any stored text other than exactly "T" leaves the box unchecked, and that includes a missing
    // key.
    for (const CheckBinding& b : checks_)
        b.box->setChecked(ReadWindowSetting(file, b.key) == QLatin1String("T"));
    for (const TextBinding& b : texts_)
        setTextOf(b.box, ReadWindowSetting(file, b.readKey));
    // Taken after the controls are filled, so a window that has only been opened counts as
    // unchanged.
    kept_ = shownValues();
}

QStringList TBMSZ::shownValues() const
{
    QStringList values;
    // Uses the same "T"/"F" form that is saved, so a reload followed by a save gives equal lists.
    for (const CheckBinding& b : checks_)
        values << (b.box->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    for (const TextBinding& b : texts_)
        values << textOf(b.box);
    return values;
}

void TBMSZ::closeEvent(QCloseEvent* event)
{
    // The box being typed in is left first, so its own check runs before the question.
    if (!CommitTyping(this) || (shownValues() != kept_ && !ConfirmCloseUnsaved(this, [this] {
                                    return SpeedButton2Click();
                                }))) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TBMSZ::eventFilter(QObject* watched, QEvent* event)
{
    // isVisible() keeps focus changes while the window is hidden or closing from starting the
    // check and its message.
    if (watched == JF && event->type() == QEvent::FocusOut && isVisible()) {
        // Switching to another window or opening a menu is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            JFExit();
    }
    return QWidget::eventFilter(watched, event);
}

bool TBMSZ::JFExit()
{
    // E.g. "50" passes. "20000" gets the message, becomes "1" and takes focus back. "abc" gets the
    // message and becomes "1", but focus moves on.
    const std::optional<int> value = wholeNumber(JF->text());
    if (value && *value >= 1 && *value <= 10000)
        return true;
    dialogs().message(this, kCaption, kJFMessage, MsgIcon::Information);
    JF->setText(QStringLiteral("1"));
    if (value)  // a number out of range: back into the box
        JF->setFocus(Qt::OtherFocusReason);
    return false;
}

void TBMSZ::BitBtn1Click()
{
    // The values on screen, not the saved ones, so a setting can be tried before it is kept.
    DrawerValues& drawer = dm().drawer;
    // These are written into dm().drawer and stay there after the test; only the port mapping
    // below is put back.
    drawer.DrawerPort = ComboBox_QXFS->currentText();
    drawer.DrawerDriverMode = QXFST->text();
    drawer.DrawerCommand = ComboBox_QXKZF->currentText();
    drawer.DrawerBaud = ComboBox_QXBTL->currentText();
    // The ports, too, lead where the device page says now.
    const PortMapping saved = CurrentPortMapping();
    // Takes a copy of portBoxes_, and each call reads the box text at that moment. " com3" matches
    // "COM3" and yields that box's trimmed text, even when the box is empty. A name not in the
    // list falls back to DefaultPortTarget.
    SetPortMapping([boxes = portBoxes_](const QString& port) {
        for (const auto& [name, edit] : boxes)
            if (name.compare(port.trimmed(), Qt::CaseInsensitive) == 0)
                return edit->text().trimmed();
        return DefaultPortTarget(port);
    });
    // The destructor puts the saved mapping back however the function ends, including after a
    // caught exception.
    struct Restore {
        PortMapping mapping;
        ~Restore() { SetPortMapping(mapping); }
    } restore{saved};
    // DeviceError is caught first so that its own message is shown. Any other std::exception shows
    // its what() text.
    try {
        OpenCashDrawer();
    } catch (const DeviceError& e) {
        dialogs().message(this, kCaption, e.message(), MsgIcon::Warning);
    } catch (const std::exception& e) {
        dialogs().message(this, kCaption, QString::fromUtf8(e.what()), MsgIcon::Warning);
    }
}

bool TBMSZ::SpeedButton2Click()
{
    // The speed button takes no focus, so the points box may never have been left:
    // a value the add-member dialog could not use is refused here (0, the value of
    // a missing key, means no points and is kept).
    const std::optional<int> points = wholeNumber(JF->text());
    // Examples: "0" and "10000" are saved. "-5", "10001" and "" are refused, and the points box is
    // set to "1" and brought to the front.
    if (!points || *points < 0 || *points > 10000) {
        dialogs().message(this, kCaption, kJFMessage, MsgIcon::Information);
        JF->setText(QStringLiteral("1"));
        // JF's parent is the "其他设置" page, so the message is followed by that tab showing the box.
        PageControl1->setCurrentWidget(JF->parentWidget());
        JF->setFocus(Qt::OtherFocusReason);
        return false;
    }

    // Every key in one write, so a failure leaves the file as it was.
    IniFile file(SettingsPath());
    QList<IniFile::Value> values;
    // Section and key names are taken as UTF-8, so a key keeps its section from the settings
    // catalog.
    const auto value = [](const SettingKey& key, const QString& text) {
        return IniFile::Value{QString::fromUtf8(key.section), QString::fromUtf8(key.key), text};
    };
    // The same order as shownValues(), with checks first and texts second, each text under its
    // write key.
    for (const CheckBinding& b : checks_)
        values << value(b.key, b.box->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    for (const TextBinding& b : texts_)
        values << value(b.writeKey, textOf(b.box));
    const bool written = file.writeStrings(values);

    // Short numbers, the customer display and the washing state take effect without a new login.
    LoadSettingLoginValues(dm().login);

    if (!written) {
        dialogs().message(this, kCaption, QStringLiteral("设置文件无法写入：") + file.path(), MsgIcon::Error);
        return false;
    }
    // Updated only after a successful write, so a failed save still counts as unsaved when the
    // window closes.
    kept_ = shownValues();
    dialogs().message(this, kCaption, QStringLiteral("保存成功！"), MsgIcon::Information);
    return true;
}

void TBMSZ::closeWindow()
{
    // Inside the MDI area the frame is closed, so the frame and this window close together.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

}  // namespace zq

/*
 * Runs the checkout window: Label6 holds the amount due, five boxes hold its split over cash,
 * stored value, card, credit and voucher, and the read-only Edit5 shows the change. openFor stores
 * the balance and the taker, shows the window and puts the whole due into cash; each showing
 * centres it, may open the display's serial port, selects cash mode and starts Timer1, whose
 * timeout sends the due to the customer display. Typing and mode clicks recompute the change, and
 * leaving a box reformats it. Confirming parses every box, lets CheckCheckoutSplit judge the
 * split, hands it to the taker and closes, and every close resets the port.
 */
#include "windows/txsdjz.h"

#include "checkout_split.h"
#include "customer_display.h"
#include "data_module.h"
#include "devices/serial_port.h"
#include "startup.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

const QString& Caption = HintCaption;
// Both the starting text of every box and the value the typing handlers skip, so writing "0.00"
// into a box neither recomputes nor reaches the display.
const QString Zero = QStringLiteral("0.00");

// A box's amount; nothing for text that is no amount. An empty box is 0.
std::optional<Decimal> amountOf(const QLineEdit* box)
{
    // Surrounding spaces are dropped first, so a box of blanks counts as empty and gives zero.
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return Decimal();
    // Text that does not parse gives no value, which callers treat as "leave things as they are"
    // rather than as zero.
    return Decimal::parse(text);
}

QString shown(const std::optional<Decimal>& v)
{
    return v ? FormatMoney(*v) : QString();
}

}  // namespace

// The dialog made at start under the object name "TXSDJZ" wins; otherwise one is made on first use
// and kept in a QPointer, so a deleted one is made again.
TXSDJZ* CheckoutDialog()
{
    if (auto* d = qobject_cast<TXSDJZ*>(StartupDialog(QStringLiteral("TXSDJZ"))))
        return d;
    static QPointer<TXSDJZ> own;
    if (!own)
        own = new TXSDJZ;
    return own;
}

// Qt::Dialog makes the widget its own dialog window, shown with show() rather than exec(), so the
// sales window stays usable.
TXSDJZ::TXSDJZ(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("TXSDJZ"));
    setWindowTitle(QStringLiteral("付款"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("付款结账"), this);
    auto* grid = new QGridLayout(group);
    auto* label1 = new QLabel(QStringLiteral("应付金额："), group);
    label1->setObjectName(QStringLiteral("Label1"));
    Label6 = new QLabel(Zero, group);
    Label6->setObjectName(QStringLiteral("Label6"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Label6, 0, 1);
    struct Box {
        QLineEdit** edit;
        const char* name;
        const char* caption;
    };
    // The order fixes the grid rows 1 to 6; credit (edit6) sits between card and voucher here, and
    // the same order is used in ApplyPaymentMode.
    const Box boxes[] = {{&Edit1, "Edit1", "现金金额："}, {&Edit2, "Edit2", "充值金额："}, {&Edit3, "Edit3", "刷卡金额："},
                         {&edit6, "edit6", "欠    款："},  {&Edit4, "Edit4", "代 金 券："}, {&Edit5, "Edit5", "找　　零："}};
    int row = 1;
    for (const Box& b : boxes) {
        *b.edit = new QLineEdit(Zero, group);
        (*b.edit)->setObjectName(QString::fromLatin1(b.name));
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), group), row, 0);
        grid->addWidget(*b.edit, row++, 1);
    }
    // The change box starts empty and only ever shows what recomputeChange or the confirm writes.
    Edit5->clear();
    Edit5->setReadOnly(true);
    // The cash box takes digits and points only.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit1));

    auto* modeGroup = new QGroupBox(QStringLiteral("请选择支付方式"), this);
    auto* modeLayout = new QGridLayout(modeGroup);
    // Radio button i pairs with box i of ApplyPaymentMode's list (cash, stored value, card,
    // credit, voucher); the sixth, combined, opens every box.
    const char* const captions[] = {"现金", "充值", "刷卡", "欠款", "代金券", "联合结账"};
    for (int i = 0; i < 6; ++i) {
        modes[i] = new QRadioButton(QString::fromUtf8(captions[i]), modeGroup);
        modes[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // Two rows of three: i / 3 is the row, i % 3 the column.
        modeLayout->addWidget(modes[i], i / 3, i % 3);
        connect(modes[i], &QRadioButton::clicked, this, &TXSDJZ::ApplyPaymentMode);
    }
    auto* buttons = new QHBoxLayout;
    BitBtn1 = MakeToolButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确　定 (/或F5)"), buttons);
    BitBtn2 = MakeToolButton(this, QStringLiteral("BitBtn2"), QStringLiteral("退　出 (F4)"), buttons);
    outer->addWidget(group);
    outer->addWidget(modeGroup);
    outer->addLayout(buttons);
    connect(BitBtn1, &QToolButton::clicked, this, &TXSDJZ::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &QWidget::close);

    // Typing: the change follows; the cash (kind 3) goes to the display.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Empty or zero cash recomputes nothing and sends nothing to the display.
        if (text.isEmpty() || text == Zero)
            return;
        recomputeChange();
        if (const auto cash = amountOf(Edit1))
            ShowGX(3, *cash);
    });
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The cash amount goes out first on every edit of Edit2, even one that empties it or sets
        // it to zero.
        if (const auto cash = amountOf(Edit1))
            ShowGX(3, *cash);
        if (!text.isEmpty() && text != Zero)
            recomputeChange();
    });
    // Card, voucher and credit recompute only on a non-empty, non-zero text.
    for (QLineEdit* e : {Edit3, Edit4, edit6}) {
        connect(e, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.isEmpty() && text != Zero)
                recomputeChange();
        });
    }
    // Every box: the keypad "/" confirms from inside a box too (a box would take it as
    // typing); leaving cash, card, voucher or credit reformats it.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, edit6, Edit4, Edit5})
        e->installEventFilter(this);
    // The change box is left out, as it is read-only.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, edit6, Edit4})
        GuardMoneyEntry(e);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer fires once, 100 ms after each start, here and in showEvent.
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TXSDJZ::Timer1Timer);
    Timer1->start();
    InstallEnterMovesFocus(this);
}

// show() runs showEvent when the window was hidden, and its ApplyPaymentMode fills the boxes from
// Label6's previous text; the lines after it put the new due into Label6 and cash and recompute,
// before Timer1 fires and reads Label6.
void TXSDJZ::openFor(const QString& due, const Decimal& balance, PaymentTaker take)
{
    balance_ = balance;
    take_ = std::move(take);
    show();
    raise();
    activateWindow();
    Label6->setText(due);
    Edit1->setText(due);
    recomputeChange();
}

void TXSDJZ::showEvent(QShowEvent* event)
{
    // Subtracting the widget's own centre from the screen's places its centre on the centre of the
    // usable screen area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The DIY display sends on a port this checkout opens, before the first amount goes out.
    if (dm().login.DisplayModel == DisplayDiyLed8) {
        // A port number of zero or less skips the opening, and a port that fails to open is
        // ignored so the checkout still shows.
        const int port = DisplayPortNumber(dm().login.DisplayPort);
        if (port > 0) {
            try {
                SerialPort::instance().com_init(port, 9600);
            } catch (const std::exception&) {
            }
        }
    }
    // Every showing starts in cash mode, which puts the due into cash and zero into the other
    // boxes.
    modes[0]->setChecked(true);
    ApplyPaymentMode();
    Edit1->setFocus();
    Timer1->start();
    QWidget::showEvent(event);
}

void TXSDJZ::Timer1Timer()
{
    Timer1->stop();
    // Kind 2 carries the amount due; a label that does not parse sends zero.
    ShowGX(2, Decimal::parse(Label6->text()).value_or(Decimal()));
}

void TXSDJZ::ApplyPaymentMode()
{
    QLineEdit* const amounts[5] = {Edit1, Edit2, Edit3, edit6, Edit4};
    int mode = 0;
    // The last checked button wins; with none checked mode stays 0, cash.
    for (int i = 0; i < 6; ++i) {
        if (modes[i]->isChecked())
            mode = i;
    }
    // The combined mode enables all five boxes and keeps what they hold.
    if (mode == 5) {
        for (QLineEdit* e : amounts)
            e->setEnabled(true);
    } else {
        // Example: mode 2 (card) enables only Edit3, writes the due into it and "0.00" into the
        // four others.
        for (int i = 0; i < 5; ++i) {
            amounts[i]->setEnabled(i == mode);
            amounts[i]->setText(i == mode ? Label6->text() : Zero);
        }
    }
    recomputeChange();
}

void TXSDJZ::recomputeChange()
{
    // Exact cents: 33.33 + 66.67 pays 100.00. A box that is no amount leaves the change.
    const std::optional<Decimal> due = Decimal::parse(Label6->text());
    Decimal sum;
    for (const QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, edit6}) {
        // Any box that is no amount, or a due that does not parse, returns before Edit5 is
        // touched, so the last change stays shown.
        const auto v = amountOf(e);
        if (!v || !due)
            return;
        try {
            // A throwing addition also leaves the change as it was.
            sum += *v;
        } catch (const std::exception&) {
            return;
        }
    }
    try {
        // The result is negative when the boxes fall short: 100.00 due with 80.00 cash shows
        // -20.00.
        Edit5->setText(FormatMoney(sum - *due));
    } catch (const std::exception&) {
    }
}

bool TXSDJZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad slash in any box presses confirm and is consumed, so it never lands in the
        // box text.
        if (key->key() == Qt::Key_Slash && (key->modifiers() & Qt::KeypadModifier)) {
            BitBtn1->click();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        // Leaving a box other than stored value and change rewrites a parsable text in money form;
        // unparsable text stays for the confirm to reject.
        if (box && box != Edit2 && box != Edit5) {
            const auto v = amountOf(box);
            if (v)
                box->setText(shown(v));
            // Leaving cash sends the current change to the display as kind 4.
            if (box == Edit1) {
                if (const auto change = Decimal::parse(Edit5->text()))
                    ShowGX(4, *change);
            }
        }
    }
    // Events pass on to the base, so the focus change itself still happens.
    return QWidget::eventFilter(watched, event);
}

void TXSDJZ::keyPressEvent(QKeyEvent* event)
{
    const bool keypadSlash = event->key() == Qt::Key_Slash && (event->modifiers() & Qt::KeypadModifier);
    // F5 and the keypad slash confirm, F4 presses exit, which closes the window.
    if (event->key() == Qt::Key_F5 || keypadSlash) {
        BitBtn1->click();
        return;
    }
    if (event->key() == Qt::Key_F4) {
        BitBtn2->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TXSDJZ::BitBtn1Click()
{
    // Nothing is checked further when MoneyBoxesHoldCents returns false.
    if (!MoneyBoxesHoldCents(this))
        return;
    if (Edit5->text().trimmed().isEmpty())
        Edit5->setText(Zero);
    struct Named {
        QLineEdit* box;
        const char* caption;
    };
    // Indexes 0 to 4 fill the split in this order (cash, stored value, card, voucher, credit);
    // index 5, the change, is only checked to be an amount.
    const Named named[] = {{Edit1, "现金金额"}, {Edit2, "充值金额"}, {Edit3, "刷卡金额"},
                           {Edit4, "代金券"},   {edit6, "欠款"},     {Edit5, "找零"}};
    Decimal values[6];
    for (int i = 0; i < 6; ++i) {
        const auto v = amountOf(named[i].box);
        // The first box that is no amount is named with its text and stops the confirm with the
        // window still open.
        if (!v) {
            dialogs().message(this, Caption,
                              QStringLiteral("%1“%2”不是有效的金额！").arg(QString::fromUtf8(named[i].caption),
                                                                           named[i].box->text()),
                              MsgIcon::Warning);
            return;
        }
        values[i] = *v;
    }
    // The change is computed afresh from the boxes, never trusted as typed.
    const std::optional<Decimal> due = Decimal::parse(Label6->text());
    const CheckoutSplit split{values[0], values[1], values[2], values[3], values[4]};
    CheckoutOutcome outcome;
    try {
        // A due that does not parse counts as zero; the balance is the one openFor was given, and
        // a throw is shown as a warning with the window kept open.
        outcome = CheckCheckoutSplit(split, due.value_or(Decimal()), balance_);
    } catch (const std::exception& e) {
        dialogs().message(this, Caption, QString::fromUtf8(e.what()), MsgIcon::Warning);
        return;
    }
    // The computed change replaces the shown one before any refusal, so the refusal is read beside
    // the real change.
    Edit5->setText(FormatMoney(outcome.change));
    if (!outcome.refusal.isEmpty()) {
        dialogs().message(this, Caption, outcome.refusal, MsgIcon::Information);
        return;
    }
    // Without a taker the window just closes.
    if (take_)
        take_(split, outcome.change);
    close();
}

void TXSDJZ::closeEvent(QCloseEvent* event)
{
    try {
        // Runs on every close, by exit, confirm or the window's own close; a failing reset is
        // ignored.
        SerialPort::instance().com_rest();
    } catch (const std::exception&) {
    }
    QWidget::closeEvent(event);
}

}  // namespace zq

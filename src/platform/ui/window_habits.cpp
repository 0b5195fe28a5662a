#include "ui/window_habits.h"

#include "money/decimal.h"
#include "ui/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace zq {

namespace {

const char* const kOwnEnter = "zqKeepOwnEnter";

bool ownsEnter(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(kOwnEnter).toBool())
            return true;
        if (p->isWindow())
            break;
    }
    return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w)
           || qobject_cast<const QPlainTextEdit*>(w)
           // editors inside a grid's viewport belong to the grid
           || (w->parentWidget() && qobject_cast<const QAbstractItemView*>(w->parentWidget()->parentWidget()));
}

// One application-wide filter serves every window that asked: controls created
// after the installation (grid editors, late pages) are covered without re-installing.
class EnterFilter : public QObject {
public:
    static EnterFilter& instance()
    {
        static EnterFilter* filter = [] {
            auto* f = new EnterFilter;
            qApp->installEventFilter(f);
            return f;
        }();
        return *filter;
    }
    void add(QWidget* window)
    {
        windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const QPointer<QWidget>& p) { return !p; }),
                       windows_.end());
        windows_.push_back(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!IsEnterKey(key))
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w != QApplication::focusWidget() || ownsEnter(w))
            return false;
        for (const auto& window : windows_) {
            if (window && (window == w || window->isAncestorOf(w))) {
                FocusNextControl(w);
                return true;
            }
        }
        return false;
    }

private:
    std::vector<QPointer<QWidget>> windows_;
};

}  // namespace

bool IsEnterKey(const QKeyEvent* event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

bool IsPlusKey(const QKeyEvent* event)
{
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return event->key() == Qt::Key_Plus && mods == Qt::NoModifier;
}

void InstallEnterMovesFocus(QWidget* window)
{
    EnterFilter::instance().add(window);
}

void KeepOwnEnter(QWidget* control)
{
    control->setProperty(kOwnEnter, true);
}

namespace {

// Where Tab moves within: the window, or the frame of a window in the work area.
QWidget* focusScope(QWidget* w)
{
    QWidget* scope = w;
    while (scope->parentWidget() && !scope->isWindow() && scope->windowType() != Qt::SubWindow)
        scope = scope->parentWidget();
    return scope;
}

class PassOverFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason)
            FocusNextControl(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void FocusNextControl(QWidget* from)
{
    QWidget* top = from->window();
    QWidget* scope = focusScope(from);
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (next->window() != top || !next->isVisibleTo(top) || !next->isEnabled()
            || !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy() || !scope->isAncestorOf(next))
            continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

void PassOverByTab(QWidget* box)
{
    box->installEventFilter(new PassOverFilter(box));
}

QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

bool ConfirmCloseUnsaved(QWidget* parent, const std::function<bool()>& save)
{
    switch (dialogs().ask(parent, QStringLiteral("提示"), QStringLiteral("当前还没有保存，是否现在保存？"),
                          Buttons::YesNoCancel)) {
    case Answer::Yes:
        return save();
    case Answer::No:
        return true;
    default:
        return false;
    }
}

bool LeavesForAnotherControl(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// ---- money and number boxes ----------------------------------------------------

namespace {

const char* const kSelectOnRelease = "zqSelectOnRelease";
const char* const kMoneyBox = "zqMoneyBox";
const char* const kKeptAmount = "zqKeptAmount";
const char* const kTwoDecimals = "zqTwoDecimals";

// Selects a program-filled box's text on entry; for a click, once the click's own caret
// placement is done (a drag that selected part of the text is left alone).
class FilledTextSelector : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            box->setProperty(kSelectOnRelease, false);
            if (box->isModified() || reason == Qt::PopupFocusReason)
                return false;
            if (reason == Qt::MouseFocusReason)
                box->setProperty(kSelectOnRelease, true);
            else
                box->selectAll();
        } else if (event->type() == QEvent::MouseButtonRelease && box->property(kSelectOnRelease).toBool()) {
            box->setProperty(kSelectOnRelease, false);
            if (!box->hasSelectedText())
                box->selectAll();
        }
        return false;
    }
};

// Refuses an amount below the cent in a box being left for another control.
class MoneyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QLineEdit*>(watched);
        // The amount the box holds as the operator enters it is the one a refusal goes back to.
        if (event->type() == QEvent::FocusIn && !HasMoreThanCents(box->text()))
            box->setProperty(kKeptAmount, box->text());
        else if (event->type() == QEvent::FocusOut && LeavesForAnotherControl(static_cast<QFocusEvent*>(event)))
            return !refuseBelowCent(box);  // refused: the box keeps the focus, so it never saw it go
        return false;
    }

public:
    // False (after the message, with the kept amount back in the box) when the box holds
    // an amount below the cent.
    // An accepted amount the operator typed is shown with two decimals ("5000" becomes
    // "5000.00"), where the box shows money that way.
    static bool refuseBelowCent(QLineEdit* box)
    {
        if (!HasMoreThanCents(box->text())) {
            if (box->isModified() && box->property(kTwoDecimals).toBool() && !box->text().trimmed().isEmpty()) {
                if (const std::optional<Decimal> amount = Decimal::parse(box->text()))
                    box->setText(FormatMoney(*amount));
            }
            box->setProperty(kKeptAmount, box->text());
            return true;
        }
        dialogs().message(box->window(), QStringLiteral("提示"), QStringLiteral("请输入正确的金额！"),
                          MsgIcon::Information);
        box->setText(box->property(kKeptAmount).toString());
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return false;
    }
};

}  // namespace

void SelectFilledTextOnEntry(QLineEdit* box)
{
    if (box->property(kSelectOnRelease).isValid())
        return;
    box->setProperty(kSelectOnRelease, false);
    box->installEventFilter(new FilledTextSelector(box));
}

void MakeMoneyBox(QLineEdit* box, MoneyShown shown)
{
    if (box->property(kMoneyBox).toBool())
        return;
    box->setProperty(kMoneyBox, true);
    box->setProperty(kTwoDecimals, shown == MoneyShown::TwoDecimals);
    box->setProperty(kKeptAmount, HasMoreThanCents(box->text()) ? QString() : box->text());
    // What the program puts into the box is the amount a refusal goes back to.
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        if (!box->isModified() && !HasMoreThanCents(text))
            box->setProperty(kKeptAmount, text);
    });
    box->installEventFilter(new MoneyGuard(box));
    SelectFilledTextOnEntry(box);
}

bool MoneyBoxesHoldCents(QWidget* window)
{
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (box->property(kMoneyBox).toBool() && box->isEnabled() && !MoneyGuard::refuseBelowCent(box))
            return false;
    }
    return true;
}

}  // namespace zq

#include "ui/window_habits.h"

#include "ui/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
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

void FocusNextControl(QWidget* from)
{
    QWidget* top = from->window();
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (next->window() != top || !next->isVisibleTo(top) || !next->isEnabled()
            || !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy())
            continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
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

}  // namespace zq

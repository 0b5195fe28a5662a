#include "ui/window_habits.h"
#include "db/value_kinds.h"

#include "money/decimal.h"
#include "ui/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace zq {

namespace {

const char* const kOwnEnter = "zqKeepOwnEnter";
const char* const kTakingBack = "zqTakingBack";
// Installs the one application-wide filter of the entry habits (below).
void installEntryGuard();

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
    installEntryGuard();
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
        // Only while the box still has the focus: the order's own rule may have sent it on.
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason
            && QApplication::focusWidget() == watched) {
            FocusNextControl(static_cast<QWidget*>(watched));
            return true;  // passed over: the box neither selects nor shows anything of the visit
        }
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
    switch (dialogs().ask(parent, HintCaption, QStringLiteral("当前还没有保存，是否现在保存？"),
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

bool EntersFromAnotherControl(const QFocusEvent* event, const QWidget* box)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason
           && !box->property(kTakingBack).toBool();
}

// ---- money, number and date boxes ------------------------------------------------

namespace {

const char* const kSelectOnRelease = "zqSelectOnRelease";
const char* const kMoneyBox = "zqMoneyBox";
const char* const kKeptAmount = "zqKeptAmount";
const char* const kTwoDecimals = "zqTwoDecimals";
const char* const kEntering = "zqEntering";
const char* const kNeverReturn = "zqTabNeverReturns";
const char* const kDateBox = "zqDateBox";
const char* const kKeptDate = "zqKeptDate";

// The focus goes back into a box that refused its entry.
void takeFocusBack(QWidget* box)
{
    box->setProperty(kTakingBack, true);
    box->setFocus(Qt::OtherFocusReason);
    box->setProperty(kTakingBack, false);
}

bool isMoneyBox(const QObject* o)
{
    return o->property(kMoneyBox).toBool();
}

bool shopYear(const QDate& date)
{
    return date.isValid() && date.year() >= 1900 && date.year() <= 2099;
}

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

// False (after the message, with the kept amount back in the box) when the box holds
// an amount below the cent.
// An accepted amount the operator typed is shown with two decimals ("5000" becomes
// "5000.00"), where the box shows money that way.
bool refuseBelowCent(QLineEdit* box)
{
    if (!HasMoreThanCents(box->text())) {
        if (box->isModified() && box->property(kTwoDecimals).toBool() && !box->text().trimmed().isEmpty()) {
            if (const std::optional<Decimal> amount = Decimal::parse(box->text()))
                box->setText(FormatMoney(*amount));
        }
        box->setProperty(kKeptAmount, box->text());
        return true;
    }
    dialogs().message(box->window(), HintCaption, QStringLiteral("请输入正确的金额！"), MsgIcon::Information);
    box->setText(box->property(kKeptAmount).toString());
    takeFocusBack(box);
    box->selectAll();
    return false;
}

// False (after the message, the date held on entry back in the box) when the box holds
// a year outside 1900-2099.
bool refuseDate(QDateEdit* box)
{
    if (shopYear(box->date()))
        return true;
    dialogs().message(box->window(), HintCaption, QString::fromUtf8(DateRefusalText), MsgIcon::Information);
    const QDate kept = box->property(kKeptDate).toDate();
    if (shopYear(kept))
        box->setDate(kept);
    takeFocusBack(box);
    box->setSelectedSection(QDateTimeEdit::YearSection);
    return false;
}

// Where Tab and Enter go past the boxes that head the order.
void focusPastHeadBoxes(QWidget* from)
{
    QWidget* top = from->window();
    QWidget* scope = focusScope(from);
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (next->window() != top || !next->isVisibleTo(top) || !next->isEnabled()
            || !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy() || !scope->isAncestorOf(next)
            || next->property(kNeverReturn).toBool())
            continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

// A date typed into a date box key after key, part after part (year, month, day in the
// box's order), as staff type a whole date: "2026-11-08", "2026/11/08" or "20261108".
// A part is done when it holds all its digits (or a digit no longer one can start);
// then the box shows the date and the next part takes the next digits. A separator ends
// a part early ("2026-1-8"); right after a part that was done by its digits it is
// passed over. A date the typed parts cannot make (a 13th month, the 30th of February)
// is refused and the box keeps the date it held before the typing.
class DateTyping {
public:
    // Handles a key of a date box; true when the key was used here and goes no further.
    bool key(QDateTimeEdit* box, const QKeyEvent* key)
    {
        const QString text = key->text();
        const bool plain = !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
        const bool digit = plain && text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128;
        const bool separator = plain && (text == u"-" || text == u"/" || text == u".");
        if ((!digit && !separator) || box->isReadOnly() || !typedByParts(box)) {
            if (box == box_)
                reset();
            return false;
        }
        if (box != box_ || box->currentSectionIndex() != part_)
            start(box);
        if (part_ < 0 || part_ >= 3) {
            reset();
            return separator;
        }
        if (separator) {
            if (typed_[part_].isEmpty()) {
                if (part_ == startPart_) {
                    // Nothing typed yet: the separator moves on to the next part.
                    if (part_ + 1 < 3)
                        box->setSelectedSection(box->sectionAt(part_ + 1));
                    reset();
                }
                return true;  // right after a part done by its digits: passed over
            }
            return partDone(box);
        }
        typed_[part_] += text;
        if (!isComplete(box->sectionAt(part_), typed_[part_]))
            return false;  // the box shows the part being typed
        return partDone(box);
    }
    // Clicks, the focus coming or going: the next digits start a new date.
    void forget(const QObject* box)
    {
        if (box == box_)
            reset();
    }

private:
    static bool typedByParts(const QDateTimeEdit* box)
    {
        if (box->sectionCount() != 3)
            return false;
        QDateTimeEdit::Sections seen;
        for (int i = 0; i < 3; ++i)
            seen |= box->sectionAt(i);
        return seen == (QDateTimeEdit::YearSection | QDateTimeEdit::MonthSection | QDateTimeEdit::DaySection);
    }
    static bool isComplete(QDateTimeEdit::Section section, const QString& digits)
    {
        switch (section) {
        case QDateTimeEdit::YearSection:
            return digits.size() >= 4;
        case QDateTimeEdit::MonthSection:
            return digits.size() >= 2 || digits.at(0) > u'1';
        default:
            return digits.size() >= 2 || digits.at(0) > u'3';
        }
    }
    void start(QDateTimeEdit* box)
    {
        box_ = box;
        before_ = box->date();
        startPart_ = part_ = box->currentSectionIndex();
        for (QString& t : typed_)
            t.clear();
        // The part typed into is replaced, never added to.
        if (part_ >= 0 && part_ < 3)
            box->setSelectedSection(box->sectionAt(part_));
    }
    void reset()
    {
        box_ = nullptr;
        part_ = startPart_ = -1;
    }
    // The typed value of the part of that kind, or the held date's.
    int value(QDateTimeEdit* box, QDateTimeEdit::Section section) const
    {
        for (int i = 0; i < 3; ++i) {
            if (box->sectionAt(i) == section && !typed_[i].isEmpty())
                return typed_[i].toInt();
        }
        return section == QDateTimeEdit::YearSection ? before_.year()
               : section == QDateTimeEdit::MonthSection ? before_.month()
                                                        : before_.day();
    }
    bool typedPart(QDateTimeEdit* box, QDateTimeEdit::Section section) const
    {
        for (int i = 0; i < 3; ++i) {
            if (box->sectionAt(i) == section)
                return !typed_[i].isEmpty();
        }
        return false;
    }
    // The current part is done: the date of the parts typed so far, or the refusal.
    bool partDone(QDateTimeEdit* box)
    {
        const int year = value(box, QDateTimeEdit::YearSection);
        const int month = value(box, QDateTimeEdit::MonthSection);
        int day = value(box, QDateTimeEdit::DaySection);
        const bool monthOk = month >= 1 && month <= 12 && year != 0;
        if (monthOk && !typedPart(box, QDateTimeEdit::DaySection))
            day = std::min(day, QDate(year, month, 1).daysInMonth());  // the day comes next
        const QDate date(year, month, day);
        if (!monthOk || !date.isValid()) {
            refuse(box);
            return true;
        }
        box->setDate(date);
        ++part_;
        box->setSelectedSection(box->sectionAt(std::min(part_, 2)));
        if (part_ >= 3)
            reset();
        return true;
    }
    void refuse(QDateTimeEdit* box)
    {
        QStringList shown;
        for (int i = 0; i <= part_; ++i)
            shown << (typed_[i].isEmpty() ? box->sectionText(box->sectionAt(i)) : typed_[i]);
        const QDate before = before_;
        reset();
        box->setDate(before);
        dialogs().message(box->window(), HintCaption,
                          QStringLiteral("请输入正确的日期！%1 不是有效的日期，日期仍为%2。")
                              .arg(shown.join(u'-'), before.toString(ShownDateFormat)),
                          MsgIcon::Information);
        takeFocusBack(box);
        box->setSelectedSection(box->sectionAt(0));
    }

    QPointer<QDateTimeEdit> box_;
    QDate before_;
    int startPart_ = -1;
    int part_ = -1;
    QString typed_[3];
};

// One application-wide filter sees a box's focus events before the box's own filters and
// its window's: the amount a refusal goes back to is taken before a window proposes one
// on the entry, and an entry it refuses never reaches the window's leaving rule, which
// would refuse it a second time.
class EntryGuard : public QObject {
public:
    static EntryGuard& instance()
    {
        static EntryGuard* guard = [] {
            auto* g = new EntryGuard;
            qApp->installEventFilter(g);
            return g;
        }();
        return *guard;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonPress && type != QEvent::KeyPress && type != QEvent::InputMethod)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::MouseButtonPress) {
            dateTyping_.forget(w);
            dateTyping_.forget(w->parentWidget());
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            mouseReleased(w, static_cast<QMouseEvent*>(event));
            return false;
        }
        if (type == QEvent::KeyPress || type == QEvent::InputMethod) {
            if (isMoneyBox(w))
                w->setProperty(kEntering, false);  // the operator types: the entry is over
            if (w == QApplication::focusWidget() && typesText(event))
                typedIn_ = w;
            if (auto* date = qobject_cast<QDateTimeEdit*>(w); date && type == QEvent::KeyPress)
                return dateTyping_.key(date, static_cast<QKeyEvent*>(event));
            return false;
        }
        dateTyping_.forget(w);
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (type == QEvent::FocusOut) {
            const bool byTab = focus->reason() == Qt::TabFocusReason || focus->reason() == Qt::BacktabFocusReason;
            tabbedFrom_ = byTab ? w : nullptr;
            if (!LeavesForAnotherControl(focus))
                return false;
            // Refused: the box keeps the focus, so nothing saw it go.
            if (isMoneyBox(w))
                return !refuseBelowCent(static_cast<QLineEdit*>(w));
            if (w->property(kDateBox).toBool())
                return !refuseDate(static_cast<QDateEdit*>(w));
            return false;
        }
        // FocusIn: a box entered holds nothing typed yet.
        if (focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason)
            typedIn_ = nullptr;
        // Tab or Enter from another control of the window went round to a box that heads
        // the order (from the last box, through a tool bar that takes the focus).
        if (w->property(kNeverReturn).toBool() && focus->reason() == Qt::TabFocusReason && tabbedFrom_
            && tabbedFrom_ != w && !tabbedFrom_->property(kNeverReturn).toBool()
            && focusScope(tabbedFrom_) == focusScope(w) && QApplication::focusWidget() == w) {
            focusPastHeadBoxes(w);
            return true;
        }
        if (isMoneyBox(w)) {
            auto* box = static_cast<QLineEdit*>(w);
            // What the box holds as the operator enters it is what a refusal goes back to;
            // what the window puts in while it is being entered is only a proposal.
            if (!HasMoreThanCents(box->text()))
                box->setProperty(kKeptAmount, box->text());
            box->setProperty(kEntering, true);
            QTimer::singleShot(0, box, [box] { box->setProperty(kEntering, false); });
        } else if (w->property(kDateBox).toBool()) {
            auto* box = static_cast<QDateEdit*>(w);
            if (shopYear(box->date()))
                box->setProperty(kKeptDate, box->date());
        }
        return false;
    }

public:
    // The control the operator typed into since it got the focus, if any.
    QWidget* typedIn() const { return typedIn_; }
    void forgetTypingIn(QWidget* window)
    {
        if (typedIn_ && window->isAncestorOf(typedIn_))
            typedIn_ = nullptr;
    }

private:
    static bool typesText(const QEvent* event)
    {
        if (event->type() == QEvent::InputMethod)
            return !static_cast<const QInputMethodEvent*>(event)->commitString().isEmpty();
        const auto* key = static_cast<const QKeyEvent*>(event);
        return !key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
               || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut);
    }

    // A click into a date box (any in the program) selects the part under the mouse, so
    // that typed digits replace it instead of being refused beside it.
    static void mouseReleased(QWidget* w, const QMouseEvent* event)
    {
        auto* edit = qobject_cast<QLineEdit*>(w);
        auto* box = edit ? qobject_cast<QDateTimeEdit*>(edit->parentWidget()) : nullptr;
        if (!box || event->button() != Qt::LeftButton || edit->hasSelectedText() || box->isReadOnly()
            || !box->hasFocus())
            return;
        if (box->currentSection() != QDateTimeEdit::NoSection)
            box->setSelectedSection(box->currentSection());
    }

    QPointer<QWidget> tabbedFrom_;
    QPointer<QWidget> typedIn_;
    DateTyping dateTyping_;
};

void installEntryGuard()
{
    EntryGuard::instance();
}

}  // namespace

void TabNeverReturnsTo(QWidget* box)
{
    EntryGuard::instance();
    box->setProperty(kNeverReturn, true);
}

void SelectFilledTextOnEntry(QLineEdit* box)
{
    if (box->property(kSelectOnRelease).isValid())
        return;
    box->setProperty(kSelectOnRelease, false);
    box->installEventFilter(new FilledTextSelector(box));
}

void GuardMoneyEntry(QLineEdit* box, MoneyShown shown)
{
    if (isMoneyBox(box))
        return;
    EntryGuard::instance();
    box->setProperty(kMoneyBox, true);
    box->setProperty(kTwoDecimals, shown == MoneyShown::TwoDecimals);
    box->setProperty(kKeptAmount, HasMoreThanCents(box->text()) ? QString() : box->text());
    // What the program puts into the box is the amount a refusal goes back to, unless it
    // proposes it as the box is entered.
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        if (!box->isModified() && !box->property(kEntering).toBool() && !HasMoreThanCents(text))
            box->setProperty(kKeptAmount, text);
    });
    SelectFilledTextOnEntry(box);
}

bool MoneyBoxesHoldCents(QWidget* window)
{
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (isMoneyBox(box) && box->isEnabled() && !refuseBelowCent(box))
            return false;
    }
    return true;
}

const char* const DateRefusalText = "请输入正确的日期，年份须在1900至2099之间！";

void MakeDateBox(QDateEdit* box)
{
    EntryGuard::instance();
    box->setProperty(kDateBox, true);
    if (shopYear(box->date()))
        box->setProperty(kKeptDate, box->date());
    // A date the program shows (a document loaded) is the one a refusal goes back to.
    QObject::connect(box, &QDateEdit::dateChanged, box, [box](const QDate& date) {
        if (!box->hasFocus() && shopYear(date))
            box->setProperty(kKeptDate, date);
    });
}

bool BoxesHoldValidEntries(QWidget* window)
{
    if (!MoneyBoxesHoldCents(window))
        return false;
    for (QDateEdit* box : window->findChildren<QDateEdit*>()) {
        if (box->property(kDateBox).toBool() && box->isEnabled() && !refuseDate(box))
            return false;
    }
    return true;
}

void TypingSaved(QWidget* window)
{
    EntryGuard::instance().forgetTypingIn(window);
}

bool CommitTyping(QWidget* window, QWidget** left)
{
    if (left)
        *left = nullptr;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !window->isAncestorOf(focused) || EntryGuard::instance().typedIn() != focused)
        return true;  // nothing is being typed: a box merely holding the focus is not left
    // The window itself takes the focus for a moment: the box is left as by a click
    // elsewhere, and its leaving rule runs.
    const QPointer<QWidget> box = focused;
    window->setFocus(Qt::OtherFocusReason);
    // A refusal put the focus back into the box. A message box may still hold the window's
    // activation then, so the box is the control the window gives the focus to when it
    // is active again, though no control of the program holds it yet.
    if (box && (QApplication::focusWidget() == box || window->focusWidget() == box))
        return false;
    if (left)
        *left = box;
    return true;
}

}  // namespace zq

#pragma once
// Habits every window shares, written once: Enter moves the focus to the next
// control, the keypad's Enter and "+" count as the main keyboard's, Tab and Enter
// keep to the window's order, filled boxes select on entry, money and date boxes
// refuse what cannot be stored (once), an exit commits the typing, and the one
// "save before closing?" question.
#include <QString>
#include <functional>
#include <initializer_list>

class QDateEdit;
class QFocusEvent;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zq {

// Enter or Return, from the main keyboard or the keypad, without Ctrl, Alt or Shift.
bool IsEnterKey(const QKeyEvent* event);
// "+" from the main keyboard (with or without Shift) or the keypad.
bool IsPlusKey(const QKeyEvent* event);

// From now on Enter pressed in any control of `window` is swallowed and moves the
// focus to the next control in tab order. Grids, multi-line text boxes and controls
// marked with KeepOwnEnter keep their own Enter. Controls added later are covered.
void InstallEnterMovesFocus(QWidget* window);
// The control handles Enter itself (a scan box, a box that runs a look-up).
void KeepOwnEnter(QWidget* control);
// Moves the focus from `from` to the next focusable control of its window (a window
// in the work area counts as a window of its own).
void FocusNextControl(QWidget* from);
// Tab and Enter pass over the box: the focus they bring goes on to the next control
// (a number box that loads documents). Shift+Tab and a click still reach it.
void PassOverByTab(QWidget* box);
// Tab and Enter from the other controls of the window never come back into the box (the
// number and the date that head a document): where the order goes round to it, the
// focus goes on to the first control after such boxes. Tab from one of them to the
// next (the number to the date), Shift+Tab and a click still reach it.
void TabNeverReturnsTo(QWidget* box);
// Whether a box losing the focus was left for another control of its window, so that
// its leaving rule runs; not when the window lost the focus to a message box, a
// menu or another program.
bool LeavesForAnotherControl(const QFocusEvent* event);
// Whether a box getting the focus is entered from another control of its window, so that
// its entering rule (a proposed figure) runs; not when its window gets the focus back
// from a message box, a menu or another program, nor when a refused entry takes the
// focus back into the box.
bool EntersFromAnotherControl(const QFocusEvent* event, const QWidget* box);

// A push button named for tests that Enter pressed in its window never presses (not
// auto-default): there Enter moves the focus on.
QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& text);
// A dialog's row of such buttons, kept to the right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// The question "当前还没有保存，是否现在保存？" (caption "提示", Yes/No/Cancel).
// Yes runs save(), which shows its own message when it fails and returns false;
// the window may then close only when the save succeeded. No closes without
// saving, Cancel (or closing the box) stays. Returns true when the window may close.
bool ConfirmCloseUnsaved(QWidget* parent, const std::function<bool()>& save);

// ---- money and number boxes ----------------------------------------------------

// A box whose text the program put there (a proposed amount, a loaded figure, a code,
// a customer or supplier, a number) selects all of it when it gets the focus by Tab,
// Enter, the program or the first click, so that typing replaces the text instead of
// being appended to it. Text the operator typed keeps its caret.
void SelectFilledTextOnEntry(QLineEdit* box);

// A money box: selects its filled text on entry (as above), and an amount with more than
// two decimal places, left by Tab, Enter or a click elsewhere, is refused once with
// "请输入正确的金额！": the box gets back what it held before the operator entered it
// (not a figure the window proposed on the entry) and keeps the focus. The window's own
// leaving rule never sees an entry refused so. An amount typed and accepted is then
// shown with two decimals, unless the window shows its amounts as typed.
enum class MoneyShown { TwoDecimals, AsTyped };
void GuardMoneyEntry(QLineEdit* box, MoneyShown shown = MoneyShown::TwoDecimals);
// Checks the money boxes of `window` (GuardMoneyEntry) before their amounts are used (a
// button or function key that saves, approves or pays, with the focus still in a box):
// false after the refusal above for the first box holding an amount below the cent; the
// accepted ones are shown as on leaving.
bool MoneyBoxesHoldCents(QWidget* window);

// ---- date boxes ------------------------------------------------------------------

// What a date box says when it refuses a date.
extern const char* const DateRefusalText;
// Every date box of the program takes typing as staff expect: a click selects the part
// (year, month or day) under the mouse, so typed digits replace that part.
// A date box of a document: a date whose year lies outside 1900-2099,
// left by Tab, Enter or a click elsewhere, is refused once with DateRefusalText: the box
// gets back the date it held when it was entered and keeps the focus.
void MakeDateBox(QDateEdit* box);
// MoneyBoxesHoldCents, then the date boxes (MakeDateBox) of `window`: false after the
// refusal for the first one whose year lies outside 1900-2099 (its earlier date back
// when it had one), so that no such date is saved.
bool BoxesHoldValidEntries(QWidget* window);

// ---- leaving a window ------------------------------------------------------------

// Commits what is being typed in `window` before it decides whether to close: the box
// holding the focus is left, so that its leaving rule runs as on Tab (an amount is
// checked, the unsaved-typing flag set). False when the box refused what it held (the
// focus is back in it, the refusal said why). `left` gets the box that was left, so the
// focus can go back into it when the window stays open.
bool CommitTyping(QWidget* window, QWidget** left = nullptr);
// What was typed into the window's focused box so far is saved: an exit leaves the box
// (CommitTyping) only for typing after this.
void TypingSaved(QWidget* window);

}  // namespace zq

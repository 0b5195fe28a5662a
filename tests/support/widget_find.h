#pragma once
// Finding a window's controls by objectName, as a person finds them by caption,
// and pressing them as a person would.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QString>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace zq::test {

// The control of that name and type; a missing one fails the running test.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

// Presses the button (or triggers the menu action) of that name. A missing or
// disabled one fails the running test, and so does a button hidden in its window:
// nobody can press those. The press goes through the button's own signal, so a
// button that is not connected does nothing and the test sees it.
inline bool click(QWidget& window, const QString& objectName)
{
    if (auto* button = window.findChild<QAbstractButton*>(objectName)) {
        if (!button->isEnabled() || (window.isVisible() && !button->isVisibleTo(&window))) {
            ADD_FAILURE() << "button " << objectName.toStdString() << " cannot be pressed (disabled or hidden)";
            return false;
        }
        button->click();
        return true;
    }
    if (auto* action = window.findChild<QAction*>(objectName)) {
        if (!action->isEnabled()) {
            ADD_FAILURE() << "menu item " << objectName.toStdString() << " is disabled";
            return false;
        }
        action->trigger();
        return true;
    }
    ADD_FAILURE() << "no button " << objectName.toStdString();
    return false;
}

// Shows the window and makes it the active one, so the focus moves in it as it
// does for a person (Tab, Enter, leaving a box); one that never turns active fails
// the running test.
inline void showAndActivate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Double-clicks the first cell of the row as a person does (a click to choose it,
// then the double-click).
inline void doubleClickRow(QTableView& view, int row)
{
    const QPoint cell = view.visualRect(view.model()->index(row, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
}

}  // namespace zq::test

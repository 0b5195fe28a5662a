#pragma once
// Finding a window's controls by objectName, as a person finds them by caption.
#include <QString>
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

}  // namespace zq::test

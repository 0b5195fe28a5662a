#pragma once
// The program's application object. An exception that escapes an event handler
// (a button's click, a key, a timer) is shown to the operator as a message and
// the program goes on: nothing a handler throws may end the program and lose the
// work of the other open windows.
#include <QApplication>

namespace zq {

class ShopApplication : public QApplication {
public:
    ShopApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zq

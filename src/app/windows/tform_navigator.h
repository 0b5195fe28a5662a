#pragma once
// The navigator: the shipped page WYDHCK/index.htm of the program folder. Its
// links named "ShowForm" + a 3-digit code choose a menu item (rights apply);
// code 900 closes the navigator.
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace zq {

class TFORM_Navigator : public QWidget {
    Q_OBJECT
public:
    explicit TFORM_Navigator(QWidget* parent = nullptr);

    // Called before a link is followed; true when the link was taken here
    // (the page stays), false when the link is to be followed normally.
    bool BeforeNavigate2(const QUrl& url);
    // The menu item of a navigator code ("" for none).
    static QString MenuItemForCode(int code);

    QTextBrowser* WebBrowser1 = nullptr;

private:
    void follow(const QUrl& url);
};

}  // namespace zq

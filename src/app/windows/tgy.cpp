/*
 * The About window shows the product title in large bold type, the version under it, and an OK
 * button that closes the host window. It also has Ctrl+Numpad0 to open the stock detail of the
 * main window.
 */
#include "windows/tgy.h"

#include "startup.h"
#include "windows/host_window.h"
#include "windows/tform1.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace zq {

TGY::TGY(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GY"));
    setWindowTitle(QStringLiteral("关于本软件"));
    resize(550, 340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 20);
    Label1 = new QLabel(ProductTitle(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A copy of the label's own font is enlarged, so the family and other settings stay as they
    // were.
    QFont big = Label1->font();
    big.setPixelSize(24);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(QStringLiteral("版本：") + ProductVersion(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    layout->addStretch(1);
    layout->addWidget(Label1);
    layout->addSpacing(12);
    layout->addWidget(Label2);
    layout->addStretch(1);
    layout->addWidget(BitBtn1, 0, Qt::AlignCenter);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { CloseHostWindow(this); });

    // Ctrl+Numpad0 opens the stock detail, as in the other small windows.
    auto* stock = new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0)), this);
    // With this context the shortcut fires only while the focus is in this window or one of its
    // children.
    stock->setContext(Qt::WidgetWithChildrenShortcut);
    connect(stock, &QShortcut::activated, this, [] {
        // When no main window exists, the key does nothing.
        if (Tform1* main = Tform1::instance())
            main->BitBtn4Click();
    });
}

}  // namespace zq

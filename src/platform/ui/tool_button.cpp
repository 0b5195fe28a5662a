/*
 * Builds a flat, text-only tool button whose text doubles as its tooltip, and adds it to the bar
 * when one is given.
 */
#include "ui/tool_button.h"

#include <QBoxLayout>
#include <QToolButton>

namespace zq {

QToolButton* MakeToolButton(QWidget* parent, const QString& objectName, const QString& text, QBoxLayout* bar)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // With no bar, the caller places the button itself.
    if (bar)
        bar->addWidget(b);
    return b;
}

}  // namespace zq

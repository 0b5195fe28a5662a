#pragma once
// The flat text buttons of the windows' tool bars.
#include <QString>

class QBoxLayout;
class QToolButton;
class QWidget;

namespace zq {

// A flat button showing its text, named for tests; added to `bar` when given.
QToolButton* MakeToolButton(QWidget* parent, const QString& objectName, const QString& text,
                            QBoxLayout* bar = nullptr);

}  // namespace zq

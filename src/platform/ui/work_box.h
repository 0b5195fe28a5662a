#pragma once
// A modal box that shows the program is at work (a backup, a gateway request) and
// keeps the operator from starting anything else meanwhile. Neither Esc nor the title
// bar's close button ends it: the work decides.
#include <QProgressDialog>

class QCloseEvent;

namespace zq {

class ModalWorkBox : public QProgressDialog {
public:
    // `maximum` 0: a bar that only shows activity.
    ModalWorkBox(const QString& text, const QString& objectName, int maximum, QWidget* parent);
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace zq

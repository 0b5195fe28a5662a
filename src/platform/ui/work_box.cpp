/*
 * Builds an application-modal progress box that has no cancel button and ignores close events, so
 * only the code doing the work can end it.
 */
#include "ui/work_box.h"

#include "ui/dialogs.h"

#include <QCloseEvent>

namespace zq {

ModalWorkBox::ModalWorkBox(const QString& text, const QString& objectName, int maximum, QWidget* parent)
    : QProgressDialog(text, QString(), 0, maximum, parent)
{
    setObjectName(objectName);
    setWindowTitle(HintCaption);
    setWindowModality(Qt::ApplicationModal);
    setCancelButton(nullptr);
    // A minimum duration of zero shows the box at once instead of after the usual delay.
    setMinimumDuration(0);
}

void ModalWorkBox::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

}  // namespace zq

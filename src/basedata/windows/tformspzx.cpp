/*
 * Shows a single progress bar in a small dialog. Callers set the range and report positions; the
 * dialog repaints on each report and closes itself at the maximum.
 */
#include "windows/tformspzx.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zq {

Tformspzx::Tformspzx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formspzx"));
    setWindowTitle(QStringLiteral("工作进度"));
    // Closing deletes the dialog, so callers must hold it by QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(360, 70);
    auto* layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    layout->addWidget(ProgressBar1);
    if (parent) {
        const QWidget* top = parent->window();
        // Centres the dialog on the parent's top-level window, using the size set by resize above.
        move(top->mapToGlobal(top->rect().center()) - rect().center());
    }
}

void Tformspzx::ProgressSetMin(int value)
{
    ProgressBar1->setMinimum(value);
}

void Tformspzx::ProgressSetMax(int value)
{
    ProgressBar1->setMaximum(value);
}

void Tformspzx::ProgressSetPosition(int value)
{
    ProgressBar1->setValue(value);
    // Let the bar paint during the run, which has no other pause.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (value >= ProgressBar1->maximum())
        close();
}

}  // namespace zq

/*
 * Shows a progress row with a stop button for a BackgroundRead while it runs. The constructor
 * builds the hidden row and ties the read's started, ended and progressChanged signals to it.
 * running() shows or hides the row and installs an application-wide filter, through which
 * eventFilter turns a plain Esc inside the chosen window into a stop.
 */
#include "ui/background_read_bar.h"

#include "db/background_read.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

namespace zq {

BackgroundReadBar::BackgroundReadBar(BackgroundRead& read, QWidget* parent, QWidget* window)
    : QWidget(parent), read_(read), window_(window ? window : parent)
{
    setObjectName(QStringLiteral("BackgroundReadBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    StopButton = new QPushButton(QStringLiteral("停止"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    // Neither Enter nor focus ever lands on the button, so the window's fields keep the keyboard.
    StopButton->setAutoDefault(false);
    StopButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(ProgressBar, 1);
    row->addWidget(StopButton);
    hide();
    connect(StopButton, &QPushButton::clicked, &read_, &BackgroundRead::stop);
    connect(&read_, &BackgroundRead::started, this, [this] { running(true); });
    connect(&read_, &BackgroundRead::ended, this, [this] { running(false); });
    connect(&read_, &BackgroundRead::progressChanged, this, [this](int percent) {
        if (percent < 0) {
            ProgressBar->setRange(0, 0);  // moving, until the job says how far it is
        } else {
            ProgressBar->setRange(0, 100);
            ProgressBar->setValue(percent);
        }
    });
    // A read already under way sent started before this bar existed.
    if (read_.isRunning())
        running(true);
}

BackgroundReadBar::~BackgroundReadBar()
{
    if (filtering_)
        qApp->removeEventFilter(this);
}

void BackgroundReadBar::running(bool on)
{
    setVisible(on);
    if (on) {
        // The bar stays busy until the first progress figure arrives.
        ProgressBar->setRange(0, 0);
        StopButton->setEnabled(true);
    }
    // Esc is watched only while a read runs: otherwise it keeps its usual meaning.
    if (on && !filtering_)
        qApp->installEventFilter(this);
    else if (!on && filtering_)
        qApp->removeEventFilter(this);
    // Remembered so that repeated started or ended signals neither add the filter twice nor drop
    // one never added, and the destructor knows whether to remove it.
    filtering_ = on;
}

bool BackgroundReadBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Esc reaches shortcuts as ShortcutOverride before the KeyPress, so both are caught.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for non-widgets, or for widgets outside window_, pass untouched; with no window at
    // all nothing is caught.
    if (!widget || !window_ || (widget != window_ && !window_->isAncestorOf(widget)))
        return false;
    // Taken here, so no shortcut of the window (closing it) acts on it while it reads.
    event->accept();
    read_.stop();
    return true;
}

}  // namespace zq

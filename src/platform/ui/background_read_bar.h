#pragma once
// The window's side of a background read: a progress bar and a "停止" button, shown
// while the read runs; Esc anywhere in the window stops it too.
#include <QWidget>

class QProgressBar;
class QPushButton;

namespace zq {

class BackgroundRead;

class BackgroundReadBar : public QWidget {
    Q_OBJECT

public:
    // Follows `read`; Esc stops it while the focus is in `window` (the bar's window
    // when none is given). Hidden while no read runs.
    explicit BackgroundReadBar(BackgroundRead& read, QWidget* parent, QWidget* window = nullptr);
    ~BackgroundReadBar() override;

    QProgressBar* ProgressBar = nullptr;
    QPushButton* StopButton = nullptr;  // "停止"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void running(bool on);
    BackgroundRead& read_;
    QWidget* window_ = nullptr;
    bool filtering_ = false;
};

}  // namespace zq

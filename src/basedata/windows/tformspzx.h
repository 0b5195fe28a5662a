#pragma once
// The progress dialog of long goods runs (pinyin regeneration): one bar that
// closes the dialog when it reaches its maximum.
#include <QDialog>

class QProgressBar;

namespace zq {

class Tformspzx : public QDialog {
    Q_OBJECT
public:
    explicit Tformspzx(QWidget* parent = nullptr);

    void ProgressSetMin(int value);
    void ProgressSetMax(int value);
    // Moves the bar; at the maximum the dialog closes.
    void ProgressSetPosition(int value);

    QProgressBar* ProgressBar1 = nullptr;
};

}  // namespace zq

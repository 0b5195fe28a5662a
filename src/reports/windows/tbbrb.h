#pragma once
// "现金日报表": today's cash per document kind and the day's cash income.
#include "windows/report_table_window.h"

class QLineEdit;

namespace zq {

class Tbbrb : public ReportTableWindow {
    Q_OBJECT

public:
    explicit Tbbrb(QWidget* parent = nullptr);

    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QLineEdit* box(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void compute();
    bool computed_ = false;
};

}  // namespace zq

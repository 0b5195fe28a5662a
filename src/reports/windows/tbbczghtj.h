#pragma once
// "出租情况汇总表": rented goods summed per goods, colour and size for one of four states.
#include "windows/report_table_window.h"

class QLineEdit;
class QRadioButton;

namespace zq {

class Tbbczghtj : public ReportTableWindow {
    Q_OBJECT

public:
    explicit Tbbczghtj(QWidget* parent = nullptr);

    QToolButton* SpeedButton1 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QRadioButton* RadioButton1 = nullptr;  // 仅预约
    QRadioButton* RadioButton2 = nullptr;  // 已出租未归还
    QRadioButton* RadioButton3 = nullptr;  // 待清洗
    QRadioButton* RadioButton4 = nullptr;  // 损坏
    QLineEdit* Edit1 = nullptr;            // 过滤
    ReportTable* ClientDataSet1 = nullptr;

    void SpeedButton1Click();
    void RadioButton1Click(QRadioButton* chosen);
    void Edit1Change();
    void SpeedButton3Click();
    void SpeedButton4Click();

private:
    QRadioButton* chosen_ = nullptr;
};

}  // namespace zq

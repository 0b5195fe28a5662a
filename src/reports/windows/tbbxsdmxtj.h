#pragma once
// "商品销售排行": approved sales summed per goods over a date range, ranked by quantity,
// amount or profit when the operator changes the choice.
#include "windows/report_table_window.h"

class QRadioButton;

namespace zq {

class Tbbxsdmxtj : public ReportTableWindow {
    Q_OBJECT

public:
    explicit Tbbxsdmxtj(QWidget* parent = nullptr);

    QToolButton* SpeedButton1 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton5 = nullptr;  // 设计[&J] (no action)
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QRadioButton* RadioButton1 = nullptr;  // 销售数排行
    QRadioButton* RadioButton2 = nullptr;  // 销售金额排行
    QRadioButton* RadioButton3 = nullptr;  // 销售利润排行
    ReportTable* ClientDataSet1 = nullptr;

    void SpeedButton1Click();
    void RadioButton1Click(QRadioButton* chosen);
    void SpeedButton3Click();
    void SpeedButton4Click();

private:
    QRadioButton* ranked_ = nullptr;  // the choice the table was last ranked by
};

}  // namespace zq

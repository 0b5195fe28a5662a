#pragma once
// "进销存汇总表": per goods code, the stock before a date range, what came in and went
// out in it, and what remains.
#include "windows/report_table_window.h"

class QComboBox;

namespace zq {

class TBBKCHZ : public ReportTableWindow {
    Q_OBJECT

public:
    explicit TBBKCHZ(QWidget* parent = nullptr);

    QToolButton* SpeedButton1 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton5 = nullptr;  // 设计[&J] (no action)
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QComboBox* TLB = nullptr;             // 商品类别, keyed by the category code
    ReportTable* ClientDataSet1 = nullptr;

    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

private:
    void fillCategories();
};

}  // namespace zq

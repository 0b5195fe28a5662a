#pragma once
// "流水账查询": every document that moved money in a date range with its income or
// expense, the range totals, and the balances carried in and out.
#include "money_figures.h"
#include "windows/report_table_window.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace zq {

class Tbblsz : public ReportTableWindow {
    Q_OBJECT

public:
    explicit Tbblsz(QWidget* parent = nullptr);

    QToolButton* SpeedButton1 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton5 = nullptr;  // 设计[&J]
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QRadioButton* RadioButton1 = nullptr;  // 按单号排序
    QRadioButton* RadioButton2 = nullptr;  // 按单据类型排序
    QCheckBox* CheckBox1 = nullptr;        // 不显示金额为零的项目
    ReportTable* ClientDataSet1 = nullptr;
    // Carried in, the range, carried out: income, expense, balance.
    QLineEdit* CSSR = nullptr;
    QLineEdit* CSZC = nullptr;
    QLineEdit* CSYE = nullptr;
    QLineEdit* SR = nullptr;
    QLineEdit* ZC = nullptr;
    QLineEdit* YE = nullptr;
    QLineEdit* CXSR = nullptr;
    QLineEdit* CXZC = nullptr;
    QLineEdit* CXYE = nullptr;

    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void RadioButton1Click();
    void CheckBox1Click();

private:
    QHash<QString, QVariant> variables() const;
};

}  // namespace zq

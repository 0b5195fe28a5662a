#pragma once
// "销售业绩汇总表": approved sales summed per customer, handler or maker.
#include "windows/report_table_window.h"

class QComboBox;

namespace zq {

class Tbbxsdhz : public ReportTableWindow {
    Q_OBJECT

public:
    explicit Tbbxsdhz(QWidget* parent = nullptr);

    QToolButton* SpeedButton1 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton5 = nullptr;  // 设计[&J]
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QComboBox* ComboBox1 = nullptr;       // 汇总方式
    ReportTable* ADOQuery1 = nullptr;     // the last 汇总's rows

    QString groupColumn() const { return column_; }

    void ComboBox1Select();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString column_ = QStringLiteral("KHMC");
    bool shown_ = false;
};

}  // namespace zq

#pragma once
// "利润、现金查询": what the documents of a date range moved, how much was cash, what
// stays open and the profit; the rental money by step and by collection method.
#include "money_figures.h"
#include "windows/report_table_window.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

namespace zq {

class Tbblr : public ReportTableWindow {
    Q_OBJECT

public:
    explicit Tbblr(QWidget* parent = nullptr);

    QToolButton* SpeedButton1 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton5 = nullptr;  // 设计[&J]
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QCheckBox* CheckBox1 = nullptr;       // 详细
    QGroupBox* GroupBox1 = nullptr;       // 支出情况
    QGroupBox* GroupBox2 = nullptr;       // 收入情况
    QGroupBox* GroupBox3 = nullptr;       // 出租归还收入
    QGroupBox* GroupBox4 = nullptr;       // 汇总情况

    // The figure box of a name ("Edit1", "CZ_Edit01", ...).
    QLineEdit* box(const QString& name) const;
    // The box that shows a figure.
    QLineEdit* box(ProfitFigure figure) const;
    const ProfitFigures& figures() const { return figures_; }

    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QHash<QString, QVariant> variables() const;
    // Shows the panels of the short or the detailed view; the window size that holds them.
    QSize viewSize(bool detail);
    ProfitFigures figures_;
    bool shown_ = false;
};

}  // namespace zq

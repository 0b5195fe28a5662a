#pragma once
// "库存明细汇总": the current stock summed by category, other attribute or remark; a
// window of the stock view, kept on top, closed with it.
#include "windows/report_table_window.h"

class QComboBox;

namespace zq {

class TBBKCDTBHZ : public ReportTableWindow {
    Q_OBJECT

public:
    // A top-level window owned by the stock view (owner may be null in tests).
    explicit TBBKCDTBHZ(QWidget* owner = nullptr);

    // The owner's window: created on the first press, shown again on the next ones.
    static TBBKCDTBHZ* Open(QWidget* owner);
    static TBBKCDTBHZ* Of(QWidget* owner);

    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    QComboBox* ComboBox1 = nullptr;       // 汇总方式
    ReportTable* ClientDataSet1 = nullptr;

    QString groupColumn() const { return column_; }

    void ComboBox1Change();
    void SpeedButton1Click();  // compute
    void SpeedButton4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyValueRight();
    QString column_ = QStringLiteral("b.LB");
    bool closing_ = false;
};

}  // namespace zq

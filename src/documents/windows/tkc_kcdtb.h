#pragma once
// "库存明细表": the stock rows with their goods, by category, quantity range and a
// live filter, with totals of quantity, value and quantity out. Reads only. Cost and
// stock value are hidden from operators without rights 10 and 11, in the grid, the
// print and the export alike.
#include "db/recordset.h"
#include "report/report_dataset.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace zq {

class DataGrid;

class TKC_KCDTB : public QWidget {
    Q_OBJECT

public:
    explicit TKC_KCDTB(QWidget* parent = nullptr);
    ~TKC_KCDTB() override;

    QToolButton* SpeedButton2 = nullptr;  // 设计[&J]
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton6 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton5 = nullptr;  // 退出[&E]
    QToolButton* BitBtn1 = nullptr;       // 汇总统计
    QLineEdit* Edit1 = nullptr;           // 过滤
    QComboBox* ComboBox2 = nullptr;       // 查询范围
    QTreeWidget* TV_LB = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    RecordSet ADOQuery1;

    // Rebuilds the list for the selected node and range (the wait cursor meanwhile).
    void HZ();
    // The rows the filter shows, with the fields the operator may see.
    report::DataSetPtr shownRows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void applyRights();
    void Edit1Change();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void BitBtn1Click();

    bool shownOnce_ = false;
    bool seeCost_ = false;
    bool seeValue_ = false;
};

}  // namespace zq

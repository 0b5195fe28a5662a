#pragma once
// "待清洗商品临时库存表": the returned rental goods waiting to be washed (or written
// off as damaged), by category, with a live filter; a line is washed back into
// stock or declared damaged (washing.h); a double-click opens its document.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace zq {

class DataGrid;
class RecordSet;

class Tbbczqx : public QWidget {
    Q_OBJECT

public:
    explicit Tbbczqx(QWidget* parent = nullptr);
    ~Tbbczqx() override;

    QComboBox* TLB = nullptr;      // "商品类别："
    QLineEdit* Edit1 = nullptr;    // "过滤："
    DataGrid* grid() const { return grid_; }
    RecordSet& rows() { return *rows_; }

    void SpeedButton1Click();  // "汇总[&H]"
    void WashClick();          // "清洗选择行商品"
    void DamageClick();        // "报损选择行商品"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillCategories();
    int currentLine() const;
    void openDocument(int row);

    RecordSet* rows_;
    DataGrid* grid_;
    bool filled_ = false;
};

}  // namespace zq

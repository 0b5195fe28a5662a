#pragma once
// The label window "条型码打印" (TBB_TXM): the operator's own label list (BM_TXM),
// filled by typing or picking goods, from the stock or from a purchase receipt,
// and printed through the template "TXM", one label per copy. The list is held in
// the window until Save (or Print); closing drops what was not saved.
#include "db/recordset.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zq {

class DataGrid;
class DbNavigator;
struct LabelRow;

class TBB_TXM : public QWidget {
    Q_OBJECT
public:
    explicit TBB_TXM(QWidget* parent = nullptr);
    ~TBB_TXM() override;

    RecordSet& list() { return Query_ZB; }
    DataGrid* grid() const { return grid_; }

    // 保存: renumbers and stamps the rows, writes them in one transaction.
    // `quiet` leaves out "保存成功！" (the save before a print).
    bool Save(bool quiet = false);
    void SpeedButton3Click();  // 删除: the whole list
    void SpeedButton4Click();  // 设计
    void SpeedButton6Click();  // 打印
    void btGenerateClick();    // 提取库存
    void Button1Click();       // 按入库单提取
    // A code typed into a row or chosen in the product picker.
    void enterCode(int row, const QString& text);

    QComboBox* TSPLB = nullptr;
    QLineEdit* Edit1 = nullptr;
    DbNavigator* DBNavigator1 = nullptr;

private:
    void buildUi();
    void loadCategories();
    void appendRows(const QList<LabelRow>& rows);
    void setRow(int row, const LabelRow& values);
    void codeButtonClicked(int row);
    void barcodeChanged(int row, int field);

    RecordSet Query_ZB;
    DataGrid* grid_ = nullptr;
    bool filling_ = false;  // a row is being filled: an empty barcode is no change to store
};

}  // namespace zq

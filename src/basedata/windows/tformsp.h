#pragma once
// The goods window "商品资料": the goods of the category chosen in the tree,
// stored row by row, with numbering inside the category, the delete guard, row
// copy and paste, pinyin regeneration, clearing the catalogue, the opening-stock
// reset, printing and the picture panel.
#include "master_data_form.h"

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace zq {

class PictureLabel;

class TFormSP : public MasterDataForm {
    Q_OBJECT
public:
    explicit TFormSP(QWidget* parent = nullptr);

    void TV_LBChange();        // a category chosen: reload and count
    void SpeedButton2Click();  // 简拼
    void SpeedButton3Click();  // 打印
    void CheckBox3Click();     // 显示预览图 (the panel)
    void ZHFZClick();          // 整行复制
    void ZHZTClick();          // 整行粘贴
    void Button1Click();       // 清空商品资料
    void Button2Click();       // 期初归零
    void N1Click();            // pop-up 显示预览图: the picture window
    void DBGridEh1CellClick(int row);
    // The list read again, back on the same row number (after the picture window stored a path).
    void ReloadAtSameRow();

    // The selected category code ("%" for the root).
    QString selectedCategory() const { return category_; }

    QTreeWidget* TV_LB = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* ZHFZ = nullptr;
    QPushButton* ZHZT = nullptr;
    QLineEdit* Edit2 = nullptr;  // the goods count between "共有" and "行商品"
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    PictureLabel* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;

protected:
    bool beforeInsert() override;
    void afterInsert(int row) override;
    bool beforeDelete(int row) override;

private:
    bool loadCategory();
    // Asks, prepares the list, changes every goods, tells the outcome and reads the list again.
    void changeEveryGoods(const QString& question, const std::function<bool()>& prepare,
                          const std::function<void(Database&)>& change, const QString& done, const QString& failed);
    QString currentCode() const;

    QString category_;
    QString pointsRule_;
    QString lastCode_;
    bool listHadRows_ = false;
    QString copiedCode_;
    QString sql_;
    QVariantList params_;
};

}  // namespace zq

#pragma once
// The current operator's own password change. The new password is stored as
// a hash, and a remembered login of the operator stops working.
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace zq {

class Tggmm : public QWidget {
    Q_OBJECT
public:
    explicit Tggmm(QWidget* parent = nullptr);

    void BitBtn1Click();  // 确 定
    void BitBtn2Click();  // 退 出 (hides; the boxes keep their text)

    QLineEdit* LabeledEdit_OLD = nullptr;
    QLineEdit* LabeledEdit_NEW = nullptr;
    QLineEdit* LabeledEdit_V = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace zq

#pragma once
// The quick-add dialog: a new goods with the next code of the chosen category,
// entered from the purchase receipt, which then takes the new code as a line.
// Created at program start and reused.
#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zq {

class TNEWBM_SP : public QDialog {
    Q_OBJECT
public:
    explicit TNEWBM_SP(QWidget* parent = nullptr);

    void FormShow();     // fills the category list
    void TJ_LBSelect();  // a category chosen: its code, rule and the code proposal
    void BitBtn1Click();  // 添加并退出
    void BitBtn2Click();  // 清空退出

    // Called with the new code once a goods is added and the dialog has closed; the
    // purchase receipt puts it into its scan box and enters it as a line.
    void setHandBack(std::function<void(const QString& code)> handBack) { handBack_ = std::move(handBack); }

    QComboBox* TJ_LB = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* TJ_BM = nullptr;
    QLineEdit* TJ_MC = nullptr;
    QLineEdit* TJ_JJ = nullptr;
    QLineEdit* TJ_LSJ = nullptr;
    QLineEdit* TJ_TXM = nullptr;
    QLineEdit* TJ_XH = nullptr;
    QLineEdit* TJ_DW = nullptr;
    QComboBox* TJ_SCCJ = nullptr;
    QLineEdit* TJ_BZ = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString pointsRule_;
    std::function<void(const QString&)> handBack_;
};

// The one quick-add dialog (the start-up one, or made on first use when there is none).
TNEWBM_SP* QuickAddWindow();
// Shows the quick-add dialog modally; a goods added is handed to `handBack`.
void OpenQuickAdd(std::function<void(const QString& code)> handBack);

}  // namespace zq

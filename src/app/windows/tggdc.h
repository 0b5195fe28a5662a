#pragma once
// "数据导入导出": writes every table of gg_xtb to a folder, or reads them back.
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zq {

class TGGDC : public QWidget {
    Q_OBJECT
public:
    explicit TGGDC(QWidget* parent = nullptr);

    QLineEdit* LabeledEdit1 = nullptr;   // 文件存放位置
    QLabel* Image1 = nullptr;            // click: choose the folder
    QRadioButton* ImportAppend = nullptr;   // 导入添加
    QRadioButton* ImportReplace = nullptr;  // 导入替换
    QRadioButton* Export = nullptr;         // 导出
    QRadioButton* FormatExcel = nullptr;    // Excel
    QRadioButton* FormatDat = nullptr;      // Dat
    QPushButton* SpeedButton1 = nullptr;    // 开始
    QPushButton* SpeedButton2 = nullptr;    // 退出
    QProgressBar* ProgressBar1 = nullptr;

    void SpeedButton1Click();
    void Image1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveFolder();
};

}  // namespace zq

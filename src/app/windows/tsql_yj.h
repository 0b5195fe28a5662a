#pragma once
// "数据分析工具": runs one statement typed by the administrator and shows the result as text.
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QProgressDialog;
class QPushButton;

namespace zq {

class TSQL_YJ : public QWidget {
    Q_OBJECT
public:
    explicit TSQL_YJ(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;  // statement
    QPlainTextEdit* Memo2 = nullptr;  // results
    QPushButton* BitBtn1 = nullptr;   // 打 开
    QPushButton* BitBtn2 = nullptr;   // 保 存
    QPushButton* BitBtn4 = nullptr;   // 删 除
    QPushButton* BitBtn3 = nullptr;   // 执 行
    QPushButton* BitBtn5 = nullptr;   // 退 出

    void BitBtn6Click();  // run
    void BitBtn1Click();  // open
    void BitBtn2Click();  // save
    void BitBtn4Click();  // clear
    QString rememberedFile() const { return fileName_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Asked by a running statement now and then: lets the window paint and says
    // whether the operator stopped the run.
    bool keepPainting();

    QString fileName_;
    QElapsedTimer running_;  // valid while a statement runs
    bool stopRequested_ = false;
    QPointer<QProgressDialog> stopDialog_;
    QWidget* lastFocused_ = nullptr;
};

}  // namespace zq

#pragma once
// "账套升级": brings a database of an older version up to date, line by line.
#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zq {

class Tup : public QWidget {
    Q_OBJECT
public:
    explicit Tup(QWidget* parent = nullptr);

    QPushButton* BitBtn3 = nullptr;       // 开 始
    QPushButton* Button1 = nullptr;       // 退 出
    QWidget* Panel1 = nullptr;            // script and check list, shown by Ctrl+F12
    QPlainTextEdit* Memo1 = nullptr;
    QListWidget* CheckListBox1 = nullptr;

    void BitBtn3Click();
    void revealScript();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace zq

#pragma once
// "帐套初始化": empties the business documents, or everything but the operators
// and settings, for a fresh start.
#include <QWidget>

class QListWidget;
class QPushButton;

namespace zq {

class TCSH : public QWidget {
    Q_OBJECT
public:
    explicit TCSH(QWidget* parent = nullptr);

    QPushButton* BitBtn3 = nullptr;  // documents only
    QPushButton* BitBtn4 = nullptr;  // all data
    QPushButton* BitBtn5 = nullptr;  // 退 出
    QListWidget* CheckListBox1 = nullptr;
    QListWidget* CheckListBox2 = nullptr;

    void BitBtn3Click();
    void BitBtn4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void run(QListWidget* list, const QString& success);
};

}  // namespace zq

#pragma once
// The rights editor: the menu rights of the four groups and the nine other
// rights of any employee. Employees are listed by name but loaded and saved by
// their code, so two employees of the same name never share rights by mistake.
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace zq {

class TGGQX : public QWidget {
    Q_OBJECT
public:
    explicit TGGQX(QWidget* parent = nullptr);
    ~TGGQX() override;

    void FormShow();               // loads the current operator
    void YG_1Select(int index);    // loads the chosen employee
    void SpeedButton2Click();      // 保存
    void SpeedButton3Click();      // 退出

    // Code of the employee whose rights are shown (empty when none).
    QString loadedCode() const { return loadedCode_; }
    // Chooses the employee of a code in the list (as a person would) and loads it.
    bool selectEmployee(const QString& code);

    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QComboBox* YG_1 = nullptr;
    std::array<QListWidget*, 4> CheckListBox{};
    QGroupBox* GroupBox5 = nullptr;
    std::array<QCheckBox*, 9> C5{};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // Fills the employee list; false when no employee has a name (a list that cannot be
    // read is told, and is not that).
    bool fillEmployees();
    // The employees changed elsewhere: the list is read again, the chosen one kept.
    void employeesChanged();
    void loadEmployee(const QString& code);

    QString loadedCode_;
    bool opened_ = false;
};

}  // namespace zq

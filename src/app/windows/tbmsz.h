#pragma once
// The settings window "系统设置": printing, approval behaviour, the cash drawer,
// the customer display and the device names of this machine, all kept in Default.ini.
#include "settings_catalog.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zq {

class TBMSZ : public QWidget {
    Q_OBJECT
public:
    explicit TBMSZ(QWidget* parent = nullptr);

    // Handlers, public so the shell and tests can drive them as the buttons do.
    // Leaving the introducer points box: true when the text was acceptable.
    bool JFExit();
    // "测试钱箱": the drawer values as they stand on screen, nothing saved.
    void BitBtn1Click();
    // "保 存": writes every key of the window; false when nothing or not all was written.
    bool SpeedButton2Click();

    // The pulse choices of the drawer, as listed.
    static QStringList drawerPulseChoices();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // With settings changed since they were read or saved, the program's close question.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void loadSettings();
    void closeWindow();
    // Every check box and text of the window as it stands on screen.
    QStringList shownValues() const;

    QStringList kept_;  // shownValues() as read or last saved

    struct CheckBinding {
        QCheckBox* box;
        SettingKey key;
    };
    struct TextBinding {
        QWidget* box;  // QLineEdit or editable QComboBox
        SettingKey readKey;
        SettingKey writeKey;
    };
    std::vector<CheckBinding> checks_;
    std::vector<TextBinding> texts_;
    std::vector<std::pair<QString, QLineEdit*>> portBoxes_;  // port name -> its device box

    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox_XP = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QComboBox* ComboBox_QXFS = nullptr;
    QComboBox* ComboBox_QXBTL = nullptr;
    QComboBox* ComboBox_QXKZF = nullptr;
    QLineEdit* QXFST = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QLineEdit* JF = nullptr;
    QLineEdit* TMWS = nullptr;
    QComboBox* ComboBox_GX_XH = nullptr;
    QComboBox* ComboBox_GX_DK = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
};

}  // namespace zq

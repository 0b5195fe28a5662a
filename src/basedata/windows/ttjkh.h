#pragma once
// The add-member dialog "添加会员": a new member registered at the counter in
// the middle of a rental or a sale, with a proposed code, optional details and an
// introducer who is credited with points. The new code goes back to the window
// that opened it (add_member.h). Created at program start, shown modally.
#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class OptionalDateEdit;

class TTJKH : public QDialog {
    Q_OBJECT
public:
    explicit TTJKH(QWidget* parent = nullptr);
    ~TTJKH() override;

    void FormShow();          // empties the boxes, proposes a code, today, the introducer points
    void Edit_BMExit();       // the code box left: a used code is refused
    void ComboBox1Select();   // the card type: the valid-until date only for a time-limited card
    void BitBtn1Click();      // 确 定
    void BitBtn3Click();      // 清 空
    void BitBtn2Click();      // 退 出
    void khxzClick();         // "..." the introducer from the customer picker

    // The code stored by the last 确 定 of this showing (none when nothing was stored).
    std::optional<QString> storedCode() const { return stored_; }
    // The tag of the window that showed the dialog ("TCZGHD", "TXSD"): the new member
    // goes to that window's sink (add_member.h).
    void setCallerTag(const QString& tag) { callerTag_ = tag; }
    QString callerTag() const { return callerTag_; }

    QLineEdit* Edit_BM = nullptr;
    QLineEdit* Edit_MC = nullptr;
    QComboBox* ComboBox_JG = nullptr;
    QLineEdit* Edit_ZK = nullptr;
    QLineEdit* Edit_KH = nullptr;
    QComboBox* ComboBox1 = nullptr;
    OptionalDateEdit* YXQZ = nullptr;
    QComboBox* ComboBox_XB = nullptr;
    QLineEdit* Edit_LJ = nullptr;
    OptionalDateEdit* T_SR = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // 公历
    QRadioButton* RadioButton2 = nullptr;  // 农历
    OptionalDateEdit* T_HQ = nullptr;
    QLineEdit* Edit_DH = nullptr;
    QLineEdit* Edit_QTDH = nullptr;
    QLineEdit* Edit_ZJLX = nullptr;
    QLineEdit* Edit_ZJ = nullptr;
    QLineEdit* Edit_QQ = nullptr;
    QLineEdit* Edit_DZ = nullptr;
    QLineEdit* Edit_BZ = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
    QLineEdit* KHBM = nullptr;
    QLineEdit* KHMC = nullptr;
    QPushButton* khxz = nullptr;
    QLineEdit* JF = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* boxOf(const QString& field) const;

    std::optional<QString> stored_;
    QString callerTag_;
};

// The one add-member dialog (the start-up one, or made on first use when there is none).
TTJKH* AddMemberWindow();
// Hands the dialog the caller's tag, shows it modally centred on the main window and
// answers the code of the member stored (none when the dialog was left without).
std::optional<QString> ShowAddMember(QWidget* caller, const QString& callerTag);
// Registers the dialog as a start-up dialog.
void RegisterAddMemberDialog();

}  // namespace zq

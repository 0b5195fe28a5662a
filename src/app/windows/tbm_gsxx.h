#pragma once
// The company window "公司信息", which edits the company record.
#include "company_record.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace zq {

// The default supplier and customer are chosen in the partner pickers of the
// master-data layer, which fills these at start (this layer cannot include it).
// Each shows its picker modally for the caller tag ("TGSXX") and answers the
// chosen code and name, or nothing when the picker was closed without a choice.
struct PartnerChoice {
    QString code;
    QString name;
};
struct CompanyPartnerPickers {
    using Picker = std::function<std::optional<PartnerChoice>(QWidget* parent, const QString& callerTag)>;
    Picker chooseSupplier;  // Txzghs
    Picker chooseCustomer;  // Txzkh

    static CompanyPartnerPickers& instance();
};

class TBM_GSXX : public QWidget {
    Q_OBJECT
public:
    explicit TBM_GSXX(QWidget* parent = nullptr);

    // Handlers, public so tests can drive them as the controls do.
    void Image1Click();
    void Image2Click();
    // Leaving the code boxes: the name from the table, or "您所输入的编码不存在！".
    bool MR_GHSExit();
    bool MR_KHExit();
    // "..." beside the default supplier and customer: the picker writes code and name.
    void BitBtn3Click();
    void BitBtn4Click();
    bool XJFExit();
    bool BitBtn1Click();
    // Hands the stored picture and name to the main window (what closing the window does).
    void ApplyCompanyLook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void loadRecord();
    bool lookUpPartner(Partner partner, QLineEdit* code, QLineEdit* name);
    void pickPartner(const CompanyPartnerPickers::Picker& picker, QLineEdit* code, QLineEdit* name);
    void openSqlConsole();
    void closeWindow();

    QLineEdit* GSMC = nullptr;
    QLineEdit* DH = nullptr;
    QLineEdit* DZ = nullptr;
    QLineEdit* MR_GHS = nullptr;
    QLineEdit* GHSMC = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLineEdit* MR_KH = nullptr;
    QLineEdit* KHMC = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* Image1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QToolButton* Image2 = nullptr;
    QLineEdit* XJF = nullptr;
    QLineEdit* TZK = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    bool inExit_ = false;
};

}  // namespace zq

#pragma once
// The login dialog. Its creation opens the shop's database (as named in
// Default.ini [dbdz]); a successful login fills the login values of the data
// module. Cancelling, closing or failing the password three times in a run
// ends the program (the main window sees the result Rejected).
#include "db/database.h"
#include "shop_database.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class Tdl : public QDialog {
    Q_OBJECT
public:
    explicit Tdl(QWidget* owner = nullptr);

    // Handlers (public so that the login can be driven without a modal loop).
    void FormShow();
    void BitBtn4Click();  // 登 录
    void BitBtn3Click();  // 退 出

    // False when the database could not be opened; the reason is openError().
    bool databaseOpen() const { return openError_.isEmpty(); }
    QString openError() const { return openError_; }
    // True while the password box holds the remembered-login placeholder.
    bool usesRememberedLogin() const;

    // Wrong passwords of this run (a login name that is not found does not count).
    static int LoginFailureCount();
    static void ResetLoginFailureCount();  // a new run (tests)
    // Where the desktop launcher is written.
    static QString DesktopShortcutPath();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // login name
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;  // password
    QCheckBox* CheckBox1 = nullptr;  // 记住密码
    QCheckBox* CheckBox2 = nullptr;  // 自动打开生日提醒
    QLabel* Label3 = nullptr;        // hint
    QPushButton* BitBtn4 = nullptr;  // 登 录
    QPushButton* BitBtn3 = nullptr;  // 退 出

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void openDatabase();
    void writeDesktopShortcut();
    void saveLoginSettings(const QString& operatorCode);
    // An operator with an empty password sets one before the login ends; false:
    // cancelled or refused, the dialog stays.
    bool setFirstPassword(const QString& operatorCode);
    // Forgets the remembered login shown in the password box (the box is emptied).
    void dropRememberedLogin();

    QString openError_;
    QString rememberedToken_;
    QString placeholder_;
    bool centred_ = false;
};

}  // namespace zq

#pragma once
// The main window: the frame whose work area hosts the master-data, document
// and report windows. It runs the login, shows the company name and
// background, gates every menu item by the operator's rights, and asks every
// open window before the program closes.
#include <QMainWindow>
#include <QPixmap>
#include <functional>

class QAction;
class QCloseEvent;
class QDateTime;
class QLocale;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace zq {

class Tdl;

class Tform1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs the login dialog and returns its result (the product shows it modally).
    using LoginRunner = std::function<int(Tdl& dialog)>;
    static void setLoginRunner(LoginRunner runner);  // empty: the modal dialog

    // Key of the navigator in the window registry (it has no menu item).
    static QString NavigatorKey();

    explicit Tform1(QWidget* parent = nullptr);
    ~Tform1() override;

    // The one main window of the run (null when none exists).
    static Tform1* instance();

    // Runs the login; false when it was cancelled or failed (the program ends).
    bool FormCreate();
    // First showing: menu rights, then the birthday reminder when [dl] srtx says so.
    void FormShow();
    // Enables each menu item by the operator's rights (and whether it can be opened).
    void SetupQX();

    // Whether the operator may choose the item (also for hidden items).
    bool MenuItemEnabled(const QString& name) const;
    // Chooses a menu item as a click would: nothing happens when it is disabled.
    void ClickMenuItem(const QString& name);
    // Opens (or brings forward) the registered window of a key; null for actions.
    QWidget* OpenWindow(const QString& key);
    QAction* menuItem(const QString& name) const;
    QMenu* menuGroup(const QString& name) const;

    // Close protocol without closing: every open window, the backup question,
    // the weekday copy. False keeps the program running.
    bool CloseQuery();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();  // stock detail; also other windows' Ctrl+Numpad0
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();  // exit
    void BitBtn8Click();  // navigator
    void Timer1Timer();
    // Text of the clock panel: date, time and weekday ("星期日" .. "星期六").
    static QString ClockText(const QDateTime& now, const QLocale& locale);
    void Timer2Timer();
    void ShowImportExport();  // Ctrl+F12
    void Image1Click();
    void XT_RJSJClick();  // updater
    void XT_PBClick();    // screen saver
    void POS1Click();     // front-desk program
    void BZ_SCClick();    // manual

    // Background picture (a path of the program folder) and heading of the company.
    void ApplyCompanyLook(const QString& picture, const QString& heading);
    QString backgroundPicture() const { return backgroundPath_; }
    QMdiArea* workArea() const { return MDIClient; }

    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;  // heading
    QLabel* Image1 = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QMdiArea* MDIClient = nullptr;  // the work area with the background picture
    QStatusBar* StatusBar1 = nullptr;
    QLabel* OperatorPanel = nullptr;
    QLabel* ClockPanel = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void loadCompanyLook();
    bool setBackground(const QString& path);
    void paintBackground();
    void bringForward(QWidget* window);

    QString backgroundPath_;
    QPixmap background_;
    bool shown_ = false;
};

}  // namespace zq

/*
 * Builds and runs the main window: a heading bar, a column of shortcut buttons, an MDI work area
 * with a background picture, a status bar with operator and clock, and a menu bar built from
 * MenuGroups. FormCreate must run after construction. It runs the login dialog, or an injected
 * runner, and only on acceptance shows the operator, loads the company look and starts the timer
 * that opens the navigator. Menu items, buttons and shell hooks mostly reach windows through
 * OpenWindow, which asks WindowRegistry: a live window is raised, a registered action is run, or a
 * factory makes a window that goes into a WorkAreaFrame or stands alone. SetupQX stores each
 * item's rights as enabled state and an "allowed" property, which ClickMenuItem checks, including
 * for hidden items.
 */
#include "windows/tform1.h"
#include "db/value_kinds.h"

#include "company_record.h"
#include "data_module.h"
#include "rights.h"
#include "settings_catalog.h"
#include "shell/clock.h"
#include "shell/program_dir.h"
#include "shell_hooks.h"
#include "startup.h"
#include "windows/host_window.h"
#include "windows/tdl.h"
#include "ui/dialogs.h"
#include "window_registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace zq {

namespace {
// Set by the constructor and cleared by the destructor only while it still points at that window;
// instance() returns it.
Tform1* mainWindow = nullptr;

// A function-local static, so it exists before any caller; while it is empty, FormCreate runs the
// dialog with exec.
Tform1::LoginRunner& loginRunner()
{
    static Tform1::LoginRunner runner;
    return runner;
}

// Indexed by dayOfWeek() % 7: Qt counts Monday 1 to Sunday 7, so Sunday maps to 0, the first name.
const char* const WeekdayNames[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// The frame of a work-area window: once its close is accepted, the kind has no
// live window any more (a new choice creates a new one at once).
class WorkAreaFrame : public QMdiSubWindow {
public:
    // Deleted on close; key_ names the registry entry that forget clears.
    explicit WorkAreaFrame(QString key) : key_(std::move(key)) { setAttribute(Qt::WA_DeleteOnClose); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // closing_ lets the widget's own Close, which reaches eventFilter while the frame closes,
        // pass through; it is reset if the close was refused.
        closing_ = true;
        QMdiSubWindow::closeEvent(event);
        if (!event->isAccepted()) {
            closing_ = false;
            return;
        }
        // Only an accepted close clears the registry entry.
        forget();
    }

    // A window that closes itself (its own exit button or key) takes the frame with it,
    // exactly when its close goes through: its close question is asked here, before the
    // close goes on, so that the answer decides for both (a question's own event loop
    // runs before the answer is known, so nothing can wait for the window to hide).
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Handles a Close aimed at the framed widget that does not come from this frame's own
        // close, from the question sent below, or from a close query as IsCloseQuery tells.
        if (watched == widget() && event->type() == QEvent::Close && !closing_ && !asking_ &&
            !IsCloseQuery(static_cast<QCloseEvent*>(event))) {
            QCloseEvent question;
            asking_ = true;
            // A fresh close event asks the widget; asking_ keeps this filter from catching that
            // event again.
            QCoreApplication::sendEvent(widget(), &question);
            asking_ = false;
            if (!question.isAccepted()) {
                // Refused: the original close is ignored and consumed, so the widget stays.
                event->ignore();
                return true;
            }
            closing_ = true;
            forget();
            event->accept();
            // Accepted: the frame is hidden and deleted later along with its widget, and the
            // original event is consumed.
            hide();
            deleteLater();
            return true;
        }
        return QMdiSubWindow::eventFilter(watched, event);
    }

private:
    void forget()
    {
        // Cleared only while the registry still names this widget, so a newer window of the same
        // key is not forgotten.
        if (WindowRegistry::instance().live(key_) == widget())
            WindowRegistry::instance().setLive(key_, nullptr);
    }

    QString key_;
    bool closing_ = false;
    bool asking_ = false;  // the window's own close question is on
};
}  // namespace

// Replaces the modal exec of the login dialog; it takes effect at the next FormCreate.
void Tform1::setLoginRunner(LoginRunner runner)
{
    loginRunner() = std::move(runner);
}

QString Tform1::NavigatorKey()
{
    return QStringLiteral("TFORM_Navigator");
}

Tform1* Tform1::instance()
{
    return mainWindow;
}

Tform1::Tform1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("form1"));
    // The most recently constructed window is what instance() returns.
    mainWindow = this;
    resize(964, 670);
    buildControls();
    buildMenu();
    setWindowTitle(ProductTitle() + QStringLiteral("  ") + ProductVersion());

    ShellHooks& hooks = ShellHooks::instance();
    // The hooks capture this; the destructor clears each of them, so none outlives the window.
    hooks.applyCompanyLook = [this](const QString& picture, const QString& heading) {
        ApplyCompanyLook(picture, heading);
    };
    // The built-in heading and image.jpg are set first, so a company look that cannot load leaves
    // them.
    hooks.reloadCompanyLook = [this] {
        // Whatever the replaced database showed goes; the restored one's look, or the built-in one.
        Label1->setText(QStringLiteral("超市管理系统"));
        setBackground(ResolvePath(QStringLiteral("image.jpg")));
        loadCompanyLook();
    };
    hooks.reloadRights = [this] { SetupQX(); };
    hooks.openMenuItem = [this](const QString& name) { ClickMenuItem(name); };
    hooks.openWindow = [this](const QString& name) { return OpenWindow(name); };
}

Tform1::~Tform1()
{
    ShellHooks& hooks = ShellHooks::instance();
    hooks.applyCompanyLook = nullptr;
    hooks.reloadCompanyLook = nullptr;
    hooks.reloadRights = nullptr;
    hooks.openMenuItem = nullptr;
    hooks.openWindow = nullptr;
    if (mainWindow == this)
        mainWindow = nullptr;
}

void Tform1::buildControls()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel2 = new QFrame(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(60);
    Panel2->setFrameShape(QFrame::StyledPanel);
    auto* top = new QHBoxLayout(Panel2);
    top->setContentsMargins(8, 0, 4, 0);
    Label1 = new QLabel(QStringLiteral("超市管理系统"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont headingFont(QStringLiteral("隶书"));
    headingFont.setPixelSize(48);
    Label1->setFont(headingFont);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(215, 58);
    Image1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // the picture sits at the right end
    Image1->setCursor(Qt::PointingHandCursor);
    // Releases on the logo reach this window's eventFilter, which opens the program folder.
    Image1->installEventFilter(this);
    const QPixmap logo(ResolvePath(QStringLiteral("log.jpg")));
    if (!logo.isNull())
        Image1->setPixmap(logo.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    top->addWidget(Label1, 1);
    top->addWidget(Image1, 0, Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(Panel2);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(137);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QVBoxLayout(Panel1);
    buttons->setContentsMargins(16, 12, 16, 12);
    buttons->setSpacing(12);
    // Each row makes one fixed-size button, stores it in its member and connects its handler; row
    // order is the order down the panel, with the navigator before Exit.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        void (Tform1::*handler)();
    } defs[] = {
        {&BitBtn1, "BitBtn1", "采购入库", &Tform1::BitBtn1Click},
        {&BitBtn2, "BitBtn2", "出租、归还", &Tform1::BitBtn2Click},
        {&BitBtn3, "BitBtn3", "销售出库", &Tform1::BitBtn3Click},
        {&BitBtn4, "BitBtn4", "库存明细", &Tform1::BitBtn4Click},
        {&BitBtn5, "BitBtn5", "账套备份", &Tform1::BitBtn5Click},
        {&BitBtn6, "BitBtn6", "短信群发", &Tform1::BitBtn6Click},
        {&BitBtn8, "BitBtn8", "导航窗口", &Tform1::BitBtn8Click},
        {&BitBtn7, "BitBtn7", "退出", &Tform1::BitBtn7Click},
    };
    for (const auto& d : defs) {
        auto* b = new QPushButton(QString::fromUtf8(d.caption), Panel1);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setFixedSize(105, 35);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, d.handler);
        buttons->addWidget(b);
        *d.button = b;
    }
    buttons->addStretch(1);
    body->addWidget(Panel1);

    MDIClient = new QMdiArea(central);
    MDIClient->setObjectName(QStringLiteral("MDIClient"));
    // The work area's surface carries the background picture.
    MDIClient->viewport()->setObjectName(QStringLiteral("Image2"));
    // Viewport resizes reach eventFilter, which rescales the background.
    MDIClient->viewport()->installEventFilter(this);
    body->addWidget(MDIClient, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    // The shop's own background; image.jpg of the program folder when present.
    if (!setBackground(ResolvePath(QStringLiteral("image.jpg")))) {
        backgroundPath_.clear();
        paintBackground();
    }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    OperatorPanel = new QLabel(StatusBar1);
    OperatorPanel->setObjectName(QStringLiteral("OperatorPanel"));
    OperatorPanel->setFixedWidth(150);
    ClockPanel = new QLabel(StatusBar1);
    ClockPanel->setObjectName(QStringLiteral("ClockPanel"));
    StatusBar1->addWidget(OperatorPanel);
    StatusBar1->addWidget(ClockPanel, 1);
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tform1::Timer1Timer);
    Timer1->start();
    // Called once directly so the clock shows before the first second passes.
    Timer1Timer();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    // Single-shot and started only by FormCreate after a login is accepted: the navigator opens
    // 100 ms later.
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, &Tform1::Timer2Timer);

    // Ctrl+F12 makes the import/export item visible; nothing hides it again.
    auto* reveal = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), this);
    reveal->setContext(Qt::WindowShortcut);
    connect(reveal, &QShortcut::activated, this, &Tform1::ShowImportExport);
}

void Tform1::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuGroupDef& group : MenuGroups()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(group.caption));
        menu->setObjectName(QString::fromLatin1(group.name));
        for (const MenuItemDef& item : group.items) {
            const QString name = QString::fromLatin1(item.name);
            // Separators are actions too, so they also get a name and a right code.
            QAction* action = item.isSeparator() ? menu->addSeparator() : menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(name);
            // FindMenuItem fills the group and position of the name, which become the action's
            // "rightCode" property.
            int g = 0, p = 0;
            FindMenuItem(name, &g, &p);
            action->setProperty("rightCode", MenuRightCode(g, p));
            // Hidden items stay in the menu, invisible; ClickMenuItem and ShowImportExport can
            // still reach them.
            if (item.hidden)
                action->setVisible(false);
            if (!item.isSeparator())
                connect(action, &QAction::triggered, this, [this, name] { OpenWindow(name); });
        }
    }
    const MenuGroupDef& help = HelpMenuGroup();
    QMenu* menu = bar->addMenu(QString::fromUtf8(help.caption));
    menu->setObjectName(QString::fromLatin1(help.name));
    // Help items get a name here; only the three connected below react when chosen.
    for (const MenuItemDef& item : help.items) {
        QAction* action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
    }
    connect(menuItem(QStringLiteral("BZ_SC")), &QAction::triggered, this, &Tform1::BZ_SCClick);
    connect(menuItem(QStringLiteral("BZ_GY")), &QAction::triggered, this,
            [this] { OpenWindow(QStringLiteral("BZ_GY")); });
    connect(menuItem(QStringLiteral("BZ_TC")), &QAction::triggered, this, &Tform1::close);
    // Applied as soon as the menu exists, before any login; without a connection each group's
    // rights text is "null".
    SetupQX();
}

QAction* Tform1::menuItem(const QString& name) const
{
    // Case-insensitive search over every action of the menu bar; the first match wins, so names
    // must differ even when case is ignored.
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

QMenu* Tform1::menuGroup(const QString& name) const
{
    for (QMenu* m : menuBar()->findChildren<QMenu*>()) {
        if (m->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return m;
    }
    return nullptr;
}

bool Tform1::FormCreate()
{
    int result = QDialog::Rejected;
    {
        Tdl dialog(this);
        // The dialog lives in its own scope so it is destroyed before the main window goes on.
        result = loginRunner() ? loginRunner()(dialog) : dialog.exec();
    }
    // Any result but Accepted, including too many wrong passwords, ends startup with false.
    if (result != QDialog::Accepted)
        return false;
    setWindowTitle(ProductTitle() + QStringLiteral("  ") + ProductVersion());
    OperatorPanel->setText(QStringLiteral("操作员：") + dm().login.CurrentUserName);
    loadCompanyLook();
    // The navigator opens from Timer2 after the window has been maximized.
    Timer2->start();
    setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void Tform1::loadCompanyLook()
{
    try {
        const CompanyInfo company = ReadCompanyInfo(db());
        // The heading follows only a picture that could be loaded.
        const QString picture = CompanyPicturePath(company);
        if (!picture.isEmpty() && setBackground(picture))
            Label1->setText(company.GSMC);
    } catch (const DbError&) {
        // No company record: the built-in look stays.
    }
}

void Tform1::ApplyCompanyLook(const QString& picture, const QString& heading)
{
    // A blank or unloadable picture falls back to image.jpg with a message, and the heading keeps
    // its text.
    if (!picture.trimmed().isEmpty() && setBackground(ResolvePath(picture))) {
        Label1->setText(heading);
        return;
    }
    setBackground(ResolvePath(QStringLiteral("image.jpg")));
    dialogs().message(this, HintCaption, QStringLiteral("背景图片路径不正确"), MsgIcon::Information);
}

bool Tform1::setBackground(const QString& path)
{
    QPixmap picture(path);
    // A failed load keeps the previous picture and path.
    if (picture.isNull())
        return false;
    background_ = picture;
    backgroundPath_ = path;
    paintBackground();
    return true;
}

void Tform1::paintBackground()
{
    // expandedTo(1×1) keeps scaling from getting an empty size before the viewport is laid out.
    const QSize size = MDIClient->viewport()->size().expandedTo(QSize(1, 1));
    if (!background_.isNull()) {
        // Stretched to the viewport, ignoring the aspect ratio, and rescaled on each resize.
        MDIClient->setBackground(QBrush(background_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(0xfd, 0xf1, 0xf4));
    gradient.setColorAt(1, QColor(0xe8, 0xc8, 0xd4));
    MDIClient->setBackground(QBrush(gradient));
}

bool Tform1::eventFilter(QObject* watched, QEvent* event)
{
    // Both checks only observe: the event still goes on to the base class.
    if (watched == MDIClient->viewport() && event->type() == QEvent::Resize)
        paintBackground();
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease)
        Image1Click();
    return QMainWindow::eventFilter(watched, event);
}

void Tform1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs from the first show only; it sets shown_ itself, so calling it directly stops
    // a later show from running it again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void Tform1::FormShow()
{
    shown_ = true;
    SetupQX();
    // The birthday reminder opens through ClickMenuItem, so rights still apply.
    if (ReadSetting(settings::dl_srtx) == QLatin1String("T"))
        ClickMenuItem(QStringLiteral("JC_SRTX"));
}

void Tform1::SetupQX()
{
    const QString code = dm().login.CurrentUserCode;
    OperatorRow row;
    // Without a connection, or when reading fails, row stays default and not found.
    if (dm().connected()) {
        try {
            ReloadSqlQx();
            row = SqlQx();
        } catch (const DbError& e) {
            row = OperatorRow{};
            TellRightsReadFailure(this, e);
        }
    }
    const WindowRegistry& registry = WindowRegistry::instance();
    const auto& groups = MenuGroups();
    for (int g = 0; g < int(groups.size()); ++g) {
        // An operator whose row cannot be read gets no item (the administrator gets all).
        const QString rights = row.found ? row.QX[g] : QStringLiteral("null");
        const auto& items = groups[g].items;
        for (int p = 0; p < int(items.size()); ++p) {
            QAction* action = menuItem(QString::fromLatin1(items[p].name));
            if (!action || items[p].isSeparator())
                continue;
            // Allowed needs both the right at group g + 1, position p, and that the registry
            // provides the item's name.
            const bool allowed = MenuItemAllowed(code, rights, MenuRightCode(g + 1, p))
                                 && registry.provides(action->objectName());
            // A hidden action always reports itself disabled; what it may do is kept aside.
            action->setProperty("allowed", allowed);
            action->setEnabled(allowed);
        }
    }
    // The help group is never restricted; only an About box that nobody registered stays off.
    if (QAction* about = menuItem(QStringLiteral("BZ_GY"))) {
        about->setProperty("allowed", registry.provides(QStringLiteral("BZ_GY")));
        about->setEnabled(registry.provides(QStringLiteral("BZ_GY")));
    }
}

bool Tform1::MenuItemEnabled(const QString& name) const
{
    // The stored "allowed" property wins; items SetupQX never touched, such as most help items,
    // fall back to their enabled state.
    QAction* action = menuItem(name);
    if (!action || action->isSeparator())
        return false;
    const QVariant allowed = action->property("allowed");
    return allowed.isValid() ? allowed.toBool() : action->isEnabled();
}

void Tform1::ClickMenuItem(const QString& name)
{
    if (!MenuItemEnabled(name))
        return;
    QAction* action = menuItem(name);
    // A visible item is triggered so its connected slot runs.
    if (action->isVisible())
        action->trigger();
    else
        OpenWindow(action->objectName());  // a hidden item still opens for whoever may use it
}

void Tform1::bringForward(QWidget* window)
{
    // A window inside the work area is restored and activated through its frame; any other is
    // raised as a top-level window.
    if (QMdiSubWindow* sub = HostFrame(window)) {
        sub->showNormal();
        MDIClient->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* Tform1::OpenWindow(const QString& key)
{
    WindowRegistry& registry = WindowRegistry::instance();
    // Order matters: a live window is reused, then a registered action runs (returning null), then
    // a factory makes a new window; an unknown key or a null window returns null.
    if (QWidget* existing = registry.live(key)) {
        bringForward(existing);
        return existing;
    }
    if (registry.hasAction(key)) {
        registry.action(key)(this);
        return nullptr;
    }
    if (!registry.has(key))
        return nullptr;
    QWidget* window = registry.factory(key)();
    if (!window)
        return nullptr;
    // Registered as live before placement, so a second request meanwhile brings this one forward.
    registry.setLive(key, window);
    const Placement placement = registry.placement(key);
    if (placement == Placement::Fill || placement == Placement::TopLeft) {
        // The size is taken before setWidget, because the frame may resize the widget.
        const QSize wanted = window->size();
        auto* sub = new WorkAreaFrame(key);
        if (window->property(ToolWindowFrameProperty).toBool()) {
            // A tool window: a plain title with only the close button.
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                | Qt::WindowCloseButtonHint);
        }
        sub->setWidget(window);
        MDIClient->addSubWindow(sub);
        sub->show();
        if (placement == Placement::Fill) {
            PlaceInMainWindow(window);
        } else {
            // The frame's borders are added to the wanted size: a 400×300 window in a frame that
            // adds 8 and 30 gets a 408×330 frame at 0,0.
            const QSize frame = sub->size() - window->size();
            sub->setGeometry(0, 0, wanted.width() + frame.width(), wanted.height() + frame.height());
        }
        MDIClient->setActiveSubWindow(sub);
        return window;
    }
    // Other placements become top-level windows owned by this one; Floating also stays on top and
    // is centred on the main window, the rest on the screen.
    window->setParent(this, window->windowFlags() | Qt::Window
                                | (placement == Placement::Floating ? Qt::WindowStaysOnTopHint : Qt::Widget));
    const QRect around = placement == Placement::Floating ? frameGeometry()
                                                           : (screen() ? screen()->availableGeometry() : geometry());
    window->move(around.center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool Tform1::CloseQuery()
{
    // Every open window is asked first; its own question may refuse.
    for (QMdiSubWindow* sub : MDIClient->subWindowList()) {
        QWidget* window = sub->widget();
        if (!window)
            continue;
        // Asked without closing: the frame would otherwise close itself on the event.
        window->removeEventFilter(sub);
        const bool mayClose = AskCloseQuery(window);
        // The frame's filter is put back whatever the answer.
        window->installEventFilter(sub);
        if (!mayClose)
            return false;
    }
    ShellHooks& hooks = ShellHooks::instance();
    bool close = true;
    // Without a backup hook the close goes on.
    if (hooks.askBackupOnClose)
        close = hooks.askBackupOnClose(this);
    // The weekday copy is written whatever the answer.
    if (hooks.weekdayCopy)
        hooks.weekdayCopy();
    return close;
}

void Tform1::closeEvent(QCloseEvent* event)
{
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

void Tform1::BitBtn1Click()
{
    // Each shortcut button goes through its menu item, so it obeys the same rights.
    ClickMenuItem(QStringLiteral("YW_RKD"));
}

void Tform1::BitBtn2Click()
{
    ClickMenuItem(QStringLiteral("YW_CZGHD"));
}

void Tform1::BitBtn3Click()
{
    ClickMenuItem(QStringLiteral("YW_XSD"));
}

void Tform1::BitBtn4Click()
{
    ClickMenuItem(QStringLiteral("BB_KCMX"));
}

void Tform1::BitBtn5Click()
{
    ClickMenuItem(QStringLiteral("XT_ZTBF"));
}

void Tform1::BitBtn6Click()
{
    ClickMenuItem(QStringLiteral("YW_DXQF"));
}

void Tform1::BitBtn7Click()
{
    // Goes through closeEvent and CloseQuery, like the menu's exit.
    close();
}

void Tform1::BitBtn8Click()
{
    // Opened by key directly, not through a menu item, so no right is checked.
    OpenWindow(NavigatorKey());
}

QString Tform1::ClockText(const QDateTime& now, const QLocale& locale)
{
    // The date in the system's short form when the system speaks Chinese; any
    // other system gets the numeric form, so that no foreign month name or AM/PM
    // stands beside the Chinese weekday. The clock ticks every second: the time
    // always shows the seconds.
    const bool chinese = locale.language() == QLocale::Chinese;
    // A Chinese locale gets its own short date form; any other gets ShownDateFormat.
    const QString date = chinese ? locale.toString(now.date(), QLocale::ShortFormat)
                                 : now.date().toString(ShownDateFormat);
    return date + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ')
           + QString::fromUtf8(WeekdayNames[now.date().dayOfWeek() % 7]);
}

void Tform1::Timer1Timer()
{
    ClockPanel->setText(ClockText(Clock::instance().now(), QLocale::system()));
}

void Tform1::Timer2Timer()
{
    // Stopped before the navigator opens, so it opens once.
    Timer2->stop();
    BitBtn8Click();
}

void Tform1::ShowImportExport()
{
    // Only made visible; whether it is enabled still comes from SetupQX.
    if (QAction* a = menuItem(QStringLiteral("XT_DRDC")))
        a->setVisible(true);
}

void Tform1::Image1Click()
{
    // Opens the program folder as a local file URL.
    ShellLauncher::instance().openUrl(QUrl::fromLocalFile(ProgramDir()));
}

namespace {
// Starts a program of the program folder; a missing or failing program is reported.
void startFromProgramDir(QWidget* parent, const QString& name)
{
    const QString path = ResolvePath(name);
    // A missing file and a failed start give the same warning, with the native path.
    if (!QFileInfo(path).isFile() || !ShellLauncher::instance().startProgram(path, {}, ProgramDir()))
        dialogs().message(parent, HintCaption, QStringLiteral("无法启动程序：") + QDir::toNativeSeparators(path),
                          MsgIcon::Warning);
}
}  // namespace

void Tform1::XT_RJSJClick()
{
    // Any answer but Yes changes nothing.
    if (dialogs().ask(this, HintCaption, QStringLiteral("升级前需要先退出软件，是否现在退出？"), Buttons::YesNo)
        != Answer::Yes)
        return;
    // close goes through CloseQuery; when the window is hidden afterwards, the later warning gets
    // no parent.
    close();
    // Started even when the close was cancelled at the backup question.
    startFromProgramDir(isVisible() ? this : nullptr, QStringLiteral("UPDate"));
}

void Tform1::XT_PBClick()
{
    // Asks the screensaver to start; no folder is given and the result is not checked.
    ShellLauncher::instance().startProgram(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")}, QString());
}

void Tform1::POS1Click()
{
    startFromProgramDir(this, QStringLiteral("Vantre_POS"));
}

void Tform1::BZ_SCClick()
{
    // The first file named 操作手册 with any extension, in name order.
    const QStringList found = QDir(ProgramDir()).entryList({QStringLiteral("操作手册.*")}, QDir::Files, QDir::Name);
    if (found.isEmpty()) {
        dialogs().message(this, HintCaption, QStringLiteral("找不到操作手册！"), MsgIcon::Warning);
        return;
    }
    ShellLauncher::instance().openUrl(QUrl::fromLocalFile(ProgramDir() + QLatin1Char('/') + found.first()));
}

}  // namespace zq

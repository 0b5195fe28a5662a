// The main window: menu structure and rights, one window per kind, the
// navigator's links, the shell actions and the close protocol.
#include "backup.h"
#include "windows/backup_actions.h"
#include "data_module.h"
#include "rights.h"
#include "settings/ini_file.h"
#include "shell/program_dir.h"
#include "shell_hooks.h"
#include "windows/shell_windows.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tdl.h"
#include "windows/host_window.h"
#include "windows/tform1.h"
#include "windows/tform_navigator.h"
#include "window_registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace zq::test {

namespace {
// A work-area window whose close can be refused, like a document with unsaved lines.
class ChildWindow : public QWidget {
public:
    // When true, closeEvent ignores the event, so the window stays open and the main window's
    // close protocol must stop there.
    bool refuse = false;
    // Counts close requests, so a test can check that every open window was asked exactly once.
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

// One program start as the fake launcher received it, recorded instead of run.
struct Started {
    QString program;
    QStringList arguments;
};
}  // namespace

class MainWindowTest : public DbTest {
protected:
    // Order matters: the registry is cleared, then the real shell windows are registered, and only
    // then does every non-separator item still unprovided get a ChildWindow factory. As a result
    // every menu item has something to open unless a test clears the registry again.
    void SetUp() override
    {
        DbTest::SetUp();
        WindowRegistry::instance().clear();
        RegisterShellWindows();
        // Every other menu item opens a plain window.
        for (const MenuGroupDef& group : MenuGroups())
            for (const MenuItemDef& item : group.items)
                if (!item.isSeparator() && !WindowRegistry::instance().provides(QString::fromLatin1(item.name)))
                    registerChild(QString::fromLatin1(item.name));
        // With both close hooks null, a close goes straight through unless a test installs its
        // own.
        ShellHooks::instance().askBackupOnClose = nullptr;
        ShellHooks::instance().weekdayCopy = nullptr;
        // Program starts are recorded and reported as successful, so no process is ever launched.
        // The third argument is ignored.
        ShellLauncher::instance().startProgram = [this](const QString& program, const QStringList& args, const QString&) {
            started.push_back({program, args});
            return true;
        };
        // URL opens are recorded the same way and also report success.
        ShellLauncher::instance().openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // No birthday reminder unless a test asks for it.
        IniFile(home->file(QStringLiteral("Default.ini"))).writeString(QStringLiteral("dl"), QStringLiteral("srtx"), QStringLiteral("F"));
    }
    // The launcher and registry lambdas capture this. Resetting them, together with the login
    // runner, keeps a later test from calling into a fixture that no longer exists. The window
    // goes first, while the registry it uses is still filled.
    void TearDown() override
    {
        window.reset();
        WindowRegistry::instance().clear();
        ShellHooks::instance().askBackupOnClose = nullptr;
        ShellHooks::instance().weekdayCopy = nullptr;
        ShellLauncher::instance().reset();
        Tform1::setLoginRunner(nullptr);
        DbTest::TearDown();
    }

    // The factory names each window "<item>_window" so a test can tell which item opened it. It
    // also keeps a QPointer in children, which becomes null once the window is freed.
    void registerChild(const QString& item)
    {
        WindowRegistry::instance().add(item, [this, item] {
            auto* w = new ChildWindow;
            w->setObjectName(item + QStringLiteral("_window"));
            w->resize(300, 200);
            children << w;
            return w;
        });
    }
    // Created lazily, and SetupQX runs once at creation, so rights written by setRights before the
    // first call already apply. Later rights changes need an explicit SetupQX.
    Tform1& mainWindow()
    {
        if (!window) {
            window = std::make_unique<Tform1>();
            window->SetupQX();
        }
        return *window;
    }
    // Replaces the bm_yg row for code. MC is "员工" plus code, QX1 to QX4 come from qx with the
    // "<NULL>" marker stored as SQL NULL, and QXQT is last. qx must hold exactly four entries to
    // fill the seven placeholders. The code also becomes the current user, but menus are not
    // refreshed here.
    void setRights(const QString& code, const QStringList& qx, const QString& qxqt = {})
    {
        database().exec(QStringLiteral("DELETE FROM bm_yg WHERE BM = ?"), {code});
        QVariantList values{code, QStringLiteral("员工") + code};
        for (const QString& column : qx)
            values << (column == QLatin1String("<NULL>") ? QVariant() : QVariant(column));
        values << qxqt;
        database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, QX1, QX2, QX3, QX4, QXQT) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        values);
        dm().login.CurrentUserCode = code;
        dm().login.CurrentUserName = QStringLiteral("员工") + code;
    }
    // Goes through mainWindow, so asking creates the window if needed.
    bool enabled(const QString& item) { return mainWindow().MenuItemEnabled(item); }
    // Counts every MDI sub-window of the work area, the navigator included.
    int openCount() { return int(mainWindow().workArea()->subWindowList().size()); }

    std::unique_ptr<Tform1> window;
    QList<QPointer<ChildWindow>> children;
    std::vector<Started> started;
    QList<QUrl> opened;
    // Records shown message texts and supplies the answers and file names that dialogs return.
    FakeDialogs dialogs;
};

TEST_F(MainWindowTest, MenuHoldsEveryItemWithItsCodeInMenuOrder)
{
    Tform1& w = mainWindow();
    // Item counts per group, separators included. The help group is not among them and is checked
    // separately below.
    const int sizes[] = {13, 19, 19, 32};
    const char* groupNames[] = {"xt", "JC", "YW", "BB"};
    for (int g = 0; g < 4; ++g) {
        QMenu* menu = w.menuGroup(QString::fromLatin1(groupNames[g]));
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), sizes[g]);
        // An item's right code is derived from its group number, counted from 1, and its position.
        // Separators take a position and a code too, as N24 (113) shows.
        for (int p = 0; p < actions.size(); ++p)
            EXPECT_EQ(actions[p]->property("rightCode").toString(), MenuRightCode(g + 1, p));
    }
    const struct {
        const char* item;
        const char* code;
        const char* caption;
    } table[] = {
        {"XT_CSH", "110", "初始化"},        {"N24", "113", ""},           {"XT_DRDC", "117", "导入导出"},
        {"XT_PB", "122", "屏幕保护"},       {"JC_GSXX", "210", "公司信息"}, {"N12", "217", "收款方式"},
        {"JC_DXJF", "228", "兑现积分"},     {"N3", "314", "待清洗库存"},   {"YW_XSD", "315", "销售出库单"},
        {"POS1", "326", "前台销售POS"},     {"YW_TMDY", "328", "条码打印"}, {"BB_RB", "413", "现金日报"},
        {"N1", "414", "流水账报表"},        {"BB_XQBJ", "440", "有效期报警"}, {"BB_KHLS", "441", "客户流失提醒"},
    };
    for (const auto& row : table) {
        QAction* a = w.menuItem(QString::fromLatin1(row.item));
        ASSERT_NE(a, nullptr) << row.item;
        EXPECT_EQ(a->property("rightCode").toString(), QString::fromLatin1(row.code)) << row.item;
        EXPECT_EQ(a->text(), QString::fromUtf8(row.caption)) << row.item;
    }
    EXPECT_TRUE(w.menuItem(QStringLiteral("N24"))->isSeparator());
    EXPECT_TRUE(w.menuItem(QStringLiteral("N9"))->isSeparator());
    // These three items exist with their codes but start hidden. A later test shows Ctrl+F12
    // revealing XT_DRDC.
    for (const char* hidden : {"XT_DRDC", "BB_RB", "BB_XQBJ"})
        EXPECT_FALSE(w.menuItem(QString::fromLatin1(hidden))->isVisible()) << hidden;
    QMenu* help = w.menuGroup(QStringLiteral("BZ"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), QStringLiteral("帮助"));
    EXPECT_EQ(help->actions().size(), 3);
}

TEST_F(MainWindowTest, FrameControlsAndLeftButtonsInOrder)
{
    Tform1& w = mainWindow();
    w.show();
    EXPECT_EQ(w.objectName(), QStringLiteral("form1"));
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("Panel2"))->height(), 60);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("Panel1"))->width(), 137);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1"))->font().pixelSize(), 48);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Image1"))->size(), QSize(215, 58));
    EXPECT_NE(w.findChild<QWidget*>(QStringLiteral("Image2")), nullptr);
    EXPECT_EQ(w.OperatorPanel->width(), 150);
    EXPECT_EQ(w.StatusBar1->objectName(), QStringLiteral("StatusBar1"));

    // Top to bottom, each button clicks its menu item (the navigator and exit need none).
    const struct {
        const char* name;
        const char* caption;
        const char* opens;
    } table[] = {
        {"BitBtn1", "采购入库", "YW_RKD"}, {"BitBtn2", "出租、归还", "YW_CZGHD"}, {"BitBtn3", "销售出库", "YW_XSD"},
        {"BitBtn4", "库存明细", "BB_KCMX"}, {"BitBtn5", "账套备份", "XT_ZTBF"},   {"BitBtn6", "短信群发", "YW_DXQF"},
        {"BitBtn8", "导航窗口", nullptr},  {"BitBtn7", "退出", nullptr},
    };
    // Strictly increasing y checks the top-to-bottom order. BitBtn8 sits above BitBtn7 even though
    // its number is higher.
    int lastY = -1;
    for (const auto& row : table) {
        auto* button = w.findChild<QPushButton*>(QString::fromLatin1(row.name));
        ASSERT_NE(button, nullptr) << row.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(button->size(), QSize(105, 35));
        EXPECT_GT(button->y(), lastY) << row.name;
        lastY = button->y();
        // Clicking goes through the menu item, so the registry must then hold a live window for
        // that item.
        if (row.opens) {
            button->click();
            EXPECT_NE(WindowRegistry::instance().live(QString::fromLatin1(row.opens)), nullptr) << row.name;
        }
    }
    w.findChild<QPushButton*>(QStringLiteral("BitBtn8"))->click();
    EXPECT_NE(WindowRegistry::instance().live(Tform1::NavigatorKey()), nullptr);
    // No close hooks and no open windows, so the exit button's close completes and hides the
    // window.
    w.findChild<QPushButton*>(QStringLiteral("BitBtn7"))->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, MenuItemsFollowTheRightsColumns)
{
    // The literal text "null", unlike SQL NULL or an empty column, grants nothing in its group.
    const QString Null = QStringLiteral("null");
    const struct {
        const char* code;
        QStringList qx;
        QStringList on;
        QStringList off;
    } table[] = {
        {"001", {"", "", "", ""}, {"XT_CSH", "JC_DXJF", "YW_XSD", "BB_KHLS", "BB_RB"}, {}},
        {"002", {"<NULL>", "<NULL>", "<NULL>", "<NULL>"}, {"XT_PB", "YW_RKD"}, {}},
        {"003", {Null, Null, Null, Null}, {}, {"XT_CSH", "XT_MM", "JC_GSXX", "YW_XSD", "BB_KCMX"}},
        {"004", {"", "", "315,", ""}, {"YW_XSD", "JC_KH"}, {"YW_RKD", "YW_XTD", "POS1", "N3"}},
        {"005", {"110,111,114,", Null, "", Null}, {"XT_CSH", "XT_RJSJ", "XT_ZTBF", "YW_RKD"},
         {"XT_ZTSJ", "XT_QXSZ", "XT_MM", "JC_GSXX", "BB_KCMX"}},
        {"006", {"117,", "", "", "413,440,"}, {"XT_DRDC", "BB_RB", "BB_XQBJ"}, {"XT_CSH", "BB_KCMX"}},
        {"000", {Null, Null, Null, Null}, {"XT_CSH", "XT_MM", "JC_GSXX", "YW_XSD", "BB_KHLS"}, {}},
    };
    // Rules shown by the table: an empty or SQL NULL column grants its whole group, and text
    // "null" grants none of it. A list grants only its codes. For 004, "315," enables YW_XSD (315)
    // but not N3 (314), while the empty QX2 leaves JC_KH on. Operator 000 gets everything despite
    // text "null" in every column.
    for (const auto& row : table) {
        SCOPED_TRACE(row.code);
        setRights(QString::fromLatin1(row.code), row.qx);
        mainWindow().SetupQX();
        for (const QString& item : row.on)
            EXPECT_TRUE(enabled(item)) << item.toStdString();
        for (const QString& item : row.off)
            EXPECT_FALSE(enabled(item)) << item.toStdString();
    }
    // A hidden item opens for an operator who holds its right (other windows click it).
    setRights(QStringLiteral("006"), {"117,", "", "", "413,"});
    mainWindow().SetupQX();
    mainWindow().ClickMenuItem(QStringLiteral("BB_XQBJ"));
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("BB_XQBJ")), nullptr);
    mainWindow().ClickMenuItem(QStringLiteral("BB_RB"));
    EXPECT_NE(WindowRegistry::instance().live(QStringLiteral("BB_RB")), nullptr);
    // The help group is never restricted.
    EXPECT_TRUE(enabled(QStringLiteral("BZ_SC")));
    EXPECT_TRUE(enabled(QStringLiteral("BZ_GY")));
    EXPECT_TRUE(enabled(QStringLiteral("BZ_TC")));
}

TEST_F(MainWindowTest, ItemsWithoutAWindowOrARowStayDisabled)
{
    // Only the shell windows and YW_XSD are registered. Items left without a factory then stay
    // disabled even with full rights, and clicking one opens nothing.
    WindowRegistry::instance().clear();
    RegisterShellWindows();
    registerChild(QStringLiteral("YW_XSD"));
    setRights(QStringLiteral("001"), {"", "", "", ""});
    mainWindow().SetupQX();
    EXPECT_TRUE(enabled(QStringLiteral("YW_XSD")));
    // XT_QXSZ, XT_MM and XT_PB stay enabled without registerChild, so RegisterShellWindows or the
    // window itself provides them.
    EXPECT_TRUE(enabled(QStringLiteral("XT_QXSZ")));
    EXPECT_TRUE(enabled(QStringLiteral("XT_MM")));
    EXPECT_TRUE(enabled(QStringLiteral("XT_PB")));
    EXPECT_FALSE(enabled(QStringLiteral("YW_RKD"))) << "nothing registered";
    EXPECT_FALSE(enabled(QStringLiteral("XT_ZTBF")));
    mainWindow().ClickMenuItem(QStringLiteral("YW_RKD"));
    EXPECT_EQ(openCount(), 0);

    // An operator whose row is gone gets nothing; the administrator everything.
    dm().login.CurrentUserCode = QStringLiteral("999");
    mainWindow().SetupQX();
    EXPECT_FALSE(enabled(QStringLiteral("YW_XSD")));
    dm().login.CurrentUserCode = QStringLiteral("000");
    mainWindow().SetupQX();
    EXPECT_TRUE(enabled(QStringLiteral("YW_XSD")));
}

TEST_F(MainWindowTest, ButtonsAndNavigatorLinksRespectTheMenuRights)
{
    // Only code 310 is granted, in QX3. The purchase button still opens its window, so YW_RKD
    // falls under 310, and the sales button (315) does not.
    setRights(QStringLiteral("001"), {"", "", "310,", ""});
    Tform1& w = mainWindow();
    click(w, QStringLiteral("BitBtn3"));  // 销售出库 without right 315
    EXPECT_EQ(openCount(), 0);
    click(w, QStringLiteral("BitBtn1"));  // 采购入库
    ASSERT_EQ(openCount(), 1);
    EXPECT_EQ(w.workArea()->subWindowList().first()->widget()->objectName(), QStringLiteral("YW_RKD_window"));

    click(w, QStringLiteral("BitBtn8"));  // the navigator needs no right
    auto* navigator = qobject_cast<TFORM_Navigator*>(WindowRegistry::instance().live(Tform1::NavigatorKey()));
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(openCount(), 2);
    // ShowForm201 maps to YW_XSD, which needs 315. The link is still reported as handled (true),
    // yet nothing opens.
    EXPECT_TRUE(navigator->BeforeNavigate2(QUrl(QStringLiteral("ShowForm201"))));
    EXPECT_EQ(openCount(), 2) << "no right 315";
    EXPECT_TRUE(navigator->BeforeNavigate2(QUrl(QStringLiteral("ShowForm102"))));
    EXPECT_EQ(openCount(), 2) << "no right 311";
    // Every ShowForm or ShowMenu shaped link returns true, even with a non-numeric or unknown
    // code. Other URLs, and names differing in case or with a suffix, return false.
    EXPECT_TRUE(navigator->BeforeNavigate2(QUrl(QStringLiteral("file:///x/ShowFormabc"))));
    EXPECT_TRUE(navigator->BeforeNavigate2(QUrl(QStringLiteral("ShowForm777"))));
    EXPECT_TRUE(navigator->BeforeNavigate2(QUrl(QStringLiteral("ShowMenu1"))));
    EXPECT_FALSE(navigator->BeforeNavigate2(QUrl(QStringLiteral("https://example.org/page.htm"))));
    EXPECT_FALSE(navigator->BeforeNavigate2(QUrl(QStringLiteral("showform315.htm")))) << "the names are exact";
    EXPECT_EQ(openCount(), 2);
    // Code 900 closes the navigator itself, so the count drops from 2 to 1.
    EXPECT_TRUE(navigator->BeforeNavigate2(QUrl(QStringLiteral("ShowForm900"))));
    EXPECT_EQ(WindowRegistry::instance().live(Tform1::NavigatorKey()), nullptr);
    EXPECT_EQ(openCount(), 1);
}

TEST_F(MainWindowTest, NavigatorCodesOpenTheirMenuItems)
{
    Tform1& w = mainWindow();
    w.show();
    click(w, QStringLiteral("BitBtn8"));
    auto* navigator = qobject_cast<TFORM_Navigator*>(WindowRegistry::instance().live(Tform1::NavigatorKey()));
    ASSERT_NE(navigator, nullptr);
    // The navigator title has one space before the version, while the main window title checked
    // later has two.
    EXPECT_EQ(navigator->windowTitle(), QStringLiteral("Zelqua婚纱服装租赁管理系统 v24.1118"));
    // A tool window at the top left of the work area: title and close button only.
    auto* frame = qobject_cast<QMdiSubWindow*>(navigator->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(navigator->size(), QSize(702, 495));
    // Only the close hint is set, so the frame cannot be minimised or maximised.
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    const struct {
        int code;
        const char* item;
    } table[] = {{101, "YW_RKD"}, {201, "YW_XSD"}, {202, "YW_CZGHD"}, {301, "BB_KCMX"}, {302, "YW_PDD"},
                 {501, "JC_GSXX"}, {504, "JC_SP"},  {208, "BB_CZGHDMXCX"}};
    // Each code is checked both ways: the static map gives the item, and following the link opens
    // that item's window. All rights are open here, since setRights was not called.
    for (const auto& row : table) {
        EXPECT_EQ(TFORM_Navigator::MenuItemForCode(row.code), QString::fromLatin1(row.item));
        navigator->BeforeNavigate2(QUrl(QStringLiteral("ShowForm%1").arg(row.code)));
        EXPECT_NE(WindowRegistry::instance().live(QString::fromLatin1(row.item)), nullptr) << row.item;
    }
    EXPECT_EQ(TFORM_Navigator::MenuItemForCode(103), QString());
    // The shipped page links only to codes the navigator knows.
    const QString page = SourcePath(QStringLiteral("resources/program/WYDHCK/index.htm"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Counts every ShowForm link with three digits on the shipped page. 900 is allowed because it
    // closes the navigator rather than naming an item.
    QRegularExpression link(QStringLiteral("href=\"ShowForm(\\d{3})\""));
    int links = 0;
    // links is incremented in the loop's step, so it ends as the number of matches.
    for (auto it = link.globalMatch(html); it.hasNext(); ++links) {
        const int code = it.next().captured(1).toInt();
        EXPECT_TRUE(code == 900 || !TFORM_Navigator::MenuItemForCode(code).isEmpty()) << code;
    }
    // The minimum guards against a pattern or page that matches nothing and would pass the loop
    // vacuously.
    EXPECT_GE(links, 24);
}

TEST_F(MainWindowTest, OneWindowPerKindBroughtForwardAndFreedOnClose)
{
    Tform1& w = mainWindow();
    w.show();
    w.ClickMenuItem(QStringLiteral("YW_XSD"));
    QWidget* first = WindowRegistry::instance().live(QStringLiteral("YW_XSD"));
    ASSERT_NE(first, nullptr);
    w.ClickMenuItem(QStringLiteral("YW_RKD"));
    // A second click on an open kind brings the existing window forward and activates it instead
    // of making a new one, so the count stays 2.
    w.ClickMenuItem(QStringLiteral("YW_XSD"));
    EXPECT_EQ(openCount(), 2);
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_XSD")), first);
    EXPECT_EQ(w.workArea()->activeSubWindow()->widget(), first);

    // A fill window fills the work area less its margins.
    const QSize area = w.workArea()->viewport()->size();
    const QRect frame = qobject_cast<QMdiSubWindow*>(first->parentWidget())->geometry();
    EXPECT_EQ(frame.topLeft(), QPoint(0, 0));
    // The frame starts at the work area's top left and is 6 narrower and 4 shorter than the
    // viewport, so an 800 by 600 viewport gives 794 by 596.
    EXPECT_EQ(frame.size(), QSize(area.width() - 6, area.height() - 4));

    QPointer<QWidget> closed = first;
    CloseHostWindow(first);
    // The window is freed by deferred delete, so the QPointer only becomes null after those posted
    // events run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "closing frees the window";
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_XSD")), nullptr);
    EXPECT_EQ(openCount(), 1);
    w.ClickMenuItem(QStringLiteral("YW_XSD"));
    EXPECT_NE(WindowRegistry::instance().live(QStringLiteral("YW_XSD")), nullptr);
    EXPECT_EQ(openCount(), 2);

    // A window that closes itself takes its frame with it.
    QPointer<QWidget> self = WindowRegistry::instance().live(QStringLiteral("YW_RKD"));
    ASSERT_FALSE(self.isNull());
    // Closing the inner widget itself must also remove its MDI frame. processEvents lets the frame
    // react before the deferred deletes run.
    self->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(self.isNull());
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("YW_RKD")), nullptr);
    EXPECT_EQ(openCount(), 1);
}

TEST_F(MainWindowTest, CloseAsksEveryWindowThenBackupThenWeekdayCopy)
{
    QStringList calls;
    bool backupAnswer = true;
    // The hook records its call and returns backupAnswer, which lets one test drive both the
    // refused and the accepted backup question.
    ShellHooks::instance().askBackupOnClose = [&](QWidget*) {
        calls << QStringLiteral("backup");
        return backupAnswer;
    };
    ShellHooks::instance().weekdayCopy = [&] { calls << QStringLiteral("weekday"); };
    Tform1& w = mainWindow();
    w.show();
    w.ClickMenuItem(QStringLiteral("YW_XSD"));
    w.ClickMenuItem(QStringLiteral("YW_RKD"));
    ASSERT_EQ(children.size(), 2);
    children[1]->refuse = true;

    // One refusal makes close return false. Both windows are still asked, the hooks never run, and
    // windows that agreed stay open.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(calls.isEmpty()) << "a refusing window stops everything";
    EXPECT_EQ(children[0]->asked + children[1]->asked, 2);
    EXPECT_EQ(openCount(), 2) << "asking closes nothing";

    children[1]->refuse = false;
    backupAnswer = false;  // Cancel at the backup question
    // A false from the backup question still refuses the close, yet the weekday copy runs after it
    // in both the refused and the accepted case.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("backup"), QStringLiteral("weekday")}));
    EXPECT_EQ(openCount(), 2);

    calls.clear();
    backupAnswer = true;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("backup"), QStringLiteral("weekday")}));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, CloseWithoutHooksAndWithoutWindowsCloses)
{
    Tform1& w = mainWindow();
    w.show();
    click(w, QStringLiteral("BitBtn7"));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, LoginRunsAtCreationAndCancelEndsTheProgram)
{
    dm().closeDatabase();
    dm().login = LoginValues{};
    // The runner clicks BitBtn3, taken here as Cancel. FormCreate must then return false, and the
    // scoped block frees that window before the next one is made.
    Tform1::setLoginRunner([](Tdl& dialog) {
        click(dialog, QStringLiteral("BitBtn3"));
        return dialog.result();
    });
    {
        Tform1 cancelled;
        EXPECT_FALSE(cancelled.FormCreate());
    }
    Tform1::setLoginRunner([](Tdl& dialog) {
        // Logs in as sa with the test database's password 806, then accepts with BitBtn4.
        dialog.Edit1->setText(QStringLiteral("sa"));
        dialog.Edit2->setText(QStringLiteral("806"));
        click(dialog, QStringLiteral("BitBtn4"));
        return dialog.result();
    });
    Tform1& w = mainWindow();
    ASSERT_TRUE(w.FormCreate());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelqua婚纱服装租赁管理系统  v24.1118"));
    EXPECT_EQ(w.OperatorPanel->text(), QStringLiteral("操作员：sa"));
    // Timer2 is single-shot, and its handler opens the navigator and leaves the timer stopped.
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_TRUE(w.Timer2->isSingleShot());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    // The test company has no usable picture, so the built-in heading is shown.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("超市管理系统")) << "no usable company picture";

    w.Timer2Timer();
    EXPECT_NE(WindowRegistry::instance().live(Tform1::NavigatorKey()), nullptr);
    EXPECT_FALSE(w.Timer2->isActive());
}

TEST_F(MainWindowTest, FirstShowingAppliesRightsAndOpensTheBirthdayReminder)
{
    // Grants only code 216 in QX2. JC_GSXX (210) must then be off after FormShow, which shows that
    // FormShow applies rights too.
    setRights(QStringLiteral("001"), {"", "216,", "", ""});
    // The reminder is switched on in Default.ini, overriding the fixture's F.
    IniFile(home->file(QStringLiteral("Default.ini"))).writeString(QStringLiteral("dl"), QStringLiteral("srtx"), QStringLiteral("T"));
    Tform1& w = mainWindow();
    w.FormShow();
    EXPECT_NE(WindowRegistry::instance().live(QStringLiteral("JC_SRTX")), nullptr);
    EXPECT_FALSE(enabled(QStringLiteral("JC_GSXX")));

    // Without right 216 nothing opens.
    w.workArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setRights(QStringLiteral("001"), {"", "210,", "", ""});
    w.FormShow();
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("JC_SRTX")), nullptr);
}

TEST_F(MainWindowTest, ClockShowsTheWeekdayStartingOnSunday)
{
    Tform1& w = mainWindow();
    const struct {
        QDate date;
        const char* weekday;
    } table[] = {{QDate(2026, 1, 18), "星期日"}, {QDate(2026, 1, 15), "星期四"}, {QDate(2026, 1, 17), "星期六"},
                 {QDate(2026, 1, 19), "星期一"}};
    // Each row sets the fake clock and runs the one-second tick. The panel must end with a space
    // and the Chinese weekday, and the first row, a Sunday, gives 星期日.
    for (const auto& row : table) {
        clock->set(QDateTime(row.date, QTime(9, 30, 5)));
        w.Timer1Timer();
        EXPECT_TRUE(w.ClockPanel->text().endsWith(QLatin1Char(' ') + QString::fromUtf8(row.weekday)))
            << w.ClockPanel->text().toStdString();
    }
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 1000);

    // Seconds always; no foreign month name or AM/PM beside the Chinese weekday.
    const QDateTime evening(QDate(2026, 1, 18), QTime(21, 5, 9));
    // With the C and US English locales the date stays year-month-day with zero padding. Only the
    // Chinese locale puts in its own short date, and the time and weekday never change.
    EXPECT_EQ(Tform1::ClockText(evening, QLocale::c()), QStringLiteral("2026-01-18 21:05:09 星期日"));
    EXPECT_EQ(Tform1::ClockText(evening, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("2026-01-18 21:05:09 星期日"));
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    EXPECT_EQ(Tform1::ClockText(evening, chinese),
              chinese.toString(evening.date(), QLocale::ShortFormat) + QStringLiteral(" 21:05:09 星期日"));
}

TEST_F(MainWindowTest, CtrlF12RevealsImportExportWhichStillObeysItsRight)
{
    setRights(QStringLiteral("001"), {"110,", "", "", ""});
    Tform1& w = mainWindow();
    w.show();
    // The shortcut is only delivered to an active window, so the test waits for activation first.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QAction* item = w.menuItem(QStringLiteral("XT_DRDC"));
    EXPECT_FALSE(item->isVisible());
    QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(item->isVisible());
    // Revealing only makes the item visible. Without code 117 it stays disabled and a direct click
    // opens nothing.
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(w.menuItem(QStringLiteral("XT_CSH"))->isEnabled());
    w.ClickMenuItem(QStringLiteral("XT_DRDC"));
    EXPECT_EQ(openCount(), 0);

    // With right 117 the revealed item is enabled and opens its window.
    setRights(QStringLiteral("002"), {"117,", "", "", ""});
    // After the rights are reapplied, the item stays visible and is now enabled.
    w.SetupQX();
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_NE(WindowRegistry::instance().live(QStringLiteral("XT_DRDC")), nullptr);
}

TEST_F(MainWindowTest, ShellActionsStartProgramsWithoutAShell)
{
    Tform1& w = mainWindow();
    w.ClickMenuItem(QStringLiteral("XT_PB"));
    ASSERT_EQ(started.size(), 1u);
    // The screen saver is started directly as a program with one argument, through the launcher.
    EXPECT_EQ(started[0].program, QStringLiteral("xdg-screensaver"));
    EXPECT_EQ(started[0].arguments, QStringList{QStringLiteral("activate")});

    // A front-desk program that is not there is reported, not started.
    w.ClickMenuItem(QStringLiteral("POS1"));
    EXPECT_EQ(started.size(), 1u);
    // A missing front-desk program gives a message starting "无法启动程序：" and no start. Once the file
    // exists in home, its full path is started.
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("无法启动程序：")));
    home->write(QStringLiteral("Vantre_POS"), "#!/bin/sh\n");
    w.ClickMenuItem(QStringLiteral("POS1"));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].program, home->file(QStringLiteral("Vantre_POS")));

    // The manual: any format named 操作手册.
    click(w, QStringLiteral("BZ_SC"));
    // The manual is looked up by name with any extension. A PDF of that name is opened as a local
    // file URL.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("找不到操作手册！"));
    home->write(QStringLiteral("操作手册.pdf"), "%PDF");
    click(w, QStringLiteral("BZ_SC"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), home->file(QStringLiteral("操作手册.pdf")));

    // Clicking the company picture opens the program folder through openUrl.
    QTest::mouseClick(w.Image1, Qt::LeftButton);  // the company picture opens the program folder
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].toLocalFile(), ProgramDir());
}

TEST_F(MainWindowTest, UpdaterStartsEvenWhenTheCloseIsCancelled)
{
    home->write(QStringLiteral("UPDate"), "#!/bin/sh\n");
    ShellHooks::instance().askBackupOnClose = [](QWidget*) { return false; };
    Tform1& w = mainWindow();
    w.show();
    // Answering No to the exit question starts nothing.
    dialogs.answer(Answer::No);
    w.ClickMenuItem(QStringLiteral("XT_RJSJ"));
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("升级前需要先退出软件，是否现在退出？"));

    dialogs.answer(Answer::Yes);
    w.ClickMenuItem(QStringLiteral("XT_RJSJ"));
    // Yes tries to close the window, and the hook's false cancels that close. The updater from
    // home is still started, with no arguments.
    EXPECT_TRUE(w.isVisible()) << "the backup question cancelled the close";
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, home->file(QStringLiteral("UPDate")));
    EXPECT_TRUE(started[0].arguments.isEmpty());
}

TEST_F(MainWindowTest, CompanyLookFallsBackToTheShippedPicture)
{
    Tform1& w = mainWindow();
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(home->file(QStringLiteral("shop.png"))));
    ASSERT_TRUE(picture.save(home->file(QStringLiteral("image.jpg")), "JPG"));

    ShellHooks::instance().applyCompanyLook(QStringLiteral("shop.png"), QStringLiteral("梦想婚纱"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("梦想婚纱"));
    // An existing picture sets both the heading and the background, with no message.
    EXPECT_EQ(w.backgroundPicture(), home->file(QStringLiteral("shop.png")));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // A missing picture keeps the previous heading rather than the new name, falls back to
    // image.jpg in home and shows a message.
    ShellHooks::instance().applyCompanyLook(QStringLiteral("missing.jpg"), QStringLiteral("别的名字"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("梦想婚纱"));
    EXPECT_EQ(w.backgroundPicture(), home->file(QStringLiteral("image.jpg")));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("背景图片路径不正确"));
}

// A restore puts the restored shop's heading up at once, not at the next start.
TEST_F(MainWindowTest, ARestoreShowsTheRestoredShopsHeadingAtOnce)
{
    Tform1& w = mainWindow();
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(home->file(QStringLiteral("shop.png"))));
    QDir().mkpath(home->file(QStringLiteral("backup")));
    const QString withPicture = home->file(QStringLiteral("backup/old.bak"));
    const QString withoutPicture = home->file(QStringLiteral("backup/plain.bak"));
    // The first backup holds a name and a picture.
    database().exec(QStringLiteral("UPDATE bm_gsxx SET GSMC = ?, LOG = ?"), {QStringLiteral("梦想婚纱"), QStringLiteral("shop.png")});
    BackupDatabaseTo(database(), withPicture);
    // The second backup keeps the same name with an empty LOG, so after restoring it the heading
    // must come from the built-in text, not the stored name.
    database().exec(QStringLiteral("UPDATE bm_gsxx SET LOG = ''"));
    BackupDatabaseTo(database(), withoutPicture);
    // The current shop differs from both backups, so every restore must visibly change the
    // heading.
    database().exec(QStringLiteral("UPDATE bm_gsxx SET GSMC = ?, LOG = ?"), {QStringLiteral("新店"), QStringLiteral("shop.png")});
    ShellHooks::instance().applyCompanyLook(QStringLiteral("shop.png"), QStringLiteral("新店"));
    ASSERT_EQ(w.Label1->text(), QStringLiteral("新店"));

    dialogs.answerFile(withPicture);
    RestoreMenuAction(&w);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("梦想婚纱"));
    // A restored shop without a usable picture shows the built-in heading, not the old name.
    dialogs.answerFile(withoutPicture);
    RestoreMenuAction(&w);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("成功恢复数据！"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("超市管理系统"));
}

TEST_F(MainWindowTest, AboutBoxAndPasswordWindowPlaceThemselves)
{
    Tform1& w = mainWindow();
    w.show();
    w.ClickMenuItem(QStringLiteral("BZ_GY"));
    QWidget* about = WindowRegistry::instance().live(QStringLiteral("BZ_GY"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("关于本软件"));
    EXPECT_EQ(about->size(), QSize(550, 340));
    // The about box is a work-area window placed at its frame's top left.
    EXPECT_EQ(about->parentWidget()->pos(), QPoint(0, 0));
    // Ctrl+Numpad0 opens the stock detail; Ctrl with the 0 of the main block does not.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QPushButton* ok = about->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ok->setFocus();
    // Ctrl with the main-block 0 opens nothing. Adding the keypad modifier opens the stock detail,
    // which is closed again before the about box.
    QTest::keyClick(ok, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("BB_KCMX")), nullptr);
    QTest::keyClick(ok, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_NE(WindowRegistry::instance().live(QStringLiteral("BB_KCMX")), nullptr);
    CloseHostWindow(WindowRegistry::instance().live(QStringLiteral("BB_KCMX")));
    // The OK button closes the about box, and after the deferred deletes the registry no longer
    // holds it.
    about->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("BZ_GY")), nullptr);

    // The password window is a separate window that is hidden, not freed, on close.
    w.ClickMenuItem(QStringLiteral("XT_MM"));
    QWidget* password = WindowRegistry::instance().live(QStringLiteral("XT_MM"));
    ASSERT_NE(password, nullptr);
    // The password window is top-level and stays on top, unlike the work-area windows.
    EXPECT_TRUE(password->isWindow());
    EXPECT_TRUE(password->windowFlags() & Qt::WindowStaysOnTopHint);
    // Text is typed before closing, so the reopen can show the fields were cleared.
    password->findChild<QLineEdit*>(QStringLiteral("LabeledEdit_OLD"))->setText(QStringLiteral("abc"));
    password->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Close only hides it: after the deferred deletes the registry still returns the same object.
    ASSERT_EQ(WindowRegistry::instance().live(QStringLiteral("XT_MM")), password);
    w.ClickMenuItem(QStringLiteral("XT_MM"));
    EXPECT_TRUE(password->isVisible());
    EXPECT_EQ(password->findChild<QLineEdit*>(QStringLiteral("LabeledEdit_OLD"))->text(), QString());  // shown empty again
}

}  // namespace zq::test

namespace zq::test {

TEST(StartupDialogs, CreatedInTheFixedOrderWhateverTheRegistrationOrder)
{
    // The startup list is global state, so it is cleared at both the start and the end of the
    // test.
    ClearStartupDialogs();
    QStringList created;
    QWidget owner;
    const auto creator = [&created](const QString& name) {
        // Each creator records its name and returns a top-level child of the passed main window.
        // It shows the window so the test can confirm the list hides it again.
        return [&created, name](QWidget* mainWindow) {
            created << name;
            auto* w = new QWidget(mainWindow, Qt::Window);
            w->show();  // the list keeps it hidden until it is used
            return static_cast<QWidget*>(w);
        };
    };
    // Registration order deliberately differs from the expected creation order.
    for (const QString& name : {QStringLiteral("TXSDCM"), QStringLiteral("LaterWindow"), QStringLiteral("Txzkh"),
                                QStringLiteral("TXSDJZ")})
        RegisterStartupDialog(name, creator(name));
    // Known names come in the fixed order. LaterWindow, registered second, comes after them.
    const QStringList expected{QStringLiteral("Txzkh"), QStringLiteral("TXSDJZ"), QStringLiteral("TXSDCM"),
                               QStringLiteral("LaterWindow")};
    EXPECT_EQ(CreateStartupDialogs(&owner), expected);
    EXPECT_EQ(created, expected);
    // Look-up ignores case, so "txsdjz" finds TXSDJZ.
    ASSERT_NE(StartupDialog(QStringLiteral("txsdjz")), nullptr);
    EXPECT_FALSE(StartupDialog(QStringLiteral("TXSDJZ"))->isVisible());
    EXPECT_EQ(StartupDialog(QStringLiteral("TXSDJZ"))->parentWidget(), &owner);
    // A name absent from this registration gives nullptr.
    EXPECT_EQ(StartupDialog(QStringLiteral("TGG_DJ")), nullptr);
    // The fixed order has 20 names, whatever was registered.
    EXPECT_EQ(StartupDialogOrder().size(), 20);
    ClearStartupDialogs();
}

}  // namespace zq::test

// The company window "公司信息" and its one row of bm_gsxx.
#include "windows/settings_windows.h"
#include "shell/program_dir.h"
#include "shell_hooks.h"
#include "startup.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tbm_gsxx.h"
#include "windows/tform1.h"
#include "window_registry.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::test {

namespace {

// Finds a QLineEdit child by object name. The names match the bm_gsxx columns where a box holds
// one column directly.
QLineEdit* edit(QWidget& w, const char* name)
{
    return child<QLineEdit>(w, name);
}

// Focus-based behaviour is only tested on an active window: leaving a box to trigger a lookup or
// range check, and hasFocus. A failed ASSERT here only returns from this helper, not from the
// calling test.
void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Writes a real 8 by 6 PNG, so QImage can load it back. ThePictureChooserKeepsTheFileNameOnly uses
// that to check the copied picture is an image.
void writePicture(const QString& path)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    ASSERT_TRUE(image.save(path, "PNG"));
}

}  // namespace

// Every test starts from exactly one bm_gsxx row. The row refers to supplier G77 and customer K77,
// which exist in bm_ghs and bm_kh so code lookups can find them.
class CompanyWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Later code updates bm_gsxx with no WHERE clause, which only makes sense if the shipped
        // table holds a single row.
        ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_gsxx")).toInt(), 1);  // the shipped row
        database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('G77', '华美面料行')"));
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('K77', '李小姐')"));
        setRow(QStringLiteral("婚纱影楼"), QStringLiteral("0571-8888"), QStringLiteral("湖滨路1号"),
               QStringLiteral("bg.png"), QStringLiteral("/srv/bak/"), 10, QVariant(0.9));
        // Keeps a copy of the shell hooks so a test that replaces applyCompanyLook is undone in
        // TearDown.
        hooks = ShellHooks::instance();
    }
    void TearDown() override
    {
        ShellHooks::instance() = hooks;
        // Clears what tests registered or opened under menu keys, such as JC_GSXX and TSQL_YJ, so
        // no live window or factory carries over.
        WindowRegistry::instance().clear();
        DbTest::TearDown();
    }
    // Overwrites the one row, always with the same default supplier and customer. Values are
    // bound, so passing QVariant() stores NULL in that column.
    void setRow(const QString& gsmc, const QVariant& dh, const QString& dz, const QString& log, const QString& bf,
                const QVariant& xjf, const QVariant& tzk)
    {
        database().exec(QStringLiteral("UPDATE bm_gsxx SET GSMC = ?, DH = ?, DZ = ?, LOG = ?, BF = ?, MR_GHS = 'G77', "
                                       "MR_GHSMC = '华美面料行', MR_KH = 'K77', MR_KHMC = '李小姐', XJF = ?, TZK = ?"),
                        {gsmc, dh, dz, log, bf, xjf, tzk});
    }
    // Reads one column of the only row. The name is pasted into the SQL and is only ever given as
    // a literal here.
    QVariant column(const char* name)
    {
        return scalar(QStringLiteral("SELECT %1 FROM bm_gsxx").arg(QString::fromLatin1(name)));
    }

    // Records message boxes and file or folder choosers instead of showing them. answerFile sets
    // what the next chooser returns.
    FakeDialogs dialogs;
    ShellHooks hooks;
};

// The record must fill every box when the window is built, with no save or focus change first. XJF
// 10 shows as "10" and TZK 0.9 as "0.90", always two places.
TEST_F(CompanyWindowTest, ShowsTheRecord)
{
    TBM_GSXX w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("公司信息"));
    EXPECT_EQ(w.size(), QSize(540, 345));
    const std::pair<const char*, const char*> boxes[] = {
        {"GSMC", "婚纱影楼"}, {"DH", "0571-8888"}, {"DZ", "湖滨路1号"}, {"Edit1", "bg.png"}, {"Edit2", "/srv/bak/"},
        {"MR_GHS", "G77"},    {"GHSMC", "华美面料行"}, {"MR_KH", "K77"}, {"KHMC", "李小姐"}, {"XJF", "10"},
        {"TZK", "0.90"},
    };
    for (auto [name, text] : boxes)
        EXPECT_EQ(edit(w, name)->text(), QString::fromUtf8(text)) << name;
    // No master-data layer in this program: no picker, the codes are typed.
    EXPECT_FALSE(child<QPushButton>(w, "BitBtn3")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "BitBtn4")->isEnabled());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The picker hooks are global, so Restore puts the originals back when the test ends, even after a
// failed assertion.
TEST_F(CompanyWindowTest, ThePartnerPickersWriteCodeAndName)
{
    struct Restore {
        CompanyPartnerPickers saved = CompanyPartnerPickers::instance();
        ~Restore() { CompanyPartnerPickers::instance() = saved; }
    } restore;
    QStringList asked;
    std::optional<PartnerChoice> answer;
    // Builds a picker that logs which picker was asked and the tag it was given, then returns
    // whatever answer holds at the time of the click.
    auto picker = [&](const char* which) {
        // which is captured by value: it is a parameter of the outer lambda and would dangle once
        // picker returns. asked and answer are test locals and outlive the window.
        return [&, which](QWidget*, const QString& tag) {
            asked << QString::fromLatin1(which) + QLatin1Char(' ') + tag;
            return answer;
        };
    };
    CompanyPartnerPickers::instance().chooseSupplier = picker("supplier");
    CompanyPartnerPickers::instance().chooseCustomer = picker("customer");
    TBM_GSXX w;
    // With both hooks installed the picker buttons are enabled; without them, as in
    // ShowsTheRecord, they are disabled.
    ASSERT_TRUE(child<QPushButton>(w, "BitBtn3")->isEnabled());
    ASSERT_TRUE(child<QPushButton>(w, "BitBtn4")->isEnabled());

    answer = PartnerChoice{QStringLiteral("G78"), QStringLiteral("锦绣布业")};
    child<QPushButton>(w, "BitBtn3")->click();
    answer = PartnerChoice{QStringLiteral("999"), QStringLiteral("普通客户")};
    child<QPushButton>(w, "BitBtn4")->click();
    // Both pickers are called with the tag "TGSXX", and each writes both its code box and its name
    // box.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("supplier TGSXX"), QStringLiteral("customer TGSXX")}));
    EXPECT_EQ(edit(w, "MR_GHS")->text(), QStringLiteral("G78"));
    EXPECT_EQ(edit(w, "GHSMC")->text(), QStringLiteral("锦绣布业"));
    EXPECT_EQ(edit(w, "MR_KH")->text(), QStringLiteral("999"));
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("普通客户"));

    // Closed without a choice: the boxes keep what they held.
    answer.reset();
    child<QPushButton>(w, "BitBtn4")->click();
    EXPECT_EQ(edit(w, "MR_KH")->text(), QStringLiteral("999"));
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("普通客户"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// NULL DH and XJF leave their boxes empty. A NULL TZK shows "1.00", and the other columns are read
// as usual.
TEST_F(CompanyWindowTest, EmptyColumnsLeaveTheirBoxesEmptyAndAnEmptyFactorShowsOne)
{
    setRow(QStringLiteral("婚纱影楼"), QVariant(), QStringLiteral("湖滨路1号"), QStringLiteral("bg.png"),
           QStringLiteral("/srv/bak/"), QVariant(), QVariant());
    TBM_GSXX w;
    EXPECT_EQ(edit(w, "DH")->text(), QString());
    EXPECT_EQ(edit(w, "XJF")->text(), QString());
    EXPECT_EQ(edit(w, "TZK")->text(), QStringLiteral("1.00"));
    EXPECT_EQ(edit(w, "DZ")->text(), QStringLiteral("湖滨路1号"));
    EXPECT_EQ(edit(w, "Edit1")->text(), QStringLiteral("bg.png"));
    EXPECT_EQ(edit(w, "Edit2")->text(), QStringLiteral("/srv/bak/"));
    EXPECT_EQ(edit(w, "MR_KH")->text(), QStringLiteral("K77"));
}

// The window lives in an inner block so the database is checked only after it is gone. The address
// with both quote kinds must survive the round trip unchanged.
TEST_F(CompanyWindowTest, SaveStoresEveryBoxAndReadsBackTheSame)
{
    database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC) VALUES ('G78', '锦绣布业')"));
    {
        TBM_GSXX w;
        showActive(w);
        edit(w, "GSMC")->setText(QStringLiteral("新娘坊"));
        edit(w, "DH")->setText(QStringLiteral("13900001111"));
        edit(w, "DZ")->setText(QStringLiteral("解放路\"8\"号 'A'"));
        // Focus goes to the code box before its text changes, so the move to Edit1 below counts as
        // leaving that box and starts the lookup.
        edit(w, "MR_GHS")->setFocus();
        edit(w, "MR_GHS")->setText(QStringLiteral("G78"));
        edit(w, "Edit1")->setFocus(Qt::TabFocusReason);  // leaving the code box looks it up
        ASSERT_EQ(edit(w, "GHSMC")->text(), QStringLiteral("锦绣布业"));
        edit(w, "Edit1")->setText(QStringLiteral("new.jpg"));
        edit(w, "Edit2")->setText(QStringLiteral("/media/usb/"));
        edit(w, "XJF")->setText(QStringLiteral("20"));
        edit(w, "TZK")->setText(QStringLiteral("0.855"));
        child<QPushButton>(w, "BitBtn1")->click();
        // The saved message is compared exactly, trailing spaces included.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("保存成功！    ")});
    }
    // Saving updates the existing row; it never adds a second one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_gsxx")).toInt(), 1);
    EXPECT_EQ(column("GSMC").toString(), QStringLiteral("新娘坊"));
    EXPECT_EQ(column("DH").toString(), QStringLiteral("13900001111"));
    EXPECT_EQ(column("DZ").toString(), QStringLiteral("解放路\"8\"号 'A'"));
    EXPECT_EQ(column("MR_GHS").toString(), QStringLiteral("G78"));
    EXPECT_EQ(column("MR_GHSMC").toString(), QStringLiteral("锦绣布业"));
    EXPECT_EQ(column("MR_KH").toString(), QStringLiteral("K77"));
    EXPECT_EQ(column("MR_KHMC").toString(), QStringLiteral("李小姐"));
    EXPECT_EQ(column("LOG").toString(), QStringLiteral("new.jpg"));
    EXPECT_EQ(column("BF").toString(), QStringLiteral("/media/usb/"));
    EXPECT_EQ(column("XJF").toDouble(), 20.0);
    EXPECT_EQ(column("TZK").toDouble(), 0.86);  // two places, half up

    dialogs.clear();
    // A new window reads the stored row: the name found by lookup, XJF as "20" and the rounded TZK
    // as "0.86".
    TBM_GSXX again;
    EXPECT_EQ(edit(again, "DZ")->text(), QStringLiteral("解放路\"8\"号 'A'"));
    EXPECT_EQ(edit(again, "GHSMC")->text(), QStringLiteral("锦绣布业"));
    EXPECT_EQ(edit(again, "XJF")->text(), QStringLiteral("20"));
    EXPECT_EQ(edit(again, "TZK")->text(), QStringLiteral("0.86"));
}

// With bm_gsxx empty the window still shows TZK as "1.00", and saving creates the single row. A
// cleared TZK box is stored as 1.
TEST_F(CompanyWindowTest, AnEmptyFactorIsStoredAsOneAndATableWithoutARowGetsOne)
{
    database().exec(QStringLiteral("DELETE FROM bm_gsxx"));
    TBM_GSXX w;
    EXPECT_EQ(edit(w, "TZK")->text(), QStringLiteral("1.00"));
    edit(w, "GSMC")->setText(QStringLiteral("新店"));
    edit(w, "XJF")->setText(QStringLiteral("5"));
    edit(w, "TZK")->clear();
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    ASSERT_EQ(dialogs.lastText(), QStringLiteral("保存成功！    "));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_gsxx")).toInt(), 1);
    EXPECT_EQ(column("GSMC").toString(), QStringLiteral("新店"));
    EXPECT_EQ(column("TZK").toDouble(), 1.0);
}

// Each case makes one field invalid. XJF takes whole numbers from 1 to 10000, so "", "0", "10001"
// and "2.5" fail. TZK takes 0.01 to 1, so "90", "1.5", "0", "-0.5" and "0.9.1" fail. Save shows
// one message, puts focus on the bad box and stores nothing, not even the changed GSMC.
TEST_F(CompanyWindowTest, SaveRefusesNumbersItCannotStoreAndStoresNothing)
{
    struct Case {
        const char* xjf;
        const char* tzk;
        const char* message;
        const char* focus;
    };
    const char* xjfMessage = "“消费多少元积一分”请输入1至10000之间的整数！";
    const char* tzkMessage = "“全场打折”请输入0.01至1之间的折扣率（如0.9为九折）！";
    const Case cases[] = {
        {"abc", "0.9", xjfMessage, "XJF"}, {"", "0.9", xjfMessage, "XJF"},    {"0", "0.9", xjfMessage, "XJF"},
        {"10001", "0.9", xjfMessage, "XJF"}, {"2.5", "0.9", xjfMessage, "XJF"}, {"10", "abc", tzkMessage, "TZK"},
        {"10", "1.5", tzkMessage, "TZK"},   {"10", "90", tzkMessage, "TZK"},   {"10", "0", tzkMessage, "TZK"},
        {"10", "-0.5", tzkMessage, "TZK"},  {"10", "0.9.1", tzkMessage, "TZK"},
    };
    TBM_GSXX w;
    showActive(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xjf) + " / " + c.tzk);
        dialogs.clear();
        edit(w, "GSMC")->setText(QStringLiteral("不该保存"));
        edit(w, "XJF")->setText(QString::fromUtf8(c.xjf));
        edit(w, "TZK")->setText(QString::fromUtf8(c.tzk));
        click(w, QStringLiteral("BitBtn1"));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(edit(w, c.focus)->hasFocus());
        EXPECT_EQ(column("GSMC").toString(), QStringLiteral("婚纱影楼"));
        EXPECT_EQ(column("XJF").toDouble(), 10.0);
        EXPECT_EQ(column("TZK").toDouble(), 0.9);
    }
}

// Leaving XJF checks the range straight away. 1 and 10000 pass with no message, so both bounds are
// inclusive. Anything else shows the message, resets the box to "1" and keeps focus there.
TEST_F(CompanyWindowTest, LeavingThePointsBoxChecksTheRange)
{
    TBM_GSXX w;
    showActive(w);
    auto* xjf = edit(w, "XJF");
    for (const char* typed : {"0", "10001", "abc", "2.5", "", "1", "10000"}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        xjf->setFocus();
        xjf->setText(QString::fromUtf8(typed));
        edit(w, "TZK")->setFocus(Qt::TabFocusReason);
        // Only the two boundary values are valid among the typed texts.
        const bool good = QString::fromUtf8(typed) == QLatin1String("1") || QString::fromUtf8(typed) == QLatin1String("10000");
        if (good) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_TRUE(edit(w, "TZK")->hasFocus());
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("“消费多少元积一分”请输入1至10000之间的整数！")});
            EXPECT_EQ(xjf->text(), QStringLiteral("1"));
            EXPECT_TRUE(xjf->hasFocus());
        }
    }
}

// Leaving a code box looks the code up without regard to case. A hit fills the name box and keeps
// the code as typed, so "g77" stays lower case. A miss shows a message, empties both boxes and
// keeps focus on the code box.
TEST_F(CompanyWindowTest, TypedPartnerCodesAreLookedUp)
{
    TBM_GSXX w;
    showActive(w);
    struct Case {
        const char* code;
        const char* name;
        const char* nameBox;
        const char* typed;
        bool found;
        const char* shownName;
    };
    const Case cases[] = {
        {"MR_GHS", "华美面料行", "GHSMC", "g77", true, "华美面料行"},  // codes compare without case
        {"MR_GHS", "", "GHSMC", "X99", false, ""},
        {"MR_GHS", "", "GHSMC", "G77\" or \"1\"=\"1", false, ""},  // typed text is a value, never SQL
        {"MR_KH", "李小姐", "KHMC", "K77", true, "李小姐"},
        {"MR_KH", "", "KHMC", "K77' OR '1'='1", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        // The name box is preset so the test shows a lookup always overwrites it, with an empty
        // name on a miss.
        edit(w, c.nameBox)->setText(QStringLiteral("旧名称"));
        edit(w, c.code)->setFocus();
        edit(w, c.code)->setText(QString::fromUtf8(c.typed));
        edit(w, "Edit1")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit(w, c.nameBox)->text(), QString::fromUtf8(c.shownName));
        if (c.found) {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_EQ(edit(w, c.code)->text(), QString::fromUtf8(c.typed));
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("您所输入的编码不存在！")});
            EXPECT_EQ(edit(w, c.code)->text(), QString());
            EXPECT_TRUE(edit(w, c.code)->hasFocus());
        }
    }
    // Leaving an empty code box looks nothing up.
    dialogs.clear();
    edit(w, "KHMC")->setText(QStringLiteral("李小姐"));
    edit(w, "MR_KH")->setFocus();
    edit(w, "MR_KH")->clear();
    edit(w, "Edit1")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(edit(w, "KHMC")->text(), QStringLiteral("李小姐"));
}

TEST_F(CompanyWindowTest, ThePictureChooserKeepsTheFileNameOnly)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("hall.png"));
    writePicture(outside);
    // A text file, not an image. Its content proves a picture already in the program folder is
    // neither copied over nor rewritten.
    home->write(QStringLiteral("lobby.png"), "already here");
    TBM_GSXX w;
    struct Case {
        QString chosen;
        QString stored;
    };
    const Case cases[] = {
        {QStringLiteral("D:\\pics\\bg.jpg"), QStringLiteral("bg.jpg")},
        {home->file(QStringLiteral("lobby.png")), QStringLiteral("lobby.png")},
        {outside, QStringLiteral("hall.png")},
        {QString(), QStringLiteral("hall.png")},  // cancelled: the box keeps its name
    };
    for (const Case& c : cases) {
        dialogs.clear();
        dialogs.answerFile(c.chosen);
        child<QToolButton>(w, "Image1")->click();
        // Each click opens exactly one open-file chooser with the background-picture caption.
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().kind, QStringLiteral("openFile"));
        EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("背景图文件"));
        EXPECT_EQ(edit(w, "Edit1")->text(), c.stored);
    }
    // A picture chosen outside the program folder is brought into it, so the
    // main window finds it by that name; one already there is left as it is.
    EXPECT_FALSE(QImage(home->file(QStringLiteral("hall.png"))).isNull());
    QFile kept(home->file(QStringLiteral("lobby.png")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("already here"));
}

// The chosen folder gets a trailing separator of its own style: "/" after slash paths, "\" after
// backslash paths. A folder that already ends in one is left alone, and cancelling keeps the old
// text.
TEST_F(CompanyWindowTest, TheFolderChooserEndsTheFolderWithASeparator)
{
    TBM_GSXX w;
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/media/usb/bak"), QStringLiteral("/media/usb/bak/")},
        {QStringLiteral("/media/usb/bak/"), QStringLiteral("/media/usb/bak/")},
        {QStringLiteral("D:\\bak"), QStringLiteral("D:\\bak\\")},
        {QString(), QStringLiteral("D:\\bak\\")},  // cancelled
    };
    for (const auto& [chosen, stored] : cases) {
        dialogs.clear();
        dialogs.answerFile(chosen);
        child<QToolButton>(w, "Image2")->click();
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown().first().kind, QStringLiteral("chooseFolder"));
        EXPECT_EQ(dialogs.shown().first().caption, QStringLiteral("请指定存放位置"));
        EXPECT_EQ(edit(w, "Edit2")->text(), stored);
    }
}

// After a save, closing calls applyCompanyLook once. It gets the stored name and the picture in
// the program folder, matched without case: "hall.png" finds "Hall.PNG". Paths are compared in
// canonical form because the spelling handed over may differ.
TEST_F(CompanyWindowTest, ClosingShowsTheStoredPictureAndName)
{
    writePicture(home->file(QStringLiteral("Hall.PNG")));
    QString picture, heading;
    int calls = 0;
    ShellHooks::instance().applyCompanyLook = [&](const QString& p, const QString& h) {
        picture = p;
        heading = h;
        ++calls;
    };
    TBM_GSXX w;
    edit(w, "GSMC")->setText(QStringLiteral("新娘坊"));
    edit(w, "Edit1")->setText(QStringLiteral("hall.png"));  // names are matched without case
    ASSERT_TRUE(click(w, QStringLiteral("BitBtn1")));
    ASSERT_EQ(dialogs.lastText(), QStringLiteral("保存成功！    "));
    dialogs.clear();
    w.close();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(QFileInfo(picture).canonicalFilePath(), QFileInfo(home->file(QStringLiteral("Hall.PNG"))).canonicalFilePath());
    EXPECT_EQ(heading, QStringLiteral("新娘坊"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The close button hands over the stored record, not the unsaved box texts. The picture is the
// program folder joined with LOG even if that file is missing, an empty LOG gives an empty path,
// and the heading is the stored GSMC.
TEST_F(CompanyWindowTest, ClosingHandsOverTheStoredRecordNotTheBoxes)
{
    const QString unsaved = QStringLiteral("typed but not saved.png");
    writePicture(home->file(unsaved));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("missing.jpg"), QDir(ProgramDir()).filePath(QStringLiteral("missing.jpg"))},
        {QString(), QString()},  // no picture named: the main window falls back
    };
    for (const auto& [log, expected] : cases) {
        SCOPED_TRACE(log.toStdString());
        database().exec(QStringLiteral("UPDATE bm_gsxx SET LOG = ?"), {log});
        // The sentinel separates "hook never called" from "called with an empty path".
        QString picture = QStringLiteral("<not called>"), heading;
        ShellHooks::instance().applyCompanyLook = [&](const QString& p, const QString& h) {
            picture = p;
            heading = h;
        };
        dialogs.clear();
        QMdiArea area;
        // Created without a parent; addSubWindow gives it to the area, which deletes it when the
        // area goes out of scope at the end of the iteration.
        auto* w = new TBM_GSXX;
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->show();
        edit(*w, "Edit1")->setText(unsaved);
        edit(*w, "GSMC")->setText(QStringLiteral("未保存的名称"));
        child<QPushButton>(*w, "BitBtn2")->click();
        EXPECT_FALSE(sub->isVisible());
        EXPECT_EQ(picture, expected);
        EXPECT_EQ(heading, QStringLiteral("婚纱影楼"));
        EXPECT_TRUE(dialogs.shown().isEmpty());  // the main window speaks about the picture
    }
}

// Through the real main window: the menu item opens the window at the top left, and
// its close sets the background and heading, or falls back to the shipped picture.
TEST_F(CompanyWindowTest, TheMainWindowShowsTheRecordOrTheShippedPicture)
{
    writePicture(home->file(QStringLiteral("image.jpg")));  // the shipped fallback
    writePicture(home->file(QStringLiteral("hall.png")));
    // The menu item only opens the window if the settings windows are registered under their menu
    // keys before the main window is set up.
    WindowRegistry::instance().clear();
    RegisterSettingsWindows();
    Tform1 main;
    main.SetupQX();
    auto* heading = main.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(heading, nullptr);
    // The heading before any close. The fallback case must leave it unchanged.
    const QString builtIn = heading->text();

    struct Case {
        QString log;
        bool fallback;
    };
    // A missing picture takes the fallback: one message and the heading kept. An existing picture
    // sets the heading from GSMC with no message.
    for (const Case& c : {Case{QStringLiteral("missing.jpg"), true}, Case{QStringLiteral("hall.png"), false}}) {
        SCOPED_TRACE(c.log.toStdString());
        database().exec(QStringLiteral("UPDATE bm_gsxx SET LOG = ?"), {c.log});
        dialogs.clear();
        main.ClickMenuItem(QStringLiteral("JC_GSXX"));
        auto* w = qobject_cast<TBM_GSXX*>(WindowRegistry::instance().live(QStringLiteral("JC_GSXX")));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->parentWidget(), nullptr);
        // The window sits in an MDI frame placed at the top left of the main window's area.
        EXPECT_EQ(w->parentWidget()->pos(), QPoint(0, 0));
        EXPECT_EQ(w->size(), QSize(540, 345));
        child<QPushButton>(*w, "BitBtn2")->click();
        // Runs pending deferred deletions, after which the registry must no longer report a live
        // JC_GSXX window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("JC_GSXX")), nullptr);
        if (c.fallback) {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("背景图片路径不正确")});
            EXPECT_EQ(heading->text(), builtIn);
        } else {
            EXPECT_TRUE(dialogs.shown().isEmpty());
            EXPECT_EQ(heading->text(), QStringLiteral("婚纱影楼"));
        }
    }
}

// The window handles Ctrl+F12 itself, so the host's shortcut in the same window must never fire.
// With no TSQL_YJ registered the key opens nothing. Once a factory is registered, the first press
// builds and shows the console, and a later press shows that same console again.
TEST_F(CompanyWindowTest, CtrlF12OpensTheSqlConsoleWhenItExists)
{
    // The window sits in a frame that reacts to Ctrl+F12 itself, as the main window does.
    QWidget host;
    int hostShortcut = 0;
    // WindowShortcut context would catch Ctrl+F12 anywhere in the host. hostShortcut staying 0
    // shows the window consumes the key first.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12), &host);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++hostShortcut; });
    auto* layout = new QVBoxLayout(&host);
    auto* w = new TBM_GSXX;
    layout->addWidget(w);
    showActive(host);
    edit(*w, "DZ")->setFocus();
    QTest::keyClick(edit(*w, "DZ"), Qt::Key_F12, Qt::ControlModifier);  // no console in this program
    EXPECT_EQ(WindowRegistry::instance().live(QStringLiteral("TSQL_YJ")), nullptr);

    int built = 0;
    WindowRegistry::instance().add(QStringLiteral("TSQL_YJ"), [&built] {
        ++built;
        auto* console = new QWidget(nullptr, Qt::Tool);
        // Deleted when closed, so the close() at the end of the test frees the console.
        console->setAttribute(Qt::WA_DeleteOnClose);
        return console;
    });
    QTest::keyClick(edit(*w, "DZ"), Qt::Key_F12, Qt::ControlModifier);
    QWidget* console = WindowRegistry::instance().live(QStringLiteral("TSQL_YJ"));
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    console->hide();
    // The key is pressed in a different box, so any focused box in the window reacts.
    QTest::keyClick(edit(*w, "XJF"), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(console->isVisible());
    EXPECT_EQ(built, 1);  // shown again, not built again
    EXPECT_EQ(hostShortcut, 0);
    console->close();
}

// A console created at startup by CreateStartupDialogs is the one Ctrl+F12 shows.
// ClearStartupDialogs drops it so later tests do not find it.
TEST_F(CompanyWindowTest, CtrlF12ShowsTheConsoleCreatedAtStart)
{
    QWidget main;
    RegisterStartupDialog(QStringLiteral("TSQL_YJ"), [](QWidget* owner) { return new QWidget(owner, Qt::Tool); });
    CreateStartupDialogs(&main);
    TBM_GSXX w;
    showActive(w);
    edit(w, "GSMC")->setFocus();
    QTest::keyClick(edit(w, "GSMC"), Qt::Key_F12, Qt::ControlModifier);
    ASSERT_NE(StartupDialog(QStringLiteral("TSQL_YJ")), nullptr);
    EXPECT_TRUE(StartupDialog(QStringLiteral("TSQL_YJ"))->isVisible());
    ClearStartupDialogs();
}

// Return moves focus from the name box on to another line edit.
TEST_F(CompanyWindowTest, EnterMovesToTheNextBox)
{
    TBM_GSXX w;
    showActive(w);
    edit(w, "GSMC")->setFocus();
    QTest::keyClick(edit(w, "GSMC"), Qt::Key_Return);
    EXPECT_FALSE(edit(w, "GSMC")->hasFocus());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
}

// The factory registered under JC_GSXX builds a TBM_GSXX that has already read the record.
// unique_ptr deletes it at the end of the test.
TEST_F(CompanyWindowTest, IsRegisteredUnderItsMenuItem)
{
    WindowRegistry::instance().clear();
    RegisterSettingsWindows();
    std::unique_ptr<QWidget> w(WindowRegistry::instance().factory(QStringLiteral("JC_GSXX"))());
    ASSERT_NE(dynamic_cast<TBM_GSXX*>(w.get()), nullptr);
    EXPECT_EQ(edit(*w, "GSMC")->text(), QStringLiteral("婚纱影楼"));
}

}  // namespace zq::test

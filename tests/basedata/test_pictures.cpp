/*
 * Tests the goods picture window against two seeded goods rows, with picture files written into
 * the temporary home and the stored TP column read back after each step. Each test opens the one
 * shared window with OpenPictureWindow, giving a goods code, a caller kind and, for the
 * goods-window path, a reload callback that counts calls. It then drives the window's buttons:
 * BitBtn1 picks a file through the fake dialog, BitBtn2 empties the panel and BitBtn3 closes.
 * Closing stores the held path and empties the window's values. Reopening for another goods stores
 * the current one first.
 */
#include "windows/tbm_tp.h"

#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"

#include <QDir>
#include <QImage>

namespace zq {
namespace {

class PictureWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Exactly two rows, so the later check that count(*) stays at 2 shows that no row was
        // added.
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC) VALUES ('A1', '婚纱'), ('B1', '西装')"));
        saved = 0;
    }
    void TearDown() override
    {
        // PictureWindow() hands back a window the fixture does not own, so a test that stopped
        // early with it open would leave it shown for the next test.
        if (TBM_TP* w = PictureWindow(); w->isVisible())
            w->hide();
        DbTest::TearDown();
    }
    QString picture(const QString& name)
    {
        // A small valid PNG, so that loading it gives a non-null shownPicture().
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = home->file(name);
        // mkpath lets nested names such as "图片/a.png" be saved.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QString storedPath(const QString& code)
    {
        return scalar(QStringLiteral("SELECT TP FROM bm_sp WHERE BM = ?"), {code}).toString();
    }
    TBM_TP& window() { return *PictureWindow(); }
    // What the goods window hands over when it opens the picture: its reload, counted here.
    std::function<void()> goodsReload()
    {
        // Each call of the reload the window was given adds one to saved, so the tests can count
        // how often the goods window refreshed.
        return [this] { ++saved; };
    }

    test::FakeDialogs dialogs;
    int saved = 0;
};

TEST_F(PictureWindowTest, ChosenPictureIsStoredOnClosingAndShownAgain)
{
    // With kind "SP" and a reload, the window is opened as if from the goods window. A1 has no TP
    // yet, so it shows nothing and holds no path.
    OpenPictureWindow(QStringLiteral("A1"), QStringLiteral("SP"), goodsReload());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().shownPicture().isNull());
    EXPECT_EQ(PictureWindow()->picturePath(), QString());

    const QString file = picture(QStringLiteral("图片/a.png"));
    // The next file dialog returns this path, as if the user had picked it.
    dialogs.answerFile(file);
    test::click(window(), QStringLiteral("BitBtn1"));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().caption, QStringLiteral("图片文件"));
    EXPECT_FALSE(window().shownPicture().isNull());
    EXPECT_EQ(PictureWindow()->picturePath(), file);

    // Closing writes the path to TP, calls the reload once and then clears the code, the path and
    // the caller kind. Joining the three strings checks that all are empty at once.
    test::click(window(), QStringLiteral("BitBtn3"));
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(storedPath(QStringLiteral("A1")), file);
    EXPECT_EQ(saved, 1);  // the goods window refreshes
    EXPECT_EQ(PictureWindow()->productCode() + PictureWindow()->picturePath() + PictureWindow()->callerKind(), QString());

    // Opened from a sales line: shown again, and the goods window is left alone.
    OpenPictureWindow(QStringLiteral("A1"), QString());
    // The second open passes no reload. The picture comes back from the stored TP.
    EXPECT_FALSE(window().shownPicture().isNull());
    // A cancelled choice keeps the picture.
    dialogs.answerFile(QString());
    test::click(window(), QStringLiteral("BitBtn1"));
    EXPECT_FALSE(window().shownPicture().isNull());
    // Emptying only clears the panel: closing stores the same path.
    test::click(window(), QStringLiteral("BitBtn2"));
    EXPECT_TRUE(window().shownPicture().isNull());
    test::click(window(), QStringLiteral("BitBtn3"));
    EXPECT_EQ(storedPath(QStringLiteral("A1")), file);
    // Still 1, because the open from the sales line passed no reload to call.
    EXPECT_EQ(saved, 1);

    // A path longer than the goods can hold is refused; the one shown stays and is stored.
    OpenPictureWindow(QStringLiteral("A1"), QStringLiteral("SP"), goodsReload());
    // 1 + 260 + 4 = 265 characters, which is over the 255 that the refusal message names.
    dialogs.answerFile(QLatin1Char('/') + QString(260, QLatin1Char('p')) + QStringLiteral(".png"));
    test::click(window(), QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("“图片”（TP）最多只能输入255个字符！"));
    EXPECT_EQ(PictureWindow()->picturePath(), file);
    EXPECT_FALSE(window().shownPicture().isNull());
    test::click(window(), QStringLiteral("BitBtn3"));
    EXPECT_EQ(storedPath(QStringLiteral("A1")), file);
}

TEST_F(PictureWindowTest, MissingOrBrokenPictureShowsNothingAndKeepsThePath)
{
    // gone is never created, and broken holds text rather than an image, so loading fails in both
    // cases.
    const QString gone = home->file(QStringLiteral("moved/away.png"));
    const QString broken = home->file(QStringLiteral("broken.jpg"));
    home->write(QStringLiteral("broken.jpg"), "no picture at all");
    for (const QString& path : {gone, broken}) {
        database().exec(QStringLiteral("UPDATE bm_sp SET TP = ? WHERE BM = 'A1'"), {path});
        OpenPictureWindow(QStringLiteral("A1"), QStringLiteral("SP"), goodsReload());
        EXPECT_TRUE(window().shownPicture().isNull());
        EXPECT_EQ(PictureWindow()->picturePath(), path);
        // Closing the window directly, not through BitBtn3, also stores the path, which stays
        // unchanged.
        window().close();
        EXPECT_EQ(storedPath(QStringLiteral("A1")), path);
    }
    // A goods that is not there stores nothing and still empties the values.
    OpenPictureWindow(QStringLiteral("ZZ"), QStringLiteral("SP"), goodsReload());
    window().close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_sp")).toInt(), 2);
    EXPECT_EQ(PictureWindow()->productCode(), QString());
}

TEST_F(PictureWindowTest, OpeningAnotherGoodsStoresTheShownOneFirst)
{
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"));
    database().exec(QStringLiteral("UPDATE bm_sp SET TP = ? WHERE BM = 'B1'"), {b});

    OpenPictureWindow(QStringLiteral("A1"), QStringLiteral("SP"), goodsReload());
    dialogs.answerFile(a);
    // A1's new choice is held in the window but not yet saved.
    test::click(window(), QStringLiteral("BitBtn1"));
    // A sales line asks for B1 while A1's choice is still unsaved.
    OpenPictureWindow(QStringLiteral("B1"), QString());
    // Opening B1 first stored A1's choice and ran the reload that came with A1's open.
    EXPECT_EQ(storedPath(QStringLiteral("A1")), a);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(PictureWindow()->productCode(), QStringLiteral("B1"));
    EXPECT_EQ(PictureWindow()->picturePath(), b);
    // B1's stored path b is loaded and shown.
    EXPECT_FALSE(window().shownPicture().isNull());
    test::click(window(), QStringLiteral("BitBtn3"));
    EXPECT_EQ(storedPath(QStringLiteral("B1")), b);
    EXPECT_EQ(storedPath(QStringLiteral("A1")), a);
    // B1 was opened from a sales line with no reload, so closing it stores b without another
    // refresh.
    EXPECT_EQ(saved, 1);
}

}  // namespace
}  // namespace zq

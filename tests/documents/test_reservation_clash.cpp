// Two tills and one dress: the reservation looks at the bookings of its goods inside
// its own transaction, so the second till's reservation for the same days is refused
// and posts nothing. Which bookings count, a failed read that ends the reservation,
// and the rental window showing the refusal and the bookings in "商品已出租提示框".
#include "fresh_database.h"
#include "rental_approval.h"
#include "reservation_check.h"
#include "windows/tczghd.h"
#include "windows/tformczdtx.h"

#include "support/dialogs_test.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

const QString Clash = QStringLiteral("本行商品已在当前选持日期段预约过，请更改出租日期后重试！");
const QString OneOfOne = QStringLiteral("本商品已预约出1件，库存量为1件，请慎重选择！");

class ReservationClashTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC, ZHYE, ZHQK, LJXF, ZJF) VALUES ('K1', '张', 0, 0, 0, 0)"));
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, DW, LSJ, YJ, ZJ) VALUES "
                                       "('A', '婚纱A', 'hsa', '件', 1000, 300, 200)"));
        // One white dress of size M.
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ, JCSL) VALUES "
                                       "('A', '白', 'M', 1, 150, 150, 0)"));
    }
    void TearDown() override
    {
        if (TFormCZDTX* list = ClashListWindow())
            delete list;
        DialogsTest::TearDown();
    }
    // A second connection to the shop's file, as another till has.
    std::unique_ptr<Database> otherTill()
    {
        Database::Options o;
        o.path = database().path();
        o.key = DefaultDatabaseKey();
        return Database::open(o);
    }
    // A stored rental of one piece for customer K1; flags are YYSH, SH, QX.
    static void document(Database& db, const char* id, const char* zjrq, const char* ghrq, const char* flags = "FFF",
                         const char* spbm = "A", const char* scph = "白", const char* scph1 = "M")
    {
        const QString f = QString::fromLatin1(flags);
        db.exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, KHBM, KHMC, ZJRQ, GHRQ, YSYJ, YSZJ, YS, YYSH, SH, QX) "
                               "VALUES (?, '2026-01-10', 'K1', '张', ?, ?, 300, 200, 500, ?, ?, ?)"),
                {QString::fromLatin1(id), QString::fromLatin1(zjrq), QString::fromLatin1(ghrq), f.mid(0, 1), f.mid(1, 1),
                 f.mid(2, 1)});
        db.exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SCPH, SCPH1, SL, TS, YJ, ZJ, ZZJ, CBJJ) "
                               "VALUES (?, ?, ?, ?, 1, 1, 300, 200, 200, 150)"),
                {QString::fromLatin1(id), QString::fromLatin1(spbm), QString::fromUtf8(scph), QString::fromUtf8(scph1)});
    }
    // The reservation approval of a stored document on that till, committed when it passes.
    static RentalStageResult reserve(Database& till, const char* id)
    {
        Transaction tx(till);
        const RentalStageResult r = RunRentalStage(
            till, RentalStage::Reserve,
            {QString::fromLatin1(id), Decimal(100), QStringLiteral("现金"), QDate(2026, 1, 15), false});
        tx.commit();
        return r;
    }
    static QStringList ids(const QList<QVariantMap>& rows)
    {
        QStringList out;
        for (const QVariantMap& row : rows)
            out << row.value(QStringLiteral("ID")).toString();
        return out;
    }
    // What a reservation writes: the document's money and flags and the customer's account.
    QString posted(const char* id)
    {
        return scalar(QStringLiteral("SELECT z.YYSK||'/'||z.SSJE||'/'||z.QK||'/'||z.YYSH||'/'||IFNULL(z.YYSK_FS,'')||' '"
                                     "||k.LJXF||'/'||k.ZHQK FROM czghd_zb z, bm_kh k WHERE z.ID=? AND k.BM='K1'"),
                      {QString::fromLatin1(id)})
            .toString();
    }
};

}  // namespace

TEST_F(ReservationClashTest, TheSecondTillCannotReserveTheSameDressForTheSameDays)
{
    auto till2 = otherTill();
    document(database(), "R1", "2026-02-03", "2026-02-05");
    document(*till2, "R2", "2026-02-04", "2026-02-06");
    document(*till2, "R3", "2026-02-06", "2026-02-07");

    reserve(database(), "R1");
    EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH FROM czghd_zb WHERE ID='R1'")).toString(), QStringLiteral("T"));

    const QString before = posted("R2");
    try {
        reserve(*till2, "R2");
        ADD_FAILURE() << "the second reservation of the dress went through";
    } catch (const ReservationRefused& refused) {
        EXPECT_EQ(refused.message(), Clash);
        ASSERT_EQ(refused.shortages().size(), 1);
        EXPECT_EQ(refused.shortages()[0].warning, OneOfOne);
        EXPECT_EQ(ids(refused.shortages()[0].bookings), QStringList{QStringLiteral("R1")});
    }
    EXPECT_EQ(posted("R2"), before);

    // The days after R1 are free for the same dress.
    const RentalStageResult free = reserve(*till2, "R3");
    EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH FROM czghd_zb WHERE ID='R3'")).toString(), QStringLiteral("T"));
    ASSERT_EQ(free.shortages.size(), 1);  // the one piece is warned about, and nothing booked it
    EXPECT_EQ(free.shortages[0].warning, OneOfOne);
    EXPECT_TRUE(free.shortages[0].bookings.isEmpty());
}

TEST_F(ReservationClashTest, WhichBookingsRefuseAReservation)
{
    // The new reservation N: one white A of size M from the 3rd to the 5th.
    document(database(), "N", "2026-02-03", "2026-02-05");
    struct Case {
        const char* what;
        const char* spbm;
        const char* scph;
        const char* scph1;
        const char* zjrq;
        const char* ghrq;
        const char* flags;
        int stock;
        bool refused;
    } cases[] = {
        {"returned on the new rental date", "A", "白", "M", "2026-01-30", "2026-02-03", "TFF", 1, true},
        {"rented out on the new return date", "A", "白", "M", "2026-02-05", "2026-02-08", "TFF", 1, true},
        {"spanning the whole period", "A", "白", "M", "2026-02-01", "2026-02-10", "TFF", 1, true},
        {"inside the period", "A", "白", "M", "2026-02-04", "2026-02-04", "TFF", 1, true},
        {"another colour and size", "A", "红", "S", "2026-02-04", "2026-02-04", "TFF", 1, true},
        {"rented without a reservation", "A", "白", "M", "2026-02-01", "2026-02-10", "FTF", 1, true},
        {"reserved and rented", "A", "白", "M", "2026-02-01", "2026-02-10", "TTF", 1, true},
        {"returned", "A", "白", "M", "2026-02-01", "2026-02-10", "TTT", 1, false},
        {"only saved", "A", "白", "M", "2026-02-01", "2026-02-10", "FFF", 1, false},
        {"back the day before", "A", "白", "M", "2026-01-30", "2026-02-02", "TFF", 1, false},
        {"out the day after", "A", "白", "M", "2026-02-06", "2026-02-07", "TFF", 1, false},
        {"other goods", "X", "白", "M", "2026-02-01", "2026-02-10", "TFF", 1, false},
        {"stock above the quantity", "A", "白", "M", "2026-02-01", "2026-02-10", "TFF", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document(database(), "B", c.zjrq, c.ghrq, c.flags, c.spbm, c.scph, c.scph1);
        database().exec(QStringLiteral("UPDATE kc_kcdtb SET KCSL=?"), {c.stock});
        const QString before = posted("N");
        bool refused = false;
        QList<ReservationShortage> found;
        try {
            // Not committed: every case starts from the same rows.
            Transaction tx(database());
            found = RunRentalStage(database(), RentalStage::Reserve,
                                   {QStringLiteral("N"), Decimal(100), QStringLiteral("现金"), QDate(2026, 1, 15), false})
                        .shortages;
        } catch (const ReservationRefused& r) {
            refused = true;
            found = r.shortages();
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(posted("N"), before);
        if (c.stock > 1) {
            EXPECT_TRUE(found.isEmpty());  // the stock covers the line: no bookings are looked for
        } else {
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found[0].warning, OneOfOne);
            EXPECT_EQ(ids(found[0].bookings), c.refused ? QStringList{QStringLiteral("B")} : QStringList{});
        }
        database().exec(QStringLiteral("DELETE FROM czghd_zb WHERE ID='B'"));
        database().exec(QStringLiteral("DELETE FROM czghd_mx WHERE ID='B'"));
    }
    // A document never clashes with itself (a reserved one getting another line).
    document(database(), "B", "2026-02-01", "2026-02-10", "TFF");
    const BookingQuery query{QStringLiteral("A"), QDate(2026, 2, 3), QDate(2026, 2, 5), QStringLiteral("B")};
    EXPECT_TRUE(Bookings(database(), query).isEmpty());
}

TEST_F(ReservationClashTest, AFailedReadEndsTheReservationWithTheDatabaseMessage)
{
    document(database(), "N", "2026-02-03", "2026-02-05");
    // The stock and the lines the check reads, each gone in turn (a damaged file).
    for (const char* table : {"kc_kcdtb", "czghd_mx"}) {
        SCOPED_TRACE(table);
        const QString name = QString::fromLatin1(table);
        const QString before = posted("N");
        database().exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(name));
        try {
            reserve(database(), "N");
            ADD_FAILURE() << "reserved without looking at the bookings";
        } catch (const ReservationRefused&) {
            ADD_FAILURE() << "a failed read was taken for a booking";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
        database().exec(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(name));
        EXPECT_EQ(posted("N"), before);
    }
}

// At the counter: a dress reserved by another till meanwhile refuses this till's
// reservation, which shows the warning, the booking and the refusal; later days pass.
TEST_F(ReservationClashTest, TheRentalWindowShowsTheRefusalAndTheBookingFromAnotherTill)
{
    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    w.scanBox()->setText(QStringLiteral("hsa"));
    click(w, QStringLiteral("BitBtn1"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(ClashListWindow(), nullptr);  // nothing reserved yet: no warning at entry
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王"));
    ASSERT_EQ(w.ZJRQ->date(), QDate(2026, 1, 15));

    {
        auto till2 = otherTill();
        document(*till2, "R9", "2026-01-14", "2026-01-15");
        reserve(*till2, "R9");
    }

    w.Edit1->setText(QStringLiteral("100"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_YY"));
    EXPECT_EQ(dialogs->texts(), (QStringList{OneOfOne, Clash}));
    ASSERT_NE(ClashListWindow(), nullptr);
    EXPECT_TRUE(ClashListWindow()->isVisible());
    const RecordSet* shown = ClashListWindow()->grid()->recordSet();
    ASSERT_EQ(shown->rowCount(), 1);
    EXPECT_EQ(shown->value(0, QStringLiteral("ID")).toString(), QStringLiteral("R9"));
    EXPECT_EQ(shown->value(0, QStringLiteral("YYSH")).toString(), QStringLiteral("T"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH||'/'||YYSK FROM czghd_zb WHERE ID=?"), {w.number()}).toString(),
              QStringLiteral("F/0.0"));
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("100"));
    EXPECT_TRUE(w.BitBtn_YY->isEnabled());

    // Two days later the dress is back: the warning, the list closing itself, done.
    w.GHRQ->setDate(QDate(2026, 1, 18));
    QTest::keyClick(w.GHRQ, Qt::Key_Return);
    w.ZJRQ->setDate(QDate(2026, 1, 17));
    QTest::keyClick(w.ZJRQ, Qt::Key_Return);
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_YY"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialogs->texts(), (QStringList{OneOfOne, QStringLiteral("预约成功！")}));
    EXPECT_EQ(ClashListWindow(), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH||'/'||YYSK FROM czghd_zb WHERE ID=?"), {w.number()}).toString(),
              QStringLiteral("T/100.0"));
}

// At line entry the dress reserved elsewhere gives the warning and its booking; the
// list's 汇总 looks again for the same goods and days, and says so when it cannot.
TEST_F(ReservationClashTest, LineEntryShowsTheBookingsAndTheListLooksAgain)
{
    document(database(), "R9", "2026-01-16", "2026-01-20", "TFF");
    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    dialogs->clear();
    w.scanBox()->setText(QStringLiteral("hsa"));
    click(w, QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialogs->texts(), QStringList{OneOfOne});
    ASSERT_EQ(w.lines().rowCount(), 1);  // the line stays
    TFormCZDTX* list = ClashListWindow();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->grid()->recordSet()->rowCount(), 1);
    EXPECT_EQ(list->grid()->recordSet()->value(0, QStringLiteral("ID")).toString(), QStringLiteral("R9"));

    // A read that fails is told, and the booking stays listed.
    database().exec(QStringLiteral("ALTER TABLE czghd_mx RENAME TO gone"));
    dialogs->clear();
    click(*list, QStringLiteral("Button1"));
    database().exec(QStringLiteral("ALTER TABLE gone RENAME TO czghd_mx"));
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("读取预约记录失败！"))) << dialogs->texts()[0].toStdString();
    ASSERT_EQ(ClashListWindow(), list);
    EXPECT_EQ(list->grid()->recordSet()->rowCount(), 1);

    // Another till cancels R9's reservation; 汇总 finds nothing and the list goes.
    {
        auto till2 = otherTill();
        till2->exec(QStringLiteral("UPDATE czghd_zb SET YYSH='F' WHERE ID='R9'"));
    }
    click(*list, QStringLiteral("Button1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ClashListWindow(), nullptr);
}

// The refusal comes after the bookings' list and must not hide under it: a list held
// above every window covered the box, and took no click until the box was closed blind.
// With the real message boxes: the warning, then the list, then the refusal, in that
// order; while the refusal waits it is the modal box, and the list belongs to the rental
// window (so the box shown after it is stacked above it) instead of being held above
// every window. Once the box is answered with Enter, the list's 汇总 works.
TEST_F(ReservationClashTest, TheRefusalIsAboveTheClashListWhichWorksOnceItIsAnswered)
{
    Tczghd w;
    w.show();
    click(w, QStringLiteral("SpeedButton2"));
    w.scanBox()->setText(QStringLiteral("hsa"));
    click(w, QStringLiteral("BitBtn1"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王"));
    {
        auto till2 = otherTill();
        document(*till2, "R9", "2026-01-14", "2026-01-15");
        reserve(*till2, "R9");
    }
    w.Edit1->setText(QStringLiteral("100"));

    dialogs.reset();  // the program's own message boxes from here on
    struct Seen {
        QString text;
        bool listShown = false;
        bool listHeldAboveAll = false;
        bool listOfTheBoxsWindow = false;
    };
    QList<Seen> seen;
    QTimer answerer;
    answerer.setInterval(0);
    QObject::connect(&answerer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Seen s;
        s.text = box->text();
        if (TFormCZDTX* list = ClashListWindow()) {
            s.listShown = list->isVisible();
            s.listHeldAboveAll = list->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            s.listOfTheBoxsWindow = list->parentWidget() && box->parentWidget() &&
                                    list->parentWidget()->window() == box->parentWidget()->window();
        }
        seen << s;
        QTest::keyClick(box, Qt::Key_Return);  // answered as the cashier does
    });
    answerer.start();
    click(w, QStringLiteral("BitBtn_YY"));
    answerer.stop();

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].text, OneOfOne);
    EXPECT_FALSE(seen[0].listShown);  // the list comes after the warning
    EXPECT_EQ(seen[1].text, Clash);
    EXPECT_TRUE(seen[1].listShown);
    EXPECT_FALSE(seen[1].listHeldAboveAll);
    EXPECT_TRUE(seen[1].listOfTheBoxsWindow);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT YYSH FROM czghd_zb WHERE ID=?"), {w.number()}).toString(), QStringLiteral("F"));

    // Answered: the list takes its click and looks again, finding a booking made meanwhile.
    TFormCZDTX* list = ClashListWindow();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->grid()->recordSet()->rowCount(), 1);
    {
        auto till2 = otherTill();
        document(*till2, "R8", "2026-01-15", "2026-01-15", "TFF");
    }
    click(*list, QStringLiteral("Button1"));
    const RecordSet* shown = list->grid()->recordSet();
    QStringList listed;
    for (int r = 0; r < shown->rowCount(); ++r)
        listed << shown->value(r, QStringLiteral("ID")).toString();
    EXPECT_EQ(listed, (QStringList{"R8", "R9"}));
}

}  // namespace zq::test

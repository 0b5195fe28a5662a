// Stocktaking: the rows a count starts from, the difference arithmetic, the approval
// that adds the differences to the stock rows, and the window driven as the shop does.
#include "stocktaking_rules.h"

#include "document_numbering.h"
#include "picker_tags.h"
#include "rights.h"
#include "stock_posting.h"
#include "support/dialogs_test.h"
#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/pickers.h"
#include "windows/tpdd.h"
#include "windows/txzsp_xs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zq::test {

namespace {

// Parses a Latin-1 decimal literal exactly, so fixtures and expectations avoid binary floating
// point.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

class StocktakingTest : public DialogsTest {
protected:
    // Three goods, C with an empty maker; there are no stock rows, so each test adds its own.
    void SetUp() override
    {
        DialogsTest::SetUp();
        goods("A", "婚纱A", "6901", "厂家甲");
        goods("B", "礼服B", "6902", "厂家乙");
        goods("C", "西装C", "6903", "");
    }
    void goods(const char* bm, const char* mc, const char* txm, const char* sccj)
    {
        // Every goods row gets XH X1, DW 件 and JX jx, which the generate test expects to find on
        // its lines.
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM, XH, DW, SCCJ, JX) VALUES (?, ?, ?, 'X1', '件', ?, 'jx')"),
                        {QString::fromUtf8(bm), QString::fromUtf8(mc), QString::fromUtf8(txm), QString::fromUtf8(sccj)});
    }
    // jcsl defaults to "0" and the expiry to null; figures go through Decimal before being stored
    // as doubles.
    void stock(const char* spbm, const char* scph, const char* scph1, const char* kcsl, const char* kcje, const char* cbjj,
               const char* jcsl = "0", const QVariant& yxqz = {})
    {
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, YXQZ, KCSL, KCJE, CBJJ, JCSL) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromUtf8(spbm), QString::fromUtf8(scph), QString::fromUtf8(scph1), yxqz,
                         D(kcsl).toDouble(), D(kcje).toDouble(), D(cbjj).toDouble(), D(jcsl).toDouble()});
    }
    // "KCSL/KCJE/CBJJ" of a stock row.
    QString row(const char* spbm, const char* scph)
    {
        // Looks a row up by code and colour only, and returns "none" when nothing matches.
        Statement s = database().prepare(QStringLiteral("SELECT KCSL, KCJE, CBJJ FROM kc_kcdtb WHERE SPBM=? AND SCPH=?"));
        s.bindAll({QString::fromUtf8(spbm), QString::fromUtf8(scph)});
        if (!s.step())
            return QStringLiteral("none");
        // Each figure is printed to two places, so 70/3 shows as 23.33.
        return QStringLiteral("%1/%2/%3")
            .arg(Decimal::fromVariant(s.value(0)).toString(2), Decimal::fromVariant(s.value(1)).toString(2),
                 Decimal::fromVariant(s.value(2)).toString(2));
    }
    // A stored, unapproved count with lines (code, colour, YKSL, YKJE).
    void storedCount(const QString& id, const QList<std::tuple<const char*, const char*, const char*, const char*>>& lines)
    {
        // The header is stored unapproved (SH 'F'); every line gets SCPH1 均码 and expiry
        // 2027-01-01, and approval carries that expiry onto the stock row.
        database().exec(QStringLiteral("INSERT INTO pdd_zb (ID, RQ, SH) VALUES (?, '2026-01-15', 'F')"), {id});
        for (const auto& [spbm, scph, yksl, ykje] : lines)
            database().exec(QStringLiteral("INSERT INTO pdd_mx (ID, SPBM, SCPH, SCPH1, YKSL, YKJE, YXQZ) "
                                           "VALUES (?, ?, ?, '均码', ?, ?, '2027-01-01')"),
                            {id, QString::fromUtf8(spbm), QString::fromUtf8(scph), D(yksl).toDouble(), D(ykje).toDouble()});
    }
    QStringList approve(const QString& id, bool yes)
    {
        // yes set to true approves and false cancels; RunApproval returns the warnings raised,
        // empty when there are none.
        ApprovalContext c{database(), StocktakingKind().tables, id, yes, {}};
        return RunApproval(database(), ApproveStocktaking, c, [] {});
    }
    // Types into a line cell as the operator does (the text check runs).
    bool type(Tpdd& w, int line, const char* field, const QString& text)
    {
        // Goes through the grid's typing path, so refused text returns false and leaves the cell
        // as it was.
        return setCellText(*w.grid(), line, QString::fromLatin1(field), text);
    }
    Decimal value(Tpdd& w, int line, const char* field)
    {
        // Reads the line's record set, not the grid's shown text.
        return Decimal::fromVariant(w.lines().value(line, QString::fromLatin1(field)));
    }
    void setRights(const QString& rights) { database().exec(QStringLiteral("UPDATE bm_yg SET QXQT=? WHERE BM='000'"), {rights}); }
};

}  // namespace

// ---- rules ------------------------------------------------------------------------

TEST_F(StocktakingTest, CountStartsFromTheStockRowsInTableOrder)
{
    // Inserted in the order B红, A白, A红, C通用; both lists keep that order.
    stock("B", "红", "S", "3", "60", "20");
    stock("A", "白", "M", "0", "0", "15", "2");  // all out on rental
    stock("A", "红", "L", "-1", "-20", "20");
    stock("C", "通用", "均码", "0", "0", "0");
    const auto codes = [](const QList<StockRow>& rows) {
        QStringList out;
        for (const StockRow& r : rows)
            out << r.value(QStringLiteral("SPBM")).toString() + r.value(QStringLiteral("SCPH")).toString();
        return out;
    };
    // Without zero rows, A白 (KCSL 0, JCSL 2) and C drop out, but A红 at −1 stays, so the rule is a
    // nonzero quantity, not a positive one.
    EXPECT_EQ(codes(StockRowsToCount(database(), false)), (QStringList{"B红", "A红"}));
    EXPECT_EQ(codes(StockRowsToCount(database(), true)), (QStringList{"B红", "A白", "A红", "C通用"}));
}

// YKSL is counted minus book; YKJE is YKSL times cost, held to the cent, half away from zero with
// the sign kept: −0.5 × 33.33 = −16.665 gives −16.67, and +0.5 × 33.33 gives 16.67.
TEST_F(StocktakingTest, DifferenceValueIsKeptToTheCentWithItsSign)
{
    const struct {
        const char* counted;
        const char* book;
        const char* cost;
        const char* yksl;
        const char* ykje;
    } cases[] = {
        {"7", "10", "20", "-3", "-60"},      {"12", "10", "20", "2", "40"},     {"9.5", "10", "33.33", "-0.5", "-16.67"},
        {"10.5", "10", "33.33", "0.5", "16.67"}, {"10", "10", "99.99", "0", "0"}, {"0", "3", "0.01", "-3", "-0.03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counted);
        const Decimal yksl = CountedDifference(D(c.counted), D(c.book));
        EXPECT_EQ(yksl, D(c.yksl));
        EXPECT_EQ(CountedDifferenceValue(yksl, D(c.cost)), D(c.ykje));
    }
    // The product 9e11 × 9e11 = 8.1e23 must throw rather than return a value.
    EXPECT_THROW(CountedDifferenceValue(D("900000000000"), D("900000000000")), std::exception);
}

// Approval adds YKSL and YKJE to the row with the same key and works cost out as value over
// quantity; cancelling takes them off again.
TEST_F(StocktakingTest, ApprovalAddsTheDifferencesAndCancelTakesThemBack)
{
    stock("A", "红", "均码", "10", "200", "20");
    stock("B", "通用", "均码", "1", "30", "30");
    storedCount(QStringLiteral("P1"), {{"A", "红", "-3", "-60"}, {"B", "通用", "2", "40"}, {"C", "新", "1", "5"}});
    EXPECT_TRUE(approve(QStringLiteral("P1"), true).isEmpty());
    // 10 − 3 = 7 and 200 − 60 = 140, so cost 140/7 stays 20.
    EXPECT_EQ(row("A", "红"), QStringLiteral("7.00/140.00/20.00"));
    // 1 + 2 = 3 and 30 + 40 = 70, so cost becomes 70/3 = 23.33.
    EXPECT_EQ(row("B", "通用"), QStringLiteral("3.00/70.00/23.33"));
    EXPECT_EQ(row("C", "新"), QStringLiteral("1.00/5.00/5.00"));  // a counted key without a row gets one
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("pdd_zb"), QStringLiteral("P1")), QStringLiteral("T"));
    // A's stock row now carries the count line's expiry.
    EXPECT_EQ(scalar(QStringLiteral("SELECT YXQZ FROM kc_kcdtb WHERE SPBM='A'")).toString(), QStringLiteral("2027-01-01"));

    // The same id with yes false cancels the approval.
    approve(QStringLiteral("P1"), false);
    EXPECT_EQ(row("A", "红"), QStringLiteral("10.00/200.00/20.00"));
    EXPECT_EQ(row("B", "通用"), QStringLiteral("1.00/30.00/30.00"));
    // C's new row survives the cancel with zero quantity and value, and its cost stays 5.00.
    EXPECT_EQ(row("C", "新"), QStringLiteral("0.00/0.00/5.00"));
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("pdd_zb"), QStringLiteral("P1")), QStringLiteral("F"));
}

TEST_F(StocktakingTest, ARowTakenBelowZeroIsWrittenAndWarnedAbout)
{
    stock("A", "红", "均码", "1", "20", "20");
    storedCount(QStringLiteral("P1"), {{"A", "红", "-3", "-60"}});
    // 1 − 3 = −2 and 20 − 60 = −40 are written, and approval returns the negative-stock warning
    // once.
    EXPECT_EQ(approve(QStringLiteral("P1"), true), QStringList{StockNegativeStocktakingWarning});
    EXPECT_EQ(row("A", "红"), QStringLiteral("-2.00/-40.00/20.00"));
}

TEST_F(StocktakingTest, ApprovalOfADeletedCountChangesNothing)
{
    stock("A", "红", "均码", "10", "200", "20");
    storedCount(QStringLiteral("P1"), {{"A", "红", "-3", "-60"}});
    // Only the header goes; its lines remain, yet approval must throw DbError and leave the stock
    // row untouched.
    database().exec(QStringLiteral("DELETE FROM pdd_zb"));
    EXPECT_THROW(approve(QStringLiteral("P1"), true), DbError);
    EXPECT_EQ(row("A", "红"), QStringLiteral("10.00/200.00/20.00"));
}

// ---- the window ----------------------------------------------------------------------

TEST_F(StocktakingTest, GenerateMakesOneLinePerStockRowAndAddsToTheLinesThere)
{
    // A红 carries an expiry so the test can see it reach the line; A白 is a zero row and stays out
    // of the first generate.
    stock("A", "红", "S", "10", "200", "20", "0", QStringLiteral("2026-12-31"));
    stock("A", "白", "M", "0", "0", "15", "2");
    stock("B", "通用", "均码", "4", "100", "25");
    Tpdd w;
    // Generate needs a document, and SpeedButton2 starts one.
    EXPECT_FALSE(w.BitBtn2->isEnabled());  // no document shown yet
    EXPECT_TRUE(w.scanBox()->isHidden());
    click(w, QStringLiteral("SpeedButton2"));
    ASSERT_TRUE(w.BitBtn2->isEnabled());
    click(w, QStringLiteral("BitBtn2"));
    // Two lines, A红 and B; A白 is skipped as a zero row.
    ASSERT_EQ(w.lines().rowCount(), 2);
    const QStringList fields = {"ID", "SPBM", "SPMC", "TXM", "XH", "DW", "SCCJ", "JX", "SCPH", "SCPH1", "YXQZ"};
    QStringList first;
    for (const QString& f : fields)
        first << w.lines().value(0, f).toString();
    // The line ID is the document number; the goods fields come from bm_sp and the colour, size
    // and expiry from the stock row.
    EXPECT_EQ(first, (QStringList{w.number(), "A", "婚纱A", "6901", "X1", "件", "厂家甲", "jx", "红", "S", "2026-12-31"}));
    // SL is the book quantity, XSL the counted quantity (which starts at book), XJE the cost and
    // JE the book value.
    EXPECT_EQ(value(w, 0, "SL"), Decimal(10));
    EXPECT_EQ(value(w, 0, "XSL"), Decimal(10));
    EXPECT_EQ(value(w, 0, "XJE"), Decimal(20));
    EXPECT_EQ(value(w, 0, "JE"), Decimal(200));
    EXPECT_EQ(w.lines().value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("B"));
    // 10 + 4 = 14 and 200 + 100 = 300.
    EXPECT_EQ(w.grid()->footerSum(QStringLiteral("SL")), Decimal(14));
    EXPECT_EQ(w.grid()->footerSum(QStringLiteral("JE")), Decimal(300));

    // Ticked: the zero row too, after the two lines already there.
    w.CheckBox3->setChecked(true);
    click(w, QStringLiteral("BitBtn2"));
    // The second generate appends all three stock rows after the two existing lines, so row 3 is
    // A白, second in table order.
    ASSERT_EQ(w.lines().rowCount(), 5);
    EXPECT_EQ(w.lines().value(3, QStringLiteral("SCPH")).toString(), QStringLiteral("白"));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->lastText().toStdString();
}

TEST_F(StocktakingTest, CountingWorksOutTheDifferenceAndTotals)
{
    stock("A", "红", "S", "10", "200", "20");
    stock("B", "通用", "均码", "10", "333.30", "33.33");
    Tpdd w;
    click(w, QStringLiteral("SpeedButton2"));
    click(w, QStringLiteral("BitBtn2"));
    // Counted 7 against a book of 10 gives −3 and −3 × 20 = −60.
    ASSERT_TRUE(type(w, 0, "XSL", QStringLiteral("7")));
    EXPECT_EQ(value(w, 0, "YKSL"), Decimal(-3));
    EXPECT_EQ(value(w, 0, "YKJE"), Decimal(-60));
    ASSERT_TRUE(type(w, 1, "XSL", QStringLiteral("9.5")));
    // −0.5 × 33.33 = −16.665, held to −16.67.
    EXPECT_EQ(value(w, 1, "YKJE"), D("-16.67"));
    // Posting the lines refreshes the header totals: ZSL −3 − 0.5 = −3.5 and ZJE −60 − 16.67 =
    // −76.67.
    w.lines().post();
    EXPECT_EQ(Decimal::fromVariant(w.header().value(0, QStringLiteral("ZSL"))), D("-3.5"));
    EXPECT_EQ(Decimal::fromVariant(w.header().value(0, QStringLiteral("ZJE"))), D("-76.67"));

    // A typed difference value stays until the counted figure or the cost changes.
    ASSERT_TRUE(type(w, 0, "YKJE", QStringLiteral("-55")));
    EXPECT_EQ(value(w, 0, "YKJE"), Decimal(-55));
    // Held to the cent as typed, magnitude half up with its sign, and so in the total.
    ASSERT_TRUE(type(w, 0, "YKJE", QStringLiteral("-55.005")));
    // −55.005 is rounded on its magnitude to 55.01 and then takes its sign back.
    EXPECT_EQ(value(w, 0, "YKJE"), D("-55.01"));
    w.postLine();
    // −55.01 − 16.67 = −71.68.
    EXPECT_EQ(Decimal::fromVariant(w.header().value(0, QStringLiteral("ZJE"))), D("-71.68"));
    ASSERT_TRUE(type(w, 0, "XJE", QStringLiteral("10")));
    // A new cost replaces the typed value: −3 × 10 = −30.
    EXPECT_EQ(value(w, 0, "YKJE"), Decimal(-30));

    // Text, nothing, or a figure out of range: refused with a word, the old value kept.
    for (const char* field : {"XSL", "XJE", "YKJE"}) {
        // Each refusal shows exactly one message, in Chinese, and keeps the earlier value.
        for (const QString& bad : {QStringLiteral("abc"), QString(), QStringLiteral("900000000000000")}) {
            SCOPED_TRACE(std::string(field) + " " + bad.toStdString());
            const Decimal before = value(w, 0, field);
            dialogs->clear();
            EXPECT_FALSE(type(w, 0, field, bad));
            EXPECT_EQ(value(w, 0, field), before);
            ASSERT_EQ(dialogs->shown().size(), 1);
            EXPECT_TRUE(hasChinese(dialogs->lastText()));
        }
    }
    // Read-only columns take nothing.
    EXPECT_FALSE(type(w, 0, "SL", QStringLiteral("5")));
    EXPECT_FALSE(type(w, 0, "YKSL", QStringLiteral("5")));
    EXPECT_FALSE(type(w, 0, "JE", QStringLiteral("5")));
}

TEST_F(StocktakingTest, ATypedCodeTakesItsFirstStockRowAndAnUnknownOneGoes)
{
    stock("B", "蓝", "L", "4", "100", "25", "0", QStringLiteral("2026-06-30"));
    stock("B", "红", "M", "1", "30", "30");
    Tpdd w;
    click(w, QStringLiteral("SpeedButton2"));
    click(w, QStringLiteral("nbInsert"));
    // A new line has no colour until a code fills one in.
    EXPECT_TRUE(w.lines().value(0, QStringLiteral("SCPH")).toString().isEmpty());  // no colour of its own
    // Lowercase b finds B, and the line takes B's first stock row in table order, 蓝, with its
    // expiry and figures.
    ASSERT_TRUE(type(w, 0, "SPBM", QStringLiteral("b")));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("礼服B"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SCPH")).toString(), QStringLiteral("蓝"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("YXQZ")).toString(), QStringLiteral("2026-06-30"));
    EXPECT_EQ(value(w, 0, "SL"), Decimal(4));
    EXPECT_EQ(value(w, 0, "XSL"), Decimal(4));
    EXPECT_EQ(value(w, 0, "XJE"), Decimal(25));

    click(w, QStringLiteral("nbInsert"));
    ASSERT_EQ(w.lines().rowCount(), 2);
    // A code containing a quote that matches no goods brings an information message and removes
    // the line, leaving one.
    ASSERT_TRUE(type(w, 1, "SPBM", QStringLiteral("Z'9")));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您输入的编码不存！"));
    EXPECT_EQ(dialogs->shown().last().icon, MsgIcon::Information);
    EXPECT_EQ(w.lines().rowCount(), 1);
}

TEST_F(StocktakingTest, TheStockPickerWritesTheChosenRowIntoTheLine)
{
    stock("B", "蓝", "L", "4", "100", "25");
    stock("B", "红", "M", "1", "30", "30", "0", QStringLiteral("2027-03-01"));
    Tpdd w;
    w.show();
    click(w, QStringLiteral("SpeedButton2"));
    click(w, QStringLiteral("nbInsert"));
    // The code cell's "..." shows the stock picker; "+" on a row chooses it.
    DataGrid* g = w.grid();
    // Editing the SPBM cell gives an editor whose button opens the stock picker.
    g->setCurrentCell(0, QStringLiteral("SPBM"));
    g->view()->edit(g->model()->index(0, g->columnOf(QStringLiteral("SPBM"))));
    auto* editor = g->view()->viewport()->findChild<EditButtonEditor*>();
    ASSERT_NE(editor, nullptr);
    bool chosen = false;
    // The timer has to fire while the button click is still running, so the test relies on that
    // click running an event loop; the timer chooses 红 with the plus key and closes the picker if
    // it is still open.
    QTimer::singleShot(0, &w, [&chosen] {
        TXZSP_XS* picker = StockPicker();
        DataGrid* list = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
        for (int r = 0; r < list->recordSet()->rowCount(); ++r) {
            if (list->recordSet()->value(r, QStringLiteral("SCPH")).toString() == QStringLiteral("红")) {
                list->recordSet()->setCurrentRow(r);
                QTest::keyClick(list->view(), Qt::Key_Plus);
                chosen = true;
            }
        }
        if (picker->isVisible())
            picker->close();
    });
    editor->button()->click();
    // chosen being true shows the timer ran before the click returned.
    ASSERT_TRUE(chosen);
    // The picker was opened with this window's tag.
    EXPECT_EQ(StockPicker()->chooser()->tag(), QStringLiteral("tpdd"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    // The chosen row's colour, expiry and figures stay; the goods fill the names.
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("B"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SCPH")).toString(), QStringLiteral("红"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SCPH1")).toString(), QStringLiteral("M"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("YXQZ")).toString(), QStringLiteral("2027-03-01"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPMC")).toString(), QStringLiteral("礼服B"));
    EXPECT_EQ(value(w, 0, "SL"), Decimal(1));
    EXPECT_EQ(value(w, 0, "XSL"), Decimal(1));
    EXPECT_EQ(value(w, 0, "JE"), Decimal(30));
    EXPECT_EQ(value(w, 0, "XJE"), Decimal(30));
    // Counted equals book, so the difference value is 0.
    EXPECT_EQ(value(w, 0, "YKJE"), Decimal(0));
    // Committing the editor must not overwrite the code the picker wrote.
    g->commitEdit();
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("B"));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->lastText().toStdString();
}

TEST_F(StocktakingTest, SaveWithoutLinesStoresNothing)
{
    Tpdd w;
    click(w, QStringLiteral("SpeedButton2"));
    const QString n = w.number();
    click(w, QStringLiteral("nbInsert"));  // a line without goods is no line
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请先选择您要盘点的商品！"));
    // The message comes with no icon.
    EXPECT_EQ(dialogs->shown().last().icon, MsgIcon::None);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pdd_zb")).toInt(), 0);
    // No number was used up, so the next number is still the one that was shown.
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::Stocktaking), n);
}

TEST_F(StocktakingTest, ApproveWarnsBeforeSuccessLocksTheCountAndCancelNeedsRightTwelve)
{
    stock("A", "红", "S", "1", "20", "20");
    stock("B", "通用", "均码", "10", "200", "20");
    Tpdd w;
    click(w, QStringLiteral("SpeedButton2"));
    click(w, QStringLiteral("BitBtn2"));
    ASSERT_TRUE(type(w, 0, "XSL", QStringLiteral("-2")));
    ASSERT_TRUE(type(w, 1, "XSL", QStringLiteral("7")));
    // Stock sold meanwhile stays sold: the difference goes onto the row as it stands.
    database().exec(QStringLiteral("UPDATE kc_kcdtb SET KCSL=8, KCJE=160 WHERE SPBM='B'"));
    dialogs->clear();
    // Approval first warns that A goes below zero and then reports success.
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), (QStringList{StockNegativeStocktakingWarning, QStringLiteral("审核通过成功！")}));
    EXPECT_EQ(row("A", "红"), QStringLiteral("-2.00/-40.00/20.00"));
    // B becomes 8 − 3 = 5 and 160 − 60 = 100, worked from the changed row, not from the 10 and 200
    // the count started with.
    EXPECT_EQ(row("B", "通用"), QStringLiteral("5.00/100.00/20.00"));
    // Header totals are −3 − 3 = −6 and −60 − 60 = −120.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZSL FROM pdd_zb")).toDouble(), -6.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZJE FROM pdd_zb")).toDouble(), -120.0);
    // Once approved, generate is off and the grid takes no typing.
    EXPECT_TRUE(w.state().approved);
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    EXPECT_TRUE(w.grid()->isReadOnly());

    // Rights 10 and 11 without 12 cannot cancel, and the stock stays as approved.
    setRights(QStringLiteral("QX-10,11,"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您没有权限取消审核，请联系管理员！"));
    EXPECT_EQ(row("B", "通用"), QStringLiteral("5.00/100.00/20.00"));

    // Right 12 on its own is enough to cancel, and both rows go back to their figures before
    // approval, B to 8 and 160.
    setRights(QStringLiteral("QX-12,"));
    click(w, QStringLiteral("BitBtn_fsh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("取消审核成功！"));
    EXPECT_EQ(row("A", "红"), QStringLiteral("1.00/20.00/20.00"));
    EXPECT_EQ(row("B", "通用"), QStringLiteral("8.00/160.00/20.00"));
    // Generate is available again once the approval is cancelled.
    EXPECT_TRUE(w.BitBtn2->isEnabled());
}

}  // namespace zq::test

// The stock view: ranges, categories, the live filter, rights on cost and value in
// the grid, the print and the workbook, and a count approved and then looked at.
#include "stock_view.h"

#include "office/workbook_reader.h"
#include "report/report_output.h"
#include "rights.h"
#include "shell_hooks.h"
#include "support/dialogs_test.h"
#include "support/fake_dialogs.h"
#include "support/grid_typing.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/tkc_kcdtb.h"
#include "windows/document_windows.h"
#include "windows/tpdd.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace zq::test {

namespace {

// Fixture with five goods under four categories (X9 has none) and seven stock rows, one of them
// for goods that do not exist; the figures in the tests below are worked from these rows.
class StockViewTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // Only U1 sits in "0_", so taking the underscore as a pattern would wrongly seem to work:
        // it would also catch 01, 0101 and 02.
        category("01", "婚纱");
        category("0101", "拖尾婚纱");
        category("02", "礼服");
        category("0_", "通配");
        goods("A1", "白色婚纱", "6901", "01", "bsHS");
        goods("A2", "拖尾婚纱", "6902", "0101", "twhs");
        goods("B1", "晚礼服", "7701", "02", "wlf");
        goods("U1", "下划线", "8801", "0_", "xhx");
        // X9 has a null category and comes first in every listing below.
        goods("X9", "无类别", "9901", QVariant(), "wlb");
        // The four figures go to KCSL, KCJE, CBJJ and JCSL in that order.
        stock("A1", "白", "10", "200", "20", "0");
        // The red A1 row has KCSL 0 but JCSL 2, and the JCSL is what keeps it in range 1.
        stock("A1", "红", "0", "0", "15", "2");  // all out on rental
        stock("A2", "通用", "0", "0", "30", "0");
        stock("B1", "通用", "3", "90", "30", "0");
        stock("U1", "通用", "1", "5", "5", "0");
        stock("X9", "通用", "2", "8", "4", "0");
        // GONE has stock but no bm_sp row; the view leaves it out, so with it the KCSL sum would
        // be 21, not 16.
        stock("GONE", "通用", "5", "50", "10", "0");  // its goods were deleted
    }
    void category(const char* bm, const char* mc)
    {
        // Codes are read as Latin-1 and names as UTF-8, matching how the literals are written.
        database().exec(QStringLiteral("INSERT INTO bm_splb (BM, MC) VALUES (?, ?)"),
                        {QString::fromLatin1(bm), QString::fromUtf8(mc)});
    }
    void goods(const char* bm, const char* mc, const char* txm, const QVariant& lb, const char* jp)
    {
        // Every goods row gets LSJ 99.5, which the print shows as "99.50".
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM, LB, JP, LSJ) VALUES (?, ?, ?, ?, ?, 99.5)"),
                        {QString::fromLatin1(bm), QString::fromUtf8(mc), QString::fromLatin1(txm), lb,
                         QString::fromLatin1(jp)});
    }
    void stock(const char* spbm, const char* scph, const char* kcsl, const char* kcje, const char* cbjj, const char* jcsl)
    {
        // SCPH1 is the same for every row; the figures arrive as text and are stored as doubles.
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ, JCSL) "
                                       "VALUES (?, ?, '均码', ?, ?, ?, ?)"),
                        {QString::fromLatin1(spbm), QString::fromUtf8(scph), QString::fromLatin1(kcsl).toDouble(),
                         QString::fromLatin1(kcje).toDouble(), QString::fromLatin1(cbjj).toDouble(),
                         QString::fromLatin1(jcsl).toDouble()});
    }
    void setRights(const QString& rights)
    {
        // Rewrites the rights string of the bm_yg row with BM '000'; the rights test expects the
        // window to read it again each time it is shown.
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT=? WHERE BM='000'"), {rights});
    }
    // Shows the window before returning, because the rights test depends on the rights being read
    // at show time.
    std::unique_ptr<TKC_KCDTB> open()
    {
        auto w = std::make_unique<TKC_KCDTB>();
        w->show();
        return w;
    }
    // The listed rows as "code/colour".
    static QStringList listed(TKC_KCDTB& w)
    {
        QStringList out;
        // Walks ADOQuery1 in its own order; the live filter narrows these rows, while the footer
        // count does not change.
        for (int r = 0; r < w.ADOQuery1.rowCount(); ++r)
            out << w.ADOQuery1.value(r, QStringLiteral("BM")).toString() + QLatin1Char('/') +
                       w.ADOQuery1.value(r, QStringLiteral("SCPH")).toString();
        return out;
    }
    // The footer of the BM column carries the count of rows the query returned.
    static QString countText(TKC_KCDTB& w) { return w.DBGridEh1->footerText(QStringLiteral("BM")); }
    static void selectCategory(TKC_KCDTB& w, const char* label)
    {
        // Tree items are labelled code, dot, name; exactly one match is required, and the ASSERT
        // only returns from this helper, not from the test.
        const auto found = w.TV_LB->findItems(QString::fromUtf8(label), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << label;
        w.TV_LB->setCurrentItem(found.first());
    }
};

}  // namespace

// Index 1 is the default: it drops A2, whose KCSL and JCSL are both zero, but keeps A1/红 for its
// JCSL of 2; index 2 lists only that zero row, and index 0 lists all six rows that have goods.
TEST_F(StockViewTest, RangesListTheirRowsWithTheCountInTheFooter)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("库存明细表"));
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("不显示数量为零的商品"));
    // The tree starts on its root item, so no category narrows the rows.
    EXPECT_EQ(w->TV_LB->currentItem()->text(0), QStringLiteral("商品类别"));
    const struct {
        int range;
        QStringList rows;
    } cases[] = {
        {1, {"X9/通用", "A1/白", "A1/红", "B1/通用", "U1/通用"}},
        {2, {"A2/通用"}},
        {0, {"X9/通用", "A1/白", "A1/红", "A2/通用", "B1/通用", "U1/通用"}},
    };
    for (const auto& c : cases) {
        w->ComboBox2->setCurrentIndex(c.range);
        EXPECT_EQ(listed(*w), c.rows) << c.range;
        // The footer count follows each range: 5, 1 and 6.
        EXPECT_EQ(countText(*w), QStringLiteral("合计:(%1条)").arg(c.rows.size()));
    }
    // The sums over what is listed; the deleted goods' row is nowhere.
    w->ComboBox2->setCurrentIndex(0);
    // KCSL 10+0+0+3+1+2 = 16 and KCJE 200+90+5+8 = 303; GONE's 5 and 50 are in neither.
    EXPECT_EQ(w->DBGridEh1->footerSum(QStringLiteral("KCSL")), Decimal(16));
    EXPECT_EQ(w->DBGridEh1->footerSum(QStringLiteral("KCJE")), Decimal(303));
    EXPECT_EQ(w->DBGridEh1->footerSum(QStringLiteral("JCSL")), Decimal(2));
    // Switching ranges brings up no message box.
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(StockViewTest, ACategoryListsItsOwnGoodsAndThoseOfItsSubCategoriesTakenLiterally)
{
    auto w = open();
    w->ComboBox2->setCurrentIndex(0);
    // Category 01 takes in A1 and also A2 from sub-category 0101, so its code is matched as a
    // prefix.
    selectCategory(*w, "01.婚纱");
    EXPECT_EQ(listed(*w), (QStringList{"A1/白", "A1/红", "A2/通用"}));
    selectCategory(*w, "0101.拖尾婚纱");
    EXPECT_EQ(listed(*w), (QStringList{"A2/通用"}));
    // "_" in a code is a character: "0_" is not every code of two characters.
    selectCategory(*w, "0_.通配");
    // If "_" were a wildcard, 01, 02 and 0101 would match as well and bring in A1, A2 and B1.
    EXPECT_EQ(listed(*w), (QStringList{"U1/通用"}));
    EXPECT_EQ(countText(*w), QStringLiteral("合计:(1条)"));
    selectCategory(*w, "商品类别");
    // The root item brings back every row that has goods.
    EXPECT_EQ(w->ADOQuery1.rowCount(), 6);
}

// The filter matches initials, barcodes, names and codes regardless of case; %, _ and ' are plain
// characters that match nothing here, and an empty text shows every row.
TEST_F(StockViewTest, TheFilterFindsAnyCaseAndSurvivesARebuild)
{
    auto w = open();
    w->ComboBox2->setCurrentIndex(0);
    const struct {
        QString text;
        QStringList rows;
    } cases[] = {
        {QStringLiteral("BSHS"), {"A1/白", "A1/红"}},     // initials, in another case
        {QStringLiteral("770"), {"B1/通用"}},             // part of a barcode
        {QStringLiteral("婚纱"), {"A1/白", "A1/红", "A2/通用"}},
        {QStringLiteral("a2"), {"A2/通用"}},
        {QStringLiteral("%"), {}},
        {QStringLiteral("_"), {}},
        {QStringLiteral("'"), {}},
        {QString(), {"X9/通用", "A1/白", "A1/红", "A2/通用", "B1/通用", "U1/通用"}},
    };
    for (const auto& c : cases) {
        w->Edit1->setText(c.text);
        EXPECT_EQ(listed(*w), c.rows) << c.text.toStdString();
        EXPECT_EQ(countText(*w), QStringLiteral("合计:(6条)"));  // the count is what the query returned
    }
    w->Edit1->setText(QStringLiteral("婚纱"));
    // The range change rebuilds the query, and the kept filter text is applied to range 1's five
    // rows; only A1's two rows remain, because A2 is a zero row and is not in range 1.
    w->ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(listed(*w), (QStringList{"A1/白", "A1/红"}));
    // The count comes from the rebuilt query (5), but the KCSL sum, 10 + 0, covers only the two
    // rows the filter leaves.
    EXPECT_EQ(countText(*w), QStringLiteral("合计:(5条)"));
    EXPECT_EQ(w->DBGridEh1->footerSum(QStringLiteral("KCSL")), Decimal(10));
}

// From the cases, right 10 shows CBJJ and right 11 shows KCJE, and the same right decides the grid
// column, the workbook header and the print; every case includes 18, so the export goes through.
TEST_F(StockViewTest, CostAndValueNeedTheirRightsInGridWorkbookAndPrint)
{
    // Captures each print as an entry holding its ReportDocument.
    report::RecordingReportOutput output;
    const struct {
        const char* rights;
        bool cost;
        bool value;
    } cases[] = {
        {"QX-11,18,", false, true},
        {"QX-10,18,", true, false},
        {"QX-10,11,18,", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        setRights(QString::fromLatin1(c.rights));
        // A fresh window for each case, since the rights are read when it is shown.
        auto w = open();
        EXPECT_EQ(w->DBGridEh1->isColumnHidden(QStringLiteral("CBJJ")), !c.cost);
        EXPECT_EQ(w->DBGridEh1->isColumnHidden(QStringLiteral("KCJE")), !c.value);

        const QString path = home->file(QStringLiteral("stock.xlsx"));
        // Removed first, so the sheet read below can only be the one this export wrote.
        QFile::remove(path);
        // The fake dialogs answer the save-file question with this path.
        dialogs->answerFile(path);
        click(*w, QStringLiteral("SpeedButton4"));
        const QList<QVariantList> sheet = ReadWorkbookSheet(path);
        // Row 0 of the sheet holds the title and row 1 the column headers.
        ASSERT_GE(sheet.size(), 3);
        EXPECT_EQ(sheet[0].value(0).toString(), QStringLiteral("库存明细表"));
        EXPECT_TRUE(sheet[1].contains(QStringLiteral("库存数量")));
        EXPECT_EQ(sheet[1].contains(QStringLiteral("成本均价")), c.cost);
        EXPECT_EQ(sheet[1].contains(QStringLiteral("库存金额")), c.value);

        // No template file in this shop: the plain landscape table, titled with the caption.
        output.entries.clear();
        // Cleared so that only the print's own entries and messages are counted.
        dialogs->clear();
        click(*w, QStringLiteral("SpeedButton3"));
        ASSERT_EQ(output.entries.size(), 1);
        const report::ReportDocument& doc = output.entries[0].doc;
        // The landscape page, 297 by 210.
        EXPECT_EQ(doc.pageSize, QSizeF(297, 210));
        const QStringList texts = doc.pages[0].texts();
        EXPECT_EQ(texts.first(), QStringLiteral("库存明细表"));
        EXPECT_EQ(texts.contains(QStringLiteral("成本均价")), c.cost);
        EXPECT_EQ(texts.contains(QStringLiteral("库存金额")), c.value);
        // LSJ 99.5 printed to two decimals.
        EXPECT_TRUE(texts.contains(QStringLiteral("99.50")));
        EXPECT_FALSE(dialogs->saw(QStringLiteral("打印成功")));
    }
    // Without right 18 nothing is written.
    setRights(QStringLiteral("QX-10,11,"));
    // With rights 10 and 11 but not 18, both columns show at first.
    auto w = open();
    // The rights are read again whenever the window is shown.
    w->hide();
    setRights(QStringLiteral("QX-10,"));
    w->show();
    // After the re-show only right 10 is left, so value hides and cost stays.
    EXPECT_TRUE(w->DBGridEh1->isColumnHidden(QStringLiteral("KCJE")));
    EXPECT_FALSE(w->DBGridEh1->isColumnHidden(QStringLiteral("CBJJ")));
    click(*w, QStringLiteral("SpeedButton4"));
    // The export is refused with a message instead of writing a file.
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您没有导出权！"));
    // The grouped totals stay off until their window is there.
    EXPECT_FALSE(w->BitBtn1->isEnabled());
}

// An approved count that sets A1's counted quantity to 8 must show up in the view as corrected
// stock.
TEST_F(StockViewTest, ACountedShopShowsItsCorrectedQuantities)
{
    Tpdd count;
    // SpeedButton2 starts a new count, and BitBtn2 then fills its lines from the stock rows.
    click(count, QStringLiteral("SpeedButton2"));
    click(count, QStringLiteral("BitBtn2"));
    // The five rows are A1/白 10, B1 3, U1 1, X9 2 and GONE 5; A1/红, with KCSL 0, is left out.
    ASSERT_EQ(count.lines().rowCount(), 5);  // every row with stock on hand, deleted goods too
    for (int row = 0; row < count.lines().rowCount(); ++row) {
        // Only A1/白 matches here, because A1/红 never became a line.
        if (count.lines().value(row, QStringLiteral("SPBM")).toString() == QLatin1String("A1")) {
            ASSERT_TRUE(setCellText(*count.grid(), row, QStringLiteral("XSL"), QStringLiteral("8")));
        }
    }
    click(count, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));

    auto w = open();
    selectCategory(*w, "01.婚纱");
    ASSERT_EQ(listed(*w), (QStringList{"A1/白", "A1/红"}));
    // 10 + (8 − 10) = 8 and 200 + (−2 × 20) = 160 at cost 20.
    EXPECT_EQ(Decimal::fromVariant(w->ADOQuery1.value(0, QStringLiteral("KCSL"))), Decimal(8));
    EXPECT_EQ(Decimal::fromVariant(w->ADOQuery1.value(0, QStringLiteral("KCJE"))), Decimal(160));
}

}  // namespace zq::test

namespace zq::test {

// Both menu names must be registered and build their windows, and the stock-view key must go
// through the shell's menu-item hook rather than build the window itself.
TEST_F(StockViewTest, MenuItemsAndTheVouchersKeyReachTheWindows)
{
    RegisterDocumentWindows();
    for (const char* item : {"YW_PDD", "BB_KCMX"})
        EXPECT_TRUE(WindowRegistry::instance().has(QString::fromLatin1(item))) << item;
    // The factory hands back a raw widget, which the unique_ptr here owns.
    std::unique_ptr<QWidget> view(WindowRegistry::instance().factory(QStringLiteral("BB_KCMX"))());
    EXPECT_EQ(view->objectName(), QStringLiteral("TKC_KCDTB"));
    std::unique_ptr<QWidget> count(WindowRegistry::instance().factory(QStringLiteral("YW_PDD"))());
    EXPECT_EQ(count->windowTitle(), QStringLiteral("盘点单"));

    // Ctrl+Numpad0 clicks the menu item, so the operator's menu right gates it.
    QStringList clicked;
    // The hook is swapped for a recorder and put back straight after the call, so later tests get
    // the original.
    const auto saved = ShellHooks::instance().openMenuItem;
    ShellHooks::instance().openMenuItem = [&clicked](const QString& item) { clicked << item; };
    ASSERT_TRUE(bool(DocumentHooks::instance().openStockView));
    // The key's handler is called directly, with no widget, and must ask for BB_KCMX exactly once.
    DocumentHooks::instance().openStockView(nullptr);
    ShellHooks::instance().openMenuItem = saved;
    EXPECT_EQ(clicked, QStringList{QStringLiteral("BB_KCMX")});
}

}  // namespace zq::test

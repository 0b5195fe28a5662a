// Where the keys go in the document windows: after "新增" and after a picker the cashier
// types on without a click, into the box to fill, never into the number just drawn; and
// the line grids show whole codes, barcodes and document numbers.
#include "support/dialogs_test.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/pickers.h"
#include "windows/tczd.h"
#include "windows/tczghd.h"
#include "windows/tdxjfd.h"
#include "windows/tpdd.h"
#include "windows/trkd.h"
#include "windows/tskd.h"
#include "windows/tsrd.h"
#include "windows/tthd.h"
#include "windows/txsd.h"
#include "windows/txtd.h"
#include "windows/txz_xm.h"
#include "windows/txzghs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace zq::test {

namespace {

class EntryFocusTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_xm (BM, MC, SZ) VALUES ('01', '房租', 1), ('02', '利息收入', 0)"));
        database().exec(QStringLiteral("INSERT INTO bm_ghs (BM, MC, LJJE, ZHQK) VALUES ('G1', '布料行', 0, 0)"));
    }

    // The control that has the focus, by its name (a grid by the grid's).
    static QString focusName()
    {
        QWidget* at = QApplication::focusWidget();
        if (at && qobject_cast<QTableView*>(at) && qobject_cast<DataGrid*>(at->parentWidget()))
            at = at->parentWidget();
        return at ? at->objectName() : QString();
    }
    static void typeKeys(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // A picker closed: the window system makes the document window the active one again.
    static void backFromPicker(QWidget& w)
    {
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The "新增" of the window's tool bar, by its caption.
    static void clickNew(DocumentForm& w)
    {
        for (QToolButton* b : w.findChildren<QToolButton*>()) {
            if (b->text().startsWith(QStringLiteral("新增"))) {
                click(w, b->objectName());
                return;
            }
        }
        ADD_FAILURE() << "no 新增";
    }
    // The cashier was in the number box (a number typed to look at a document) when
    // choosing "新增".
    static QLineEdit* startInNumberBox(DocumentForm& w)
    {
        auto* number = w.findChild<QLineEdit*>(w.kind().numberBoxName);
        EXPECT_NE(number, nullptr);
        if (number)
            number->setFocus(Qt::MouseFocusReason);
        return number;
    }
};

struct EntryWindow {
    const char* what;
    std::function<DocumentForm*()> make;
    const char* firstBox;  // where the keys go after "新增"
};

const EntryWindow entryWindows[] = {
    {"其它收入单", [] { return new TSRD; }, "SRD_XM"},
    {"费用支出单", [] { return new TZCD; }, "ZCD_XM"},
    {"充值单", [] { return new TCZD; }, "KHBM"},
    {"采购入库单", [] { return new Trkd; }, "TXMXZ"},
    {"采购退货单", [] { return new Tthd; }, "TXMXZ"},
    {"销售出库单", [] { return new Txsd; }, "TXMXZ"},
    {"销售退货单", [] { return new Txtd; }, "TXMXZ"},
    {"出租单", [] { return new Tczghd; }, "KHMC"},  // the walk-in's own name, the default customer being one
    {"收款单", [] { return new SettlementWindow(true); }, "KHBM"},
    {"付款单", [] { return new SettlementWindow(false); }, "KHBM"},
    {"积分兑换单", [] { return new TDXJFD; }, "KHBM"},
    {"盘点单", [] { return new Tpdd; }, "DBGridEh1"},
};

}  // namespace

// "新增" from the number box: the focus is in the first box the cashier fills, and a key
// typed at once lands there; the new number stays as drawn.
TEST_F(EntryFocusTest, AfterNewTheKeysGoIntoTheFirstBoxToFillInEveryDocumentWindow)
{
    for (const EntryWindow& c : entryWindows) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DocumentForm> w(c.make());
        showAndActivate(*w);
        startInNumberBox(*w);
        clickNew(*w);
        const QString number = w->number();
        ASSERT_FALSE(number.isEmpty());
        EXPECT_EQ(focusName(), QString::fromLatin1(c.firstBox));
        if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            typeKeys(QStringLiteral("5"));
            EXPECT_EQ(box->text(), QStringLiteral("5"));
        }
        EXPECT_EQ(w->number(), number);
    }
}

// 其它收入单: 新增, the item's "..." and a choice: the keys go on into 金额, and the
// voucher is stored with the item, the amount typed and the number drawn. Closed without
// a choice, the picker leaves the focus in the empty item box for a typed item.
TEST_F(EntryFocusTest, AfterTheItemPickerTheKeysGoIntoTheAmountNotTheNumber)
{
    TSRD w;
    showAndActivate(w);
    startInNumberBox(w);
    clickNew(w);
    const QString number = w.number();

    QTimer::singleShot(0, &w, [] { ItemPicker()->close(); });
    click(w, QStringLiteral("xmxz"));
    backFromPicker(w);
    EXPECT_EQ(focusName(), QStringLiteral("SRD_XM"));

    QTimer::singleShot(0, &w, [] {
        Txz_xm* picker = ItemPicker();
        RecordSet* rs = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"))->recordSet();
        rs->setCurrentRow(rs->find(QStringLiteral("MC"), QStringLiteral("利息收入")));
        picker->chooser()->choose();
        if (picker->isVisible())
            picker->close();
    });
    click(w, QStringLiteral("xmxz"));
    backFromPicker(w);
    EXPECT_EQ(child<QLineEdit>(w, "SRD_XM")->text(), QStringLiteral("利息收入"));
    EXPECT_EQ(focusName(), QStringLiteral("SRD_JE"));
    typeKeys(QStringLiteral("5"));
    EXPECT_EQ(w.number(), number);
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT XM || '|' || JE FROM srd_zb WHERE ID=?"), {number}).toString(),
              QStringLiteral("利息收入|5.0"));
}

// A stored purchase opened by its number, the supplier changed through "...": the keys go
// into the scan box, not back into the number, whose text stays.
TEST_F(EntryFocusTest, AfterThePartnerPickerTheKeysGoIntoTheScanBoxNotTheNumber)
{
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JJ, LSJ, JP) VALUES ('A', '婚纱', 50, 98, 'HS')"));
    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, RQ, GHSBM, GHSMC, SH) VALUES ('2026011500000001', "
                                   "'2026-01-15', '001', '通用供货商', 'F')"));
    database().exec(QStringLiteral("INSERT INTO rkd_mx (ID, SPBM, SPMC, SL, DJ, JE) VALUES ('2026011500000001', 'A', "
                                   "'婚纱', 1, 50, 50)"));
    Trkd w;
    showAndActivate(w);
    QLineEdit* number = startInNumberBox(w);
    ASSERT_NE(number, nullptr);
    w.openNumber(QStringLiteral("2026011500000001"));
    ASSERT_EQ(w.lines().rowCount(), 1);

    QTimer::singleShot(0, &w, [] {
        Txzghs* picker = SupplierPicker();
        picker->grid()->setCurrentCell(picker->recordSet()->find(QStringLiteral("BM"), QStringLiteral("G1")),
                                       QStringLiteral("BM"));
        QTest::keyClick(picker->grid()->view(), Qt::Key_Return);
    });
    click(w, QStringLiteral("khxz"));
    backFromPicker(w);
    EXPECT_EQ(child<QLineEdit>(w, "KHMC")->text(), QStringLiteral("布料行"));
    EXPECT_EQ(focusName(), QStringLiteral("TXMXZ"));
    typeKeys(QStringLiteral("5"));
    EXPECT_EQ(number->text(), QStringLiteral("2026011500000001"));
    EXPECT_EQ(w.scanBox()->text(), QStringLiteral("5"));
}

// The code, barcode and document-number columns of every line grid open wide enough for a
// whole document number, so a 13-digit barcode is never cut either.
TEST_F(EntryFocusTest, LineGridsOpenTheirCodeColumnsWideEnoughForWholeNumbers)
{
    int checked = 0;
    for (const EntryWindow& c : entryWindows) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DocumentForm> w(c.make());
        DataGrid* grid = w->grid();
        if (!grid)
            continue;
        w->show();
        clickNew(*w);
        const QFontMetrics metrics(grid->view()->font());
        const int whole = std::max(metrics.horizontalAdvance(QStringLiteral("2026121300100001")),
                                   metrics.horizontalAdvance(QStringLiteral("6900000001234"))) + 8;
        for (const char* field : {"SPBM", "TXM", "DJ_ID"}) {
            const int column = grid->columnOf(QString::fromLatin1(field));
            if (column < 0 || grid->isColumnHidden(QString::fromLatin1(field)))
                continue;
            EXPECT_GE(grid->view()->columnWidth(column), whole) << field;
            ++checked;
        }
    }
    EXPECT_GE(checked, 12);
}

}  // namespace zq::test

// Every list shows a whole document number: its number column opens at least as wide
// as a sixteen-digit number in the grid's own font plus the cell's margins, after
// every 汇总 (a new result resets the grid).
#include "data_module.h"
#include "document_query_form.h"
#include "reservation_check.h"
#include "rights.h"
#include "support/list_window.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/tbbczqx.h"
#include "windows/tformczdtx.h"
#include "windows/tskd.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QPushButton>
#include <QTableView>

namespace zq::test {

namespace {

const QString kNumber = QStringLiteral("2026121300100001");

class NumberColumnsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        PrepareListWindows(database());
    }
    void TearDown() override
    {
        WindowRegistry::instance().clear();
        DbTest::TearDown();
    }
    // The number in the grid's font, and the margins a cell draws its text within.
    static int wholeNumberWidth(const DataGrid& grid)
    {
        return QFontMetrics(grid.view()->font()).horizontalAdvance(kNumber) + 8;
    }
    static void expectWhole(const DataGrid& grid, const QString& field, const QString& where)
    {
        const int column = grid.columnOf(field);
        ASSERT_GE(column, 0) << where.toStdString() << " " << field.toStdString();
        EXPECT_FALSE(grid.view()->isColumnHidden(column)) << where.toStdString();
        EXPECT_GE(grid.view()->columnWidth(column), wholeNumberWidth(grid))
            << where.toStdString() << " " << field.toStdString();
    }
    FakeDialogs dialogs;
};

}  // namespace

TEST_F(NumberColumnsTest, EveryListAndLineDetailShowsAWholeDocumentNumber)
{
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH, ZJE) VALUES (?, '2026-12-13', 'T', 5)"), {kNumber});
    int numberColumns = 0;
    for (const QueryKind& kind : QueryKinds()) {
        DocumentQueryForm form(kind);
        form.resize(1000, 600);
        form.show();
        form.DateTimePicker1->setDate(QDate(2026, 12, 1));
        form.DateTimePicker2->setDate(QDate(2026, 12, 31));
        // Twice: a new result resets the grid, the widths stay.
        for (const int run : {1, 2}) {
            click(form, QStringLiteral("SpeedButton1"));
            ASSERT_TRUE(WaitForWindowRead(form));
            QApplication::processEvents();
            for (const QueryColumn& c : kind.columns) {
                if (c.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0 &&
                    c.field.compare(QStringLiteral("DJ_ID"), Qt::CaseInsensitive) != 0)
                    continue;
                expectWhole(*form.DBGridEh1, c.field, kind.caption);
                numberColumns += run == 1 ? 1 : 0;
            }
        }
    }
    // Every list has its number; the receipt and payment lines also the settled document's.
    EXPECT_EQ(numberColumns, int(QueryKinds().size()) + 2);
}

TEST_F(NumberColumnsTest, TheWashingListTheReceiptLinesAndTheBookingListShowWholeNumbers)
{
    {
        Tbbczqx washing;
        washing.resize(1000, 600);
        washing.show();
        click(washing, QStringLiteral("SpeedButton1"));
        expectWhole(*washing.grid(), QStringLiteral("ID"), QStringLiteral("待清洗"));
    }
    for (const bool receipt : {true, false}) {
        SettlementWindow settlement(receipt);
        settlement.resize(1000, 600);
        settlement.show();
        click(settlement, QStringLiteral("SpeedButton2"));  // a new document: its lines are the open documents
        expectWhole(*settlement.grid(), QStringLiteral("DJ_ID"), receipt ? QStringLiteral("收款单") : QStringLiteral("付款单"));
    }
    {
        database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, YYSH, SH, ZJRQ, GHRQ) "
                                       "VALUES (?, '2026-12-13', 'T', 'F', '2026-12-20', '2026-12-22')"),
                        {kNumber});
        database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SL) VALUES (?, 'HS01', 1)"), {kNumber});
        const BookingQuery query{QStringLiteral("HS01"), QDate(2026, 12, 21), QDate(2026, 12, 21), QString()};
        const QList<QVariantMap> rows = Bookings(database(), query);
        ASSERT_EQ(rows.size(), 1);
        ShowClashList(query, rows);
        TFormCZDTX* clashes = ClashListWindow();
        ASSERT_NE(clashes, nullptr);
        expectWhole(*clashes->grid(), QStringLiteral("ID"), QStringLiteral("商品已出租提示框"));
        delete clashes;
    }
}

}  // namespace zq::test

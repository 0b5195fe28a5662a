// The pickers and match lists show the goods' deposit, rent and prices as every other
// money figure: two places ("1280.00" beside a cost of "100.00").
#include "picker_tags.h"
#include "ui/data_grid.h"
#include "windows/txspx.h"
#include "windows/txspxxs.h"
#include "windows/txzsp_xs.h"

#include "support/fake_dialogs.h"
#include "support/test_env.h"

namespace zq {
namespace {

// Stores one good and one stock row. Values such as 999.9 and 1280 have fewer than two decimals,
// so the expected texts show that each view pads them.
class PickerMoneyColumnsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, JJ, LSJ, SJ1, YJ, ZJ) VALUES "
                                       "('A1', '白纱', 'bs', 600, 1280, 999.9, 2000, 800)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, CBJJ, KCJE) VALUES "
                                       "('A1', '白', 'M', 2, 100, 200)"));
    }
    // What the first row shows in each of the fields, joined by "|".
    static std::string shown(QWidget& w, const QStringList& fields)
    {
        // All three views are expected to hold their grid under the name DBGridEh1; the texts come
        // from row 0 in display form.
        DataGrid* grid = w.findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
        QStringList texts;
        for (const QString& f : fields)
            texts << grid->model()->index(0, grid->columnOf(f)).data(Qt::DisplayRole).toString();
        return texts.join(QLatin1Char('|')).toStdString();
    }

    // Fake dialogs for the fixture, so no real dialog can block the test.
    test::FakeDialogs dialogs;
};

TEST_F(PickerMoneyColumnsTest, DepositRentAndPricesShowTwoPlaces)
{
    const QStringList stockFields{QStringLiteral("YJ"), QStringLiteral("ZJ"), QStringLiteral("LSJ"), QStringLiteral("SJ1")};
    {
        SCOPED_TRACE("商品选择 (stock)");
        TXZSP_XS picker;
        // The tag is set before the chooser is shown, and the cost CBJJ is checked beside the
        // prices.
        picker.chooser()->setTag(QStringLiteral("txsd"));
        picker.chooser()->showModeless();
        EXPECT_EQ(shown(picker, stockFields + QStringList{QStringLiteral("CBJJ")}), "2000.00|800.00|1280.00|999.90|100.00");
    }
    {
        SCOPED_TRACE("stock match list");
        Txspxxs list;
        // The appended AND needs StockRowSelect to end in a condition it can extend, with k as the
        // alias of the stock table.
        list.setQuery(StockRowSelect() + QStringLiteral(" AND (k.SPBM = ?)"), {QStringLiteral("A1")});
        EXPECT_EQ(shown(list, stockFields), "2000.00|800.00|1280.00|999.90");
    }
    {
        SCOPED_TRACE("goods match list");
        Txspx list;
        list.setQuery(QStringLiteral("SELECT * FROM bm_sp WHERE BM = ?"), {QStringLiteral("A1")});
        EXPECT_EQ(shown(list, {QStringLiteral("JJ"), QStringLiteral("LSJ"), QStringLiteral("SJ1")}), "600.00|1280.00|999.90");
    }
}

}  // namespace
}  // namespace zq

// A report field's width is how wide it shows, never a cut of its value: a code, a
// barcode, a name or a number comes out whole in the grid, the print and the export
// of every statistics window.
#include "data_module.h"
#include "office/workbook_reader.h"
#include "office/xlsx_writer.h"
#include "report/report_output.h"
#include "report_table.h"
#include "rights.h"
#include "support/background_wait.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "table_print.h"
#include "ui/data_grid.h"
#include "windows/tbbczghtj.h"
#include "windows/tbbkcdtbhz.h"
#include "windows/tbbkchz.h"
#include "windows/tbblsz.h"
#include "windows/tbbxsdhz.h"
#include "windows/tbbxsdmxtj.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QTableView>

#include <functional>

namespace zq::test {

namespace {

const QString kBarcode = QStringLiteral("6900000003725");

class ReportValuesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = 'QX-10,18,' WHERE BM = '000'"));
        ReloadSqlQx();
    }
    // Every cell of the workbook's rows below the title and labels, as read back.
    static QStringList workbookCells(const QString& path)
    {
        QStringList cells;
        const QList<QVariantList> rows = ReadWorkbookSheet(path);
        for (int r = 2; r < rows.size(); ++r)
            for (const QVariant& cell : rows[r])
                cells << cell.toString();
        return cells;
    }
    FakeDialogs dialogs;
    report::RecordingReportOutput output;
};

// A long value for a text field: longer than any declared width, with a barcode in it
// and Chinese characters that a byte-width cut would split.
QString LongValue(const ReportTableField& field)
{
    return field.name + QLatin1Char('-') + kBarcode + QStringLiteral("-婚纱礼服").repeated(12);
}

}  // namespace

TEST_F(ReportValuesTest, EveryReportFieldKeepsALongValueWholeInGridPrintAndExport)
{
    // Each statistics window with the table its grid, print and export use.
    struct Report {
        const char* name;
        std::function<std::unique_ptr<QWidget>(const ReportTable*&)> open;
    };
    const Report reports[] = {
        {"商品销售排行", [](const ReportTable*& t) { auto w = std::make_unique<Tbbxsdmxtj>(); t = w->ClientDataSet1; return std::unique_ptr<QWidget>(std::move(w)); }},
        {"出租情况汇总表", [](const ReportTable*& t) { auto w = std::make_unique<Tbbczghtj>(); t = w->ClientDataSet1; return std::unique_ptr<QWidget>(std::move(w)); }},
        {"库存变动汇总", [](const ReportTable*& t) { auto w = std::make_unique<TBBKCHZ>(); t = w->ClientDataSet1; return std::unique_ptr<QWidget>(std::move(w)); }},
        {"库存分类汇总", [](const ReportTable*& t) { auto w = std::make_unique<TBBKCDTBHZ>(); t = w->ClientDataSet1; return std::unique_ptr<QWidget>(std::move(w)); }},
        {"流水账查询", [](const ReportTable*& t) { auto w = std::make_unique<Tbblsz>(); t = w->ClientDataSet1; return std::unique_ptr<QWidget>(std::move(w)); }},
        {"销售业绩汇总表", [](const ReportTable*& t) { auto w = std::make_unique<Tbbxsdhz>(); t = w->ADOQuery1; return std::unique_ptr<QWidget>(std::move(w)); }},
    };
    int checked = 0;
    for (const Report& report : reports) {
        SCOPED_TRACE(report.name);
        const ReportTable* shown = nullptr;
        const std::unique_ptr<QWidget> window = report.open(shown);
        ASSERT_NE(shown, nullptr);
        ReportTable table(shown->fields());
        QVariantList row;
        for (const ReportTableField& f : table.fields())
            if (f.kind == ReportFieldKind::Text)
                row << LongValue(f);
            else if (f.kind == ReportFieldKind::Float || f.kind == ReportFieldKind::Integer)
                row << 1234567.5;
            else
                row << QStringLiteral("2026-12-13");  // a date
        table.append(row);

        const report::DataSetPtr data = table.dataSet();
        const QString path = home->file(QStringLiteral("whole.xlsx"));
        QString error;
        ASSERT_TRUE(office::WriteTableXlsx(path, *data, {QString::fromUtf8(report.name)}, &error)) << error.toStdString();
        const QStringList exported = workbookCells(path);
        const QString printed =
            LayoutTablePrint(QString::fromUtf8(report.name), {}, {}, *data, 9, true).pages[0].texts().join(QLatin1Char('|'));
        for (const ReportTableField& f : table.fields()) {
            if (f.kind != ReportFieldKind::Text)
                continue;
            SCOPED_TRACE(f.name.toStdString());
            const QString whole = LongValue(f);
            EXPECT_EQ(table.value(0, f.name).toString(), whole);
            EXPECT_EQ(table.recordSet()->value(0, f.name).toString(), whole);  // what the grid shows
            EXPECT_EQ(data->value(0, f.name).toString(), whole);               // what print and export take
            EXPECT_TRUE(exported.contains(whole));
            EXPECT_TRUE(printed.contains(whole)) << printed.toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, 20);
}

// The ranking as the owner meets it: a barcode of thirteen digits and a long code come
// out whole on screen (the column wide enough for the barcode), in print and in the export.
TEST_F(ReportValuesTest, TheSalesRankingShowsPrintsAndExportsWholeBarcodes)
{
    const QString code = QStringLiteral("HS2026-000123456");
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH) VALUES ('2026011000100001', '2026-01-10', 'T')"));
    database().exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, TXM, XH, DW, SL, JE, ML) "
                                   "VALUES ('2026011000100001', ?, '婚纱', ?, '', '件', 1, 2000, 800)"),
                    {code, kBarcode});
    Tbbxsdmxtj w;
    w.resize(1200, 600);
    w.show();
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    clickAndWait(w, QStringLiteral("SpeedButton1"));
    ASSERT_EQ(w.ClientDataSet1->rowCount(), 1);

    QTableView* view = w.DBGridEh1->view();
    const int barcodeColumn = w.DBGridEh1->columnOf(QStringLiteral("TXM"));
    const int codeColumn = w.DBGridEh1->columnOf(QStringLiteral("SPBM"));
    EXPECT_EQ(view->model()->index(0, barcodeColumn).data().toString(), kBarcode);
    EXPECT_EQ(view->model()->index(0, codeColumn).data().toString(), code);
    EXPECT_GE(view->columnWidth(barcodeColumn), QFontMetrics(view->font()).horizontalAdvance(kBarcode) + 8);

    click(w, QStringLiteral("SpeedButton3"));
    ASSERT_EQ(output.entries.size(), 1);
    const QStringList printed = output.entries[0].doc.pages[0].texts();
    EXPECT_TRUE(printed.contains(kBarcode)) << printed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(printed.contains(code));

    const QString file = home->file(QStringLiteral("排行.xlsx"));
    dialogs.answerFile(file);
    click(w, QStringLiteral("SpeedButton4"));
    const QStringList exported = workbookCells(file);
    EXPECT_TRUE(exported.contains(kBarcode)) << exported.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(exported.contains(code));
}

}  // namespace zq::test

// The plain table print and the Excel export of any list.
#include "office/xlsx_writer.h"
#include "report/report_output.h"
#include "report/report_renderer.h"

#include <QProcess>
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"
#include "table_print.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>

namespace zq::test {

using namespace zq::report;

namespace {

// 3 visible and 2 hidden fields (cost and profit hidden from an operator without the right).
std::shared_ptr<MemoryDataSet> salesList(int rows)
{
    // Builds five fields in a fixed order. The second and fourth are flagged hidden, so the prints
    // and exports below show only the 单号, 日期 and 金额(元) columns. Row i gets the code XS plus i
    // padded to four digits, a day of i % 28 + 1, the fixed hidden values 99.99 and 77.77, and an
    // amount of 10.5 × i; row 60, for example, has 630.00.
    auto ds = std::make_shared<MemoryDataSet>();
    ds->addField({QStringLiteral("DJH"), QStringLiteral("单号"), FieldType::Text, true, {}});
    ds->addField({QStringLiteral("CBJ"), QStringLiteral("成本价"), FieldType::Float, false, {}});
    ds->addField({QStringLiteral("RQ"), QStringLiteral("日期"), FieldType::Date, true, {}});
    ds->addField({QStringLiteral("ML"), QStringLiteral("毛利"), FieldType::Float, false, {}});
    ds->addField({QStringLiteral("JE"), QStringLiteral("金额(元)"), FieldType::Float, true, QStringLiteral("#0.00")});
    // With rows = 0 the loop adds nothing and the list has fields only, which is what the
    // empty-list test relies on.
    for (int i = 1; i <= rows; ++i)
        ds->addRow({QStringLiteral("XS%1").arg(i, 4, 10, QLatin1Char('0')), 99.99, QStringLiteral("2026-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                    77.77, 10.5 * i});
    return ds;
}

class TablePrintTest : public DbTest {
protected:
    // Rewrites the rights text of the operator with code '000'. Only the variant containing 18
    // lets ExportDataSetToExcel go ahead, as the refusal test shows.
    void grantExport(bool yes)
    {
        database().exec(QStringLiteral("UPDATE bm_yg SET QXQT = ? WHERE BM = '000'"),
                        {yes ? QStringLiteral("QX-10,18,") : QStringLiteral("QX-10,")});
    }
    // Stands in for the file and message dialogs: a test queues the path a save or folder dialog
    // returns, then reads back what was shown.
    FakeDialogs dialogs;
};

}  // namespace

TEST_F(TablePrintTest, TableFlowsOverLandscapePagesWithTitleLabelsAndPageNumbers)
{
    // Catches what PrintDataSetAsTable sends out, so the layout can be checked page by page
    // without a printer.
    RecordingReportOutput output;
    const auto data = salesList(60);
    // Passing true here gives landscape pages of 297 × 210. Sixty rows do not fit on one such
    // page, so the table has to flow on to a second page at least.
    PrintDataSetAsTable(QStringLiteral("销售单查询"), {}, {}, *data, 9, true, 0, 0);
    ASSERT_EQ(output.entries.size(), 1);
    const ReportDocument& doc = output.entries[0].doc;
    EXPECT_FALSE(output.entries[0].direct);
    EXPECT_EQ(output.entries[0].caption, QStringLiteral("销售单查询"));
    EXPECT_EQ(doc.pageSize, QSizeF(297, 210));
    ASSERT_GE(doc.pageCount(), 2);
    const QStringList p1 = doc.pages[0].texts();
    EXPECT_EQ(p1.first(), QStringLiteral("销售单查询"));
    // The labels follow the title in field order, with the two hidden fields skipped. The hidden
    // cost value is not printed either.
    EXPECT_EQ(p1.mid(1, 3), (QStringList{QStringLiteral("单号"), QStringLiteral("日期"), QStringLiteral("金额(元)")}));
    EXPECT_FALSE(p1.contains(QStringLiteral("成本价")));
    EXPECT_FALSE(p1.contains(QStringLiteral("99.99")));
    EXPECT_TRUE(p1.contains(QStringLiteral("XS0001")));
    // The amount of row 1, 10.5, goes through its #0.00 format and prints as 10.50.
    EXPECT_TRUE(p1.contains(QStringLiteral("10.50")));
    EXPECT_EQ(p1.last(), QStringLiteral("第1页"));
    const QStringList p2 = doc.pages[1].texts();
    // On later pages the page's texts start directly with the labels.
    EXPECT_EQ(p2.first(), QStringLiteral("单号"));  // the labels again, the title not
    EXPECT_EQ(p2.last(), QStringLiteral("第2页"));
    int rows = 0;
    for (const ReportPage& p : doc.pages)
        rows += int(p.texts().filter(QRegularExpression(QStringLiteral("^XS\\d{4}$"))).size());
    EXPECT_EQ(rows, 60);
    // Every body cell is framed on all four sides.
    for (const DrawnItem& i : doc.pages[0].items)
        if (i.text == QLatin1String("XS0001")) {
            EXPECT_TRUE(i.frame.left && i.frame.top && i.frame.right && i.frame.bottom);
        }
}

TEST_F(TablePrintTest, HeaderFooterAlignmentAndPortrait)
{
    struct Case {
        QString header, footer;
        int headerAlign;
        Qt::Alignment expected;
        QString footerText;
    };
    // Header alignment 0 and 1 both come out centred and 2 comes out right. A footer text is put
    // before the page number with four spaces between them.
    const Case cases[] = {
        {QStringLiteral("2026-01-01 至 2026-01-31"), {}, 0, Qt::AlignHCenter, QStringLiteral("第1页")},
        {QStringLiteral("操作员：sa"), QStringLiteral("美丽婚纱店"), 1, Qt::AlignHCenter, QStringLiteral("美丽婚纱店    第1页")},
        {QStringLiteral("右边"), {}, 2, Qt::AlignRight, QStringLiteral("第1页")},
    };
    for (const Case& c : cases) {
        // With false and only three narrow columns the layout keeps portrait paper.
        const ReportDocument doc = LayoutTablePrint(QStringLiteral("商品目录"), c.header, c.footer, *salesList(3), 9, false, 2, c.headerAlign);
        EXPECT_EQ(doc.pageSize, QSizeF(210, 297));
        const QList<DrawnItem>& items = doc.pages[0].items;
        EXPECT_EQ(items[0].align & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);  // the title, whatever is asked
        EXPECT_EQ(items[1].text, c.header);
        EXPECT_EQ(items[1].align & Qt::AlignHorizontal_Mask, c.expected);
        EXPECT_EQ(doc.pages[0].texts().last(), c.footerText);
    }
}

TEST_F(TablePrintTest, PdfOfTheTableHoldsLabelsRowsAndPageNumbers)
{
    const QString path = home->file(QStringLiteral("table.pdf"));
    QString error;
    // The layout goes straight to a PDF, with the last two layout arguments left at their
    // defaults.
    ASSERT_TRUE(WritePdf(LayoutTablePrint(QStringLiteral("销售单查询"), QStringLiteral("2026年1月"), {}, *salesList(60), 9, true), path, &error));
    QProcess p;
    // The external pdftotext tool turns the PDF back into text on standard output ("-"), so the
    // check sees what a reader of the file would see. The tool has to be installed for the test to
    // pass.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // XS0060 and 630.00 belong to the last row, so they show the rows on the later page reached
    // the file. Both page numbers must be there too.
    for (const char* s : {"销售单查询", "2026年1月", "单号", "金额(元)", "XS0060", "630.00", "第1页", "第2页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(text.contains(QStringLiteral("成本价")));
}

TEST_F(TablePrintTest, WideTableTurnsToLandscapeAndLongTextWraps)
{
    auto wide = std::make_shared<MemoryDataSet>();
    // Eight text columns with long labels and one twenty-character cell are too wide for portrait,
    // so even with false the layout turns landscape. The two-row sales list stays portrait.
    for (int c = 0; c < 8; ++c)
        wide->addField({QStringLiteral("F%1").arg(c), QStringLiteral("很长的列标题%1").arg(c), FieldType::Text, true, {}});
    wide->addRow({QStringLiteral("一二三四五六七八九十一二三四五六七八九十")});
    EXPECT_EQ(LayoutTablePrint(QStringLiteral("宽表"), {}, {}, *wide, 9, false).pageSize, QSizeF(297, 210));
    EXPECT_EQ(LayoutTablePrint(QStringLiteral("窄表"), {}, {}, *salesList(2), 9, false).pageSize, QSizeF(210, 297));

    // A text longer than the page is wide wraps inside its cell; the row grows.
    auto one = std::make_shared<MemoryDataSet>();
    one->addField({QStringLiteral("BZ"), QStringLiteral("备注"), FieldType::Text, true, {}});
    // One cell of 200 characters, far wider than the page.
    one->addRow({QString(200, QChar(u'婚'))});
    const ReportDocument doc = LayoutTablePrint(QStringLiteral("长文本"), {}, {}, *one, 9, true);
    for (const DrawnItem& i : doc.pages[0].items)
        if (i.text.startsWith(QChar(u'婚'))) {
            // The cell's right edge stays within 287, the 297 landscape width less 10. Its height
            // goes past 12, so the text took more than one line.
            EXPECT_LE(i.rect.right(), 297 - 10 + 1e-9);
            EXPECT_GT(i.rect.height(), 12);
        }
}

// A table a little too wide for portrait paper: the remark column gives up its room, the
// document numbers, short names and amounts keep theirs and stay on one line.
TEST_F(TablePrintTest, SqueezedTableNarrowsTheWrappingColumnsFirst)
{
    // Four columns: a long document code, a short name, an amount, and a long remark that can
    // wrap.
    auto list = std::make_shared<MemoryDataSet>();
    list->addField({QStringLiteral("DJH"), QStringLiteral("单号"), FieldType::Text, true, {}});
    list->addField({QStringLiteral("KHMC"), QStringLiteral("客户"), FieldType::Text, true, {}});
    list->addField({QStringLiteral("ZJE"), QStringLiteral("总金额"), FieldType::Float, true, QStringLiteral("#0.00")});
    list->addField({QStringLiteral("BZ"), QStringLiteral("备注"), FieldType::Text, true, {}});
    list->addRow({QStringLiteral("XS20260115001"), QStringLiteral("普通客户"), 123456.5,
                  QStringLiteral("婚纱需提前三天熨烫，客户要求裙摆加长五厘米，腰身收窄两厘米，婚礼前一天送到")});
    const ReportDocument doc = LayoutTablePrint(QStringLiteral("销售出库单查询"), {}, {}, *list, 9, false);
    ASSERT_EQ(doc.pageSize, QSizeF(210, 297));  // within the fifth: stays portrait
    QHash<QString, DrawnItem> cells;
    for (const DrawnItem& i : doc.pages[0].items)
        cells.insert(i.text.left(4), i);
    ASSERT_TRUE(cells.contains(QStringLiteral("婚纱需提")));
    const DrawnItem remark = cells.value(QStringLiteral("婚纱需提"));
    // The remark ends within 200, the portrait width 210 less 10.
    EXPECT_LE(remark.rect.right(), 200 + 1e-9);
    EXPECT_GT(remark.rect.height(), 6.5);  // wrapped: the row grew
    for (const QString& key : {QStringLiteral("XS20"), QStringLiteral("普通客户"), QStringLiteral("1234")}) {
        const DrawnItem cell = cells.value(key);
        // The font size is converted from points to millimetres (× 25.4 / 72) and scaled by 100,
        // so QFontMetricsF measures at fine precision. Dividing the advance by 100 brings it back
        // to millimetres. Each of the three kept cells must hold its text on one line with 1.2 to
        // spare.
        const QFontMetricsF fm(report::ReportFont(cell.fontFamily, qRound(cell.fontSize * 25.4 / 72.0 * 100), false, false));
        EXPECT_LE(fm.horizontalAdvance(cell.text) / 100, cell.rect.width() - 1.2) << key.toStdString();
    }
}

TEST_F(TablePrintTest, EmptyListPrintsTitleAndLabels)
{
    // Zero rows still give exactly one page. Its texts, in order, are the title, the three visible
    // labels and the page number, with no body cells.
    const ReportDocument doc = LayoutTablePrint(QStringLiteral("空表"), {}, {}, *salesList(0), 9, true);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].texts(), (QStringList{QStringLiteral("空表"), QStringLiteral("单号"), QStringLiteral("日期"),
                                                 QStringLiteral("金额(元)"), QStringLiteral("第1页")}));
}

TEST_F(TablePrintTest, ExportWritesTheWorkbookLayout)
{
    grantExport(true);
    const QString path = home->file(QStringLiteral("销售单查询.xlsx"));
    // The save dialog answers a name without an extension. The export adds .xlsx and returns the
    // full path it wrote.
    dialogs.answerFile(home->file(QStringLiteral("销售单查询")));  // the extension is added
    const QString written = ExportDataSetToExcel(*salesList(10), QStringLiteral("销售单查询"));
    EXPECT_EQ(written, path);
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, QStringLiteral("saveFile"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("另存为"));

    // The workbook is a zip file; its shared strings, first sheet and styles are read back as XML
    // text.
    const QString strings = QString::fromUtf8(zipEntry(path, "xl/sharedStrings.xml"));
    const QString sheet = QString::fromUtf8(zipEntry(path, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(zipEntry(path, "xl/styles.xml"));
    for (const char* s : {"销售单查询", "单号", "日期", "金额(元)", "XS0001", "XS0010"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(strings.contains(QStringLiteral("成本价")));
    EXPECT_FALSE(strings.contains(QStringLiteral("毛利")));
    // The title sits in row 1, merged over the visible columns A to C. Row 2 holds the labels and
    // rows 3 to 12 hold the ten records, so C12 exists and A13 does not. No D column appears
    // because the hidden fields are left out.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:C1\"/>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"C12\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A13\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"D2\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>105</v>")));  // 10.5 * 10 as a number
    // The date is written as a number cell rather than as text. The check accepts either of two
    // neighbouring serial values.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>46024</v>")) || sheet.contains(QStringLiteral("<v>46025</v>")));
    // Each kind of field has its own number format: the date, the two-decimal amount, and text
    // ("@").
    for (const char* f : {"yyyy-mm-dd", "0.00", "@"})
        EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"%1\"").arg(QString::fromUtf8(f)))) << f;
    // The title font, its size of 18 and the thin cell borders all appear in the styles.
    EXPECT_TRUE(styles.contains(QStringLiteral("黑体")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<sz val=\"18\"/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("style=\"thin\"")));
    // No hidden .xlsx file is left in the folder after the write.
    EXPECT_TRUE(QDir(home->path()).entryList(QStringList{QStringLiteral(".*.xlsx")}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(TablePrintTest, ExportFormatsByTypeAndEmptyList)
{
    auto ds = std::make_shared<MemoryDataSet>();
    ds->addField({QStringLiteral("SL"), QStringLiteral("数量"), FieldType::Integer, true, {}});
    ds->addField({QStringLiteral("SJ"), QStringLiteral("时间"), FieldType::Time, true, {}});
    ds->addField({QStringLiteral("X"), QStringLiteral("其他"), FieldType::Other, true, {}});
    // Integer fields get the format "0_ " and Other fields get none at all.
    EXPECT_EQ(office::XlsxNumberFormat(FieldType::Integer), QStringLiteral("0_ "));
    EXPECT_EQ(office::XlsxNumberFormat(FieldType::Other), QString());
    const QString path = home->file(QStringLiteral("empty.xlsx"));
    const office::XlsxTable table{QStringLiteral("空"), QStringLiteral("黑体"), 18, QStringLiteral("Sheet1")};
    QString error;
    ASSERT_TRUE(office::WriteTableXlsx(path, *ds, table, &error));
    QString sheet = QString::fromUtf8(zipEntry(path, "xl/worksheets/sheet1.xml"));
    // With no rows the sheet still has the title and the label row, which reaches column C for the
    // three fields. Row 3 is empty.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"C2\"")));  // labels (with their borders)
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A3\"")));

    ds->addRow({3, QStringLiteral("10:20:30"), QStringLiteral("?")});
    ASSERT_TRUE(office::WriteTableXlsx(path, *ds, table, &error));  // replaces the file
    sheet = QString::fromUtf8(zipEntry(path, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(zipEntry(path, "xl/styles.xml"));
    // The integer 3 is stored as a plain number value and styled with the integer format.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>3</v>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0_ \"")));
}

TEST_F(TablePrintTest, ExportIsRefusedWithoutRight18EvenForTheAdministrator)
{
    // Without 18 in the rights text even operator '000' is refused. Nothing is returned, and the
    // only message shown is the refusal.
    grantExport(false);
    EXPECT_TRUE(ExportDataSetToExcel(*salesList(2), QStringLiteral("销售单查询")).isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("您没有导出权！")});
}

TEST_F(TablePrintTest, CancelledOrUnwritableExportLeavesNoFile)
{
    grantExport(true);
    // An empty answer means the dialog was cancelled: no file is written and no message follows
    // the one dialog.
    dialogs.answerFile(QString());
    EXPECT_TRUE(ExportDataSetToExcel(*salesList(2), QStringLiteral("x")).isEmpty());
    EXPECT_EQ(dialogs.shown().size(), 1);

    dialogs.clear();
    // A path inside a folder that does not exist fails, and the message names the file.
    dialogs.answerFile(home->file(QStringLiteral("no/such/folder/out.xlsx")));
    EXPECT_TRUE(ExportDataSetToExcel(*salesList(2), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("out.xlsx")));

    const QString folder = home->file(QStringLiteral("locked"));
    QDir().mkpath(folder);
    // The folder is given read and search rights only, with no write right.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString target = folder + QStringLiteral("/out.xlsx");
    // If writing still works, as it does for a user who can write anywhere, the check would mean
    // nothing. So the probe file is removed, the rights are restored and the test is skipped.
    if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running as a user that writes anywhere";
    }
    dialogs.clear();
    dialogs.answerFile(target);
    EXPECT_TRUE(ExportDataSetToExcel(*salesList(2), QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(dialogs.lastText().contains(target)) << dialogs.lastText().toStdString();
    // Not even a temporary or hidden file is left in the locked folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The write right is restored so that removing the folder later is not blocked.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

}

}  // namespace zq::test

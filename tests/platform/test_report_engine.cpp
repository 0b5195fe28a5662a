// The banded report engine: expressions and formats, the template file, page layout,
// PDF output.
#include "db/database.h"
#include "report/barcode.h"
#include "report/report_engine.h"
#include "report/report_expression.h"
#include "report/report_preview.h"
#include "report/report_renderer.h"
#include "support/fake_dialogs.h"
#include "report/report_template.h"
#include "report/view_dataset.h"

#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zq::test {

using namespace zq::report;

namespace {

// A value source backed by a hash. A name is found only when the hash holds it. The aggregate call
// returns "function:argument" instead of computing anything, so a test can see how a bracket was
// routed.
struct MapSource : ValueSource {
    QHash<QString, QVariant> values;
    QVariant lookup(const QString& name, bool* found) const override
    {
        *found = values.contains(name);
        return values.value(name);
    }
    QVariant aggregate(const QString& f, const QString& a) const override { return f + QLatin1Char(':') + a; }
};

// Builds a text object from its text, its box in millimetres and an optional format string. All
// other properties keep their defaults.
ReportObject text(const QString& t, QRectF r, const QString& format = {})
{
    ReportObject o;
    o.text = t;
    o.rect = r;
    o.format = format;
    return o;
}

// Master rows for the list tests. Row i has SL = i and JE = 0.1 × i, so any page's JE total is
// easy to work out.
std::shared_ptr<MemoryDataSet> lines(int n)
{
    auto ds = std::make_shared<MemoryDataSet>();
    ds->addField({QStringLiteral("SPMC"), QStringLiteral("商品名称"), FieldType::Text, true, {}});
    ds->addField({QStringLiteral("SL"), QStringLiteral("数量"), FieldType::Integer, true, {}});
    ds->addField({QStringLiteral("JE"), QStringLiteral("金额"), FieldType::Float, true, {}});
    for (int i = 1; i <= n; ++i)
        ds->addRow({QStringLiteral("婚纱%1").arg(i), i, 0.1 * i});
    return ds;
}

// Title 20, page header 8, column header 8, rows 6, master footer 8, page footer 8 (mm).
ReportTemplate listTemplate()
{
    ReportTemplate t;
    t.name = QStringLiteral("测试清单");
    Band& title = t.ensureBand(BandType::ReportTitle, 20);
    // [BM_GSXX.MC] reads field MC of a named data set, here the one-row company set added in
    // listContext.
    title.objects << text(QStringLiteral("[BM_GSXX.MC]销售清单"), QRectF(0, 0, 190, 12));
    t.ensureBand(BandType::PageHeader, 8).objects << text(QStringLiteral("页眉 [KSRQ|yyyy年m月d日]"), QRectF(0, 0, 190, 8));
    t.ensureBand(BandType::ColumnHeader, 8).objects << text(QStringLiteral("商品名称"), QRectF(0, 0, 60, 8))
                                                    << text(QStringLiteral("金额"), QRectF(60, 0, 30, 8));
    Band& data = t.ensureBand(BandType::MasterData, 6);
    data.objects << text(QStringLiteral("[LINE#]. [SPMC]"), QRectF(0, 0, 60, 6))
                 << text(QStringLiteral("[JE]"), QRectF(60, 0, 30, 6), QStringLiteral("#0.00"))
                 << text(QStringLiteral("[NOSUCHFIELD]"), QRectF(90, 0, 30, 6));
    t.ensureBand(BandType::MasterFooter, 8).objects << text(QStringLiteral("合计：[SUM(JE)|#0.00] 共[COUNT()]行"), QRectF(0, 0, 190, 8));
    t.ensureBand(BandType::PageFooter, 8).objects << text(QStringLiteral("本页[SUM(JE)|#0.00] 第[PAGE#]页 共[TOTALPAGES]页"), QRectF(0, 0, 190, 8));
    return t;
}

ReportContext listContext(int rows)
{
    ReportContext c;
    c.setMaster(lines(rows), QStringLiteral("MX"));
    auto company = std::make_shared<MemoryDataSet>();
    company->addField({QStringLiteral("MC"), {}, FieldType::Text, true, {}});
    company->addRow({QStringLiteral("美丽婚纱店")});
    c.addDataSet(QStringLiteral("BM_GSXX"), company);
    // The variable is stored in lower case while the template writes [KSRQ]. The expected page
    // header shows the date, so variable names are matched without regard to case.
    c.setVariable(QStringLiteral("ksrq"), QDate(2026, 3, 5));
    return c;
}

// Runs the external pdftotext tool with -layout and reads its standard output. An empty string
// comes back if the tool has not finished within 30 seconds.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(ReportFormat, NumbersDatesAndPlainValues)
{
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {12.5, "#0.00", "12.50"},
        {2.675, "#0.00", "2.68"},  // half up on the decimal, not the binary value
        {-0.004, "#0.00", "0.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.5, "#.##", ".5"},
        {3.0, "0", "3"},
        {7.25, "0.00元", "7.25元"},
        {QStringLiteral("88.1"), "#0.00", "88.10"},
        {QStringLiteral("abc"), "#0.00", "abc"},
        {12.5, "", "12.5"},
        {100.0, "", "100"},
        {0.1 + 0.2, "", "0.30000000000000004"},
        {QDate(2026, 1, 5), "yyyy-mm-dd", "2026-01-05"},
        {QDate(2026, 1, 5), "yyyy年m月d日", "2026年1月5日"},
        {QStringLiteral("2026-01-05 08:07:09"), "yyyy.mm.dd hh:nn:ss", "2026.01.05 08:07:09"},
        {QStringLiteral("2026-01-05 08:07:09"), "hh:mm", "08:07"},
        {QDate(2026, 1, 5), "", "2026-01-05"},
        {QVariant(), "#0.00", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " / " << c.format;
}

TEST(ReportFormat, ExpressionsInBrackets)
{
    MapSource src;
    src.values = {{QStringLiteral("A"), 2.5}, {QStringLiteral("B"), 4}, {QStringLiteral("NAME"), QStringLiteral("张三")},
                  {QStringLiteral("X"), 0.1}, {QStringLiteral("Y"), 0.2}};
    struct Case {
        const char* text;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"[A]*[B]=[A*B]", "", "2.5*4=10"},
        {"[(A+B)*2|#0.00]", "", "13.00"},
        {"[X+Y]", "", "0.3"},  // sums are exact
        {"客户：[NAME]", "", "客户：张三"},
        {"[NAME+'先生']", "", "张三先生"},
        {"[MISSING]|[A]", "", "|2.5"},
        {"[A", "", "[A"},
        {"[A+]", "", ""},  // a syntax error prints nothing
        {"[A]", "#0.00", "2.50"},
        {"[SUM(JE)]", "", "SUM:JE"},
        {"[FORMATFLOAT('0.000', A)]", "", "2.500"},
        {"[A/0]", "", ""},
        {"[-A+1]", "", "-1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandText(QString::fromUtf8(c.text), QString::fromUtf8(c.format), src), QString::fromUtf8(c.expected)) << c.text;
    // Only the expression part of each bracket is returned; the part after "|" is dropped. So
    // [JE|#0.00] gives "JE".
    EXPECT_EQ(BracketExpressions(QStringLiteral("第[PAGE#]页 [JE|#0.00]")), (QStringList{QStringLiteral("PAGE#"), QStringLiteral("JE")}));
}

TEST(ReportFormat, ExactSumOfMoney)
{
    ExactSum s;
    for (int i = 0; i < 10; ++i)
        s.add(0.1);
    // Ten doubles of 0.1 plus the text "0.05" make exactly 1.05. The null and the non-numeric text
    // add nothing and are not counted, so the count is 11.
    s.add(QStringLiteral("0.05"));
    s.add(QVariant());
    s.add(QStringLiteral("x"));
    EXPECT_EQ(s.value(), 1.05);
    EXPECT_EQ(s.count(), 11);
}

TEST(ReportTemplateFile, XmlRoundTripKeepsEveryObject)
{
    ReportTemplate t = listTemplate();
    t.page.setPaper(QStringLiteral("A5"));
    t.page.landscape = true;
    t.page.marginLeft = 7.5;
    ReportObject line;
    line.kind = ObjectKind::Line;
    // Built from two corners, this rect has width -190. The round trip must keep the line's
    // direction, not a normalised box.
    line.rect = QRectF(QPointF(190, 0), QPointF(0, 5));
    line.lineWidth = 0.5;
    ReportObject rect;
    rect.kind = ObjectKind::Rect;
    rect.rect = QRectF(1, 1, 30, 10);
    rect.fill = QColor(QStringLiteral("#c0c0c0"));
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.rect = QRectF(2, 2, 20, 20);
    pic.text = QStringLiteral("log.jpg");
    pic.keepAspect = false;
    ReportObject bar;
    bar.kind = ObjectKind::Barcode;
    bar.rect = QRectF(0, 0, 40, 15);
    bar.text = QStringLiteral("[TXM]");
    bar.barcodeType = QStringLiteral("EAN13");
    bar.showText = false;
    // The text holds XML special characters and quotes, so saving must escape them for the file to
    // read back equal.
    ReportObject styled = text(QStringLiteral("<&>\"引号\""), QRectF(0.25, 1, 50, 6), QStringLiteral("#0.00"));
    styled.bold = styled.italic = styled.underline = styled.wordWrap = true;
    styled.align = Qt::AlignRight | Qt::AlignBottom;
    styled.frame = {true, false, true, true, 0.3};
    styled.fontFamily = QStringLiteral("黑体");
    styled.fontSize = 15;
    styled.color = QColor(Qt::red);
    t.band(BandType::ReportTitle)->objects << line << rect << pic << bar << styled;
    t.band(BandType::PageFooter)->printOnFirstPage = false;
    t.ensureBand(BandType::ReportSummary, 12);

    const ReportTemplate back = TemplateFromXml(TemplateToXml(t), QStringLiteral("x.frf"));
    EXPECT_EQ(back.page, t.page);
    ASSERT_EQ(back.bands.size(), t.bands.size());
    for (const Band& b : t.bands) {
        const Band* other = back.band(b.type);
        ASSERT_TRUE(other);
        ASSERT_EQ(other->objects.size(), b.objects.size());
        for (int i = 0; i < b.objects.size(); ++i)
            EXPECT_TRUE(other->objects[i] == b.objects[i]) << BandTypeName(b.type).toStdString() << " " << i;
        EXPECT_EQ(other->height, b.height);
        EXPECT_EQ(other->printOnFirstPage, b.printOnFirstPage);
    }
    // A5 is 148 × 210 mm, and landscape makes 210 the page width.
    EXPECT_EQ(back.page.pageWidth(), 210);
}

TEST(ReportTemplateFile, UnreadableFilesNameTheFile)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content;
        const char* expected;
    };
    const Case cases[] = {
        {"销售单.frf", QByteArray("FRF\x01\x02\x00\x10" "binary", 14), "不是本系统的打印格式"},
        {"other.frf", "<?xml version=\"1.0\"?><Report><Band/></Report>", "不是本系统的打印格式"},
        {"broken.frf", "<?xml version=\"1.0\"?>\n<zqreport version=\"1\">\n<band type=\"masterData\" height=\"5\">\n<text x=", "已损坏"},
        {"badnum.frf", "<zqreport><band type=\"masterData\" height=\"abc\"/></zqreport>", "已损坏"},
        {"badband.frf", "<zqreport><band type=\"sideways\" height=\"5\"/></zqreport>", "已损坏"},
        {"empty.frf", "", "是空文件"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        try {
            LoadTemplate(path);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const TemplateError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.name))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
    // A path that does not exist gives its own message, still naming the file.
    try {
        LoadTemplate(dir.filePath(QStringLiteral("缺少.frf")));
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const TemplateError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("缺少.frf")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("不存在")));
    }
}

TEST(ReportTemplateFile, SaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("清单.frf"));
    SaveTemplate(listTemplate(), path);
    EXPECT_EQ(LoadTemplate(path), listTemplate());
    // The folder does not exist, so saving must throw instead of failing silently.
    EXPECT_THROW(SaveTemplate(listTemplate(), dir.filePath(QStringLiteral("no/such/folder/x.frf"))), TemplateError);
}

TEST(ReportLayout, RowsFlowOverPagesWithHeadersFootersAndSums)
{
    // The bottom of the body is 297 - 10 - 8 = 279: page height minus the bottom margin and the
    // page footer. From 46, 233 mm hold 38 rows of 6 mm.
    const ReportDocument doc = LayoutReport(listTemplate(), listContext(45));
    // Page one: body 46..279 mm holds 38 rows of 6 mm; page two: 26..279 holds the rest.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.pageSize, QSizeF(210, 297));
    const QStringList p1 = doc.pages[0].texts();
    const QStringList p2 = doc.pages[1].texts();
    EXPECT_EQ(p1.first(), QStringLiteral("美丽婚纱店销售清单"));
    EXPECT_EQ(p1[1], QStringLiteral("页眉 2026年3月5日"));
    EXPECT_FALSE(p2.contains(QStringLiteral("美丽婚纱店销售清单")));
    EXPECT_EQ(p2.first(), QStringLiteral("页眉 2026年3月5日"));
    EXPECT_EQ(p1.count(QStringLiteral("商品名称")), 1);
    EXPECT_EQ(p2.count(QStringLiteral("商品名称")), 1);
    EXPECT_TRUE(p1.contains(QStringLiteral("38. 婚纱38")));
    EXPECT_FALSE(p1.contains(QStringLiteral("39. 婚纱39")));
    EXPECT_TRUE(p2.contains(QStringLiteral("39. 婚纱39")));
    // "4.50" is JE of row 45, formatted #0.00.
    EXPECT_TRUE(p2.contains(QStringLiteral("4.50")));
    // 0.1 + ... + 3.8 = 74.1 on page one, 0.1 * (39 + ... + 45) = 29.4 on page two; all: 103.5.
    EXPECT_EQ(p1.last(), QStringLiteral("本页74.10 第1页 共2页"));
    EXPECT_EQ(p2.last(), QStringLiteral("本页29.40 第2页 共2页"));
    // The grand total is 0.1 × (1 + ... + 45) = 0.1 × 1035 = 103.5, printed with the row count 45.
    EXPECT_TRUE(p2.contains(QStringLiteral("合计：103.50 共45行")));
    // The page footer sits at the bottom margin, the unknown field prints empty.
    double footerTop = 0;
    for (const DrawnItem& i : doc.pages[1].items)
        if (i.text.startsWith(QStringLiteral("本页")))
            footerTop = i.rect.top();
    EXPECT_DOUBLE_EQ(footerTop, 297 - 10 - 8);
    // NOSUCHFIELD gives one empty text per data row, so page one has 38 of them.
    EXPECT_EQ(p1.count(QString()), 38);
}

TEST(ReportLayout, FooterOnANewPageWhenRowsFillThePage)
{
    // 38 rows fill page one exactly: the master footer moves to page two, which gets the
    // page header but no column header (no rows follow).
    const ReportDocument doc = LayoutReport(listTemplate(), listContext(38));
    ASSERT_EQ(doc.pageCount(), 2);
    const QStringList p2 = doc.pages[1].texts();
    // Page two has no data rows, so its page total is 0.00, while the master footer still totals
    // all 38 rows.
    EXPECT_EQ(p2, (QStringList{QStringLiteral("页眉 2026年3月5日"), QStringLiteral("合计：74.10 共38行"),
                               QStringLiteral("本页0.00 第2页 共2页")}));
}

TEST(ReportLayout, EmptyDataSetAndNoDataSet)
{
    const ReportDocument empty = LayoutReport(listTemplate(), listContext(0));
    ASSERT_EQ(empty.pageCount(), 1);
    // An empty master set still gives one page, with a total of 0.00 and a row count of 0.
    EXPECT_TRUE(empty.pages[0].texts().contains(QStringLiteral("合计：0.00 共0行")));

    // Without a master data set the data band prints once, with variables only.
    ReportTemplate t;
    t.ensureBand(BandType::MasterData, 10).objects << text(QStringLiteral("共收：[JEHJ] [MISSING.FIELD][X]"), QRectF(0, 0, 100, 10));
    ReportContext c;
    c.setVariable(QStringLiteral("JEHJ"), QStringLiteral("1234.5"));
    const ReportDocument doc = LayoutReport(t, c);
    ASSERT_EQ(doc.pageCount(), 1);
    // The missing field and the undefined X print as nothing, leaving only the space written
    // between the brackets.
    EXPECT_EQ(doc.pages[0].texts(), QStringList{QStringLiteral("共收：1234.5 ")});
}

TEST(ReportLayout, LandscapeCustomPaperAndBarcode)
{
    ReportTemplate t;
    t.page.paper = QStringLiteral("Custom");
    t.page.width = 60;
    t.page.height = 40;
    t.page.landscape = true;
    t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 2;
    ReportObject bar;
    bar.kind = ObjectKind::Barcode;
    bar.rect = QRectF(0, 0, 50, 20);
    bar.text = QStringLiteral("[TXM]");
    Band& b = t.ensureBand(BandType::MasterData, 30);
    b.objects << bar;
    auto ds = std::make_shared<MemoryDataSet>();
    ds->addField({QStringLiteral("TXM"), {}, FieldType::Text, true, {}});
    ds->addRow({QStringLiteral("6901234567892")});
    ds->addRow({QString()});  // no data: an empty box, no crash
    ReportContext c;
    c.setMaster(ds);
    const ReportDocument doc = LayoutReport(t, c);
    // The custom 60 × 40 page with landscape set comes out as 40 wide and 60 high.
    EXPECT_EQ(doc.pageSize, QSizeF(40, 60));
    // Each page is 60 - 2 - 2 = 56 mm high, so it holds one 30 mm data row, and the two rows take
    // two pages.
    ASSERT_EQ(doc.pageCount(), 2);
    // The barcode gives two items: its image first, then the code as text.
    ASSERT_EQ(doc.pages[0].items.size(), 2);
    EXPECT_FALSE(doc.pages[0].items[0].image.isNull());
    EXPECT_EQ(doc.pages[0].texts(), QStringList{QStringLiteral("6901234567892")});
    EXPECT_TRUE(doc.pages[1].items[0].image.isNull());
    QString error;
    // EAN13 takes digits only, so "12AB" gives a null image and fills error. An unknown type also
    // gives a null image.
    EXPECT_TRUE(RenderBarcode(QStringLiteral("EAN13"), QStringLiteral("12AB"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(RenderBarcode(QStringLiteral("NOPE"), QStringLiteral("1")).isNull());
    EXPECT_FALSE(RenderBarcode(QStringLiteral("QRCODE"), QStringLiteral("会员 001")).isNull());
}

TEST(ReportLayout, StretchingRowsGrowToTheirWrappedText)
{
    ReportTemplate t;
    Band& data = t.ensureBand(BandType::MasterData, 6);
    data.stretch = true;
    ReportObject name = text(QStringLiteral("[SPMC]"), QRectF(0, 0, 20, 6));
    name.wordWrap = true;
    name.frame = {true, true, true, true, 0.2};
    ReportObject amount = text(QStringLiteral("[JE]"), QRectF(20, 0, 20, 6));
    amount.frame = name.frame;
    data.objects << name << amount;
    auto ds = std::make_shared<MemoryDataSet>();
    ds->addField({QStringLiteral("SPMC"), {}, FieldType::Text, true, {}});
    ds->addField({QStringLiteral("JE"), {}, FieldType::Float, true, {}});
    ds->addRow({QStringLiteral("短"), 1.0});
    ds->addRow({QStringLiteral("一件很长很长很长很长很长很长很长的白色拖尾婚纱"), 2.0});
    ds->addRow({QStringLiteral("短"), 3.0});
    ReportContext c;
    c.setMaster(ds);
    const QList<DrawnItem> items = LayoutReport(t, c).pages[0].items;
    // Three rows of two objects give six items. Items 2 and 3 belong to the long second row.
    ASSERT_EQ(items.size(), 6);
    EXPECT_DOUBLE_EQ(items[0].rect.height(), 6);           // a short name keeps the row
    // More than 12 mm means the long name wrapped to more than two 6 mm lines.
    EXPECT_GT(items[2].rect.height(), 12);                 // the long one needs several lines
    EXPECT_DOUBLE_EQ(items[3].rect.height(), items[2].rect.height());  // the whole row grows
    EXPECT_DOUBLE_EQ(items[4].rect.top(), items[2].rect.bottom());     // the next row follows it
    // Saved and read back, the band still stretches.
    EXPECT_TRUE(TemplateFromXml(TemplateToXml(t), QStringLiteral("s.frf")).band(BandType::MasterData)->stretch);
}

// One-line texts too wide for their boxes print smaller rather than cut off; a long remark
// breaks over the lines its box holds; texts that fit keep their size.
TEST(ReportLayout, TooWideTextsShrinkOrBreakToFitTheirBox)
{
    struct Case {
        QString text;
        QRectF box;
        bool shrinks;
        bool breaks;
    };
    const QList<Case> cases = {
        {QStringLiteral("2546.00"), QRectF(0, 0, 20, 6), false, false},
        {QStringLiteral("177782753.60"), QRectF(0, 0, 20, 6), true, false},
        {QStringLiteral("备注：婚纱需提前三天熨烫，客户要求裙摆加长五厘米，腰身收窄两厘米，婚礼前一天下午四点前送到酒店大堂"),
         QRectF(0, 0, 95, 6), true, true},
        // Far too long for any size: the start shows at 60 per cent, the rest is cut.
        {QString(300, QChar(u'婚')), QRectF(0, 0, 30, 6), true, false},
    };
    for (const Case& c : cases) {
        ReportTemplate t;
        ReportObject o = text(c.text, c.box);
        o.fontSize = 10;
        t.ensureBand(BandType::ReportTitle, 8).objects << o;
        const DrawnItem item = LayoutReport(t, ReportContext()).pages[0].items.value(0);
        // The font shrinks only when the text does not fit at 10 points. It never goes below 5
        // points, and the box size stays as designed.
        EXPECT_EQ(item.fontSize < 10, c.shrinks) << c.text.toStdString();
        EXPECT_GE(item.fontSize, 5.0) << c.text.toStdString();
        EXPECT_EQ(item.wordWrap, c.breaks) << c.text.toStdString();
        EXPECT_EQ(item.rect.size(), c.box.size()) << c.text.toStdString();  // the box itself never grows
    }
}

TEST(ReportRender, PdfHoldsTheTextOfEveryPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("清单.pdf"));
    const ReportDocument doc = LayoutReport(listTemplate(), listContext(45));
    QString error;
    ASSERT_TRUE(WritePdf(doc, path, &error)) << error.toStdString();
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("美丽婚纱店销售清单"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第1页 共2页")));
    EXPECT_TRUE(text.contains(QStringLiteral("第2页 共2页")));
    EXPECT_TRUE(text.contains(QStringLiteral("合计：103.50")));
    // pdftotext ends each page with a form feed, so two form feeds mean two pages.
    EXPECT_EQ(text.count(QChar(u'\f')), 2);  // one form feed per page

    EXPECT_FALSE(WritePdf(doc, dir.filePath(QStringLiteral("missing/x.pdf")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.pdf")));
    // A write that fails leaves no file behind and names the target in the error.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/x.pdf"))));

    const QImage img = RenderPageImage(doc, 0, 50);
    // 210 mm at 50 dots per inch is 210 / 25.4 × 50 ≈ 413.4, which rounds to 413 pixels.
    EXPECT_EQ(img.width(), qRound(210 / 25.4 * 50));
}

TEST(ReportRender, PreviewPagesZoomsAndSavesPdf)
{
    QTemporaryDir dir;
    FakeDialogs dialogs;
    ReportPreview preview(LayoutReport(listTemplate(), listContext(45)));
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_EQ(preview.currentPage(), 0);
    preview.nextPage();
    // A second nextPage on the last page leaves the current page at 1, the last index.
    preview.nextPage();
    EXPECT_EQ(preview.currentPage(), 1);
    preview.previousPage();
    EXPECT_EQ(preview.currentPage(), 0);
    preview.zoomIn();
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.25);
    preview.setZoom(100);
    // A zoom of 100 is clamped to 5.0.
    EXPECT_DOUBLE_EQ(preview.zoom(), 5.0);

    // The fake dialog answers with a name that has no extension. The PDF is found as 预览.pdf, so
    // saving added ".pdf".
    dialogs.answerFile(dir.filePath(QStringLiteral("预览")));  // the extension is added
    EXPECT_TRUE(preview.saveAsPdf());
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("预览.pdf"))).contains(QStringLiteral("第2页 共2页")));
    // An empty answer stands for a cancelled dialog, and saveAsPdf then returns false.
    dialogs.answerFile(QString());
    EXPECT_FALSE(preview.saveAsPdf());
    dialogs.answerText(QStringLiteral("婚纱40"));
    // Row 40 comes after the 38 rows of page one, so the search moves to page 1.
    preview.find();
    EXPECT_EQ(preview.currentPage(), 1);
    dialogs.answerText(QStringLiteral("没有这个"));
    preview.find();
    // A search that finds nothing shows a message naming the text and leaves the page unchanged.
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("没有找到“没有这个”。"));
    EXPECT_EQ(preview.currentPage(), 1);
    if (!PrinterAvailable()) {
        preview.print();  // no printer: a clear message, no dialog
        EXPECT_EQ(dialogs.lastText(), NoPrinterMessage());
    }
}

TEST(ReportData, QueryDataSetGuessesTypes)
{
    QTemporaryDir dir;
    // The options are given as path and key.
    auto db = Database::create({dir.filePath(QStringLiteral("t.db")), QStringLiteral("k")});
    db->exec(QStringLiteral("CREATE TABLE t (MC TEXT, SL INTEGER, JE REAL, RQ TEXT, SJ TEXT)"));
    db->exec(QStringLiteral("INSERT INTO t VALUES ('甲', 2, 3.5, '2026-01-02', '2026-01-02 10:00:00')"));
    db->exec(QStringLiteral("INSERT INTO t VALUES (NULL, NULL, 4, NULL, NULL)"));
    // The bound value 2 selects the first row. The OR brings in the row whose values are mostly
    // NULL.
    const auto ds = QueryDataSet(*db, QStringLiteral("SELECT * FROM t WHERE SL = ? OR SL IS NULL"), {2});
    ASSERT_EQ(ds->rowCount(), 2);
    const QList<ReportField> f = ds->fields();
    ASSERT_EQ(f.size(), 5);
    EXPECT_EQ(f[0].type, FieldType::Text);
    EXPECT_EQ(f[1].type, FieldType::Integer);
    EXPECT_EQ(f[2].type, FieldType::Float);
    // RQ and SJ are declared TEXT, yet they come back as Date and DateTime.
    EXPECT_EQ(f[3].type, FieldType::Date);
    EXPECT_EQ(f[4].type, FieldType::DateTime);
    // Field names are matched without regard to case, and NULL cells come back as null QVariants.
    EXPECT_EQ(ds->value(0, QStringLiteral("mc")).toString(), QStringLiteral("甲"));
    EXPECT_TRUE(ds->value(1, QStringLiteral("MC")).isNull());
    // Row 5 does not exist, and asking for it gives a null value instead of failing.
    EXPECT_TRUE(ds->value(5, QStringLiteral("MC")).isNull());
}

TEST(ReportData, GridViewKeepsHiddenColumnsHiddenAndRawValues)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("成本"), QStringLiteral("金额")});
    // A name under Qt::UserRole in the header becomes the field name. A column without one uses
    // its display label, as "金额" does.
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("BM"), Qt::UserRole);
    for (int r = 0; r < 2; ++r) {
        model.setData(model.index(r, 0), QStringLiteral("00%1").arg(r + 1));
        model.setData(model.index(r, 1), 9.5);
        model.setData(model.index(r, 2), 12.25 * (r + 1));
    }
    QTableView view;
    view.setModel(&model);
    // A hidden column stays among the fields but is left out of visibleFields.
    view.setColumnHidden(1, true);
    const auto ds = ViewDataSet(view);
    ASSERT_EQ(ds->fields().size(), 3);
    EXPECT_EQ(ds->visibleFields().size(), 2);
    EXPECT_EQ(ds->fields()[0].name, QStringLiteral("BM"));
    // The codes are texts like "001", so the column is typed Text and keeps its leading zeros.
    EXPECT_EQ(ds->fields()[0].type, FieldType::Text);  // codes keep their leading zeros
    EXPECT_EQ(ds->fields()[2].name, QStringLiteral("金额"));
    EXPECT_EQ(ds->fields()[2].type, FieldType::Float);
    EXPECT_EQ(ds->value(1, QStringLiteral("bm")).toString(), QStringLiteral("002"));
    // The raw double 12.25 × 2 comes back, not the text the view displays.
    EXPECT_EQ(ds->value(1, QStringLiteral("金额")).toDouble(), 24.5);
}

}  // namespace zq::test

// Printing through the templates of gg_dj, the template window and the designer.
#include "data_module.h"
#include "fresh_database.h"
#include "print_templates.h"
#include "report/designer.h"
#include "report/report_output.h"
#include "report/report_renderer.h"
#include "settings_catalog.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "tgg_dj.h"

#include <QDir>
#include <QGraphicsView>
#include <QTest>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

namespace zq::test {

using namespace zq::report;

namespace {

std::shared_ptr<MemoryDataSet> rows(int n)
{
    auto ds = std::make_shared<MemoryDataSet>();
    ds->addField({QStringLiteral("DJH"), QStringLiteral("单号"), FieldType::Text, true, {}});
    ds->addField({QStringLiteral("JE"), QStringLiteral("金额"), FieldType::Float, true, QStringLiteral("#0.00")});
    for (int i = 1; i <= n; ++i)
        ds->addRow({QStringLiteral("PD%1").arg(i), 1.25 * i});
    return ds;
}

ReportTemplate simpleTemplate()
{
    ReportTemplate t;
    ReportObject title;
    title.text = QStringLiteral("[BM_GSXX.GSMC]盘点单 [ZB.DJH]");
    title.rect = QRectF(0, 0, 190, 10);
    t.ensureBand(BandType::ReportTitle, 12).objects << title;
    ReportObject line;
    line.text = QStringLiteral("[DJH] [JE|#0.00]");
    line.rect = QRectF(0, 0, 100, 6);
    t.ensureBand(BandType::MasterData, 6).objects << line;
    return t;
}

class PrintTemplatesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QDir().mkpath(home->file(QStringLiteral("PrintFormat")));
    }
    void TearDown() override
    {
        SetDesignerOpener({});
        DbTest::TearDown();
    }
    void writeTemplate(const QString& name, const ReportTemplate& t = simpleTemplate())
    {
        SaveTemplate(t, home->file(QStringLiteral("PrintFormat/") + name));
    }
    void setFile(const QString& code, const QVariant& file)
    {
        database().exec(QStringLiteral("UPDATE gg_dj SET DZ = ? WHERE DM = ?"), {file, code});
    }
    TemplatePrint job(PrintWindowKind kind, const QString& code)
    {
        TemplatePrint j;
        j.code = code;
        j.kind = kind;
        j.master = rows(3);
        j.caption = QStringLiteral("盘点单查询");
        auto header = std::make_shared<MemoryDataSet>();
        header->addField({QStringLiteral("DJH"), {}, FieldType::Text, true, {}});
        header->addRow({QStringLiteral("PD2026-001")});
        j.dataSets.append({QStringLiteral("ZB"), header});
        return j;
    }
    FakeDialogs dialogs;
    RecordingReportOutput output;
};

}  // namespace

TEST_F(PrintTemplatesTest, ListPrintsThroughItsTemplateWithTheCompanyRecord)
{
    setFile(QStringLiteral("bb_pdd"), QStringLiteral("盘点.frf"));
    writeTemplate(QStringLiteral("盘点.frf"));
    EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::List, QStringLiteral("BB_PDD"))), PrintOutcome::Printed);
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_FALSE(output.entries[0].direct);
    EXPECT_EQ(output.entries[0].doc.pages[0].texts(),
              (QStringList{QStringLiteral("婚纱服装租赁盘点单 PD2026-001"), QStringLiteral("PD1 1.25"), QStringLiteral("PD2 2.50"),
                           QStringLiteral("PD3 3.75")}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("打印成功")});
}

TEST_F(PrintTemplatesTest, ListFallsBackToThePlainTableWhenTheTemplateFails)
{
    QDir().mkpath(home->file(QStringLiteral("elsewhere")));
    SaveTemplate(simpleTemplate(), home->file(QStringLiteral("elsewhere/sale2.frf")));
    home->write(QStringLiteral("PrintFormat/foreign.frf"), QByteArray("FRF\x02\x00\x01", 6));
    struct Case {
        const char* code;
        QVariant file;
    };
    const Case cases[] = {
        {"bb_pdd", QString()},                         // no file named
        {"bb_pdd", QVariant()},                        // NULL
        {"bb_pdd", QStringLiteral("sale2.frf")},       // only in another folder
        {"bb_pdd", QStringLiteral("foreign.frf")},     // not our format
        {"no_such_code", QStringLiteral("x.frf")},     // no row at all
    };
    for (const Case& c : cases) {
        setFile(QStringLiteral("bb_pdd"), c.file);
        output.entries.clear();
        dialogs.clear();
        EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::List, QString::fromLatin1(c.code))), PrintOutcome::PrintedAsTable)
            << c.file.toString().toStdString();
        ASSERT_EQ(output.entries.size(), 1);
        const ReportDocument& doc = output.entries[0].doc;
        EXPECT_EQ(doc.pageSize, QSizeF(297, 210));  // A4 landscape
        const QStringList texts = doc.pages[0].texts();
        EXPECT_EQ(texts.first(), QStringLiteral("盘点单查询"));
        EXPECT_TRUE(texts.contains(QStringLiteral("单号")));
        EXPECT_TRUE(texts.contains(QStringLiteral("3.75")));
        EXPECT_EQ(texts.last(), QStringLiteral("第1页"));  // no header, no footer text: the page number only
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.lastText().toStdString();  // never "打印成功" for a fallback
    }
}

TEST_F(PrintTemplatesTest, DocumentReportsTheMissingFileAndPrintsNothing)
{
    setFile(QStringLiteral("pdd"), QStringLiteral("盘点单打印格式.frf"));
    EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::Document, QStringLiteral("pdd"))), PrintOutcome::Failed);
    EXPECT_TRUE(output.entries.isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("盘点单打印格式.frf")));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("不存在")));

    dialogs.clear();
    setFile(QStringLiteral("pdd"), QString());
    EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::Document, QStringLiteral("pdd"))), PrintOutcome::Failed);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("pdd")));
    EXPECT_TRUE(output.entries.isEmpty());
}

TEST_F(PrintTemplatesTest, DirectPrintSettingOfDocuments)
{
    setFile(QStringLiteral("xsd"), QStringLiteral("销售.frf"));
    writeTemplate(QStringLiteral("销售.frf"));
    struct Case {
        const char* yl;
        bool readsSetting;
        bool printerWorks;
        bool expectDirect;
        int expectedMessages;
    };
    const Case cases[] = {
        {"T", true, true, true, 1},     // printed at once, then "打印成功"
        {"F", true, true, false, 1},    // preview first
        {"T", false, true, false, 1},   // a window that does not read the setting previews
        {"T", true, false, false, 2},   // no printer: said so, the preview still opens
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteSetting(settings::xsd_yl, QString::fromLatin1(c.yl)));
        output.entries.clear();
        output.printerWorks = c.printerWorks;
        dialogs.clear();
        TemplatePrint j = job(PrintWindowKind::Document, QStringLiteral("XSD"));
        j.directPrintSetting = c.readsSetting;
        EXPECT_EQ(PrintWithTemplate(j), PrintOutcome::Printed);
        ASSERT_EQ(output.entries.size(), 1);
        EXPECT_EQ(output.entries[0].direct, c.expectDirect) << c.yl << c.readsSetting << c.printerWorks;
        ASSERT_EQ(dialogs.shown().size(), c.expectedMessages);
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("打印成功"));
        if (c.expectedMessages == 2) {
            EXPECT_EQ(dialogs.shown()[0].text, NoPrinterMessage());
        }
    }
}

TEST_F(PrintTemplatesTest, FixedTemplateFileWithVariables)
{
    ReportTemplate t;
    ReportObject o;
    o.text = QStringLiteral("共收：[JEHJ] [kdrq1|yyyy-mm-dd]至[KDRQ2|yyyy-mm-dd]");
    o.rect = QRectF(0, 0, 150, 8);
    t.ensureBand(BandType::ReportSummary, 10).objects << o;
    writeTemplate(QStringLiteral("利润报表打印格式.frf"), t);
    TemplatePrint j;
    j.kind = PrintWindowKind::List;
    j.variables = {{QStringLiteral("JEHJ"), QStringLiteral("1234.5")},
                   {QStringLiteral("kdrq1"), QDate(2026, 1, 1)},
                   {QStringLiteral("kdrq2"), QDate(2026, 1, 31)}};
    EXPECT_EQ(PrintWithTemplateFile(QStringLiteral("利润报表打印格式.FRF"), j), PrintOutcome::Printed);
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_EQ(output.entries[0].doc.pages[0].texts(), QStringList{QStringLiteral("共收：1234.5 2026-01-01至2026-01-31")});
}

TEST_F(PrintTemplatesTest, TemplatePathKeepsOnlyTheFileName)
{
    const QString expected = home->file(QStringLiteral("PrintFormat/sale2.frf"));
    EXPECT_EQ(TemplateFilePath(QStringLiteral("sale2.frf")), expected);
    EXPECT_EQ(TemplateFilePath(QStringLiteral("C:\\other\\sale2.frf")), expected);
    EXPECT_EQ(TemplateFilePath(QStringLiteral("/tmp/x/sale2.frf")), expected);
}

TEST_F(PrintTemplatesTest, TemplateWindowChoosesAFileAndSaves)
{
    TGG_DJ window;
    window.setQuery(QStringLiteral("BB_pdd"));
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("打印格式设置"));
    QTableWidget* grid = window.findChild<QTableWidget*>(QStringLiteral("DBGridEh1"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("盘点单查询打印格式"));
    EXPECT_EQ(grid->columnCount(), 2);  // the code column is not shown

    dialogs.answerFile(home->file(QStringLiteral("elsewhere/sale2.frf")));
    window.DBGridEh1Columns2EditButtonClick();
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("选择打印格式"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("sale2.frf"));
    EXPECT_TRUE(window.hasUnsavedChanges());
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存成功！"));
    EXPECT_FALSE(window.hasUnsavedChanges());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DZ FROM gg_dj WHERE DM = 'bb_pdd'")).toString(), QStringLiteral("sale2.frf"));
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PrintTemplatesTest, TemplateWindowCloseProtocol)
{
    const QString before = scalar(QStringLiteral("SELECT MC FROM gg_dj WHERE DM = 'xsd'")).toString();
    TGG_DJ window;
    window.setQuery(QStringLiteral("xsd"));
    window.show();
    QTableWidget* grid = window.grid();
    ASSERT_EQ(grid->rowCount(), 1);

    grid->item(0, 0)->setText(QStringLiteral("新名称"));
    EXPECT_TRUE(window.hasUnsavedChanges());
    dialogs.answer(Answer::Cancel);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前还没有保存，是否现在保存？"));

    dialogs.answer(Answer::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM gg_dj WHERE DM = 'xsd'")).toString(), before);

    window.show();  // shows the stored row again, not the dropped edit
    EXPECT_EQ(grid->item(0, 0)->text(), before);
    grid->item(0, 0)->setText(QStringLiteral("新名称"));
    dialogs.answer(Answer::Yes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM gg_dj WHERE DM = 'xsd'")).toString(), QStringLiteral("新名称"));
    EXPECT_EQ(dialogs.shown().size(), 3);  // the silent save shows nothing
}

TEST_F(PrintTemplatesTest, TemplateWindowSaveFailureRollsBack)
{
    TGG_DJ window;
    window.setQuery(QStringLiteral("xsd"));
    window.show();
    window.grid()->item(0, 1)->setText(QStringLiteral("a.frf"));
    database().exec(QStringLiteral("ALTER TABLE gg_dj RENAME TO gg_dj_gone"));
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存失败！"));
    EXPECT_TRUE(window.hasUnsavedChanges());
    EXPECT_EQ(database().transactionDepth(), 0);
    database().exec(QStringLiteral("ALTER TABLE gg_dj_gone RENAME TO gg_dj"));
    dialogs.answer(Answer::No);
    window.close();
}

TEST_F(PrintTemplatesTest, DesignButtonOpensTheDesignerOnTheFileInPrintFormat)
{
    QString opened;
    ReportContext seen;
    SetDesignerOpener([&](const QString& path, const ReportContext& c, QWidget*) {
        opened = path;
        seen = c;
    });
    setFile(QStringLiteral("TXM"), QString());
    DesignTemplate(QStringLiteral("txm"), nullptr, false);
    TGG_DJ& window = TemplateWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.queryCode(), QStringLiteral("txm"));
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先选择打印格式文件！"));

    window.grid()->item(0, 1)->setText(QStringLiteral("条码.frf"));
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_EQ(opened, home->file(QStringLiteral("PrintFormat/条码.frf")));
    ASSERT_TRUE(seen.dataSet(QStringLiteral("BM_GSXX")));
    dialogs.answer(Answer::No);
    window.close();
    delete &window;
}

TEST_F(PrintTemplatesTest, DesignerRoundTripMovesResizesAndEditsObjects)
{
    const QString path = home->file(QStringLiteral("PrintFormat/盘点.frf"));
    ReportTemplate original = simpleTemplate();
    original.ensureBand(BandType::PageFooter, 8);
    SaveTemplate(original, path);

    ReportContext context;
    context.setMaster(rows(2));
    ReportDesigner designer(path, LoadTemplate(path), context);
    EXPECT_EQ(designer.currentTemplate(), LoadTemplate(path));  // nothing lost on the way in
    EXPECT_FALSE(designer.isModified());
    ASSERT_EQ(designer.objectItems().size(), 2);

    // Move the data line by 10.2 x 1.1 mm: it snaps to the half-millimetre grid.
    designer.selectObject(1);
    ASSERT_TRUE(designer.selectedObject());
    designer.moveSelected(10.2, 0.0);
    EXPECT_TRUE(designer.isModified());
    // Edit the text through the property panel.
    designer.findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("[DJH]：[JE|#0.00]元"));
    designer.findChild<QComboBox*>(QStringLiteral("PropAlign"))->setCurrentIndex(2);
    designer.findChild<QCheckBox*>(QStringLiteral("PropBold"))->setChecked(true);
    designer.selectBand(BandType::MasterData);
    designer.findChild<QDoubleSpinBox*>(QStringLiteral("BandHeight"))->setValue(8);
    ASSERT_TRUE(designer.save());
    EXPECT_FALSE(designer.isModified());

    const ReportTemplate back = LoadTemplate(path);
    ReportTemplate expected = original;
    expected.band(BandType::MasterData)->objects[0].rect.translate(10.0, 0);
    expected.band(BandType::MasterData)->objects[0].text = QStringLiteral("[DJH]：[JE|#0.00]元");
    expected.band(BandType::MasterData)->objects[0].align = Qt::AlignRight | Qt::AlignVCenter;
    expected.band(BandType::MasterData)->objects[0].bold = true;
    expected.band(BandType::MasterData)->height = 8;
    EXPECT_EQ(back, expected);

    // A field from the list goes into the selected text.
    designer.selectObject(1);
    designer.insertField(QStringLiteral("[JE]"));
    EXPECT_EQ(designer.currentTemplate().band(BandType::MasterData)->objects[0].text, QStringLiteral("[DJH]：[JE|#0.00]元[JE]"));
    designer.findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("[DJH]：[JE|#0.00]元"));

    // The preview lays out the edited template on the live data.
    RecordingReportOutput previews;
    designer.previewReport();
    ASSERT_EQ(previews.entries.size(), 1);
    EXPECT_TRUE(previews.entries[0].doc.pages[0].texts().contains(QStringLiteral("PD2：2.50元")));
}

TEST_F(PrintTemplatesTest, DesignerDropsObjectsIntoOtherBandsAndKeepsThemInside)
{
    const QString path = home->file(QStringLiteral("PrintFormat/新.frf"));
    ReportDesigner designer(path, NewTemplate(QStringLiteral("新")), ReportContext());
    auto* added = designer.addObject(ObjectKind::Barcode);
    ASSERT_TRUE(added);
    EXPECT_EQ(designer.currentTemplate().band(BandType::MasterData)->objects.size(), 1);  // into the data band
    // Dragged far up: it lands in the band it is dropped on, inside its edges.
    designer.moveSelected(500, -25);
    const ReportTemplate t = designer.currentTemplate();
    const Band* title = t.band(BandType::ReportTitle);
    ASSERT_EQ(title->objects.size(), 2);
    EXPECT_EQ(t.band(BandType::MasterData)->objects.size(), 0);
    const QRectF r = title->objects[1].rect;
    EXPECT_LE(r.right(), t.page.contentWidth() + 1e-9);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.bottom(), title->height + 1e-9);

    designer.addBand(BandType::ReportSummary);
    designer.selectBand(BandType::ReportSummary);
    designer.deleteSelected();
    EXPECT_FALSE(designer.currentTemplate().band(BandType::ReportSummary));

    // Closing with changes asks; No leaves no file behind.
    dialogs.answer(Answer::No);
    designer.close();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前还没有保存，是否现在保存？"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PrintTemplatesTest, DesignerMouseDragMovesAndResizes)
{
    ReportTemplate t;
    ReportObject o;
    o.text = QStringLiteral("[SPMC]");
    o.rect = QRectF(10, 1, 20, 5);
    t.ensureBand(BandType::MasterData, 8).objects << o;
    const QString path = home->file(QStringLiteral("PrintFormat/drag.frf"));
    ReportDesigner designer(path, t, ReportContext());
    designer.resize(1000, 600);
    designer.show();
    auto* view = designer.findChild<QGraphicsView*>(QStringLiteral("DesignerView"));
    QWidget* viewport = view->viewport();
    const double s = designer.scale();
    auto drag = [&](QPointF fromMm, QPointF byMm) {
        const QPoint from = view->mapFromScene(fromMm * s);
        const QPoint to = from + (byMm * s).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    drag(QPointF(15, 3), QPointF(20, 0));  // grab the middle: a move
    EXPECT_EQ(designer.currentTemplate().band(BandType::MasterData)->objects[0].rect, QRectF(30, 1, 20, 5));
    drag(QPointF(50, 6), QPointF(5, 1));   // grab the corner handle: a resize
    EXPECT_EQ(designer.currentTemplate().band(BandType::MasterData)->objects[0].rect, QRectF(30, 1, 25, 6));
    ASSERT_TRUE(designer.save());
    EXPECT_EQ(LoadTemplate(path), designer.currentTemplate());
}

TEST_F(PrintTemplatesTest, OpenDesignerRefusesForeignFiles)
{
    home->write(QStringLiteral("PrintFormat/old.frf"), QByteArray("FRF\x02\x00\x01", 6));
    OpenDesigner(home->file(QStringLiteral("PrintFormat/old.frf")), ReportContext(), nullptr);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("old.frf")));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("不是本系统的打印格式")));
}

TEST_F(PrintTemplatesTest, ShippedTemplatesCoverEveryCodeAndLoad)
{
    const QDir shipped(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../resources/program/PrintFormat"));
    QStringList files;
    for (const TemplateRow& row : DefaultTemplateRows())
        files << row.file;
    files << QStringLiteral("利润报表打印格式.frf");
    for (const QString& f : files) {
        const QString path = shipped.filePath(f);
        ASSERT_TRUE(QFileInfo::exists(path)) << f.toStdString();
        EXPECT_NO_THROW(LoadTemplate(path)) << f.toStdString();
    }
}

}  // namespace zq::test

// Printing through the templates of gg_dj, the template window and the designer.
#include "data_module.h"
#include "fresh_database.h"
#include "print_templates.h"
#include "report/designer.h"
#include "report/report_output.h"
#include "report/report_renderer.h"
#include "settings_catalog.h"
#include "support/fake_dialogs.h"
#include "support/template_fields.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "windows/tgg_dj.h"

#include <QDir>
#include <QGraphicsView>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// A title band that prints the company name from BM_GSXX and the header's DJH from ZB, and a data
// band that prints one line per master row.
ReportTemplate simpleTemplate()
{
    ReportTemplate t;
    ReportObject title;
    title.text = QStringLiteral("[BM_GSXX.GSMC]盘点单 [ZB.DJH]");
    title.rect = QRectF(0, 0, 190, 10);
    // ensureBand returns the band of that type, with its height in millimetres, and the object is
    // appended to it.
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
        // PrintFormat under the test home is the folder TemplateFilePath resolves names into.
        QDir().mkpath(home->file(QStringLiteral("PrintFormat")));
    }
    void TearDown() override
    {
        // The opener installed in the designer test is a lambda holding references to that test's
        // locals, so it is cleared before those locals are gone.
        SetDesignerOpener({});
        DbTest::TearDown();
    }
    void writeTemplate(const QString& name, const ReportTemplate& t = simpleTemplate())
    {
        SaveTemplate(t, home->file(QStringLiteral("PrintFormat/") + name));
    }
    void setFile(const QString& code, const QVariant& file)
    {
        // gg_dj's DZ holds the template file name for code DM. A null QVariant stores NULL.
        database().exec(QStringLiteral("UPDATE gg_dj SET DZ = ? WHERE DM = ?"), {file, code});
    }
    // Three master rows, a caption for the fallback table and a one-row header named ZB, so
    // templates that read ZB.DJH find it.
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
    // Each printed or previewed document is recorded in output.entries instead of reaching a
    // printer.
    RecordingReportOutput output;
};

}  // namespace

TEST_F(PrintTemplatesTest, ListPrintsThroughItsTemplateWithTheCompanyRecord)
{
    // The row is stored as bb_pdd and the job asks for BB_PDD, so template codes match without
    // regard to case.
    setFile(QStringLiteral("bb_pdd"), QStringLiteral("盘点.frf"));
    writeTemplate(QStringLiteral("盘点.frf"));
    EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::List, QStringLiteral("BB_PDD"))), PrintOutcome::Printed);
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_FALSE(output.entries[0].direct);
    // Expected page texts in order: company name joined with the header's DJH on the title line,
    // then the three master rows formatted #0.00.
    EXPECT_EQ(output.entries[0].doc.pages[0].texts(),
              (QStringList{QStringLiteral("婚纱服装租赁盘点单 PD2026-001"), QStringLiteral("PD1 1.25"), QStringLiteral("PD2 2.50"),
                           QStringLiteral("PD3 3.75")}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("打印成功")});
}

TEST_F(PrintTemplatesTest, ListFallsBackToThePlainTableWhenTheTemplateFails)
{
    QDir().mkpath(home->file(QStringLiteral("elsewhere")));
    SaveTemplate(simpleTemplate(), home->file(QStringLiteral("elsewhere/sale2.frf")));
    // This file sits in PrintFormat but is not in the program's own template format.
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
        // The code row bb_pdd is rewritten each time. The last case asks for a code with no row,
        // so its file value does not matter.
        setFile(QStringLiteral("bb_pdd"), c.file);
        output.entries.clear();
        dialogs.clear();
        EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::List, QString::fromLatin1(c.code))), PrintOutcome::PrintedAsTable)
            << c.file.toString().toStdString();
        ASSERT_EQ(output.entries.size(), 1);
        const ReportDocument& doc = output.entries[0].doc;
        // The fallback prints the master rows as a plain table on an A4 landscape page.
        EXPECT_EQ(doc.pageSize, QSizeF(297, 210));  // A4 landscape
        const QStringList texts = doc.pages[0].texts();
        // The caption comes first, the field caption serves as a column title, and JE keeps its
        // #0.00 format.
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
    // A document does not fall back to a table: a missing file gives Failed, nothing is printed,
    // and one message names the file.
    EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::Document, QStringLiteral("pdd"))), PrintOutcome::Failed);
    EXPECT_TRUE(output.entries.isEmpty());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("盘点单打印格式.frf")));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("不存在")));

    dialogs.clear();
    setFile(QStringLiteral("pdd"), QString());
    EXPECT_EQ(PrintWithTemplate(job(PrintWindowKind::Document, QStringLiteral("pdd"))), PrintOutcome::Failed);
    // With no file name at all, the message names the template code instead.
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
        bool printedFromPreview;
        bool expectDirect;
        bool expectSuccess;  // "打印成功" only for pages that went to a printer or a file
    };
    const Case cases[] = {
        {"T", true, true, false, true, true},     // printed at once, then "打印成功"
        {"F", true, true, true, false, true},     // preview first, printed from it
        {"F", true, true, false, false, false},   // preview closed without printing
        {"T", false, true, true, false, true},    // a window that does not read the setting previews
        {"T", true, false, true, false, true},    // no printer: said so, the preview still opens
        {"T", true, false, false, false, false},  // ... and nothing printed from it: no success
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yl << c.readsSetting << c.printerWorks << c.printedFromPreview);
        // xsd_yl set to T asks sale documents to print at once without a preview.
        ASSERT_TRUE(WriteSetting(settings::xsd_yl, QString::fromLatin1(c.yl)));
        output.entries.clear();
        // The recorder decides whether a printer is there and whether the operator prints from the
        // preview.
        output.printerWorks = c.printerWorks;
        output.printedFromPreview = c.printedFromPreview;
        dialogs.clear();
        TemplatePrint j = job(PrintWindowKind::Document, QStringLiteral("XSD"));
        // A window that does not read the setting always previews, whatever xsd_yl says.
        j.directPrintSetting = c.readsSetting;
        // Printed means pages went to a printer or a file; otherwise the outcome is Previewed.
        EXPECT_EQ(PrintWithTemplate(j), c.expectSuccess ? PrintOutcome::Printed : PrintOutcome::Previewed);
        ASSERT_EQ(output.entries.size(), 1);
        EXPECT_EQ(output.entries[0].direct, c.expectDirect);
        EXPECT_EQ(dialogs.saw(QStringLiteral("打印成功")), c.expectSuccess);
        EXPECT_EQ(dialogs.saw(NoPrinterMessage()), !c.printerWorks);
        // The messages are at most the success note and the no-printer note. For example, T with
        // no printer and a print from the preview shows both, which makes 2.
        EXPECT_EQ(dialogs.shown().size(), int(c.expectSuccess) + int(!c.printerWorks));
    }
}

TEST_F(PrintTemplatesTest, FixedTemplateFileWithVariables)
{
    ReportTemplate t;
    ReportObject o;
    // The text writes KDRQ2 while the variable is named kdrq2, and the dates are formatted by the
    // yyyy-mm-dd pattern.
    o.text = QStringLiteral("共收：[JEHJ] [kdrq1|yyyy-mm-dd]至[KDRQ2|yyyy-mm-dd]");
    o.rect = QRectF(0, 0, 150, 8);
    t.ensureBand(BandType::ReportSummary, 10).objects << o;
    writeTemplate(QStringLiteral("利润报表打印格式.frf"), t);
    TemplatePrint j;
    j.kind = PrintWindowKind::List;
    // JEHJ is given as a string, so it prints as given, without a format.
    j.variables = {{QStringLiteral("JEHJ"), QStringLiteral("1234.5")},
                   {QStringLiteral("kdrq1"), QDate(2026, 1, 1)},
                   {QStringLiteral("kdrq2"), QDate(2026, 1, 31)}};
    // The template was written as .frf and is asked for as .FRF, and the test expects it to be
    // found.
    EXPECT_EQ(PrintWithTemplateFile(QStringLiteral("利润报表打印格式.FRF"), j), PrintOutcome::Printed);
    ASSERT_EQ(output.entries.size(), 1);
    EXPECT_EQ(output.entries[0].doc.pages[0].texts(), QStringList{QStringLiteral("共收：1234.5 2026-01-01至2026-01-31")});
}

TEST_F(PrintTemplatesTest, TemplatePathKeepsOnlyTheFileName)
{
    const QString expected = home->file(QStringLiteral("PrintFormat/sale2.frf"));
    EXPECT_EQ(TemplateFilePath(QStringLiteral("sale2.frf")), expected);
    // A Windows or POSIX folder in the stored name is dropped, and only the file name is looked up
    // in PrintFormat.
    EXPECT_EQ(TemplateFilePath(QStringLiteral("C:\\other\\sale2.frf")), expected);
    EXPECT_EQ(TemplateFilePath(QStringLiteral("/tmp/x/sale2.frf")), expected);
}

TEST_F(PrintTemplatesTest, TemplateWindowChoosesAFileAndSaves)
{
    TGG_DJ window;
    // The mixed-case query code still finds the bb_pdd row.
    window.setQuery(QStringLiteral("BB_pdd"));
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("打印格式设置"));
    QTableWidget* grid = window.findChild<QTableWidget*>(QStringLiteral("DBGridEh1"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("盘点单查询打印格式"));
    EXPECT_EQ(grid->columnCount(), 2);  // the code column is not shown

    // The next file dialog answers with this path, which lies outside PrintFormat.
    dialogs.answerFile(home->file(QStringLiteral("elsewhere/sale2.frf")));
    grid->setCurrentCell(0, 1);
    // DZButton belongs to the file cell's editor, so the editor is opened before the click.
    grid->editItem(grid->item(0, 1));  // the file cell's editor with its "..." button
    ASSERT_TRUE(click(window, QStringLiteral("DZButton")));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("选择打印格式"));
    // Only the chosen file's name is written to the cell, in line with how TemplateFilePath
    // resolves names.
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("sale2.frf"));
    EXPECT_TRUE(window.hasUnsavedChanges());
    // SpeedButton4 saves the grid to gg_dj and clears the unsaved state.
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
    // Cancel on the save question keeps the window open.
    dialogs.answer(Answer::Cancel);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前还没有保存，是否现在保存？"));

    // No closes the window without saving, so MC keeps its old value.
    dialogs.answer(Answer::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM gg_dj WHERE DM = 'xsd'")).toString(), before);

    // Showing the window again reloads the row from the database.
    window.show();  // shows the stored row again, not the dropped edit
    EXPECT_EQ(grid->item(0, 0)->text(), before);
    grid->item(0, 0)->setText(QStringLiteral("新名称"));
    // Yes saves without a message of its own and then closes.
    dialogs.answer(Answer::Yes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM gg_dj WHERE DM = 'xsd'")).toString(), QStringLiteral("新名称"));
    // Three messages: the save question on each of the three closes, and nothing for the save
    // itself.
    EXPECT_EQ(dialogs.shown().size(), 3);  // the silent save shows nothing
}

TEST_F(PrintTemplatesTest, TemplateWindowSaveFailureRollsBack)
{
    TGG_DJ window;
    window.setQuery(QStringLiteral("xsd"));
    window.show();
    window.grid()->item(0, 1)->setText(QStringLiteral("a.frf"));
    // With gg_dj renamed away, the save's update cannot succeed.
    database().exec(QStringLiteral("ALTER TABLE gg_dj RENAME TO gg_dj_gone"));
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存失败！"));
    // After the failed save, the edit is still unsaved and no transaction is left open.
    EXPECT_TRUE(window.hasUnsavedChanges());
    EXPECT_EQ(database().transactionDepth(), 0);
    // "是" on closing with a save that fails again: said so, and the window stays with the edit.
    dialogs.answer(Answer::Yes);
    window.close();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("保存失败！"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.grid()->item(0, 1)->text(), QStringLiteral("a.frf"));
    // The table is restored before No closes the window without saving.
    database().exec(QStringLiteral("ALTER TABLE gg_dj_gone RENAME TO gg_dj"));
    dialogs.answer(Answer::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PrintTemplatesTest, DesignButtonOpensTheDesignerOnTheFileInPrintFormat)
{
    QString opened;
    ReportContext seen;
    // Designer opening is replaced by a lambda that records the path and the context it receives.
    SetDesignerOpener([&](const QString& path, const ReportContext& c, QWidget*) {
        opened = path;
        seen = c;
    });
    setFile(QStringLiteral("TXM"), QString());
    // DesignTemplate opens the shared template window on code txm; TemplateWindow then returns
    // that window.
    DesignTemplate(QStringLiteral("txm"), nullptr, false);
    TGG_DJ& window = TemplateWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.queryCode(), QStringLiteral("txm"));
    // SpeedButton2 opens the designer; with an empty file name it refuses and opens nothing.
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先选择打印格式文件！"));

    // The name typed into the grid, still unsaved, is what the designer is opened on, resolved in
    // PrintFormat.
    window.grid()->item(0, 1)->setText(QStringLiteral("条码.frf"));
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_EQ(opened, home->file(QStringLiteral("PrintFormat/条码.frf")));
    // The context given to the designer carries the BM_GSXX data set.
    ASSERT_TRUE(seen.dataSet(QStringLiteral("BM_GSXX")));
    // The grid still holds an unsaved edit, so closing asks the save question, and No closes
    // without saving.
    dialogs.answer(Answer::No);
    window.close();
    // The window is created on the heap by DesignTemplate, and the test deletes it itself.
    delete &window;
}

TEST_F(PrintTemplatesTest, DesignerRoundTripMovesResizesAndEditsObjects)
{
    const QString path = home->file(QStringLiteral("PrintFormat/盘点.frf"));
    ReportTemplate original = simpleTemplate();
    // An empty page footer band is added so the round trip also keeps a band that has no objects.
    original.ensureBand(BandType::PageFooter, 8);
    SaveTemplate(original, path);

    ReportContext context;
    context.setMaster(rows(2));
    ReportDesigner designer(path, LoadTemplate(path), context);
    // The template loads into the designer equal to the file on disk.
    EXPECT_EQ(designer.currentTemplate(), LoadTemplate(path));  // nothing lost on the way in
    EXPECT_FALSE(designer.isModified());
    // Index 0 is the title object and index 1 is the data line.
    ASSERT_EQ(designer.objectItems().size(), 2);

    // Move the data line by 10.2 x 1.1 mm: it snaps to the half-millimetre grid.
    designer.selectObject(1);
    ASSERT_TRUE(designer.selectedObject());
    // 10.2 mm snaps to 10.0 on the half-millimetre grid, as the expected rectangle shows.
    designer.moveSelected(10.2, 0.0);
    EXPECT_TRUE(designer.isModified());
    // Edit the text through the property panel.
    designer.findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("[DJH]：[JE|#0.00]元"));
    // Index 2 of the alignment list gives right alignment, centred vertically.
    designer.findChild<QComboBox*>(QStringLiteral("PropAlign"))->setCurrentIndex(2);
    designer.findChild<QCheckBox*>(QStringLiteral("PropBold"))->setChecked(true);
    designer.selectBand(BandType::MasterData);
    // The data band grows from 6 to 8 through the band height field.
    designer.findChild<QDoubleSpinBox*>(QStringLiteral("BandHeight"))->setValue(8);
    designer.findChild<QCheckBox*>(QStringLiteral("BandStretch"))->setChecked(true);  // rows grow to wrapped texts
    ASSERT_TRUE(designer.save());
    EXPECT_FALSE(designer.isModified());

    const ReportTemplate back = LoadTemplate(path);
    // The expected template is the original with exactly these edits, so whole-template equality
    // shows nothing else changed.
    ReportTemplate expected = original;
    expected.band(BandType::MasterData)->objects[0].rect.translate(10.0, 0);
    expected.band(BandType::MasterData)->objects[0].text = QStringLiteral("[DJH]：[JE|#0.00]元");
    expected.band(BandType::MasterData)->objects[0].align = Qt::AlignRight | Qt::AlignVCenter;
    expected.band(BandType::MasterData)->objects[0].bold = true;
    expected.band(BandType::MasterData)->height = 8;
    expected.band(BandType::MasterData)->stretch = true;
    EXPECT_EQ(back, expected);

    // A field from the list goes into the selected text.
    designer.selectObject(1);
    // The field is added at the end of the selected object's text.
    designer.insertField(QStringLiteral("[JE]"));
    EXPECT_EQ(designer.currentTemplate().band(BandType::MasterData)->objects[0].text, QStringLiteral("[DJH]：[JE|#0.00]元[JE]"));
    // The text goes back to the saved form before the preview.
    designer.findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("[DJH]：[JE|#0.00]元"));

    // The preview lays out the edited template on the live data.
    RecordingReportOutput previews;
    designer.previewReport();
    ASSERT_EQ(previews.entries.size(), 1);
    // Master row 2 with the edited text gives PD2, then 1.25 times 2 formatted as 2.50, then the
    // added unit.
    EXPECT_TRUE(previews.entries[0].doc.pages[0].texts().contains(QStringLiteral("PD2：2.50元")));
}

TEST_F(PrintTemplatesTest, DesignerDropsObjectsIntoOtherBandsAndKeepsThemInside)
{
    const QString path = home->file(QStringLiteral("PrintFormat/新.frf"));
    ReportDesigner designer(path, NewTemplate(QStringLiteral("新")), ReportContext());
    // A new object goes into the data band and becomes the selection.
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
    // The 1e-9 margins allow for floating-point rounding at the clamped edges.
    EXPECT_LE(r.right(), t.page.contentWidth() + 1e-9);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.bottom(), title->height + 1e-9);

    designer.addBand(BandType::ReportSummary);
    designer.selectBand(BandType::ReportSummary);
    // With the band selected, deleting removes the summary band itself.
    designer.deleteSelected();
    EXPECT_FALSE(designer.currentTemplate().band(BandType::ReportSummary));

    // Closing with changes asks; No leaves no file behind.
    dialogs.answer(Answer::No);
    designer.close();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("当前还没有保存，是否现在保存？"));
    // Nothing was ever saved, so answering No leaves no file behind.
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
    // The scale turns millimetres into scene units, and mapFromScene turns those into viewport
    // pixels.
    const double s = designer.scale();
    auto drag = [&](QPointF fromMm, QPointF byMm) {
        const QPoint from = view->mapFromScene(fromMm * s);
        const QPoint to = from + (byMm * s).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // A move halfway between press and release lets the view see a drag and not a click.
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    // Point 15,3 lies inside the rectangle 10,1 20x5, away from its handles. A move of 20 brings x
    // to 30.
    drag(QPointF(15, 3), QPointF(20, 0));  // grab the middle: a move
    EXPECT_EQ(designer.currentTemplate().band(BandType::MasterData)->objects[0].rect, QRectF(30, 1, 20, 5));
    // After the move, the bottom-right corner is at 50,6. Dragging it by 5,1 makes the size 25x6.
    drag(QPointF(50, 6), QPointF(5, 1));   // grab the corner handle: a resize
    EXPECT_EQ(designer.currentTemplate().band(BandType::MasterData)->objects[0].rect, QRectF(30, 1, 25, 6));
    ASSERT_TRUE(designer.save());
    // The dragged result is what is saved and loaded back.
    EXPECT_EQ(LoadTemplate(path), designer.currentTemplate());
}

TEST_F(PrintTemplatesTest, OpenDesignerRefusesForeignFiles)
{
    home->write(QStringLiteral("PrintFormat/old.frf"), QByteArray("FRF\x02\x00\x01", 6));
    OpenDesigner(home->file(QStringLiteral("PrintFormat/old.frf")), ReportContext(), nullptr);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("old.frf")));
    // The message names the file and says it is not the program's print format.
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("不是本系统的打印格式")));
}

TEST_F(PrintTemplatesTest, ShippedTemplatesCoverEveryCodeAndLoad)
{
    const QDir shipped(SourcePath(QStringLiteral("resources/program/PrintFormat")));
    QStringList files;
    // Each default gg_dj row names a file, and the profit report file, which is printed by name,
    // is added to the list.
    for (const TemplateRow& row : DefaultTemplateRows())
        files << row.file;
    files << QStringLiteral("利润报表打印格式.frf");
    for (const QString& f : files) {
        const QString path = shipped.filePath(f);
        ASSERT_TRUE(QFileInfo::exists(path)) << f.toStdString();
        // Every named file must exist among the shipped templates and load without throwing.
        EXPECT_NO_THROW(LoadTemplate(path)) << f.toStdString();
    }
    // The designer opens every shipped template without losing anything (wrapping texts,
    // stretching rows, formats), so a shop's first save keeps the layout.
    for (const QString& f : QDir(shipped).entryList({QStringLiteral("*.frf")}, QDir::Files)) {
        const ReportTemplate t = LoadTemplate(shipped.filePath(f));
        ReportDesigner designer(shipped.filePath(f), t, ReportContext());
        EXPECT_EQ(designer.currentTemplate(), t) << f.toStdString();
    }
}

}  // namespace zq::test

// ------------------------------------------------------------------ the shipped templates

namespace zq::test {

namespace {

QString shippedFolder()
{
    // The shipped templates live in the source tree.
    return SourcePath(QStringLiteral("resources/program/PrintFormat"));
}

// The approved text layouts of the shipped templates.
QString goldenFolder()
{
    return SourcePath(QStringLiteral("tests/app/golden/print"));
}

// The pages as the engine laid them out, one drawn item a line (mm, one decimal):
// where every text sits, how large, wrapped or not, so that a change of the
// measuring font or of the layout shows as a changed line.
QString LayoutText(const ReportDocument& doc)
{
    // Positions and sizes are written with one decimal, in millimetres.
    const auto mm = [](double v) { return QString::number(v, 'f', 1); };
    const auto box = [&mm](const QRectF& r) {
        return mm(r.x()) + QLatin1Char(' ') + mm(r.y()) + QLatin1Char(' ') + mm(r.width()) + QLatin1Char(' ') +
               mm(r.height());
    };
    QString out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        // Each page starts with its number, the page count and the page size. Below it comes one
        // line per drawn item, for example "text  10.0 5.0 20.0 6.0 9.0pt bold wrap |DJH|".
        out += QStringLiteral("page %1 of %2, %3 x %4 mm\n")
                   .arg(p + 1)
                   .arg(doc.pageCount())
                   .arg(mm(doc.pageSize.width()), mm(doc.pageSize.height()));
        for (const DrawnItem& i : doc.pages.at(p).items) {
            switch (i.kind) {
            case DrawnItem::Kind::Text:
                // Newlines inside a text are written as \n so each item stays on one line of the
                // approved file.
                out += QStringLiteral("text  ") + box(i.rect) + QLatin1Char(' ') + mm(i.fontSize) + QStringLiteral("pt") +
                       (i.bold ? QStringLiteral(" bold") : QString()) + (i.wordWrap ? QStringLiteral(" wrap") : QString()) +
                       QStringLiteral(" |") + QString(i.text).replace(QLatin1Char('\n'), QStringLiteral("\\n")) +
                       QStringLiteral("|\n");
                break;
            case DrawnItem::Kind::Line:
                out += QStringLiteral("line  ") + mm(i.line.x1()) + QLatin1Char(' ') + mm(i.line.y1()) + QLatin1Char(' ') +
                       mm(i.line.x2()) + QLatin1Char(' ') + mm(i.line.y2()) + QLatin1Char('\n');
                break;
            case DrawnItem::Kind::Rect:
                out += QStringLiteral("rect  ") + box(i.rect) + QLatin1Char('\n');
                break;
            case DrawnItem::Kind::Image:
                // An image line adds the image's pixel size after its box.
                out += QStringLiteral("image ") + box(i.rect) + QStringLiteral(" %1x%2\n").arg(i.image.width()).arg(i.image.height());
                break;
            }
        }
    }
    return out;
}

QString pdfToText(const QString& path)
{
    QProcess p;
    // pdftotext -layout writes the PDF's text to standard output ("-"). An empty result comes back
    // when it does not finish within 30 seconds.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A small shop day: two customers, one supplier, a sale, a sales return, a purchase, a
// purchase return, a rental, a stocktaking, a receipt, a payment, vouchers, a recharge and a
// points redemption, with the column names of the real schema.
void seedShopDay(Database& db)
{
    // Runs one statement for each value list given.
    auto rows = [&db](const char* sql, const QList<QVariantList>& values) {
        for (const QVariantList& v : values)
            db.exec(QString::fromUtf8(sql), v);
    };
    // Every bm_gsxx row gets the shop's name, which every template but the barcode one is expected
    // to print.
    db.exec(QStringLiteral("UPDATE bm_gsxx SET GSMC = ?, DZ = ?, DH = ?"),
            {QStringLiteral("佳人婚纱礼服馆"), QStringLiteral("南京市鼓楼区中山北路128号"), QStringLiteral("025-83451234")});
    rows("INSERT INTO bm_sp (BM, MC, TXM, DW, LSJ, JJ) VALUES (?, ?, ?, ?, ?, ?)",
         {{"010001", "法式蕾丝拖尾婚纱", "6901234567892", "件", 2680, 1200},
          {"020003", "中式龙凤秀禾服（手工刺绣）", "6901234567908", "套", 1880, 760},
          {"030012", "新娘头纱3米", "6901234567915", "条", 168, 45},
          {"040007", "男士修身礼服套装", "6901234567922", "套", 980, 410}});
    // One line statement, with the table name filled in through %1, for sale lines and return
    // lines alike.
    const char* lineSql = "INSERT INTO %1 (ID, SPBM, SPMC, DW, SCPH, SCPH1, SL, ZK, DJ, JE, JJ, ML) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The first sale's total 4990.4 is the sum of its line amounts 2546 + 1786 + 319.2 + 339.2.
    db.exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SJ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SS, ZL, QK, ZML, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"XS20260115001", "2026-01-15", "14:32:10", "K0012", "王丽华", "李明", "张小芳", 5, 4990.4, 5000, 9.6, 0,
             2574.4, "婚纱需提前三天熨烫", "T"});
    // The second sale leaves 68 unpaid (168 less 100), which the receipt below settles.
    db.exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SJ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SS, ZL, QK, ZML, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"XS20260115002", "2026-01-15", "16:05:41", "999", "普通客户", "李明", "张小芳", 1, 168, 100, 0, 68, 123,
             "", "F"});
    // All sale lines together come to 5158.4, the total the sale list and summary templates are
    // expected to print.
    const QList<QVariantList> saleLines = {
        {"XS20260115001", "010001", "法式蕾丝拖尾婚纱", "件", "象牙白", "M", 1, 0.95, 2546, 2546, 1200, 1346},
        {"XS20260115001", "020003", "中式龙凤秀禾服（手工刺绣）", "套", "大红", "L", 1, 0.95, 1786, 1786, 760, 1026},
        {"XS20260115001", "030012", "新娘头纱3米", "条", "白色", "均码", 2, 0.95, 159.6, 319.2, 45, 229.2},
        {"XS20260115001", "040007", "男士修身礼服套装", "套", "藏青", "XL", 1, 1, 339.2, 339.2, 410, -70.8},
        {"XS20260115002", "030012", "新娘头纱3米", "条", "白色", "均码", 1, 1, 168, 168, 45, 123}};
    for (const QVariantList& v : saleLines)
        db.exec(QString::fromUtf8(lineSql).arg(QStringLiteral("xsd_mx")), v);
    db.exec(QStringLiteral("INSERT INTO xtd_zb (ID, RQ, SJ, KHBM, KHMC, JBR, ZDR, ZSL, ZJE, SF, QK, ZML, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"XT20260115001", "2026-01-15", "17:20:00", "K0012", "王丽华", "李明", "张小芳", 1, 159.6, 159.6, 0, 114.6,
             "头纱有污渍退货", "T"});
    db.exec(QString::fromUtf8(lineSql).arg(QStringLiteral("xtd_mx")),
            {"XT20260115001", "030012", "新娘头纱3米", "条", "白色", "均码", 1, 0.95, 159.6, 159.6, 45, 114.6});

    const char* stockLineSql = "INSERT INTO %1 (ID, SPBM, SPMC, DW, SCPH, SCPH1, SL, DJ, JE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The purchase total 12920 is 6000 + 4560 + 2360, and 2920 of it stays unpaid until the
    // payment below.
    db.exec(QStringLiteral("INSERT INTO rkd_zb (ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SF, QK, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"RK20260110001", "2026-01-10", "002", "苏州虎丘婚纱批发中心", "王强", "张小芳", 13, 12920, 10000, 2920,
             "春季新款", "T"});
    for (const QVariantList& v : QList<QVariantList>{
             {"RK20260110001", "010001", "法式蕾丝拖尾婚纱", "件", "象牙白", "M", 5, 1200, 6000},
             {"RK20260110001", "020003", "中式龙凤秀禾服（手工刺绣）", "套", "大红", "L", 6, 760, 4560},
             {"RK20260110001", "040007", "男士修身礼服套装", "套", "藏青", "XL", 2, 1180, 2360}})
        db.exec(QString::fromUtf8(stockLineSql).arg(QStringLiteral("rkd_mx")), v);
    db.exec(QStringLiteral("INSERT INTO thd_zb (ID, RQ, GHSBM, GHSMC, JBR, ZDR, ZSL, ZJE, SS, QK, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"TH20260112001", "2026-01-12", "002", "苏州虎丘婚纱批发中心", "王强", "张小芳", 1, 1200, 1200, 0, "裙摆破损",
             "T"});
    db.exec(QString::fromUtf8(stockLineSql).arg(QStringLiteral("thd_mx")),
            {"TH20260112001", "010001", "法式蕾丝拖尾婚纱", "件", "象牙白", "M", 1, 1200, 1200});

    db.exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, JBR, ZDR, KHBM, KHMC, ZJRQ, GHRQ, YYSK, YYSK_FS, SS, SS_FS, "
                           "QXSK, QXSK_FS, YSYJ, YSZJ, QK, SFFS, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"CZ20260115001", "2026-01-15", "李明", "张小芳", "K0035", "陈思远", "2026-01-18", "2026-01-20", 500,
             "现金", 2380, "微信", -1500, "现金", 2000, 880, 0, "按天", "婚礼当天早上七点取", "T"});
    for (const QVariantList& v : QList<QVariantList>{
             {"CZ20260115001", "010001", "法式蕾丝拖尾婚纱", "件", "象牙白", "M", 1, 3, 1500, 600, "待清洗"},
             {"CZ20260115001", "040007", "男士修身礼服套装", "套", "藏青", "XL", 1, 3, 500, 280, ""}})
        db.exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SPMC, DW, SCPH, SCPH1, SL, TS, YJ, ZJ, ZT) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                v);

    // The stocktaking finds one fewer veil, so its difference is -1 item and -45 in value.
    db.exec(QStringLiteral("INSERT INTO pdd_zb (ID, RQ, JBR, ZDR, ZSL, ZJE, BZ, SH) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {"PD20260131001", "2026-01-31", "王强", "张小芳", -1, -45, "月末盘点", "T"});
    for (const QVariantList& v : QList<QVariantList>{
             {"PD20260131001", "010001", "法式蕾丝拖尾婚纱", "件", "象牙白", "M", 4, 4, 0, 0},
             {"PD20260131001", "030012", "新娘头纱3米", "条", "白色", "均码", 6, 5, -1, -45}})
        db.exec(QStringLiteral("INSERT INTO pdd_mx (ID, SPBM, SPMC, DW, SCPH, SCPH1, SL, XSL, YKSL, YKJE) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                v);

    db.exec(QStringLiteral("INSERT INTO skd_zb (ID, RQ, KHBM, KHMC, JBR, ZDR, SS, BZ, SH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"SK20260116001", "2026-01-16", "999", "普通客户", "李明", "张小芳", 68, "补交尾款", "T"});
    db.exec(QStringLiteral("INSERT INTO skd_mx (ID, DJLX, DJ_ID, RQ, ZJE, SS, QK, BCSK) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {"SK20260116001", "销售出库单", "XS20260115002", "2026-01-15", 168, 100, 68, 68});
    db.exec(QStringLiteral("INSERT INTO fkd_zb (ID, RQ, GHSBM, GHSMC, JBR, ZDR, SS, BZ, SH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"FK20260118001", "2026-01-18", "002", "苏州虎丘婚纱批发中心", "王强", "张小芳", 2920, "结清一月货款", "T"});
    db.exec(QStringLiteral("INSERT INTO fkd_mx (ID, DJLX, DJ_ID, RQ, ZJE, SS, QK, BCSK) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {"FK20260118001", "采购入库单", "RK20260110001", "2026-01-10", 12920, 10000, 2920, 2920});

    db.exec(QStringLiteral("INSERT INTO srd_zb (ID, XM, RQ, JE, BZ) VALUES (?, ?, ?, ?, ?)"),
            {"SR20260115001", "婚纱摄影转介绍佣金", "2026-01-15", 300, "影楼结算"});
    db.exec(QStringLiteral("INSERT INTO zcd_zb (ID, XM, RQ, JE, BZ) VALUES (?, ?, ?, ?, ?)"),
            {"ZC20260115001", "礼服干洗费", "2026-01-15", 260.5, "干洗店月结"});
    db.exec(QStringLiteral("INSERT INTO czd_zb (ID, KHBM, KH, RQ, JE, ZS, ZJE, ZSJF, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"CZ20260115101", "K0012", "王丽华", "2026-01-15", 1000, 100, 1100, 50, "会员充值活动", "T"});
    db.exec(QStringLiteral("INSERT INTO djf_zb (ID, JBR, ZDR, KHBM, KH, RQ, BCJF, ZSL, BZ, SH) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {"DJ20260115001", "李明", "张小芳", "K0012", "王丽华", "2026-01-15", 800, 2, "积分兑换礼品", "T"});
    for (const QVariantList& v : QList<QVariantList>{{"DJ20260115001", "J001", "水晶新娘发冠", "个", 1, 500},
                                                     {"DJ20260115001", "J002", "蕾丝手套", "副", 1, 300}})
        db.exec(QStringLiteral("INSERT INTO djf_mx (ID, SPBM, SPMC, DW, SL, JF) VALUES (?, ?, ?, ?, ?, ?)"), v);

    // Stock values sum to 4800 + 3800 + 225 = 8825, the total expected from the stock list.
    rows("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, KCJE, CBJJ) VALUES (?, ?, ?, ?, ?, ?)",
         {{"010001", "象牙白", "M", 4, 4800, 1200}, {"020003", "大红", "L", 5, 3800, 760}, {"030012", "白色", "均码", 5, 225, 45}});
    rows("INSERT INTO bm_txm (ID, SPBM, SPMC, SL, LSJ, TXM) VALUES (?, ?, ?, ?, ?, ?)",
         {{1, "010001", "法式蕾丝拖尾婚纱", 1, 2680, "6901234567892"}, {2, "030012", "新娘头纱3米", 1, 168, "6901234567915"}});
}

struct ShippedCase {
    const char* file;
    PrintWindowKind kind;
    const char* master;  // the rows the window prints
    const char* header;  // ZB of a document ("" for none)
    // Texts the printed PDF must contain, compared without blanks.
    QStringList expected;
};

}  // namespace

TEST(ReportFonts, EveryFamilyOfTheShippedTemplatesIsTheProgramsOwnFace)
{
    const QString face = ReportFaceFamily();
    ASSERT_FALSE(face.isEmpty()) << "the WenQuanYi Micro Hei font (fonts-wqy-microhei) is not installed";
    // Families a template may name, including an unknown one and an empty one, are joined by every
    // family the shipped templates actually use.
    QSet<QString> families = {QStringLiteral("Arial"), QStringLiteral("宋体"), QStringLiteral("黑体"),
                              QStringLiteral("Times New Roman"), QStringLiteral("一个没有的字体"), QString()};
    for (const QString& f : QDir(shippedFolder()).entryList({QStringLiteral("*.frf")}, QDir::Files))
        for (const Band& band : LoadTemplate(shippedFolder() + QLatin1Char('/') + f).bands)
            for (const ReportObject& o : band.objects)
                families.insert(o.fontFamily);
    for (const QString& family : families)
        for (const bool bold : {false, true})
            EXPECT_EQ(QFontInfo(ReportFont(family, 100, bold, false)).family(), face) << family.toStdString();
}

// Every field a shipped document template prints is one its document writes: a header
// field (ZB.) of the window's header table, a bare field of its lines (of the header for
// the single-record vouchers), and none of the columns the tables keep but no document
// ever fills (a slip would print 0 or nothing there).
TEST_F(PrintTemplatesTest, EveryFieldAShippedDocumentTemplatePrintsIsWrittenByItsDocument)
{
    struct DocumentTemplate {
        const char* file;
        const char* header;
        // A single-record voucher reads its fields from the header table.
        const char* lines;  // "" for a single-record voucher
    };
    const DocumentTemplate documents[] = {
        {"销售出库单打印格式.frf", "xsd_zb", "xsd_mx"},   {"销售退货单打印格式.frf", "xtd_zb", "xtd_mx"},
        {"采购入库单打印格式.frf", "rkd_zb", "rkd_mx"},   {"采购退货单打印格式.frf", "thd_zb", "thd_mx"},
        {"出租归还单打印格式.frf", "czghd_zb", "czghd_mx"}, {"盘点单打印格式.frf", "pdd_zb", "pdd_mx"},
        {"收款单打印格式.frf", "skd_zb", "skd_mx"},       {"付款单打印格式.frf", "fkd_zb", "fkd_mx"},
        {"兑换积分单打印格式.frf", "djf_zb", "djf_mx"},   {"其它收入单打印格式.frf", "srd_zb", ""},
        {"费用支出单打印格式.frf", "zcd_zb", ""},         {"充值单打印格式.frf", "czd_zb", ""},
    };
    // Columns kept in the tables that no document window or rule writes.
    const QSet<QString> neverWritten = {QStringLiteral("czghd_zb.ZJTS"), QStringLiteral("czghd_zb.SSYJ"),
                                        QStringLiteral("czghd_mx.TXM"), QStringLiteral("xtd_zb.SJ")};
    QStringList covered;
    for (const DocumentTemplate& d : documents) {
        const QString file = QString::fromUtf8(d.file);
        SCOPED_TRACE(file.toStdString());
        covered << file;
        const QString header = QString::fromLatin1(d.header);
        // For vouchers, bare fields are looked up in the header table.
        const QString lines = *d.lines ? QString::fromLatin1(d.lines) : header;
        QSet<QString> headerColumns, lineColumns;
        // Columns are upper-cased because the fields are compared in upper case.
        for (const QString& c : database().columnNames(header))
            headerColumns.insert(c.toUpper());
        for (const QString& c : database().columnNames(lines))
            lineColumns.insert(c.toUpper());
        const QSet<QString> fields = TemplateFields(shippedFolder() + QLatin1Char('/') + file);
        for (const QString& field : fields) {
            // A field with the ZB. prefix is a header column, with the name after the
            // three-character prefix.
            const bool ofHeader = field.startsWith(QStringLiteral("ZB."));
            const QString table = ofHeader ? header : lines;
            const QString column = ofHeader ? field.mid(3) : field;
            EXPECT_TRUE((ofHeader ? headerColumns : lineColumns).contains(column))
                << field.toStdString() << " is no column of " << table.toStdString();
            EXPECT_FALSE(neverWritten.contains(table + QLatin1Char('.') + column))
                << field.toStdString() << ": nothing writes " << table.toStdString() << "." << column.toStdString();
        }
        // More than three fields per template, so a template that reads almost nothing cannot pass
        // this check.
        EXPECT_GT(fields.size(), 3);
    }
    // Every other shipped template is a list's (see the list kinds' own check).
    for (const QString& f : QDir(shippedFolder()).entryList({QStringLiteral("*打印格式.frf")}, QDir::Files)) {
        // Names with these words, and the two named files, are list templates. Any other template
        // must appear in the document table above.
        const bool list = f.contains(QStringLiteral("查询")) || f.contains(QStringLiteral("明细")) ||
                          f.contains(QStringLiteral("汇总")) || f.contains(QStringLiteral("报表")) ||
                          f == QStringLiteral("条形码打印格式.frf") || f == QStringLiteral("流水账打印格式1.frf");
        if (!list) {
            EXPECT_TRUE(covered.contains(f)) << f.toStdString() << " is a document template the table misses";
        }
    }
}

TEST_F(PrintTemplatesTest, EveryShippedTemplatePrintsTheShopDayToPdf)
{
    seedShopDay(database());
    // Short names for the two window kinds used in the case table.
    const auto D = PrintWindowKind::Document;
    const auto L = PrintWindowKind::List;
    const QString company = QStringLiteral("佳人婚纱礼服馆");
    // One case per shipped file: the master query, the optional ZB header query and the texts the
    // PDF must show.
    const QList<ShippedCase> cases = {
        {"销售出库单打印格式.frf", D, "SELECT * FROM xsd_mx WHERE ID = 'XS20260115001'",
         "SELECT * FROM xsd_zb WHERE ID = 'XS20260115001'",
         {"XS20260115001", "王丽华", "法式蕾丝拖尾婚纱", "中式龙凤秀禾服（手工刺绣）", "4990.40", "5000.00"}},
        {"销售退货单打印格式.frf", D, "SELECT * FROM xtd_mx", "SELECT * FROM xtd_zb", {"XT20260115001", "新娘头纱3米", "159.60"}},
        {"采购入库单打印格式.frf", D, "SELECT * FROM rkd_mx", "SELECT * FROM rkd_zb",
         {"RK20260110001", "苏州虎丘婚纱批发中心", "12920.00", "6000.00"}},
        {"采购退货单打印格式.frf", D, "SELECT * FROM thd_mx", "SELECT * FROM thd_zb", {"TH20260112001", "1200.00"}},
        {"出租归还单打印格式.frf", D, "SELECT * FROM czghd_mx", "SELECT * FROM czghd_zb",
         {"CZ20260115001", "陈思远", "2026-01-18", "2026-01-20", "2000.00", "880.00"}},
        {"盘点单打印格式.frf", D, "SELECT * FROM pdd_mx", "SELECT * FROM pdd_zb", {"PD20260131001", "-45.00"}},
        {"收款单打印格式.frf", D, "SELECT * FROM skd_mx", "SELECT * FROM skd_zb", {"SK20260116001", "XS20260115002", "68.00"}},
        {"付款单打印格式.frf", D, "SELECT * FROM fkd_mx", "SELECT * FROM fkd_zb",
         {"FK20260118001", "苏州虎丘婚纱批发中心", "2920.00"}},
        {"其它收入单打印格式.frf", D, "SELECT * FROM srd_zb", "", {"SR20260115001", "婚纱摄影转介绍佣金", "300.00"}},
        {"费用支出单打印格式.frf", D, "SELECT * FROM zcd_zb", "", {"ZC20260115001", "礼服干洗费", "260.50"}},
        {"充值单打印格式.frf", D, "SELECT * FROM czd_zb", "", {"CZ20260115101", "王丽华", "1100.00"}},
        {"兑换积分单打印格式.frf", D, "SELECT * FROM djf_mx", "SELECT * FROM djf_zb", {"DJ20260115001", "水晶新娘发冠", "800"}},
        {"条形码打印格式.frf", L, "SELECT * FROM bm_txm ORDER BY ID", "", {"法式蕾丝拖尾婚纱", "2680.00"}},
        {"库存明细打印格式.frf", L,
         "SELECT k.*, s.MC AS SPMC FROM kc_kcdtb k LEFT JOIN bm_sp s ON s.BM = k.SPBM ORDER BY k.SPBM", "",
         {"中式龙凤秀禾服（手工刺绣）", "8825.00"}},
        {"销售出库单查询打印格式.frf", L, "SELECT * FROM xsd_zb", "", {"XS20260115002", "5158.40"}},
        {"销售退货单查询打印格式.frf", L, "SELECT * FROM xtd_zb", "", {"XT20260115001", "159.60"}},
        {"采购入库单查询打印格式.frf", L, "SELECT * FROM rkd_zb", "", {"苏州虎丘婚纱批发中心", "12920.00"}},
        {"采购退货单查询打印格式.frf", L, "SELECT * FROM thd_zb", "", {"TH20260112001", "1200.00"}},
        {"出租归还单查询打印格式.frf", L, "SELECT * FROM czghd_zb", "", {"陈思远", "2380.00"}},
        {"盘点单查询打印格式.frf", L, "SELECT * FROM pdd_zb", "", {"PD20260131001", "-45.00"}},
        {"收款单查询打印格式.frf", L, "SELECT * FROM skd_zb", "", {"SK20260116001", "68.00"}},
        {"付款单查询打印格式.frf", L, "SELECT * FROM fkd_zb", "", {"FK20260118001", "2920.00"}},
        {"其它收入单查询打印格式.frf", L, "SELECT * FROM srd_zb", "", {"婚纱摄影转介绍佣金", "300.00"}},
        {"费用支出单查询打印格式.frf", L, "SELECT * FROM zcd_zb", "", {"礼服干洗费", "260.50"}},
        {"充值单查询打印格式.frf", L, "SELECT * FROM czd_zb", "", {"王丽华", "1100.00"}},
        {"销售出库明细打印格式.frf", L,
         "SELECT z.RQ, z.KHMC, m.* FROM xsd_mx m JOIN xsd_zb z ON z.ID = m.ID ORDER BY m.ID", "",
         {"XS20260115002", "中式龙凤秀禾服（手工刺绣）", "5158.40"}},
        {"销售退货明细打印格式.frf", L, "SELECT * FROM xtd_mx", "",
         {"XT20260115001", "159.60"}},
        {"采购入库明细打印格式.frf", L, "SELECT * FROM rkd_mx", "",
         {"男士修身礼服套装", "12920.00"}},
        {"采购退货明细打印格式.frf", L, "SELECT * FROM thd_mx", "",
         {"TH20260112001", "1200.00"}},
        {"收款单明细打印格式.frf", L, "SELECT * FROM skd_mx", "",
         {"XS20260115002", "68.00"}},
        {"付款单明细打印格式.frf", L, "SELECT * FROM fkd_mx", "",
         {"RK20260110001", "2920.00"}},
        {"出租归还明细打印格式.frf", L, "SELECT z.RQ, z.KHMC, m.* FROM czghd_mx m JOIN czghd_zb z ON z.ID = m.ID", "",
         {"陈思远", "待清洗", "880.00"}},
        {"销售汇总打印格式.frf", L,
         "SELECT SPBM, SPMC, SCPH, SCPH1, SUM(SL) AS SL, SUM(JE) AS JE, SUM(ML) AS ML FROM xsd_mx "
         "GROUP BY SPBM, SPMC, SCPH, SCPH1 ORDER BY SPBM",
         "", {"新娘头纱3米", "5158.40"}},
        {"流水账打印格式1.frf", L,
         "SELECT '销售出库单' AS DJLX, ID, RQ, KHMC AS MX, SS AS SRJE, 0.0 AS ZCJE FROM xsd_zb "
         "UNION ALL SELECT '费用支出单', ID, RQ, XM, 0.0, JE FROM zcd_zb ORDER BY 2",
         "", {"礼服干洗费", "260.50", "2026-01-01", "2026-01-31"}},
        {"利润报表打印格式.frf", L, "", "", {"2026-01-01", "2026-01-31", "4990.40"}},
    };
    // PDFs go to a temporary folder unless ZQ_KEEP_TEMPLATE_PDF names another one.
    QTemporaryDir dir;
    // Set ZQ_KEEP_TEMPLATE_PDF to a folder to keep the pages for a look.
    const QString keep = qEnvironmentVariable("ZQ_KEEP_TEMPLATE_PDF");
    // Looked up once. The assertion further down stops the test in the first case, after that
    // case's layout comparison has run.
    const bool haveText = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    QStringList covered;
    for (const ShippedCase& c : cases) {
        const QString file = QString::fromUtf8(c.file);
        SCOPED_TRACE(file.toStdString());
        covered << file;
        TemplatePrint job;
        job.kind = c.kind;
        // Documents name their master data set MX and lists name it MASTER.
        job.masterName = c.kind == D ? QStringLiteral("MX") : QStringLiteral("MASTER");
        // The profit report has no master query and prints from the variables alone.
        if (*c.master)
            job.master = QueryDataSet(database(), QString::fromUtf8(c.master));
        if (*c.header)
            job.dataSets.append({QStringLiteral("ZB"), QueryDataSet(database(), QString::fromUtf8(c.header))});
        // One set of variables for every case. For example, kdrq1 and kdrq2 supply the period the
        // journal and profit reports print, and JEHJ prints as 4990.40 in the profit report.
        job.variables = {{QStringLiteral("CSRQ"), QDate(2026, 1, 1)},   {QStringLiteral("CXRQ"), QDate(2026, 1, 31)},
                         {QStringLiteral("kdrq1"), QDate(2026, 1, 1)},  {QStringLiteral("kdrq2"), QDate(2026, 1, 31)},
                         {QStringLiteral("JEHJ"), 4990.4},             {QStringLiteral("XJHJ"), 3200},
                         {QStringLiteral("CZHJ"), 1100},               {QStringLiteral("QTHJ"), 300},
                         {QStringLiteral("YYSK"), 500},                {QStringLiteral("CZSK"), 2380},
                         {QStringLiteral("QXSK"), -1500},              {QStringLiteral("WTYJ"), 500},
                         {QStringLiteral("CZJE"), 1000}};
        ReportDocument doc;
        ASSERT_NO_THROW(doc = LayoutReport(LoadTemplate(shippedFolder() + QLatin1Char('/') + file), TemplateContext(job)));
        ASSERT_GE(doc.pageCount(), 1);
        // Each PDF is named after its template's base name.
        const QString pdf = (keep.isEmpty() ? dir.path() : keep) + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
                            QStringLiteral(".pdf");
        QString error;
        ASSERT_TRUE(WritePdf(doc, pdf, &error)) << error.toStdString();
        // The pages as laid out against the approved text of them (ZQ_UPDATE_GOLDEN=1
        // writes them anew after a deliberate change).
        const QString layout = LayoutText(doc);
        const QString golden = goldenFolder() + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".txt");
        // With ZQ_UPDATE_GOLDEN set, the approved layout is rewritten instead of compared.
        if (qEnvironmentVariableIsSet("ZQ_UPDATE_GOLDEN")) {
            QDir().mkpath(goldenFolder());
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(layout.toUtf8());
        } else {
            QFile in(golden);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no approved layout " << golden.toStdString();
            // Compared as std::string so that Google Test prints a line-by-line difference.
            EXPECT_EQ(layout.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
        }
        // The PDF itself carries the texts (read back with poppler's pdftotext).
        ASSERT_TRUE(haveText) << "pdftotext (poppler-utils) is needed to read the printed PDF back";
        // pdftotext may split a line, so texts are compared without blanks.
        QString text = pdfToText(pdf);
        // Every kind of whitespace is removed, because pdftotext may break or space a line
        // differently.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QStringList expected = c.expected;
        // Barcode labels do not carry the company name.
        if (file != QStringLiteral("条形码打印格式.frf"))
            expected << company;
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(QString(e).remove(QLatin1Char(' ')))) << e.toStdString() << "\n" << text.toStdString();
    }
    // Every file shipped is covered.
    for (const QString& f : QDir(shippedFolder()).entryList({QStringLiteral("*.frf")}, QDir::Files))
        EXPECT_TRUE(covered.contains(f)) << f.toStdString();
}

}  // namespace zq::test

namespace zq::test {

// A long sale: names and remarks longer than their columns wrap inside their cells, large
// amounts still fit, the rows flow over pages with the column titles repeated and the totals
// once at the end.
TEST_F(PrintTemplatesTest, ShippedDocumentTemplatesCarryLongNamesAndManyLines)
{
    seedShopDay(database());
    const QString longName = QStringLiteral("法式复古宫廷风重工蕾丝刺绣钉珠大拖尾婚纱（含裙撑与头纱）");
    Database& db = database();
    db.exec(QStringLiteral("UPDATE xsd_zb SET BZ = ? WHERE ID = 'XS20260115001'"),
            {QStringLiteral("婚纱需提前三天熨烫，客户要求裙摆加长五厘米，腰身收窄两厘米，婚礼前一天下午四点前送到酒店")});
    // 45 more lines with quantities 10 to 54 at 123456.78 each. The largest amount is 123456.78
    // times 54, which is 6666666.12.
    for (int i = 0; i < 45; ++i)
        db.exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SPMC, SCPH, SCPH1, SL, ZK, DJ, JE) "
                               "VALUES ('XS20260115001', ?, ?, '香槟金', 'XXL', ?, 0.88, 123456.78, ?)"),
                {QStringLiteral("0100%1").arg(i, 2, 10, QLatin1Char('0')), longName, 10 + i, 123456.78 * (10 + i)});
    TemplatePrint job;
    job.kind = PrintWindowKind::Document;
    job.masterName = QStringLiteral("MX");
    // Ordering by rowid keeps the lines in insertion order.
    job.master = QueryDataSet(db, QStringLiteral("SELECT * FROM xsd_mx WHERE ID = 'XS20260115001' ORDER BY rowid"));
    job.dataSets.append({QStringLiteral("ZB"), QueryDataSet(db, QStringLiteral("SELECT * FROM xsd_zb WHERE ID = 'XS20260115001'"))});
    const ReportDocument doc =
        LayoutReport(LoadTemplate(shippedFolder() + QStringLiteral("/销售出库单打印格式.frf")), TemplateContext(job));
    const QString keep = qEnvironmentVariable("ZQ_KEEP_TEMPLATE_PDF");
    if (!keep.isEmpty())
        WritePdf(doc, keep + QStringLiteral("/long-sale.pdf"), nullptr);
    // The 49 lines must run over at least two pages.
    ASSERT_GE(doc.pageCount(), 2);
    for (const ReportPage& page : doc.pages) {
        // The column title for product name appears on each page.
        EXPECT_TRUE(page.texts().contains(QStringLiteral("商品名称")));  // titles on every page
        for (const DrawnItem& item : page.items) {
            if (item.kind != DrawnItem::Kind::Text || item.text.isEmpty())
                continue;
            // Every text fits its box: wide enough on one line, or wrapped in a tall enough box.
            const QFontMetricsF fm(ReportFont(item.fontFamily, qRound(item.fontSize * 25.4 / 72.0 * 100), item.bold, false));
            // The width allows 1 mm less than the box, to leave room for the cell's padding, and
            // is converted into hundredths.
            const double width = (item.rect.width() - 1.0) * 100;
            // An open-ended height lets a wrapping text take as many lines as it needs.
            const QRectF need = fm.boundingRect(QRectF(0, 0, width, 1e7),
                                                item.wordWrap ? int(Qt::TextWordWrap) : 0, item.text);
            EXPECT_LE(need.width(), width + 1) << item.text.toStdString();
            // The height is converted back to millimetres and must fit the box within 0.01 mm.
            EXPECT_LE(need.height() / 100, item.rect.height() + 0.01) << item.text.toStdString();
        }
    }
}

}  // namespace zq::test

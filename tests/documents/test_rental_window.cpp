// The rental window driven as the counter staff drive it: a new document, goods
// from the scan box, days, charging, the customer look-up, saving, deleting,
// numbers in use, printing and the list of unapproved documents.
#include "windows/tczghd.h"

#include "document_numbering.h"
#include "picker_sinks.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "settings_catalog.h"
#include "support/dialogs_test.h"
#include "support/grid_typing.h"
#include "support/main_window_harness.h"
#include "support/test_env.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "window_registry.h"
#include "windows/document_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace zq::test {

namespace {

Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

class RentalWindowTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        goods("A", "婚纱A", "6901", "ha", "1000", "300", "200");
        goods("B", "礼服B", "6902", "lfb", "800", "100", "99.5");
        stock("A", "白", "M", "2", "150");
        stock("B", "红", "S", "1", "80");
        stock("B", "蓝", "L", "0", "80");
        DocumentHooks::instance().showUnapprovedList = [this](const QString& item) { listsAsked << item; };
    }
    void TearDown() override
    {
        DocumentHooks::instance().showUnapprovedList = {};
        DocumentHooks::instance().printTextTicket = {};
        DialogsTest::TearDown();
    }
    void goods(const char* bm, const char* mc, const char* txm, const char* jp, const char* lsj, const char* yj,
               const char* zj)
    {
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM, JP, DW, LSJ, YJ, ZJ) VALUES (?,?,?,?,'件',?,?,?)"),
                        {QString::fromUtf8(bm), QString::fromUtf8(mc), QString::fromUtf8(txm), QString::fromUtf8(jp),
                         D(lsj).toDouble(), D(yj).toDouble(), D(zj).toDouble()});
    }
    void stock(const char* spbm, const char* scph, const char* scph1, const char* kcsl, const char* cbjj)
    {
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, CBJJ, KCJE) VALUES (?,?,?,?,?,?)"),
                        {QString::fromUtf8(spbm), QString::fromUtf8(scph), QString::fromUtf8(scph1), D(kcsl).toDouble(),
                         D(cbjj).toDouble(), (D(kcsl) * D(cbjj)).toDouble()});
    }
    Decimal line(Tczghd& w, int row, const char* field)
    {
        return Decimal::fromVariant(w.lines().value(row, QString::fromLatin1(field)));
    }
    Decimal head(Tczghd& w, const char* field)
    {
        return Decimal::fromVariant(w.header().value(0, QString::fromLatin1(field)));
    }
    // Types into a line cell as the operator does (the cell's check and the line rules run).
    bool type(Tczghd& w, int row, const char* field, const QString& text)
    {
        return setCellText(*w.grid(), row, QString::fromLatin1(field), text);
    }
    void scan(Tczghd& w, const QString& text)
    {
        w.scanBox()->setText(text);
        click(w, QStringLiteral("BitBtn1"));
    }
    void key(QWidget* target, Qt::Key k, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
    }
    // The stock match list's choice of B in red, size S (colour and size, then the code).
    void pickRedB()
    {
        const PickerSink* sink = PickerSinks::instance().find(QStringLiteral("tczghd"));
        ASSERT_NE(sink, nullptr);
        sink->insertLine();
        sink->setLineField(QStringLiteral("scph"), QStringLiteral("红"));
        sink->setLineField(QStringLiteral("scph1"), QStringLiteral("S"));
        sink->setLineField(QStringLiteral("spbm"), QStringLiteral("B"));
        sink->postLine();
    }
    // A stored document with one line of A.
    void storedRental(const QString& id, const char* yysh, const char* sh)
    {
        database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, RQ, KHBM, KHMC, YYSH, SH, QX) VALUES (?, '2026-01-15', "
                                       "'999', '普通客户', ?, ?, 'F')"),
                        {id, QString::fromLatin1(yysh), QString::fromLatin1(sh)});
        database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SCPH, SCPH1, SL, TS) VALUES (?, 'A', '白', 'M', 1, 1)"),
                        {id});
    }

    QStringList listsAsked;
};

}  // namespace

TEST_F(RentalWindowTest, NewDocumentScanDaysSaveAndTheUnapprovedList)
{
    Tczghd w;
    key(w.grid()->view(), Qt::Key_F1);
    ASSERT_FALSE(w.number().isEmpty());
    EXPECT_TRUE(w.state().newDocument);
    EXPECT_EQ(w.ZJRQ->date(), QDate(2026, 1, 15));
    EXPECT_EQ(w.GHRQ->date(), QDate(2026, 1, 16));
    EXPECT_EQ(w.SFFS->currentText(), QStringLiteral("计次收费"));
    // The walk-in customer: the name may be typed.
    EXPECT_EQ(child<QLineEdit>(w, "KHBM")->text(), QStringLiteral("999"));
    EXPECT_TRUE(child<QLineEdit>(w, "KHMC")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(w, "KHMC")->isReadOnly());
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("0"));
    EXPECT_TRUE(w.BitBtn_YY->isEnabled());
    EXPECT_FALSE(w.BitBtn_qx->isEnabled());

    // One goods by its initials: a line with deposit, rent, one piece, one day.
    scan(w, QStringLiteral("ha"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SCPH")).toString(), QStringLiteral("白"));
    EXPECT_EQ(line(w, 0, "SL"), Decimal(1));
    EXPECT_EQ(line(w, 0, "TS"), Decimal(1));
    EXPECT_EQ(line(w, 0, "YJ"), Decimal(300));
    EXPECT_EQ(line(w, 0, "ZZJ"), Decimal(200));
    EXPECT_EQ(line(w, 0, "KCSL"), Decimal(2));
    EXPECT_EQ(line(w, 0, "CBJJ"), Decimal(150));
    EXPECT_EQ(head(w, "YS"), Decimal(500));
    EXPECT_TRUE(w.scanBox()->text().isEmpty());
    // "5" is a goods search, never a quantity; nothing matches.
    scan(w, QStringLiteral("5"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您输入的商品不存在！"));
    EXPECT_EQ(line(w, 0, "SL"), Decimal(1));

    // Per day, returned three days later: the dates rule recounts the days.
    w.SFFS->setCurrentText(QStringLiteral("计时收费"));
    EXPECT_EQ(ReadSetting(settings::CZGHD_SFFS), QStringLiteral("计时收费"));
    w.GHRQ->setDate(QDate(2026, 1, 18));
    QTest::keyClick(w.GHRQ, Qt::Key_Return);
    EXPECT_EQ(line(w, 0, "TS"), Decimal(3));
    EXPECT_EQ(line(w, 0, "ZZJ"), Decimal(600));
    // A return date before the rental date goes back.
    w.GHRQ->setDate(QDate(2026, 1, 10));
    QTest::keyClick(w.GHRQ, Qt::Key_Return);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("归还日期不能早于租借日期！"));
    EXPECT_EQ(w.GHRQ->date(), QDate(2026, 1, 18));

    // Two pieces: deposit from the goods; the KCSL footer shows the pieces.
    ASSERT_TRUE(type(w, 0, "SL", QStringLiteral("2")));
    w.lines().post();
    EXPECT_EQ(line(w, 0, "YJ"), Decimal(600));
    EXPECT_EQ(line(w, 0, "ZZJ"), Decimal(1200));
    EXPECT_EQ(head(w, "YS"), Decimal(1800));
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("KCSL")), QStringLiteral("2"));
    // Nothing owed yet: neither reserved nor rented.
    EXPECT_EQ(head(w, "QK"), Decimal(0));
    // A quantity of 0 or words are refused and the cell keeps its value.
    for (const QString& bad : {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("-1")}) {
        EXPECT_FALSE(type(w, 0, "SL", bad));
        EXPECT_EQ(line(w, 0, "SL"), Decimal(2)) << bad.toStdString();
    }

    // The walk-in's own name, then save.
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王小姐"));
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT KHMC || '/' || ZJRQ || '/' || GHRQ || '/' || SFFS || '/' || YS FROM czghd_zb "
                                    "WHERE ID=?"),
                     {w.number()})
                  .toString(),
              QStringLiteral("王小姐/2026-01-15/2026-01-18/计时收费/1800.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SL || '/' || TS || '/' || YJ || '/' || ZZJ FROM czghd_mx WHERE ID=?"),
                     {w.number()})
                  .toString(),
              QStringLiteral("2.0/3.0/600.0/1200.0"));

    // F6: the rental list of unapproved documents; "/" is swallowed.
    key(w.scanBox(), Qt::Key_F6);
    EXPECT_EQ(listsAsked, QStringList{QStringLiteral("BB_CZGHDCX")});
    key(w.scanBox(), Qt::Key_Slash, QStringLiteral("/"));
    EXPECT_TRUE(w.scanBox()->text().isEmpty());
}

// With "抹零至：" 元, a rent typed again as it stood runs the rent rule all the same: the
// three days of 99.5 come to 298, not 298.5.
TEST_F(RentalWindowTest, ARentTypedAgainAsItStoodIsWrittenOffAgain)
{
    Tczghd w;
    showAndActivate(w);
    key(w.grid()->view(), Qt::Key_F1);
    w.ComboBox2->setCurrentText(QStringLiteral("元"));
    pickRedB();
    ASSERT_EQ(w.lines().rowCount(), 1);
    w.SFFS->setCurrentText(QStringLiteral("计时收费"));
    ASSERT_TRUE(type(w, 0, "TS", QStringLiteral("3")));
    EXPECT_EQ(line(w, 0, "ZZJ"), D("298.5"));

    // The rent cell: its editor opens on the stored 99.5 and the operator types 99.5.
    DataGrid& grid = *w.grid();
    grid.setCurrentCell(0, QStringLiteral("ZJ"));
    grid.view()->setFocus();
    grid.view()->edit(grid.model()->index(0, grid.columnOf(QStringLiteral("ZJ"))));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid.view()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("99.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    grid.commitEdit();
    EXPECT_EQ(line(w, 0, "ZJ"), D("99.5"));
    EXPECT_EQ(line(w, 0, "ZZJ"), Decimal(298));
}

TEST_F(RentalWindowTest, CustomerLookUpTimeCardAndRights)
{
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, KH, MC, JP, DH, HYLX, YXQZ, HQ, ZHYE, ZHQK) VALUES "
                                   "('1001','K1','限时张','xsz','13911112222','限时卡','2026-01-15','2026-03-08', 50, 20), "
                                   "('1002','K2','过期李','gql',NULL,'限时卡','2026-01-14',NULL, 0, 0)"));
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-10,' WHERE BM='000'"));
    Tczghd w;
    w.show();
    click(w, QStringLiteral("SpeedButton2"));
    // Without right 14: cash and stored value; the discount box off.
    EXPECT_EQ(w.TSKFS->count(), 2);
    EXPECT_EQ(w.TSKFS->itemText(1), QStringLiteral("充值金额"));
    EXPECT_FALSE(w.ComboBox1->isEnabled());

    QLineEdit* code = child<QLineEdit>(w, "KHBM");
    code->setText(QStringLiteral("1112"));  // inside the phone
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(code->text(), QStringLiteral("1001"));
    EXPECT_EQ(child<QLineEdit>(w, "KHMC")->text(), QStringLiteral("限时张"));
    EXPECT_EQ(w.KHBZR->text(), QStringLiteral("13911112222"));
    EXPECT_EQ(w.HYLX->text(), QStringLiteral("限时卡"));
    EXPECT_EQ(w.T_YXQZ->text(), QStringLiteral("2026-01-15"));
    EXPECT_EQ(w.KHQT->date(), QDate(2026, 3, 8));
    EXPECT_EQ(w.E_zhye->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w.E_zhqk->text(), QStringLiteral("20.00"));
    EXPECT_FALSE(child<QLineEdit>(w, "KHMC")->isEnabled());
    // A time card rents free.
    scan(w, QStringLiteral("6901"));
    EXPECT_EQ(line(w, 0, "YJ"), Decimal(0));
    EXPECT_EQ(line(w, 0, "ZZJ"), Decimal(0));

    // A run-out card: the walk-in takes its place, without the card.
    code->setText(QStringLiteral("gql"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(dialogs->saw(QStringLiteral("当前会员为限时会员并且到期！")));
    EXPECT_EQ(code->text(), QStringLiteral("999"));
    EXPECT_EQ(w.HYLX->text(), QString());
    EXPECT_EQ(w.KHBZR->text(), QStringLiteral("13911112222"));  // the walk-in has no phone: kept
    EXPECT_TRUE(child<QLineEdit>(w, "KHMC")->isEnabled());

    // A walk-in record that itself carries a run-out card stays the walk-in, without the card.
    database().exec(QStringLiteral("UPDATE bm_kh SET HYLX='限时卡', YXQZ='2026-01-01' WHERE BM='999'"));
    code->setText(QStringLiteral("gql"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(code->text(), QStringLiteral("999"));
    EXPECT_EQ(w.HYLX->text(), QString());
    EXPECT_EQ(w.T_YXQZ->text(), QString());

    // Nothing found: code and name emptied.
    code->setText(QStringLiteral("x%"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您所输入的编码不存在！"));
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(w, "KHMC")->text().isEmpty());
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请输入客户编码和姓名!"));

    // Right 14, read again at the next showing: the price columns and the methods.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-14,' WHERE BM='000'"));
    database().exec(QStringLiteral("INSERT INTO bm_skfs (BM, MC) VALUES ('01', '刷卡')"));
    w.hide();
    w.show();
    EXPECT_TRUE(w.ComboBox1->isEnabled());
    QStringList methods;
    for (int i = 0; i < w.TSKFS->count(); ++i)
        methods << w.TSKFS->itemText(i);
    EXPECT_EQ(methods.first(), QStringLiteral("现金"));
    EXPECT_TRUE(methods.contains(QStringLiteral("刷卡")));
    EXPECT_FALSE(methods.contains(QStringLiteral("充值金额")));
    // Lines not saved: closing asks first.
    dialogs->answer(Answer::Yes);
    w.close();
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
}

TEST_F(RentalWindowTest, DeleteStatesNumbersInUseAndAStockRowThatIsNotThere)
{
    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    const QString first = w.number();
    // Numbers whose lines are stored already are passed over.
    const QString second = first.left(first.size() - 5) + QString::number(first.right(5).toInt() + 1).rightJustified(5, '0');
    const QString third = first.left(first.size() - 5) + QString::number(first.right(5).toInt() + 2).rightJustified(5, '0');
    storedRental(first, "F", "F");
    storedRental(second, "T", "F");
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(w.number(), third);

    struct Case {
        QString id;
        const char* yysh;
        const char* sh;
        const char* message;
        bool gone;
    } cases[] = {
        {QStringLiteral("R1"), "F", "F", "删除成功!", true},
        {QStringLiteral("R2"), "T", "F", "当前单据已预约，请先取消预约再删除！", false},
        {QStringLiteral("R3"), "T", "T", "当前单据已“收款确认”不能删除！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        storedRental(c.id, c.yysh, c.sh);
        w.openNumber(c.id);
        click(w, QStringLiteral("SpeedButton3"));
        EXPECT_EQ(dialogs->lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM czghd_mx WHERE ID=?"), {c.id}).toInt(), c.gone ? 0 : 1);
    }
    // A rented document locks its entry and shows what is left for the return.
    database().exec(QStringLiteral("UPDATE czghd_zb SET YSZJ=200, YYSK=100, SS=400, SFFS='计次收费' WHERE ID='R3'"));
    w.openNumber(QStringLiteral("R3"));
    EXPECT_EQ(w.Label11->text(), QStringLiteral("-300.00"));
    EXPECT_TRUE(w.grid()->isReadOnly());
    EXPECT_FALSE(w.TTJKH->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "khxz")->isEnabled());
    EXPECT_TRUE(w.BitBtn_qx->isEnabled());
    EXPECT_FALSE(w.BitBtn_YY->isEnabled());

    // A code typed into the cell needs a stock row of the line's (empty) colour and size.
    click(w, QStringLiteral("SpeedButton2"));
    click(w, QStringLiteral("nbInsert"));
    type(w, 0, "SPBM", QStringLiteral("A"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("您输入的编码不存在！"));
    EXPECT_EQ(w.lines().rowCount(), 0);
    // The stock match list's choice (colour and size, then the code) makes a line.
    pickRedB();
    ASSERT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(line(w, 0, "ZZJ"), D("99.5"));
    EXPECT_EQ(line(w, 0, "YJ"), Decimal(100));
}

// The slip the customer signs, printed with the shipped template: its days are the
// rental's days from the lines, as the dates rule counted them.
TEST_F(RentalWindowTest, TheShippedSlipShowsTheRentalsDays)
{
    const QString file = QStringLiteral("出租归还单打印格式.frf");
    QDir().mkpath(home->file(QStringLiteral("PrintFormat")));
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("resources/program/PrintFormat/") + file),
                            home->file(QStringLiteral("PrintFormat/") + file)));
    database().exec(QStringLiteral("UPDATE gg_dj SET DZ=? WHERE DM='czghd'"), {file});
    report::RecordingReportOutput output;

    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    scan(w, QStringLiteral("ha"));
    w.SFFS->setCurrentText(QStringLiteral("计时收费"));
    w.GHRQ->setDate(QDate(2026, 1, 18));
    QTest::keyClick(w.GHRQ, Qt::Key_Return);
    ASSERT_EQ(line(w, 0, "TS"), Decimal(3));
    click(w, QStringLiteral("SpeedButton6"));
    ASSERT_EQ(output.entries.size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const QStringList texts = output.entries[0].doc.pages[0].texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("天数：3"))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(RentalWindowTest, PrintingTheTemplateChainSaysPrintedOnceAndStopsAtAMissingFile)
{
    QDir().mkpath(home->file(QStringLiteral("PrintFormat")));
    report::ReportTemplate t;
    report::ReportObject title;
    title.text = QStringLiteral("[ZB.ID] [ZB.KHMC]");
    title.rect = QRectF(0, 0, 190, 10);
    t.ensureBand(report::BandType::ReportTitle, 12).objects << title;
    report::ReportObject row;
    row.text = QStringLiteral("[SPBM] [ZZJ|#0.00]");
    row.rect = QRectF(0, 0, 100, 6);
    t.ensureBand(report::BandType::MasterData, 6).objects << row;
    report::SaveTemplate(t, home->file(QStringLiteral("PrintFormat/czghd.frf")));
    report::SaveTemplate(t, home->file(QStringLiteral("PrintFormat/extra.frf")));
    database().exec(QStringLiteral("UPDATE gg_dj SET DZ='czghd.frf' WHERE DM='czghd'"));
    report::RecordingReportOutput output;

    Tczghd w;
    click(w, QStringLiteral("SpeedButton2"));
    scan(w, QStringLiteral("ha"));
    child<QLineEdit>(w, "KHMC")->setText(QStringLiteral("王小姐"));
    WriteSetting(settings::xsd_dyld1, QStringLiteral("T"));
    WriteSetting(settings::xsd_dyld1_DZ, QStringLiteral("extra.frf"));
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton6"));
    ASSERT_EQ(output.entries.size(), 2);
    EXPECT_EQ(output.entries[0].doc.pages[0].texts().first(), w.number() + QStringLiteral(" 王小姐"));
    EXPECT_EQ(output.entries[0].doc.pages[0].texts().at(1), QStringLiteral("A 200.00"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("打印成功")});

    // The second extra file is missing: reported, and no "打印成功".
    WriteSetting(settings::xsd_dyld2, QStringLiteral("T"));
    WriteSetting(settings::xsd_dyld2_DZ, QStringLiteral("missing.frf"));
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(output.entries.size(), 4);
    EXPECT_FALSE(dialogs->saw(QStringLiteral("打印成功")));
    EXPECT_EQ(dialogs->shown().size(), 1);

    // Unapproved documents may not print while [xsd] dyqx is "T".
    WriteSetting(settings::xsd_dyqx, QStringLiteral("T"));
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("本单据未审核，不能打印！"));

    // The ticket: the rental's placeholders through the ticket printer.
    WriteSetting(settings::xsd_dyqx, QStringLiteral("F"));
    WriteSetting(settings::xsd_gdxp, QStringLiteral("T"));
    QVariantMap header;
    QList<QVariantMap> lines;
    DocumentHooks::instance().printTextTicket = [&](QWidget*, const QVariantMap& h, const QList<QVariantMap>& l) {
        header = h;
        lines = l;
        return true;
    };
    dialogs->clear();
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("打印成功")});
    EXPECT_EQ(header.value(QStringLiteral("khmc")).toString(), QStringLiteral("王小姐"));
    EXPECT_EQ(header.value(QStringLiteral("zje")).toString(), QStringLiteral("500.00"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(QStringLiteral("dj")).toString(), QStringLiteral("200.00"));
    EXPECT_EQ(lines[0].value(QStringLiteral("sl")).toString(), QStringLiteral("1"));
}

TEST_F(RentalWindowTest, ANewUserRentsOutADressThroughTheMainWindow)
{
    auto main = OpenMainWindow([] { RegisterDocumentWindows(); });
    click(*main, QStringLiteral("YW_CZGHD"));
    auto* w = qobject_cast<Tczghd*>(WindowRegistry::instance().live(QStringLiteral("YW_CZGHD")));
    ASSERT_NE(w, nullptr);
    key(w->scanBox(), Qt::Key_F1);
    scan(*w, QStringLiteral("ha"));
    child<QLineEdit>(*w, "KHMC")->setText(QStringLiteral("王小姐"));
    w->SFFS->setCurrentText(QStringLiteral("计时收费"));
    w->GHRQ->setDate(QDate(2026, 1, 17));
    QTest::keyClick(w->GHRQ, Qt::Key_Return);
    click(*w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT YS FROM czghd_zb WHERE ID=?"), {w->number()}).toDouble(), 700.0);
    SaveTestShot(*main);
    key(w->scanBox(), Qt::Key_F6);
    EXPECT_EQ(listsAsked, QStringList{QStringLiteral("BB_CZGHDCX")});
    CloseMainWindow(main);
}

}  // namespace zq::test

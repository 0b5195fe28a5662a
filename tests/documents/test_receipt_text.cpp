// The text receipt: placeholders, widths in GBK bytes, money cut from the left,
// the bytes sent, and the sales window printing it instead of the template.
#include "receipt_text.h"

#include "devices/fake_devices.h"
#include "rights.h"
#include "settings_catalog.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "text/gbk.h"
#include "rental_document.h"
#include "windows/document_windows.h"
#include "windows/txsd.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace zq::test {

namespace {

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

const QVariantMap Header{{QStringLiteral("ID"), QStringLiteral("XSD001")},
                         {QStringLiteral("KHMC"), QStringLiteral("张三")},
                         {QStringLiteral("ZJE"), 0.0},
                         {QStringLiteral("SS"), 1234.5},
                         {QStringLiteral("JF"), 12.0}};
const QVariantMap Line{{QStringLiteral("SPBM"), QStringLiteral("A[id]")},
                       {QStringLiteral("SPMC"), QStringLiteral("婚纱")},
                       {QStringLiteral("SL"), 2.0},
                       {QStringLiteral("JE"), 128.5}};

}  // namespace

// Each case is a template line and the text expected once its placeholders are filled from the
// header fields and the goods line. Widths count GBK bytes, so a Chinese character takes two. In
// "[spmc,10]|", the four bytes of 婚纱 get six spaces before the bar. In "[khmc,3]", the first
// character fills two bytes, the second would overrun, so one space pads it. An unknown name such
// as "[abc,5]" prints bare, with its width ignored. Upper-case "[JF]" still resolves from the
// header, while "[SPMC]" prints as its name.
TEST(ReceiptText, PlaceholdersAndWidths)
{
    const ReceiptFields fields = SalesReceiptFields(Header);
    struct Case {
        const char* line;
        const char* printed;
    };
    // A width of 4 on 1234.50 keeps "34.50", five characters, because the point and both decimals
    // are never cut. A width of 7 holds the whole amount. An unclosed "[" is left in the text as
    // typed.
    const Case cases[] = {
        {"单号：[id]", "单号：XSD001"},
        {"[spmc,10]|", "婚纱      |"},
        {"[sl,4]", "   2"},
        {"[je,8]", "  128.50"},  // amounts are right-aligned in their width
        {"[ je , 0 ]", "128.50"},
        {"[zje]", "0.00"},
        {"[ss,4]", "34.50"},  // cut on the left, two decimals whole
        {"[ss,7]", "1234.50"},
        {"[zje,5]", " 0.00"},
        {"[JF]", "12"},
        {"[SPMC]", "SPMC"},
        {"[abc,5]", "abc"},
        {"no placeholder", "no placeholder"},
        {"[spbm]-[id]", "A[id]-XSD001"},  // a value holding a placeholder prints as it is
        {"a[id", "a[id"},
        {"[", "["},
        {"[khmc,3]", "张 "},
    };
    // The template line is added to the failure message, so a broken case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(ConverString(QString::fromUtf8(c.line), fields, Line), QString::fromUtf8(c.printed)) << c.line;
    // A width that is not a number is an error, not a silently ignored width.
    EXPECT_THROW(ConverString(QStringLiteral("[je,x]"), fields, Line), ReceiptError);
    // A width far beyond any paper is rejected with the same error type.
    EXPECT_THROW(ConverString(QStringLiteral("[spmc,2000000000]"), fields, Line), ReceiptError);
}

// Database-backed fixture that places receipt templates at PrintFormat/xpjlt.piv under the test
// home. The sales window test below prints from that same file.
class ReceiptFileTest : public DbTest {
protected:
    // The folder is created first because opening the file does not create it. Truncate lets a
    // second call in the same test replace the earlier template at the same path.
    QString writeTemplate(const QByteArray& text)
    {
        const QString path = home->file(QStringLiteral("PrintFormat/xpjlt.piv"));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
};

// Title Count=2 with only T0 given yields one filled line and one empty line. The two Data lines
// repeat for each of the goods A, B and C. The quoted F0 keeps its two leading spaces, and its
// [spbm] takes the first goods line, "A". The empty F1 ends in a bare line break. Every printed
// line ends in CR LF, and the output is wrapped in the same two-byte prefix and suffix.
TEST_F(ReceiptFileTest, TitleOnceDataPerLineFooterFromTheFirstLine)
{
    const QString path = writeTemplate("[Title]\nCount=2\nT0=[id]\n[Data]\nCount=2\nD0=[spbm]\nD1=x\n"
                                       "[Footer]\nCount=2\nF0=\"  [spbm]\"\n");
    QList<QVariantMap> lines;
    for (const char* code : {"A", "B", "C"})
        lines << QVariantMap{{QStringLiteral("SPBM"), QString::fromLatin1(code)}};
    const QByteArray bytes = BuildTextReceipt(path, SalesReceiptFields(Header), lines, 1);
    EXPECT_EQ(bytes, QByteArray("\x1C\x26XSD001\r\n\r\nA\r\nx\r\nB\r\nx\r\nC\r\nx\r\n  A\r\n\r\n\x1C\x2E"));
    // A template file that does not exist prints nothing between the framing bytes, and raises no
    // error.
    EXPECT_EQ(hex(BuildTextReceipt(home->file(QStringLiteral("none.piv")), SalesReceiptFields(Header), lines, 0)),
              QStringLiteral("1C 26 1C 2E"));
    // Chinese goes out in GBK.
    writeTemplate("[Title]\nCount=1\nT0=[khmc]\n");
    // Writing the same path again replaces the template, so this call prints only the customer's
    // name, as GBK bytes.
    EXPECT_EQ(BuildTextReceipt(path, SalesReceiptFields(Header), lines, 0),
              QByteArray("\x1C\x26") + ToGbk(QStringLiteral("张三")) + QByteArray("\r\n\x1C\x2E"));
}

// The shipped 58 mm template: 32 columns, a blank between the columns of a line
// (1 x 489.00 must not read "1489.00"), and the change after the cash paid.
TEST_F(ReceiptFileTest, TheShippedTemplatePrintsSeparateColumnsAndTheChange)
{
    // Cash 500 against a total of 489 leaves change of 11. The shipped template prints each of
    // these amounts on its own line.
    const QVariantMap header{{QStringLiteral("ID"), QStringLiteral("XS20260115001")},
                             {QStringLiteral("KHMC"), QStringLiteral("普通客户")},
                             {QStringLiteral("ZJE"), 489.0}, {QStringLiteral("SS"), 500.0},
                             {QStringLiteral("ZL"), 11.0},   {QStringLiteral("QK"), 0.0},
                             {QStringLiteral("JF"), 489.0}};
    const QList<QVariantMap> lines{{{QStringLiteral("SPMC"), QStringLiteral("时尚衬衫30号")},
                                    {QStringLiteral("SL"), 1.0}, {QStringLiteral("JE"), 489.0}}};
    // Reads the template straight from the source tree, so this test follows whatever the shipped
    // file says.
    const QByteArray bytes = BuildTextReceipt(SourcePath(QStringLiteral("resources/program/PrintFormat/xpjlt.piv")),
                                              SalesReceiptFields(header), lines, 0);
    const QString expected = QStringLiteral("        婚纱服装销售小票\r\n"
                                            "单号：XS20260115001\r\n"
                                            "时间：2026-01-15 10:00:00\r\n"
                                            "客户：普通客户\r\n"
                                            "--------------------------------\r\n"
                                            "商品名称         数量       金额\r\n"
                                            "时尚衬衫30号        1     489.00\r\n"
                                            "--------------------------------\r\n"
                                            "合计：                    489.00\r\n"
                                            "实收：                    500.00\r\n"
                                            "找零：                     11.00\r\n"
                                            "欠款：                      0.00\r\n"
                                            "积分：489\r\n"
                                            "          谢谢惠顾！\r\n");
    // On a mismatch the received bytes are decoded from GBK, which gives readable Chinese in the
    // failure output.
    EXPECT_EQ(bytes, QByteArray("\x1C\x26") + ToGbk(expected) + QByteArray("\x1C\x2E"))
        << FromGbk(bytes).toStdString();
    // Every line fits the paper's 32 columns.
    for (const QByteArray& line : bytes.mid(2, bytes.size() - 4).split('\n'))
        EXPECT_LE(line.trimmed().size(), 32) << FromGbk(line).toStdString();
}

// The receipt printer's box takes what its caption asks for ("cups:队列名"), as a
// port's target does; a bare name, as older settings hold it, is a queue.
TEST_F(ReceiptFileTest, TheReceiptPrinterTakesAPortsTarget)
{
    // The fake records each job's kind (queue or port), its target and its data, in place of a
    // real printer.
    FakeRawPrinter printer;
    struct Case {
        const char* setting;
        FakeRawPrinter::Kind kind;
        const char* target;
    };
    // A "cups:" prefix in any case, after surrounding blanks are trimmed, names a queue; an empty
    // name after it still means a queue. A device path goes to a port. A bare word is a queue. An
    // empty setting falls back to the port LPT1.
    const Case cases[] = {
        {"cups:RAWREC", FakeRawPrinter::Kind::Queue, "RAWREC"},
        {" CUPS:小票机 ", FakeRawPrinter::Kind::Queue, "小票机"},
        {"cups:", FakeRawPrinter::Kind::Queue, ""},
        {"/dev/usb/lp1", FakeRawPrinter::Kind::Port, "/dev/usb/lp1"},
        {"receipts", FakeRawPrinter::Kind::Queue, "receipts"},
        {"", FakeRawPrinter::Kind::Port, "LPT1"},
    };
    for (const Case& c : cases) {
        WriteSetting(settings::dev_ReceiptQueue, QString::fromUtf8(c.setting));
        // Cleared so that each case sees exactly the one job its own setting produced.
        printer.jobs.clear();
        SendTextReceipt("x");
        ASSERT_EQ(printer.jobs.size(), 1u) << c.setting;
        EXPECT_EQ(printer.jobs.front().kind, c.kind) << c.setting;
        EXPECT_EQ(printer.jobs.front().target, QString::fromUtf8(c.target)) << c.setting;
    }
}

// With xsd_gdxp set, the print button on the sales window sends the text receipt to the raw
// printer. The report template path is not used.
TEST_F(ReceiptFileTest, TheSalesWindowPrintsTheReceiptInsteadOfTheTemplate)
{
    FakeDialogs dialogs;
    FakeRawPrinter printer;
    // Rights 10 to 18 are granted, 16 among them, so the print button starts enabled. ReloadSqlQx
    // then makes the window see the new rights.
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    // The data line joins the goods code and the quantity right-aligned in three columns: "A01"
    // plus "  1".
    writeTemplate("[Title]\nCount=1\nT0=[id]\n[Data]\nCount=1\nD0=[spbm][sl,3]\n[Footer]\nCount=1\nF0=[zje]\n");
    WriteSetting(settings::xsd_gdxp, QStringLiteral("T"));
    // One product with stock, so that scanning its short code "HSA" adds a line to the sale.
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, LSJ) VALUES ('A01', '婚纱A', 'HSA', 95)"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('A01', '白', 'M', 3)"));
    Txsd w;
    click(w, QStringLiteral("SpeedButton2"));
    w.scanBox()->setText(QStringLiteral("HSA"));
    click(w, QStringLiteral("BitBtn1"));
    dialogs.clear();
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("打印成功")});
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs.front().target, QStringLiteral("LPT1"));
    // The document number from the window fills [id], and the footer's [zje] is the single line's
    // 95 as "95.00". With no queue set, the job goes to the port LPT1.
    EXPECT_EQ(printer.jobs.front().data,
              QByteArray("\x1C\x26") + w.number().toLatin1() + QByteArray("\r\nA01  1\r\n95.00\r\n\x1C\x2E"));
    // An unplugged printer: its word, no "打印成功".
    printer.failWith = QStringLiteral("小票打印机未连接");
    dialogs.clear();
    // A failing printer's own message is the only dialog shown; no success message follows it.
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("小票打印机未连接")});
    // A queue named in the settings takes the job.
    printer.failWith.clear();
    WriteSetting(settings::dev_ReceiptQueue, QStringLiteral("receipts"));
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(printer.jobs.back().target, QStringLiteral("receipts"));
    // After an approval with [xsd] skdy the receipt is printed even without right 16.
    dm().login.LoginRights = QStringLiteral("QX-12,");
    Txsd second;
    click(second, QStringLiteral("SpeedButton2"));
    second.scanBox()->setText(QStringLiteral("HSA"));
    click(second, QStringLiteral("BitBtn1"));
    EXPECT_FALSE(second.findChild<QToolButton*>(QStringLiteral("SpeedButton6"))->isEnabled());
    WriteSetting(settings::xsd_skdy, QStringLiteral("T"));
    // Counted before approving, because earlier steps have already left jobs in the fake.
    const size_t before = printer.jobs.size();
    click(second, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(printer.jobs.size(), before + 1);
    EXPECT_FALSE(second.findChild<QToolButton*>(QStringLiteral("SpeedButton6"))->isEnabled());
}

// At the counter, a sale of two goods printed on the 58 mm receipt with the shipped
// template: every amount ends in the last of the 32 columns, the line amounts under the
// title "金额" and the totals under each other, whatever the width of the Chinese names
// before them (two columns a character).
TEST_F(ReceiptFileTest, TheSalesWindowsReceiptRightAlignsEveryAmount)
{
    FakeDialogs dialogs;
    FakeRawPrinter printer;
    dm().login.LoginRights = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    ReloadSqlQx();
    // The shipped template is copied into the test home. Any earlier file is removed first, since
    // the copy does not overwrite.
    const QString path = home->file(QStringLiteral("PrintFormat/xpjlt.piv"));
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("resources/program/PrintFormat/xpjlt.piv")), path));
    WriteSetting(settings::xsd_gdxp, QStringLiteral("T"));
    // Two goods whose names differ in GBK width (five and seven bytes) check that the amounts
    // still align on the right.
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, JP, LSJ) VALUES ('A01', '婚纱A', 'HSA', 95), "
                                   "('B02', '礼服B款', 'LFB', 1280)"));
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('A01', '白', 'M', 3), "
                                   "('B02', '红', 'S', 3)"));
    Txsd w;
    click(w, QStringLiteral("SpeedButton2"));
    for (const char* code : {"HSA", "LFB"}) {
        w.scanBox()->setText(QString::fromLatin1(code));
        click(w, QStringLiteral("BitBtn1"));
    }
    click(w, QStringLiteral("SpeedButton6"));
    ASSERT_EQ(printer.jobs.size(), 1u);
    const QByteArray bytes = printer.jobs.front().data;
    // The two framing bytes at each end are dropped before the text is split into lines.
    const QList<QByteArray> lines = bytes.mid(2, bytes.size() - 4).split('\n');

    // Each line as the printer lays it out (GBK bytes are its columns).
    QStringList printed;
    // The trailing CR of each CR LF is chopped, so the comparison sees only the printed columns.
    for (const QByteArray& line : lines)
        printed << FromGbk(line.endsWith('\r') ? line.chopped(1) : line);
    EXPECT_TRUE(printed.contains(QStringLiteral("婚纱A               1      95.00"))) << printed.join(u'|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("礼服B款             1    1280.00"))) << printed.join(u'|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("合计：                   1375.00"))) << printed.join(u'|').toStdString();
    int amounts = 0;
    // Any line ending in a digit, a point and two digits counts as an amount line. Each such line
    // must fill exactly 32 GBK bytes.
    const QRegularExpression amount(QStringLiteral("\\d\\.\\d\\d$"));
    for (const QByteArray& line : lines) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (!amount.match(FromGbk(text)).hasMatch())
            continue;
        ++amounts;
        EXPECT_EQ(text.size(), 32) << FromGbk(text).toStdString();
    }
    EXPECT_EQ(amounts, 6);  // two lines, 合计, 实收, 找零, 欠款
    // The column title line must also be 32 bytes wide and end with "金额", so the amounts below it
    // sit under that word.
    const QString title = printed.filter(QStringLiteral("金额")).value(0);
    EXPECT_EQ(ToGbk(title).size(), 32) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral("金额")));
}

}  // namespace zq::test

namespace zq::test {

// The rental prints its ticket through the hook the documents layer fills: its
// own placeholder names on the same receipt printer as the sales receipt.
TEST_F(ReceiptFileTest, TheRentalTicketGoesToTheReceiptPrinter)
{
    FakeDialogs dialogs;
    FakeRawPrinter printer;
    // Registering the document windows fills the printTextTicket hook this test calls.
    RegisterDocumentWindows();
    ASSERT_TRUE(DocumentHooks::instance().printTextTicket);
    // [QK,6] prints -20.5 as "-20.50", exactly six characters. [spmc,6] pads the four bytes of 婚纱
    // with two spaces, and [je,8] gives "  880.00".
    writeTemplate("[Title]\nCount=1\nT0=[id] [khmc]\n[Data]\nCount=1\nD0=[spmc,6][sl,3][je,8]\n"
                  "[Footer]\nCount=2\nF0=[zje]\nF1=[QK,6]\n");
    database().exec(QStringLiteral("INSERT INTO czghd_zb (ID, KHBM, KHMC, SS, QK, YS) VALUES "
                                   "('CZ001', '0001', '王丽', 500, -20.5, 880)"));
    database().exec(QStringLiteral("INSERT INTO czghd_mx (ID, SPBM, SPMC, SL, ZJ, ZZJ) VALUES "
                                   "('CZ001', 'A01', '婚纱', 1, 880, 880)"));
    // Builds the rental ticket's header and lines from the CZ001 rows just inserted, for the given
    // time.
    const RentalTicket ticket = RentalTicketValues(database(), QStringLiteral("CZ001"), QStringLiteral("000"),
                                                   QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    // A null parent is passed. The hook returns true once the printer has taken the job.
    EXPECT_TRUE(DocumentHooks::instance().printTextTicket(nullptr, ticket.header, ticket.lines));
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs.front().data, QByteArray("\x1C\x26") + ToGbk(QStringLiteral("CZ001 王丽\r\n婚纱    1  880.00\r\n"
                                                                                     "880.00\r\n-20.50\r\n"))
                                             + QByteArray("\x1C\x2E"));
    // An unplugged printer: its word, and the chain stops.
    printer.failWith = QStringLiteral("小票打印机未连接");
    // On a printer failure the hook returns false and shows the printer's message. Callers can
    // stop their chain on that result.
    EXPECT_FALSE(DocumentHooks::instance().printTextTicket(nullptr, ticket.header, ticket.lines));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("小票打印机未连接"));
    // The hook lives in a shared instance, so it is emptied to keep it from reaching later tests.
    DocumentHooks::instance().printTextTicket = {};
}

}  // namespace zq::test

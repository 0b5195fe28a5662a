// Every live caller tag of every picker, replayed against a recording sink: the
// order of what is written is what the caller's rules depend on.
#include "picker_sinks.h"
#include "picker_tags.h"

#include "db/recordset.h"

#include "support/test_env.h"

#include <QLineEdit>
#include <QWidget>

namespace zq {
namespace {

// A document window stand-in that writes down every call the picker makes.
class RecordingWindow {
public:
    // Opens the line table for the window's own line grid and puts text in the scan box, so a test
    // can see whether a picker emptied it.
    explicit RecordingWindow(Database& db)
    {
        lines.openTable(db, QStringLiteral("xsd_mx"), QStringLiteral("0"));
        scan.setText(QStringLiteral("scanned"));
    }

    // Each callback records one entry in calls: "name:=text" for a control, "field=value" for a
    // line field, and "insert", "post" or "scan" for the other steps. The expected strings in the
    // tag table compare against exactly these forms. The lambdas capture this, so a sink must not
    // be called after its window is destroyed.
    PickerSink sink()
    {
        PickerSink s;
        s.window = &window;
        s.setControlText = [this](const QString& name, const QString& text) { note(name + QStringLiteral(":=") + text); };
        s.lines = [this] { return &lines; };
        s.insertLine = [this] {
            note(QStringLiteral("insert"));
            lines.append();
        };
        s.setLineField = [this](const QString& field, const QVariant& value) {
            note(field + QLatin1Char('=') + value.toString());
            // Writes the field's name, not its value, into BZ of the current row, the row that
            // insertLine or addCurrentLine left current.
            lines.setValue(lines.currentRow(), QStringLiteral("BZ"), field);  // the line is now touched
        };
        s.postLine = [this] { note(QStringLiteral("post")); };
        // Records "scan" each time the scan box is asked for, so a trailing "|scan" in an expected
        // string means the picker reached for the box after posting.
        s.scanBox = [this] {
            note(QStringLiteral("scan"));
            return &scan;
        };
        // Flags go into the same list as everything else, so their place in the order is checked
        // too; for example, "ReceiptPartnerReload=T" comes before "KHBM:=G1" for TSKD.
        s.setFlag = [this](const QString& name, const QString& value) { note(name + QLatin1Char('=') + value); };
        return s;
    }

    // One existing line, current, as a document that has lines.
    void addCurrentLine()
    {
        // append gives the new row's index, so the document holds one line with SPBM set. With
        // that line the product picker writes "spbm=G1|post". Without it, as
        // AnEmptyDocumentGetsALineForTheChoice shows, the log starts with "insert".
        lines.setValue(lines.append(), QStringLiteral("SPBM"), QStringLiteral("OLD"));
    }

    // Every sink callback goes through here, so calls keeps a single order across control texts,
    // line fields, flags and line steps.
    void note(const QString& what)
    {
        // A flag set since the last call comes first.
        calls << what;
    }

    // Handed to the sink as its window.
    QWidget window;
    RecordSet lines;
    QLineEdit scan;
    // What the picker did, in order; tests join it with '|'.
    QStringList calls;
};

// The row every picker receives. The values are distinct so each written field can be traced back:
// TCZD writes TYE:=100.5 from ZHYE and TSYJF:=20 from SYJF (20.0 prints as "20"). Stock "tpdd"
// writes sl=-1 from KCSL, je=37.5 from KCJE and xje=12.5 from CBJJ.
QVariantMap chosenRow()
{
    return {{QStringLiteral("BM"), QStringLiteral("G1")},       {QStringLiteral("MC"), QStringLiteral("张三")},
            {QStringLiteral("ZHYE"), 100.5},                    {QStringLiteral("SYJF"), 20.0},
            {QStringLiteral("SPBM"), QStringLiteral("S1")},     {QStringLiteral("SCPH"), QStringLiteral("红")},
            {QStringLiteral("SCPH1"), QStringLiteral("M")},     {QStringLiteral("YXQZ"), QStringLiteral("2026-12-31")},
            {QStringLiteral("CBJJ"), 12.5},                     {QStringLiteral("KCSL"), -1.0},
            {QStringLiteral("KCJE"), 37.5}};
}

// One table case: the picker, the tag exactly as a caller spells it, and the outcome expected from
// WritePickerChoice.
struct TagCase {
    PickerKind picker;
    const char* tag;
    PickerOutcome outcome;
};

// Sale and return differ only in the price field's name, "jj" against "DJ". Both write a count of
// 1 that does not come from KCSL.
const QString kSale = QStringLiteral("spbm=S1|scph=红|scph1=M|yxqz=2026-12-31|jj=12.5|sl=1|post");
const QString kReturn = QStringLiteral("spbm=S1|scph=红|scph1=M|yxqz=2026-12-31|DJ=12.5|sl=1|post");
// The rental order writes the batch fields before the goods code and writes no price or count.
const QString kRental = QStringLiteral("scph=红|scph1=M|spbm=S1|post");

// The sink registry is a singleton, so it is cleared before and after each test. That way no sink
// from another test, or one left capturing a destroyed window, can be found.
class PickerTagTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        PickerSinks::instance().clear();
    }
    void TearDown() override
    {
        PickerSinks::instance().clear();
        DbTest::TearDown();
    }

    // Builds a fresh window, with one current line unless withLine is false, and registers its
    // sink. Points goods are registered under PointsGoodsSinkTag() because their table tag is
    // empty. The registry is cleared before the window goes out of scope, so no sink is left
    // pointing at it. Returns the log of calls.
    QStringList run(PickerKind picker, const QString& tag, PickerOutcome* outcome, bool withLine = true)
    {
        RecordingWindow w(database());
        if (withLine)
            w.addCurrentLine();
        PickerSinks::instance().add(picker == PickerKind::PointsGoods ? PointsGoodsSinkTag() : tag, w.sink());
        *outcome = WritePickerChoice(picker, tag, chosenRow());
        PickerSinks::instance().clear();
        return w.calls;
    }
};

TEST_F(PickerTagTest, EveryLiveTagWritesItsFieldsInOrder)
{
    using K = PickerKind;
    using O = PickerOutcome;
    // The match list inserts a new line even though the document already has one, then asks for
    // the scan box after posting.
    const QString scanned = QStringLiteral("insert|spbm=G1|post|scan");
    // "Answered" rows expect an empty log, because the choice goes back to the asker and not to a
    // sink. The "NoEntry" rows show that tags are matched with their case as written.
    const std::vector<std::pair<TagCase, QString>> cases = {
        {{K::Product, "trkd", O::Written}, QStringLiteral("spbm=G1|post")},
        {{K::Product, "txtd", O::Written}, QStringLiteral("spbm=G1|post")},
        {{K::Product, "tTXM", O::Answered}, QString()},
        {{K::MatchList, "trkd", O::Written}, scanned},
        {{K::MatchList, "txtd", O::Written}, scanned},
        {{K::MatchList, "tpdd", O::Written}, scanned},
        {{K::MatchList, "tTXM", O::Answered}, QString()},
        {{K::Stock, "txsd", O::Written}, kSale},
        {{K::Stock, "tthd", O::Written}, kReturn},
        {{K::Stock, "tpdd", O::Written},
         QStringLiteral("scph=红|scph1=M|yxqz=2026-12-31|sl=-1|je=37.5|xje=12.5|spbm=S1|post")},
        {{K::Stock, "tczghd", O::Written}, kRental},
        {{K::StockMatchList, "txsd", O::Written}, QStringLiteral("insert|") + kSale + QStringLiteral("|scan")},
        {{K::StockMatchList, "tthd", O::Written}, QStringLiteral("insert|") + kReturn + QStringLiteral("|scan")},
        {{K::StockMatchList, "tczghd", O::Written}, QStringLiteral("insert|") + kRental + QStringLiteral("|scan")},
        {{K::Customer, "TXSD", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三")},
        {{K::Customer, "TXTD", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三")},
        {{K::Customer, "TCZGHD", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三")},
        {{K::Customer, "TSKD", O::Written},
         QStringLiteral("ReceiptPartnerReload=T|KHBM:=G1|KHMC:=张三|TYE:=100.5")},
        {{K::Customer, "TCZD", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三|TYE:=100.5|TSYJF:=20")},
        {{K::Customer, "TDXD", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三|TYE:=20")},
        {{K::Customer, "TTJKH", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三")},
        {{K::Customer, "TGSXX", O::Written}, QStringLiteral("MR_KH:=G1|KHMC:=张三")},
        {{K::Supplier, "TXSD", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三")},
        {{K::Supplier, "Tthd", O::Written}, QStringLiteral("KHBM:=G1|KHMC:=张三")},
        {{K::Supplier, "TFKD", O::Written}, QStringLiteral("PaymentPartnerReload=T|KHBM:=G1|KHMC:=张三")},
        {{K::Supplier, "TGSXX", O::Written}, QStringLiteral("MR_GHS:=G1|GHSMC:=张三")},
        {{K::Item, "srd", O::Written}, QStringLiteral("SRD_XM:=张三")},
        {{K::Item, "zcd", O::Written}, QStringLiteral("ZCD_XM:=张三")},
        {{K::Item, "SRD", O::Written}, QStringLiteral("ZCD_XM:=张三")},  // every tag but "srd"
        {{K::PointsGoods, "", O::Written}, QStringLiteral("spbm=G1|post")},
        // Letters as written: the other case is another tag.
        {{K::Product, "TRKD", O::NoEntry}, QString()},
        {{K::MatchList, "TPDD", O::NoEntry}, QString()},
        {{K::Stock, "Tthd", O::NoEntry}, QString()},
        {{K::StockMatchList, "tpdd", O::NoEntry}, QString()},
        {{K::Supplier, "tthd", O::NoEntry}, QString()},
        {{K::Customer, "txsd", O::NoEntry}, QString()},
        {{K::Customer, "TFKD", O::NoEntry}, QString()},
    };
    // Tags repeat across pickers, so the trace names only the tag; the failing expectation's
    // values tell the pickers apart.
    for (const auto& [c, expected] : cases) {
        SCOPED_TRACE(c.tag);
        PickerOutcome outcome{};
        const QStringList calls = run(c.picker, QString::fromLatin1(c.tag), &outcome);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(calls.join(QLatin1Char('|')), expected);
    }
}

// Ties the table's size to the cases above, so an entry added to the table without a case here
// makes this test fail.
TEST_F(PickerTagTest, EveryTableEntryIsCovered)
{
    // The table holds exactly the live tags above (29 entries, the item picker's
    // "any other tag" and the points goods included).
    EXPECT_EQ(PickerTagTable().size(), 29);
}

// Nothing is registered for TSKD, so the known tag still finds no sink.
TEST_F(PickerTagTest, NothingIsWrittenWithoutALiveSink)
{
    // A known tag whose window is not open.
    EXPECT_EQ(WritePickerChoice(PickerKind::Customer, QStringLiteral("TSKD"), chosenRow()), PickerOutcome::NoSink);

    // A window that went away.
    RecordingWindow* w = new RecordingWindow(database());
    // The window is destroyed after its sink is registered. WritePickerChoice must report NoSink
    // rather than call lambdas that capture the deleted object.
    PickerSinks::instance().add(QStringLiteral("trkd"), w->sink());
    delete w;
    EXPECT_EQ(WritePickerChoice(PickerKind::Product, QStringLiteral("trkd"), chosenRow()), PickerOutcome::NoSink);
}

TEST_F(PickerTagTest, AnEmptyDocumentGetsALineForTheChoice)
{
    PickerOutcome outcome{};
    // Passing false skips addCurrentLine, so the line table starts with no rows.
    const QStringList calls = run(PickerKind::Product, QStringLiteral("trkd"), &outcome, false);
    EXPECT_EQ(outcome, PickerOutcome::Written);
    EXPECT_EQ(calls.join(QLatin1Char('|')), QStringLiteral("insert|spbm=G1|post"));
}

TEST_F(PickerTagTest, TheScanBoxIsEmptiedAfterAMatchListChoice)
{
    // No line is added, and the scan box starts as "scanned". Both assertions below therefore
    // observe changes made by the picker.
    RecordingWindow w(database());
    PickerSinks::instance().add(QStringLiteral("tpdd"), w.sink());
    EXPECT_EQ(WritePickerChoice(PickerKind::MatchList, QStringLiteral("tpdd"), chosenRow()), PickerOutcome::Written);
    EXPECT_TRUE(w.scan.text().isEmpty());
    EXPECT_EQ(w.lines.rowCount(), 1);  // the match list inserts even into an empty document
}

}  // namespace
}  // namespace zq

// The common document window on a bare kind over the purchase-receipt tables:
// loading, new, save, delete, approve and cancel, keys, the close question, the
// scan box and the picker sinks.
#include "document_form.h"

#include "document_numbering.h"
#include "fresh_database.h"
#include "picker_sinks.h"
#include "settings_catalog.h"
#include "stock_posting.h"
#include "support/dialogs_test.h"
#include "support/grid_typing.h"
#include "support/test_env.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"

#include <sqlcipher/sqlite3.h>

#include <QDateEdit>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace zq::test {

namespace {

// Picker tag the bare kind registers; PickerSinks::find matches it exactly, so the lower-case
// "tbare" in the sink test finds nothing.
const QString Tag = QStringLiteral("tBare");

// A receipt posting: quantity and amount into stock, back on cancel.
void BareApproval(ApprovalContext& c)
{
    // The stored header is read before any line is posted; the failed-approval test expects a
    // header deleted meanwhile to end the approval with its failure text and no kc_kcdtb row.
    ReadStoredHeader(c.db, c.tables.header, c.number);
    // WarnPurchase is the negative-stock mode given to the posting; whatever warnings it gathers
    // are passed on at the end through c.warnings.
    StockPosting posting(c.db, NegativeStock::WarnPurchase);
    // Lines come from rkd_mx, not from the window's record set, so only what was saved is posted;
    // an unsaved edit in the grid never reaches stock.
    for (const QVariantMap& line : ReadStoredLines(c.db, c.tables.lines, c.number)) {
        StockMove m;
        m.SPBM = line.value(QStringLiteral("SPBM")).toString();
        m.SCPH = line.value(QStringLiteral("SCPH")).toString();
        m.SCPH1 = line.value(QStringLiteral("SCPH1")).toString();
        const Decimal q = Decimal::fromVariant(line.value(QStringLiteral("SL")));
        // The amount is rounded half up to two places before it moves stock value, while the
        // quantity is taken as stored.
        const Decimal v = RoundHalfUp2(Decimal::fromVariant(line.value(QStringLiteral("JE"))));
        // One rule serves both directions: approving line A with SL 2 and JE 20 adds 2 and 20 to
        // its stock row, and cancelling posts -2 and -20, bringing KCSL and KCJE back to 0 as the
        // approve-and-cancel test checks.
        m.dQ = c.approve ? q : -q;
        m.dV = c.approve ? v : -v;
        posting.post(m);
    }
    // The flag is written only after every line has been posted; the failed-approval test shows a
    // refused stock row leaving SH at F and no stock at all, so the whole rule is undone together.
    WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
    // Warnings are appended rather than replaced, so any already in the context stay; the
    // approval-step test shows them displayed before the success text.
    c.warnings << posting.warnings();
}

DocumentKind BareKind()
{
    // A minimal purchase-receipt kind: supplier partner, the rkd template and this file's posting
    // rule, with every other DocumentKind field left at its default.
    DocumentKind k;
    k.windowClass = QStringLiteral("TBare");
    k.caption = QStringLiteral("测试单");
    // Header table, lines table and document type; the tests read the counter for this type in
    // GG_XZ under DJLX 'RKD'.
    k.tables = {QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), DocumentType::PurchaseReceipt};
    k.templateCode = QStringLiteral("rkd");
    k.partner = PartnerKind::Supplier;
    // Makes the window reachable through PickerSinks under Tag; the F12 test clears this list for
    // its variant window.
    k.pickerTags = {Tag};
    k.approvalRule = BareApproval;
    return k;
}

// The line rule of the bare kind: JE := SL x DJ.
class BareForm : public DocumentForm {
public:
    // finishSetup is called last in the constructor body, once the derived object is complete;
    // BareVoucher follows the same order after adding its own field.
    explicit BareForm(const DocumentKind& kind = BareKind()) : DocumentForm(kind) { finishSetup(); }
    // Every field the line rule sees, upper-cased, in call order; the picker-sink test expects
    // exactly one entry per field it set.
    QStringList ruleCalls;

protected:
    void lineFieldSet(int row, const QString& field) override
    {
        // The base rule runs first, so whatever it does to the line is in place before JE is
        // recomputed.
        DocumentForm::lineFieldSet(row, field);
        ruleCalls << field.toUpper();
        // Only SL and DJ, in any letter case, drive the amount; SPBM is recorded but changes
        // nothing here.
        if (field.compare(QStringLiteral("SL"), Qt::CaseInsensitive) == 0 ||
            field.compare(QStringLiteral("DJ"), Qt::CaseInsensitive) == 0) {
            // JE is SL times DJ rounded half up to two places: SL 2 and DJ 10.5 give 21, and SL 4
            // and DJ 2.5 give 10; an empty DJ counts as 0, so line B with no price adds nothing to
            // the footer.
            const Decimal je = RoundHalfUp2(Decimal::fromVariant(lines().value(row, QStringLiteral("SL"))) *
                                            Decimal::fromVariant(lines().value(row, QStringLiteral("DJ"))));
            // Stored as a double in the record set; the saved JE and header ZJE are compared as
            // doubles in the tests.
            lines().setValue(row, QStringLiteral("JE"), je.toDouble());
        }
    }
};

class DocumentFormTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // Three goods with barcodes; the code "3" lets a scanned 3 be read either as a quantity or
        // as a goods code.
        addGoods(QStringLiteral("A"), QStringLiteral("6901"));
        addGoods(QStringLiteral("B"), QStringLiteral("6902"));
        addGoods(QStringLiteral("3"), QStringLiteral("3333"));
    }
    void addGoods(const QString& code, const QString& barcode)
    {
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, TXM) VALUES (?, ?, ?)"),
                        {code, QStringLiteral("商品") + code, barcode});
    }
    // Types into a cell of the line grid as the operator does.
    void type(BareForm& w, int row, const QString& field, const QString& text)
    {
        // ASSERT inside a void helper only returns from the helper; the calling test carries on
        // after a failed cell write.
        ASSERT_TRUE(setCellText(*w.grid(), row, field, text));
    }
    void scan(BareForm& w, const QString& text)
    {
        // The scan box acts on Return, so the text is set first and the key sent after it.
        w.scanBox()->setText(text);
        QTest::keyClick(w.scanBox(), Qt::Key_Return);
    }
    QLineEdit* numberBox(BareForm& w) { return child<QLineEdit>(w, "Edit_id"); }
    // A second connection to the same file: another till.
    std::unique_ptr<Database> otherTill()
    {
        // Same file and key but a separate connection, so the window sees its writes only through
        // the database, as it would another till's.
        Database::Options o;
        o.path = database().path();
        o.key = DefaultDatabaseKey();
        return Database::open(o);
    }
    // Scalar query read as an int; an empty result reads as 0.
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    // A new document with line A whose proposed number the other till has just taken
    // (with a line of its own when `withLine`), its counter moved on.
    void newDocumentWhoseNumberTheOtherTillTakes(BareForm& w, bool withLine)
    {
        // New document, then line A by code, before the other till writes anything; the window
        // still shows its proposed number.
        click(w, QStringLiteral("SpeedButton2"));
        scan(w, QStringLiteral("A"));
        auto other = otherTill();
        // The other till stores an unapproved header under the very number the window proposed.
        other->exec(QStringLiteral("INSERT INTO rkd_zb (ID, SH) VALUES ('2026011500000001', 'F')"));
        if (withLine)
            other->exec(QStringLiteral("INSERT INTO rkd_mx (ID, SPBM) VALUES ('2026011500000001', 'B')"));
        // Moves the counter on by one, as the other till's own save would, so the next number
        // drawn is the one after the taken one.
        other->exec(QStringLiteral("UPDATE GG_XZ SET DJSL=1"));
    }
    // A stored, unapproved document with lines A x2 at 10 and B x1 at 5.
    QString storedDocument(BareForm& w)
    {
        // Line A gets SL 2 at DJ 10 (JE 20); line B, found by barcode 6902, keeps the scanned
        // quantity 1 at DJ 5 (JE 5).
        click(w, QStringLiteral("SpeedButton2"));
        scan(w, QStringLiteral("A"));
        type(w, 0, QStringLiteral("SL"), QStringLiteral("2"));
        type(w, 0, QStringLiteral("DJ"), QStringLiteral("10"));
        scan(w, QStringLiteral("6902"));
        type(w, 1, QStringLiteral("DJ"), QStringLiteral("5"));
        click(w, QStringLiteral("SpeedButton1"));
        // The save's own success message is cleared, so each test sees only the texts of its own
        // steps.
        dialogs->clear();
        return w.number();
    }
};

}  // namespace

TEST_F(DocumentFormTest, AnUnusedNumberLoadsAsANewDocument)
{
    BareForm w;
    // Digits, a text with quotes, a lone LIKE wildcard and Chinese: none matches a stored header,
    // so each must open a fresh unsaved header rather than some other document.
    for (const QString& typed : {QStringLiteral("2026011500000007"), QStringLiteral("1' OR '1'='1"),
                                 QStringLiteral("%"), QStringLiteral("单号")}) {
        SCOPED_TRACE(typed.toStdString());
        numberBox(w)->setText(typed);
        EXPECT_TRUE(w.state().newDocument);
        EXPECT_FALSE(w.state().approved);
        // A fresh header is one unsaved row, unapproved, with no lines; the count below shows that
        // typing a number writes nothing to rkd_zb.
        EXPECT_EQ(w.header().rowCount(), 1);
        EXPECT_EQ(w.header().value(0, QStringLiteral("RQ")).toString(), QStringLiteral("2026-01-15"));
        EXPECT_EQ(w.header().value(0, QStringLiteral("SH")).toString(), QStringLiteral("F"));
        EXPECT_EQ(w.lines().rowCount(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_zb")), 0);
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(DocumentFormTest, NewTakesTheNumberPartnerAndHandler)
{
    BareForm w;
    click(w, QStringLiteral("SpeedButton2"));
    // The first number of the day ends in counter 1; partner and handler are filled in too, and
    // approval is enabled while cancel is not.
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000001"));
    EXPECT_TRUE(w.state().newDocument);
    EXPECT_EQ(child<QLineEdit>(w, "KHBM")->text(), QStringLiteral("001"));
    EXPECT_EQ(child<QLineEdit>(w, "KHMC")->text(), QStringLiteral("通用供货商"));
    EXPECT_EQ(child<QLineEdit>(w, "zdr")->text(), QStringLiteral("sa"));
    EXPECT_EQ(w.header().value(0, QStringLiteral("JBR")).toString(), QStringLiteral("sa"));
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn_fsh")->isEnabled());

    // An operator row without a name: the number is drawn all the same.
    database().exec(QStringLiteral("UPDATE bm_yg SET MC='' WHERE BM='000'"));
    BareForm other;
    click(other, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请在“基础资料-员工资料”中输入至少一个有姓名的员工"));
    EXPECT_EQ(other.number(), QStringLiteral("2026011500000001"));
}

TEST_F(DocumentFormTest, NoNumberLeftForTodayLoadsNothing)
{
    // DJSL at 99999 leaves no counter value for the day, so New shows one Chinese message and
    // leaves the header closed and approval disabled.
    database().exec(QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES ('000', 'RKD', '20260115', 99999)"));
    BareForm w;
    click(w, QStringLiteral("SpeedButton2"));
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(hasChinese(dialogs->lastText()));
    EXPECT_TRUE(w.number().isEmpty());
    EXPECT_FALSE(w.header().isOpen());
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
}

TEST_F(DocumentFormTest, SaveStoresTheLinesWithGoodsAndCommitsTheNumber)
{
    BareForm w;
    click(w, QStringLiteral("SpeedButton2"));
    scan(w, QStringLiteral("A"));
    type(w, 0, QStringLiteral("SL"), QStringLiteral("2"));
    type(w, 0, QStringLiteral("DJ"), QStringLiteral("10.5"));
    // This empty line is never filled; the next scan fills it instead of appending, and the later
    // empty third line is dropped on save, which is why two of three lines are stored.
    click(w, QStringLiteral("nbInsert"));  // an empty line, never filled
    scan(w, QStringLiteral("6902"));       // fills the empty current line
    click(w, QStringLiteral("nbInsert"));
    EXPECT_EQ(w.lines().rowCount(), 3);
    // A new line starts with SCPH 通用 and SCPH1 均码 before any goods are chosen.
    EXPECT_EQ(w.lines().value(2, QStringLiteral("SCPH")).toString(), QStringLiteral("通用"));
    EXPECT_EQ(w.lines().value(2, QStringLiteral("SCPH1")).toString(), QStringLiteral("均码"));
    // 2 x 10.5 = 21 for A plus 0 for B with no price; the code column's footer carries the total
    // caption.
    EXPECT_EQ(w.grid()->footerSum(QStringLiteral("JE")), Decimal(21));
    EXPECT_EQ(w.grid()->footerTextAt(w.grid()->columnOf(QStringLiteral("SPBM"))), QStringLiteral("合 计："));

    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    const QString n = w.number();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_mx WHERE ID=?"), {n}), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(SPBM) FROM (SELECT SPBM FROM rkd_mx WHERE ID=? ORDER BY rowid)"), {n})
                  .toString(),
              QStringLiteral("A,B"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZJE FROM rkd_zb WHERE ID=?"), {n}).toDouble(), 21.0);
    // ZSL is 2 + 1 = 3; the empty line adds nothing.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZSL FROM rkd_zb WHERE ID=?"), {n}).toDouble(), 3.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GHSBM FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("001"));
    EXPECT_FALSE(w.state().newDocument);
    EXPECT_FALSE(w.state().dirty);
    // The save commits the counter, so the next number drawn ends in 2.
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::PurchaseReceipt), QStringLiteral("2026011500000002"));

    // The checks of "保存", in order.
    BareForm empty;
    click(empty, QStringLiteral("SpeedButton2"));
    child<QLineEdit>(empty, "KHBM")->setText(QString());
    click(empty, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请输入客户编码和姓名!"));
    child<QLineEdit>(empty, "KHBM")->setText(QStringLiteral("001"));
    click(empty, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("请先选择商品！"));
}

TEST_F(DocumentFormTest, AFailedSaveLeavesNothingAndTheCounterUnchanged)
{
    // A trigger refuses line B, so the save fails after the header and line A would already have
    // been written.
    database().exec(QStringLiteral(
        "CREATE TRIGGER refuse_b BEFORE INSERT ON rkd_mx WHEN NEW.SPBM='B' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    BareForm w;
    click(w, QStringLiteral("SpeedButton2"));
    scan(w, QStringLiteral("A"));
    scan(w, QStringLiteral("B"));
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_TRUE(dialogs->lastText().startsWith(QStringLiteral("保存失败！")));
    EXPECT_FALSE(dialogs->saw(QStringLiteral("保存成功！")));
    // Nothing of the document remains and the counter is untouched, so the save's writes and the
    // counter move are undone together; the window stays a new document with its two lines.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_zb")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_mx")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE DJLX='RKD'")), 0);
    EXPECT_TRUE(w.state().newDocument);
    EXPECT_EQ(w.lines().rowCount(), 2);
}

TEST_F(DocumentFormTest, ANumberTakenByTheOtherTillIsStoredUnderTheNextOne)
{
    BareForm w;
    // The other till's header holds line B, so the window's save must neither merge into it nor
    // overwrite it.
    newDocumentWhoseNumberTheOtherTillTakes(w, true);
    click(w, QStringLiteral("SpeedButton1"));
    // The clash is reported with the new number, then the save succeeds under it; B stays under
    // the taken number, A goes under the next, and the counter is at 2.
    EXPECT_TRUE(dialogs->saw(QStringLiteral("单号已被占用，已改存为：2026011500000002")));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000002"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SPBM FROM rkd_mx WHERE ID='2026011500000002'")).toString(), QStringLiteral("A"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SPBM FROM rkd_mx WHERE ID='2026011500000001'")).toString(), QStringLiteral("B"));
    EXPECT_EQ(count(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE DJLX='RKD'")), 2);
}

TEST_F(DocumentFormTest, ApproveAndCancelMoveStockAndTheButtons)
{
    BareForm w;
    const QString n = storedDocument(w);
    click(w, QStringLiteral("BitBtn_sh"));
    ASSERT_FALSE(dialogs->shown().isEmpty());
    EXPECT_EQ(dialogs->shown().last().caption, QStringLiteral("提示："));
    // Approval gives a single success text with caption 提示：; stock for A becomes 2 pieces worth
    // 20, from SL and JE of the stored line.
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A'")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KCJE FROM kc_kcdtb WHERE SPBM='A'")).toDouble(), 20.0);
    EXPECT_TRUE(w.state().approved);
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn_fsh")->isEnabled());
    // While approved no line comes or goes, and the scan box rests.
    EXPECT_FALSE(child<QToolButton>(w, "nbInsert")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "nbDelete")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(w, "TXMXZ")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(w, "KHBM")->isEnabled());
    EXPECT_TRUE(w.grid()->isReadOnly());
    // appendLine answers -1 while approved, and deleteRow on the record set refuses too, so the
    // document keeps two lines even apart from the disabled buttons.
    EXPECT_EQ(w.appendLine(), -1);
    EXPECT_FALSE(w.lines().deleteRow(0));  // the grid's delete key takes the same road
    EXPECT_EQ(w.lines().rowCount(), 2);

    // The delete refuses an approved document.
    dialogs->clear();
    // SpeedButton3 is the delete; an approved document is refused with its message and its lines
    // remain.
    click(w, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前单据已“审核”不能删除！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_mx WHERE ID=?"), {n}), 2);

    click(w, QStringLiteral("BitBtn_fsh"));
    // Cancelling reverses the posting exactly and enables line insertion again.
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("取消审核成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A'")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KCJE FROM kc_kcdtb WHERE SPBM='A'")).toDouble(), 0.0);
    EXPECT_TRUE(child<QToolButton>(w, "nbInsert")->isEnabled());

    // Not approved: deleted without a question.
    dialogs->clear();
    // Once unapproved, delete asks nothing: its only text is the success message, header and lines
    // are gone, and the number box is empty.
    click(w, QStringLiteral("SpeedButton3"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("删除成功!")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_zb WHERE ID=?"), {n}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_mx WHERE ID=?"), {n}), 0);
    EXPECT_TRUE(w.number().isEmpty());
}

TEST_F(DocumentFormTest, TheValueStillInTheCellEditorIsSaved)
{
    BareForm w;
    w.show();
    click(w, QStringLiteral("SpeedButton2"));
    scan(w, QStringLiteral("A"));
    QTableView* view = w.grid()->view();
    // The price is typed into an open cell editor and never committed before the save.
    view->setCurrentIndex(w.grid()->model()->index(0, w.grid()->columnOf(QStringLiteral("DJ"))));
    view->edit(view->currentIndex());
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The save must take the editor's text first: with SL 1 and DJ 7.5, JE and ZJE are both stored
    // as 7.5.
    editor->setText(QStringLiteral("7.5"));
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT JE FROM rkd_mx")).toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZJE FROM rkd_zb")).toDouble(), 7.5);
    w.close();
}

TEST_F(DocumentFormTest, KindVariantsF12AndThePrintRefusal)
{
    DocumentKind k = BareKind();
    // In this variant F12 approves and printing needs approval; pickerTags is cleared so this
    // window does not register the bare Tag.
    k.f12Approves = true;
    k.printNeedsApproval = true;
    k.pickerTags.clear();
    BareForm w(k);
    const QString n = storedDocument(w);
    // With xsd_dyqx set to T, the print button of an unapproved document answers only with the
    // refusal.
    ASSERT_TRUE(WriteSetting(settings::xsd_dyqx, QStringLiteral("T")));
    click(w, QStringLiteral("SpeedButton6"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("本单据未审核，不能打印！")});
    // F12 is taken from a focused control of the window, here the partner code box.
    QTest::keyClick(child<QLineEdit>(w, "KHBM"), Qt::Key_F12);
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("T"));

    // Without the variant F12 does nothing.
    BareForm plain;
    // A second window with the default kind on the same document: its approval is cancelled and
    // the document saved, so SH is F before F12 is pressed.
    plain.openNumber(n);
    dialogs->clear();
    click(plain, QStringLiteral("BitBtn_fsh"));
    click(plain, QStringLiteral("SpeedButton1"));
    dialogs->clear();
    QTest::keyClick(child<QLineEdit>(plain, "KHBM"), Qt::Key_F12);
    // F12 gives no dialog and leaves SH at F, so without f12Approves the key is ignored.
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("F"));
}

TEST_F(DocumentFormTest, AWindowRunsItsOwnApprovalStepsThroughTheSamePlumbing)
{
    BareForm w;
    const QString n = storedDocument(w);
    // A custom step through the same plumbing, with its own flag field and value, its texts and
    // its rule, and no stock posting.
    ApprovalStep step;
    step.flagField = QStringLiteral("BZ");
    step.flagValue = QStringLiteral("已预订");
    step.successText = QStringLiteral("预订成功！");
    step.failureText = QStringLiteral("预订失败！");
    step.rule = [](ApprovalContext& c) { c.warnings << QStringLiteral("注意"); };
    EXPECT_TRUE(w.runApprovalStep(step));
    // Rule warnings come before the success text; BZ takes the flag value while SH is untouched,
    // so a step never approves the document.
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("注意"), QStringLiteral("预订成功！")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT BZ FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("已预订"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("F"));

    dialogs->clear();
    step.flagValue = QStringLiteral("再次");
    // When the rule throws, the failure text is joined to the exception message by a newline, BZ
    // keeps its stored value, and DBMemo1 shows that stored value rather than the attempted one.
    step.rule = [](ApprovalContext&) { throw std::runtime_error("时间冲突"); };
    EXPECT_FALSE(w.runApprovalStep(step));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("预订失败！\n时间冲突")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT BZ FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("已预订"));
    EXPECT_EQ(child<QPlainTextEdit>(w, "DBMemo1")->toPlainText(), QStringLiteral("已预订"));
}

TEST_F(DocumentFormTest, CancelWithoutRight12ChangesNothing)
{
    BareForm w;
    const QString n = storedDocument(w);
    click(w, QStringLiteral("BitBtn_sh"));
    // The right is read afresh from the operator's row, by code.
    database().exec(QStringLiteral("UPDATE bm_yg SET QXQT='QX-10,11,' WHERE BM='000'"));
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_fsh"));
    // Refused with one message before anything moves: SH stays T and A's stock stays at 2.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("您没有权限取消审核，请联系管理员！")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A'")).toDouble(), 2.0);
}

TEST_F(DocumentFormTest, AFailedApprovalRollsBackAndShowsTheStoredState)
{
    BareForm w;
    const QString n = storedDocument(w);
    // The stock row of the second line cannot be written: the first line's row goes back too.
    database().exec(QStringLiteral(
        "CREATE TRIGGER refuse_stock BEFORE INSERT ON kc_kcdtb WHEN NEW.SPBM='B' BEGIN SELECT RAISE(ABORT, 'disk'); END"));
    click(w, QStringLiteral("BitBtn_sh"));
    // The failure text is followed by the constraint message and the trigger's reason; the window
    // reloads as stored, unapproved, with 审核通过 enabled.
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过失败！\n数据不符合数据库的约束，无法保存。原因：disk"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID=?"), {n}).toString(), QStringLiteral("F"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kc_kcdtb")), 0);
    EXPECT_FALSE(w.state().approved);
    EXPECT_TRUE(child<QToolButton>(w, "BitBtn_sh")->isEnabled());
    EXPECT_EQ(w.header().value(0, QStringLiteral("SH")).toString(), QStringLiteral("F"));

    // A header deleted by another installation before the approval.
    database().exec(QStringLiteral("DROP TRIGGER refuse_stock"));
    // The header vanishes before the click; the approval fails naming the number and writes
    // neither stock nor a header back.
    database().exec(QStringLiteral("DELETE FROM rkd_zb WHERE ID=?"), {n});
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("审核通过失败！\n单据不存在，可能已被其他用户删除：") + n});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kc_kcdtb")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM rkd_zb")), 0);
}

TEST_F(DocumentFormTest, ADocumentAnotherTillApprovedMeanwhileIsNeitherSavedOverNorPostedTwice)
{
    BareForm first;
    const QString n = storedDocument(first);
    BareForm second;
    // Opened before the first window approves, so it still believes the document unapproved.
    second.openNumber(n);
    ASSERT_FALSE(second.state().approved);
    click(first, QStringLiteral("BitBtn_sh"));
    ASSERT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));

    // The stale window's edit is not saved over the approved lines.
    dialogs->clear();
    // Saving the stale edit is refused with one message; the stored SL stays 2, and the window
    // reloads to show the approved document.
    type(second, 0, QStringLiteral("SL"), QStringLiteral("9"));
    click(second, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已被审核，不能保存！")});
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SL FROM rkd_mx WHERE ID=? AND SPBM='A'"), {n}).toDouble(), 2.0);
    EXPECT_TRUE(second.state().approved);  // shown as stored
    EXPECT_DOUBLE_EQ(second.lines().value(0, QStringLiteral("SL")).toDouble(), 2.0);

    // Nor is its approval run a second time: the stock moved once.
    BareForm third;
    third.openNumber(n);
    // The flag is F only long enough for RefreshAuditState to read it and then T again, so the
    // window's buttons treat the document as unapproved while the file says approved.
    database().exec(QStringLiteral("UPDATE rkd_zb SET SH='F' WHERE ID=?"), {n});
    third.RefreshAuditState();  // the window believes it unapproved...
    database().exec(QStringLiteral("UPDATE rkd_zb SET SH='T' WHERE ID=?"), {n});  // ...another till approved
    dialogs->clear();
    // The approval is refused with the save's text and KCSL stays 2, so the posting does not run a
    // second time.
    click(third, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已被审核，不能保存！")});
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM='A'")).toDouble(), 2.0);
}

// The other till approves between the window's checks and the store's write: the
// save and the approval both find it approved inside their own transaction.
TEST_F(DocumentFormTest, AnApprovalByAnotherTillJustBeforeTheWriteIsNeitherSavedOverNorPostedTwice)
{
    BareForm w;
    const QString n = storedDocument(w);
    auto other = otherTill();
    struct Step {
        const char* name;
        const char* button;
    };
    // Both actions get the same race; each pass resets SH to F and reloads the window, so the
    // other till's change comes after the window's own checks.
    for (const Step& step : {Step{"保存", "SpeedButton1"}, Step{"审核通过", "BitBtn_sh"}}) {
        SCOPED_TRACE(step.name);
        database().exec(QStringLiteral("UPDATE rkd_zb SET SH='F' WHERE ID=?"), {n});
        w.openNumber(n);
        ASSERT_FALSE(w.state().approved);
        type(w, 0, QStringLiteral("SL"), QStringLiteral("9"));
        // The hook runs just before the store writes, where the other till flips SH to T; it is
        // cleared right after the click so later stores run without it.
        SetBeforeStoreHook([&] { other->exec(QStringLiteral("UPDATE rkd_zb SET SH='T' WHERE ID=?"), {n}); });
        dialogs->clear();
        click(w, QString::fromLatin1(step.button));
        SetBeforeStoreHook({});
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("当前单据已被审核，不能保存！")});
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SL FROM rkd_mx WHERE ID=? AND SPBM='A'"), {n}).toDouble(), 2.0);
        EXPECT_TRUE(w.state().approved);  // shown as stored
        // The edit of SL 9 is not written and no stock row exists.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kc_kcdtb")), 0);  // nothing posted
    }
}

// After the number clash the cashier is told the new number, and the approval asked
// for does not go on with it.
TEST_F(DocumentFormTest, AnApprovalStopsAfterTheDocumentWasStoredUnderAnotherNumber)
{
    BareForm w;
    newDocumentWhoseNumberTheOtherTillTakes(w, false);
    dialogs->clear();
    click(w, QStringLiteral("BitBtn_sh"));
    // The only text is the clash message: the document is saved under the next number, unapproved,
    // and no stock moves.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("单号已被占用，已改存为：2026011500000002")});
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000002"));
    EXPECT_FALSE(w.state().approved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM rkd_zb WHERE ID='2026011500000002'")).toString(), QStringLiteral("F"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kc_kcdtb")), 0);
    // Asked again, with the number now shown, it goes through.
    dialogs->clear();
    // Once the window shows its real number, a second click approves normally.
    click(w, QStringLiteral("BitBtn_sh"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("审核通过成功！"));
}

// Another program holds the shared file locked: each 保存 and 审核通过 waits the busy
// time-out once, then says why in Chinese.
TEST_F(DocumentFormTest, ALockedSharedFileIsWaitedForOncePerAction)
{
    // The shared file uses the rollback journal, under which a lock keeps readers out too.
    Database::Options shared;
    shared.path = database().path();
    shared.key = DefaultDatabaseKey();
    shared.shared = true;
    // The file goes to the rollback journal, then the application's database is replaced by a
    // connection opened with shared set.
    database().scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    dm().setDatabase(Database::open(shared));
    BareForm w;
    const QString n = storedDocument(w);
    type(w, 0, QStringLiteral("SL"), QStringLiteral("9"));
    // A further connection holds an exclusive lock on the file for the whole loop.
    auto holder = Database::open(shared);
    holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // Counts the waits instead of sitting them out: a new wait starts at count 0.
    static int waits = 0;
    sqlite3_busy_handler(
        database().handle(),
        [](void*, int count) {
            // SQLite passes count 0 on the first call of each busy wait; counting only those
            // counts waits, and returning 0 ends the wait at once with a busy error.
            if (count == 0)
                ++waits;
            return 0;
        },
        nullptr);
    // Each of 保存 and 审核通过 must start exactly one wait and end in a single message about the lock.
    for (const char* button : {"SpeedButton1", "BitBtn_sh"}) {
        SCOPED_TRACE(button);
        waits = 0;
        dialogs->clear();
        click(w, QString::fromLatin1(button));
        EXPECT_EQ(waits, 1);
        ASSERT_EQ(dialogs->texts().size(), 1);
        EXPECT_TRUE(dialogs->texts()[0].contains(QStringLiteral("数据库文件正被其他程序锁定"))) << dialogs->texts()[0].toStdString();
    }
    holder->exec(QStringLiteral("ROLLBACK"));
    // After the lock is released, a busy time-out replaces the counting handler before the stored
    // SL is checked.
    sqlite3_busy_timeout(database().handle(), 2000);
    // Neither action stored the edit to 9.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SL FROM rkd_mx WHERE ID=? AND SPBM='A'"), {n}).toDouble(), 2.0);
}

TEST_F(DocumentFormTest, CtrlUpAndDownBrowseTheCounterDigits)
{
    BareForm w;
    QLineEdit* box = numberBox(w);
    // Ctrl+Up adds one to the counter digits at the end, so a number ending in 12 becomes 13;
    // Ctrl+Down from the date box steps back the same way.
    box->setText(QStringLiteral("2026011500000012"));
    QTest::keyClick(box, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000013"));
    QTest::keyClick(child<QDateEdit>(w, "DBDateTimeEditEh2"), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000012"));
    box->setText(QStringLiteral("2026011500000001"));
    QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier);
    // Ctrl+Down from counter 1 gives 0, which opens as a new document; a further Ctrl+Down leaves
    // 0, so the counter never goes below zero.
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000000"));
    EXPECT_TRUE(w.state().newDocument);
    QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000000"));
    // Texts that are not all digits, or are too short, stay exactly as typed, with no message.
    for (const QString& odd : {QStringLiteral("20260115000ABCDE"), QStringLiteral("12"), QStringLiteral("2026011500001x3")}) {
        box->setText(odd);
        QTest::keyClick(box, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(w.number(), odd);
    }
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(DocumentFormTest, TheCloseQuestionComesWithUnsavedChanges)
{
    QString n;
    {
        BareForm w;
        n = storedDocument(w);
        // Just saved: close succeeds without asking.
        EXPECT_TRUE(w.close());  // just saved: no question
        EXPECT_TRUE(dialogs->shown().isEmpty());
    }
    {
        // Loading puts the header into edit: the question comes.
        BareForm w;
        w.openNumber(n);
        EXPECT_FALSE(w.state().newDocument);
        // Answering No keeps the window open with its two lines; Yes then lets it close.
        dialogs->answer(Answer::No);
        EXPECT_FALSE(w.close());
        EXPECT_EQ(dialogs->lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
        EXPECT_EQ(w.lines().rowCount(), 2);
        dialogs->answer(Answer::Yes);
        EXPECT_TRUE(w.close());
    }
    {
        // A new document holding unsaved lines asks too.
        BareForm w;
        click(w, QStringLiteral("SpeedButton2"));
        dialogs->clear();
        // A new document with no lines closes without asking; after one scanned line the question
        // comes and No keeps it open.
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(dialogs->shown().isEmpty());
        scan(w, QStringLiteral("A"));
        dialogs->answer(Answer::No);
        EXPECT_FALSE(w.close());
    }
}

TEST_F(DocumentFormTest, ScanningANumberSetsTheQuantityOnceThenSearchesGoods)
{
    BareForm w;
    click(w, QStringLiteral("SpeedButton2"));
    scan(w, QStringLiteral("A"));
    ASSERT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SL")).toDouble(), 1.0);
    EXPECT_TRUE(w.scanBox()->text().isEmpty());
    // The first 3 changes the quantity of the current line from 1 to 3 instead of adding a line.
    scan(w, QStringLiteral("3"));
    EXPECT_EQ(w.lines().rowCount(), 1);
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SL")).toDouble(), 3.0);
    // The quantity has already been set once, so the same 3 is now looked up as goods code "3" and
    // appended; the first line keeps 3.
    scan(w, QStringLiteral("3"));  // quantity now 3: the goods "3"
    ASSERT_EQ(w.lines().rowCount(), 2);
    EXPECT_EQ(w.lines().value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("3"));
    EXPECT_EQ(w.lines().value(0, QStringLiteral("SL")).toDouble(), 3.0);
    // An unknown code gives the not-found message and adds no line.
    scan(w, QStringLiteral("不存在"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("商品不存在！"));
    EXPECT_EQ(w.lines().rowCount(), 2);
}

TEST_F(DocumentFormTest, APickerSinkRunsTheLineRuleOncePerField)
{
    BareForm w;
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(PickerSinks::instance().find(QStringLiteral("tbare")), nullptr);  // tags are case-sensitive
    const PickerSink* sink = PickerSinks::instance().find(Tag);
    ASSERT_NE(sink, nullptr);
    // The sink works on the open window: insert a line, set three fields, then post it.
    sink->insertLine();
    sink->setLineField(QStringLiteral("SPBM"), QStringLiteral("A"));
    sink->setLineField(QStringLiteral("SL"), 4);
    sink->setLineField(QStringLiteral("DJ"), 2.5);
    sink->postLine();
    // Each setLineField runs the line rule once, in order; 4 x 2.5 gives JE 10, and header ZJE
    // follows at 10.
    EXPECT_EQ(w.ruleCalls, (QStringList{QStringLiteral("SPBM"), QStringLiteral("SL"), QStringLiteral("DJ")}));
    EXPECT_DOUBLE_EQ(w.lines().value(0, QStringLiteral("JE")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(w.header().value(0, QStringLiteral("ZJE")).toDouble(), 10.0);
    // The sink's partner code control maps onto the header's supplier field GHSBM.
    sink->setControlText(QStringLiteral("KHBM"), QStringLiteral("002"));
    EXPECT_EQ(w.header().value(0, QStringLiteral("GHSBM")).toString(), QStringLiteral("002"));
    EXPECT_EQ(sink->scanBox(), w.scanBox());
}

TEST_F(DocumentFormTest, AValueBeyondTheMoneyRangeIsRefused)
{
    BareForm w;
    click(w, QStringLiteral("SpeedButton2"));
    scan(w, QStringLiteral("A"));
    DataGrid* g = w.grid();
    // The cell refuses both a number too large for the money range and a text that is no number,
    // with the same message, and DJ stays 0.
    for (const QString& typed : {QStringLiteral("1e300"), QStringLiteral("abc")}) {
        dialogs->clear();
        EXPECT_FALSE(setCellText(*g, 0, QStringLiteral("DJ"), typed));
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("“%1”不是有效的数值！").arg(typed)});
        EXPECT_EQ(Decimal::fromVariant(w.lines().value(0, QStringLiteral("DJ"))), Decimal(0));
    }
    // Each value fits, their product does not: the rule says so and the amount stays.
    type(w, 0, QStringLiteral("SL"), QStringLiteral("900000000000"));
    dialogs->clear();
    type(w, 0, QStringLiteral("DJ"), QStringLiteral("100000"));
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(Decimal::fromVariant(w.lines().value(0, QStringLiteral("JE"))), Decimal(0));
}

namespace {

// A single-record voucher over the other-income table: new while its item is empty.
class BareVoucher : public DocumentForm {
public:
    // A voucher kind over srd_zb: no lines table, no approval, no scan box, a number box named
    // Edit_ID, and its own test of what counts as new.
    static DocumentKind kind()
    {
        DocumentKind k;
        k.windowClass = QStringLiteral("TBareVoucher");
        k.caption = QStringLiteral("测试凭证");
        k.tables = {QStringLiteral("srd_zb"), QString(), DocumentType::OtherIncome};
        k.shape = DocumentShape::Voucher;
        k.numberBoxName = QStringLiteral("Edit_ID");
        k.hasApproval = false;
        k.scanBox = ScanBoxMode::Absent;
        k.newNumberTest = NewNumberTest::Custom;
        return k;
    }
    BareVoucher() : DocumentForm(kind())
    {
        // The item box is added at row 2, column 1 of the header grid and bound to header field XM
        // before finishSetup.
        item = new QLineEdit(this);
        item->setObjectName(QStringLiteral("XM"));
        headerGrid()->addWidget(item, 2, 1);
        bindText(item, QStringLiteral("XM"));
        finishSetup();
    }
    QLineEdit* item;

protected:
    // New while XM is empty: a stored voucher with an item loads as not new, and New clears XM.
    bool isNewDocument() override { return headerValue(QStringLiteral("XM")).toString().isEmpty(); }
};

}  // namespace

TEST_F(DocumentFormTest, TheVoucherIsTheSameShapeWithoutLines)
{
    BareVoucher w;
    // The voucher window is 550 by 325, with no grid, no scan box and BitBtn1 hidden.
    EXPECT_EQ(w.size(), QSize(550, 325));
    EXPECT_EQ(w.grid(), nullptr);
    EXPECT_EQ(w.scanBox(), nullptr);
    EXPECT_FALSE(child<QToolButton>(w, "BitBtn1")->isVisibleTo(&w));
    // The voucher's own button names: SpeedButton1 "新增", SpeedButton2 "保存".
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000001"));
    EXPECT_TRUE(w.state().newDocument);
    w.item->setText(QStringLiteral("房租"));
    click(w, QStringLiteral("SpeedButton2"));
    EXPECT_EQ(dialogs->lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT XM FROM srd_zb WHERE ID='2026011500000001'")).toString(), QStringLiteral("房租"));
    // A second New draws the next number and clears the item; typing the first number back loads
    // its stored item.
    click(w, QStringLiteral("SpeedButton1"));
    EXPECT_EQ(w.number(), QStringLiteral("2026011500000002"));
    EXPECT_TRUE(w.item->text().isEmpty());
    child<QLineEdit>(w, "Edit_ID")->setText(QStringLiteral("2026011500000001"));
    EXPECT_FALSE(w.state().newDocument);
    EXPECT_EQ(w.item->text(), QStringLiteral("房租"));
}

}  // namespace zq::test

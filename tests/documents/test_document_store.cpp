// Storing a document: header, lines and number in one transaction, and the
// number taken meanwhile by another till of the same operator.
#include "document_store.h"

#include "document_numbering.h"
#include "fresh_database.h"
#include "support/test_env.h"

namespace zq::test {

namespace {

// Table pair for the purchase receipt: header rows in rkd_zb, lines in rkd_mx, both joined on ID.
// Most tests hand it to StoreDocument.
const DocumentTables Receipt{QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), DocumentType::PurchaseReceipt};

// Fixture shared by the tests. It builds an unsaved document in the two RecordSets, reads this
// operator's counter row, and opens a second connection to the same database file to act as
// another till.
class DocumentStore : public DbTest {
protected:
    // A new document as a window holds it: one header row and lines, all unsaved.
    void fill(const QString& number, const QStringList& goods)
    {
        // The header is opened filtered on the new number, so it starts with no rows; append then
        // adds the one unsaved row. SH starts at 'F', the value the approval test reads back for a
        // document that is not approved.
        header.openTable(database(), QStringLiteral("rkd_zb"), QStringLiteral("ID=?"), {number});
        header.append();
        header.setValue(QStringLiteral("ID"), number);
        header.setValue(QStringLiteral("SH"), QStringLiteral("F"));
        // Lines are ordered by rowid so they come back in the order they were appended. Each code
        // in goods adds one line carrying the document number in ID; an empty list leaves the
        // document with no lines.
        lines.openTable(database(), QStringLiteral("rkd_mx"), QStringLiteral("ID=?"), {number},
                        QStringLiteral("rowid"));
        for (const QString& code : goods) {
            lines.append();
            lines.setValue(QStringLiteral("ID"), number);
            lines.setValue(QStringLiteral("SPBM"), code);
        }
    }
    // Reads the count kept for operator '000' and kind 'RKD'. The failed-save test expects it to
    // read 0 when nothing was stored.
    QVariant counter() { return scalar(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE YGBM='000' AND DJLX='RKD'")); }
    // A separate Database on the same path with the default key, so its transactions and commits
    // are its own, as another till's would be.
    std::unique_ptr<Database> otherTill()
    {
        Database::Options o;
        o.path = database().path();
        o.key = DefaultDatabaseKey();
        return Database::open(o);
    }

    RecordSet header;
    RecordSet lines;
};

}  // namespace

// Traced: the first number drawn ends in 00000001; after the store the counter holds 1, so the
// next number drawn ends in 00000002.
TEST_F(DocumentStore, StoresHeaderLinesAndNumberTogether)
{
    const QString number = NextDocumentNumber(db(), DocumentType::PurchaseReceipt);
    EXPECT_EQ(number, QStringLiteral("2026011500000001"));
    fill(number, {QStringLiteral("A"), QStringLiteral("B")});
    const StoreResult r = StoreDocument(database(), Receipt, header, &lines, true);
    EXPECT_EQ(r.number, number);
    // No other row holds the drawn number, so it is stored as drawn.
    EXPECT_FALSE(r.renumbered);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rkd_mx WHERE ID=?"), {number}).toInt(), 2);
    EXPECT_EQ(counter().toInt(), 1);
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::PurchaseReceipt), QStringLiteral("2026011500000002"));
}

// The trigger aborts only the line with SPBM 'B'. Zero rows in both tables shows that the header
// and line 'A', written in the same transaction, were rolled back with it.
TEST_F(DocumentStore, AFailedSaveLeavesNothingAndTheCounterUnchanged)
{
    const QString number = NextDocumentNumber(db(), DocumentType::PurchaseReceipt);
    database().exec(QStringLiteral(
        "CREATE TRIGGER refuse_line BEFORE INSERT ON rkd_mx WHEN NEW.SPBM='B' BEGIN SELECT RAISE(ABORT, 'no B'); END"));
    fill(number, {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_THROW(StoreDocument(database(), Receipt, header, &lines, true), DbError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rkd_zb")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rkd_mx")).toInt(), 0);
    EXPECT_EQ(counter().toInt(), 0);
    // The header keeps its unsaved changes, so the window can try the save again.
    EXPECT_TRUE(header.hasPendingUpdates());
    // The counter did not move, so the same number is drawn again.
    EXPECT_EQ(NextDocumentNumber(db(), DocumentType::PurchaseReceipt), number);
}

// Stored through another till's connection, the document's number is recorded as used
// on that connection, in the same transaction as the document.
TEST_F(DocumentStore, TheCounterIsWrittenOnTheSavesOwnConnection)
{
    // The number is drawn on this connection, but the document is stored through the other one.
    // The counter read back here shows that the other connection's commit carried the counter
    // update.
    const QString number = NextDocumentNumber(database(), DocumentType::PurchaseReceipt);
    fill(number, {QStringLiteral("A")});
    auto other = otherTill();
    const StoreResult r = StoreDocument(*other, Receipt, header, &lines, true);
    EXPECT_EQ(r.number, number);
    EXPECT_EQ(counter().toInt(), 1);
    EXPECT_EQ(NextDocumentNumber(database(), DocumentType::PurchaseReceipt), QStringLiteral("2026011500000002"));
}

TEST_F(DocumentStore, ANumberTakenByAnotherTillMovesToTheNextFreeOne)
{
    struct Case {
        const char* name;
        int otherCounter;   // the other till's stored counter after its saves
        QStringList otherNumbers;  // numbers it stored
        const char* expected;
    };
    // Traced: this till drew 00000001 with the counter at 0. Case 1: 1 is taken, so the store
    // moves to 2. Case 2: the counter stands at 5, so the store moves to 6. Case 3: 1 and 2 are
    // both stored, so the store moves to 3.
    const QList<Case> cases = {
        {"the other till stored the same number", 1, {QStringLiteral("2026011500000001")}, "2026011500000002"},
        {"the counter is never lowered", 5, {QStringLiteral("2026011500000001")}, "2026011500000006"},
        {"a number stored past the counter is skipped", 1,
         {QStringLiteral("2026011500000001"), QStringLiteral("2026011500000002")}, "2026011500000003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three tables are emptied so that each case draws the day's first number again.
        database().exec(QStringLiteral("DELETE FROM rkd_zb"));
        database().exec(QStringLiteral("DELETE FROM rkd_mx"));
        database().exec(QStringLiteral("DELETE FROM GG_XZ"));
        // This till loads its new number before the other one stores it.
        const QString mine = NextDocumentNumber(db(), DocumentType::PurchaseReceipt);
        fill(mine, {QStringLiteral("A")});
        {
            auto other = otherTill();
            // The other till's documents and its counter are committed together before this till
            // stores.
            Transaction tx(*other);
            for (const QString& n : c.otherNumbers) {
                other->exec(QStringLiteral("INSERT INTO rkd_zb (ID, SH) VALUES (?, 'F')"), {n});
                other->exec(QStringLiteral("INSERT INTO rkd_mx (ID, SPBM) VALUES (?, 'X')"), {n});
            }
            other->exec(QStringLiteral("UPDATE GG_XZ SET DJSL=? WHERE YGBM='000' AND DJLX='RKD'"), {c.otherCounter});
            tx.commit();
        }
        const StoreResult r = StoreDocument(database(), Receipt, header, &lines, true);
        EXPECT_TRUE(r.renumbered);
        EXPECT_EQ(r.number, QString::fromLatin1(c.expected));
        EXPECT_EQ(scalar(QStringLiteral("SELECT SPBM FROM rkd_mx WHERE ID=?"), {r.number}).toString(),
                  QStringLiteral("A"));
        // Expected counter for each case: max(1,2)=2, max(5,6)=6, max(1,3)=3. It is never below
        // the other till's value, and it covers the number just stored.
        EXPECT_EQ(counter().toInt(), std::max<int>(c.otherCounter, r.number.right(5).toInt()));
        EXPECT_EQ(RenumberedMessage(r.number), QStringLiteral("单号已被占用，已改存为：") + r.number);
    }
}

TEST_F(DocumentStore, ApprovalRollsBackRuleAndSecondSaveTogether)
{
    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, SH) VALUES ('N1', 'F')"));
    ApprovalContext context{database(), Receipt, QStringLiteral("N1"), true, {}};
    // The rule writes the approval flag and adds one warning, so a run's result and the stored
    // flag can both be checked.
    const ApprovalRule rule = [](ApprovalContext& c) {
        WriteApprovalFlag(c.db, c.tables.header, c.number, c.approve);
        c.warnings << QStringLiteral("w");
    };
    // The second-save callback throws after the rule has written 'T'. The flag reading 'F' shows
    // the rule's write was rolled back with it.
    EXPECT_THROW(RunApproval(database(), rule, context, [] { throw DbError(QStringLiteral("second save")); }),
                 DbError);
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("rkd_zb"), QStringLiteral("N1")), QStringLiteral("F"));
    // The failed run already added "w", so the list is cleared to make the next result exactly one
    // warning.
    context.warnings.clear();
    // An empty callback means no second save; the run returns the warnings the rule collected.
    EXPECT_EQ(RunApproval(database(), rule, context, {}), QStringList{QStringLiteral("w")});
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("rkd_zb"), QStringLiteral("N1")), QStringLiteral("T"));

    // A second approval (another till's, loaded before this one approved) or a cancel of
    // an unapproved document changes nothing: the rule's flag write refuses it.
    context.warnings.clear();
    EXPECT_THROW(RunApproval(database(), rule, context, {}), DbError);
    EXPECT_EQ(StoredApprovalFlag(database(), QStringLiteral("rkd_zb"), QStringLiteral("N1")), QStringLiteral("T"));
    // A NULL SH is treated as not approved, so cancelling it is refused with that message.
    database().exec(QStringLiteral("INSERT INTO rkd_zb (ID, SH) VALUES ('N3', NULL)"));
    ApprovalContext cancel{database(), Receipt, QStringLiteral("N3"), false, {}};
    try {
        RunApproval(database(), rule, cancel, {});
        ADD_FAILURE() << "a cancel of an unapproved document went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("当前单据未审核，不能取消审核！"));
    }

    // A header deleted by another installation: the rule's write refuses.
    ApprovalContext gone{database(), Receipt, QStringLiteral("N2"), true, {}};
    EXPECT_THROW(RunApproval(database(), rule, gone, {}), DbError);
    EXPECT_THROW(ReadStoredHeader(database(), QStringLiteral("rkd_zb"), QStringLiteral("N2")), DbError);
}

// Another till approves an existing document after the window checked it and before
// the store writes: the store reads the flag again under its write lock and refuses,
// for every kind of document that is approved (the vouchers without lines included).
TEST_F(DocumentStore, ADocumentApprovedByAnotherTillBeforeTheWriteIsNotSavedOver)
{
    // Each header table paired with its line table; czd_zb has none, so its lines are passed as
    // null.
    const QList<std::pair<QString, QString>> kinds = {
        {QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx")},     {QStringLiteral("xtd_zb"), QStringLiteral("xtd_mx")},
        {QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx")},     {QStringLiteral("thd_zb"), QStringLiteral("thd_mx")},
        {QStringLiteral("czghd_zb"), QStringLiteral("czghd_mx")}, {QStringLiteral("pdd_zb"), QStringLiteral("pdd_mx")},
        {QStringLiteral("skd_zb"), QStringLiteral("skd_mx")},     {QStringLiteral("fkd_zb"), QStringLiteral("fkd_mx")},
        {QStringLiteral("djf_zb"), QStringLiteral("djf_mx")},     {QStringLiteral("czd_zb"), QString()},
    };
    auto other = otherTill();
    for (const auto& [headerTable, lineTable] : kinds) {
        SCOPED_TRACE(headerTable.toStdString());
        const DocumentTables tables{headerTable, lineTable, QStringLiteral("X")};
        const QString q = Database::quoteIdentifier(headerTable);
        database().exec(QStringLiteral("INSERT INTO %1 (ID, SH, BZ) VALUES ('D1', 'F', '旧')").arg(q));
        // The window loaded it unapproved and changed it.
        RecordSet head;
        head.openTable(database(), headerTable, QStringLiteral("ID=?"), {QStringLiteral("D1")});
        // Changes row 0 of the loaded header, the one row matching D1.
        head.setValue(0, QStringLiteral("BZ"), QStringLiteral("新"));
        RecordSet rows;
        if (!lineTable.isEmpty()) {
            rows.openTable(database(), lineTable, QStringLiteral("ID=?"), {QStringLiteral("D1")}, QStringLiteral("rowid"));
            rows.append();
            rows.setValue(QStringLiteral("ID"), QStringLiteral("D1"));
        }
        RecordSet* linesOrNone = lineTable.isEmpty() ? nullptr : &rows;
        // The hook runs inside StoreDocument before its write and approves D1 through the other
        // connection.
        SetBeforeStoreHook([&] { other->exec(QStringLiteral("UPDATE %1 SET SH='T' WHERE ID='D1'").arg(q)); });
        // With the last argument true, the store refuses with DocumentApprovedElsewhere.
        EXPECT_THROW(StoreDocument(database(), tables, head, linesOrNone, false, true), DocumentApprovedElsewhere);
        // The hook is cleared so that the next store and the later kinds run without it.
        SetBeforeStoreHook({});
        // The old BZ and the empty line table show that nothing was written.
        EXPECT_EQ(scalar(QStringLiteral("SELECT BZ FROM %1 WHERE ID='D1'").arg(q)).toString(), QStringLiteral("旧"));
        if (!lineTable.isEmpty()) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quoteIdentifier(lineTable))).toInt(), 0);
        }
        // The approval's own second save, inside the transaction that wrote the flag, goes through.
        StoreDocument(database(), tables, head, linesOrNone, false, false);
        EXPECT_EQ(scalar(QStringLiteral("SELECT BZ FROM %1 WHERE ID='D1'").arg(q)).toString(), QStringLiteral("新"));
    }
}

}  // namespace zq::test

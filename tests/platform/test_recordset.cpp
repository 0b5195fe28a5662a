// The cached record set: fields, navigation, batch writes and their transactions.
#include "db/recordset.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zq::test {
namespace {

// Each test gets a fresh database in its own temporary folder; code is unique without regard to
// case, which the failed-batch test uses to make an insert fail.
class RecordSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = Database::create(options());
        // Loaded rows are 0, 1 and 2: A1 with a NULL note, B2 with empty name and note, and
        // lower-case c3; qty totals 6 and price 100.8, as the sums test checks.
        db->execScript(QStringLiteral(
            "CREATE TABLE items (code TEXT NOT NULL UNIQUE COLLATE NOCASE, name TEXT COLLATE NOCASE, note TEXT,"
            " qty REAL NOT NULL DEFAULT 0, price REAL);"
            "INSERT INTO items (code, name, note, qty, price) VALUES ('A1', '婚纱', NULL, 1, 100.5);"
            "INSERT INTO items (code, name, note, qty, price) VALUES ('B2', '', '', 2, 0.1);"
            "INSERT INTO items (code, name, note, qty, price) VALUES ('c3', '礼服', 'x', 3, 0.2);"
            "CREATE TABLE groups (code TEXT, title TEXT);"
            "INSERT INTO groups VALUES ('A1', '甲组');"));
    }

    Database::Options options() const
    {
        Database::Options o;
        // The fixture's connection and the second connection opened in one test both use this file
        // and key.
        o.path = dir.filePath(QStringLiteral("rs.db"));
        o.key = QStringLiteral("k");
        return o;
    }

    // Opens the whole items table ordered by code, so the rows come as A1, B2, c3.
    void openItems(RecordSet& rs) { rs.openTable(*db, QStringLiteral("items"), {}, {}, QStringLiteral("code")); }
    // Reads through the connection, not the cache, so it shows what was really written.
    QVariant cell(const QString& sql, const QVariantList& params = {}) { return db->scalar(sql, params); }
    int itemCount() { return cell(QStringLiteral("SELECT count(*) FROM items")).toInt(); }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

TEST_F(RecordSetTest, FieldsByNameWithoutCaseAndNullApartFromEmpty)
{
    RecordSet rs;
    openItems(rs);
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.fieldNames(),
              (QStringList{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("qty"),
                           QStringLiteral("price")}));
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("NAME")), 1);
    // The rowid is kept out of the field list, yet rowId still returns it.
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("__rowid")), -1);
    EXPECT_EQ(rs.value(0, QStringLiteral("Name")).toString(), QStringLiteral("婚纱"));
    EXPECT_TRUE(rs.isNull(0, rs.fieldIndex(QStringLiteral("note"))));
    // A NULL cell reads as an invalid QVariant, while row 1's empty note below is a valid empty
    // string.
    EXPECT_FALSE(rs.value(0, QStringLiteral("NOTE")).isValid());
    const QVariant empty = rs.value(1, QStringLiteral("note"));
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_FALSE(rs.isNull(1, rs.fieldIndex(QStringLiteral("note"))));
    EXPECT_GT(rs.rowId(0), 0);
    EXPECT_EQ(rs.rowValues(2).at(1).toString(), QStringLiteral("礼服"));
    EXPECT_THROW(rs.value(0, QStringLiteral("missing")), DbError);
    // Row 3 is one past the last of the three rows.
    EXPECT_THROW(rs.value(3, 0), DbError);
    EXPECT_TRUE(rs.isNumericField(rs.fieldIndex(QStringLiteral("qty"))));
    EXPECT_FALSE(rs.isNumericField(rs.fieldIndex(QStringLiteral("code"))));

    // Writing NULL and empty text keeps them apart in the table too.
    rs.setValue(0, QStringLiteral("note"), QString(""));
    rs.setValue(1, QStringLiteral("note"), QVariant());
    // The two sets above swap the kinds: A1's NULL becomes empty text and B2's empty text becomes
    // NULL, and typeof shows each kept its kind in the table.
    rs.applyUpdates(*db);
    EXPECT_EQ(cell(QStringLiteral("SELECT typeof(note) FROM items WHERE code='A1'")).toString(), QStringLiteral("text"));
    EXPECT_EQ(cell(QStringLiteral("SELECT typeof(note) FROM items WHERE code='B2'")).toString(), QStringLiteral("null"));
}

TEST_F(RecordSetTest, NavigationAndLocate)
{
    RecordSet rs;
    openItems(rs);
    QStringList seen;
    for (rs.first(); !rs.eof(); rs.next())
        seen << rs.value(QStringLiteral("code")).toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("c3")}));
    // Stepping past the last row sets eof without moving off row 2.
    EXPECT_EQ(rs.currentRow(), 2);  // eof stays on the last row
    rs.last();
    rs.prior();
    EXPECT_EQ(rs.currentRow(), 1);
    // Two steps back from row 1: the first reaches row 0, the second sets bof and stays there.
    rs.prior();
    rs.prior();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.currentRow(), 0);

    // The field name and the text value are both matched without case here.
    EXPECT_TRUE(rs.locate(QStringLiteral("CODE"), QStringLiteral("C3")));
    EXPECT_EQ(rs.currentRow(), 2);
    EXPECT_TRUE(rs.locate(QStringLiteral("qty"), 2));  // 2 finds 2.0
    EXPECT_EQ(rs.currentRow(), 1);
    // A failed locate leaves the cursor where it was, still on row 1.
    EXPECT_FALSE(rs.locate(QStringLiteral("code"), QStringLiteral("zz")));
    EXPECT_EQ(rs.currentRow(), 1);
    // NULL matches row 0 and not row 1's empty text; empty text then finds row 1.
    EXPECT_TRUE(rs.locate(QStringLiteral("note"), QVariant()));  // NULL finds NULL only
    EXPECT_EQ(rs.currentRow(), 0);
    EXPECT_TRUE(rs.locate(QStringLiteral("note"), QString("")));
    EXPECT_EQ(rs.currentRow(), 1);

    RecordSet none;
    // A where clause that matches nothing: bof and eof are both set and the current row is -1.
    none.openTable(*db, QStringLiteral("items"), QStringLiteral("code = ?"), {QStringLiteral("nothing")});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.bof());
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.currentRow(), -1);
    EXPECT_THROW(none.value(QStringLiteral("code")), DbError);
}

TEST_F(RecordSetTest, WhereClauseValuesAreBound)
{
    RecordSet rs;
    // The first value is bound whole, so its quotes are part of the text it is compared with and
    // it matches no code; only the row named 礼服 comes back.
    rs.openTable(*db, QStringLiteral("items"), QStringLiteral("code = ? OR name = ?"),
                 {QStringLiteral("b2' OR '1'='1"), QStringLiteral("礼服")});
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, QStringLiteral("code")).toString(), QStringLiteral("c3"));
}

TEST_F(RecordSetTest, OnlyChangedColumnsAreWritten)
{
    RecordSet rs;
    openItems(rs);
    // Another connection changes columns and rows the cache does not touch.
    auto other = Database::open(options());
    // A second connection on the same file changes A1's note and qty and B2's name after the cache
    // was loaded.
    other->exec(QStringLiteral("UPDATE items SET note = 'theirs', qty = 9 WHERE code = 'A1'"));
    other->exec(QStringLiteral("UPDATE items SET name = 'their name' WHERE code = 'B2'"));

    rs.setValue(0, QStringLiteral("name"), QStringLiteral("新婚纱"));
    // 2.0 equals the qty read for B2, so the row is not marked and the other connection's newer
    // name survives.
    rs.setValue(1, QStringLiteral("qty"), 2.0);  // the same value: no change
    EXPECT_TRUE(rs.isModifiedRow(0));
    EXPECT_FALSE(rs.isModifiedRow(1));
    rs.applyUpdates(*db);
    EXPECT_FALSE(rs.hasPendingUpdates());
    // Only the changed name is written for A1, so the other connection's note and qty stay; qty
    // reads 9.0 because the column is REAL.
    EXPECT_EQ(cell(QStringLiteral("SELECT name || '/' || note || '/' || qty FROM items WHERE code='A1'")).toString(),
              QStringLiteral("新婚纱/theirs/9.0"));
    EXPECT_EQ(cell(QStringLiteral("SELECT name FROM items WHERE code='B2'")).toString(), QStringLiteral("their name"));

    // Setting a value back to what was read leaves nothing to write.
    rs.setValue(2, QStringLiteral("name"), QStringLiteral("x"));
    rs.setValue(2, QStringLiteral("name"), QStringLiteral("礼服"));
    EXPECT_FALSE(rs.hasPendingUpdates());
}

TEST_F(RecordSetTest, DeleteAndInsertByRowId)
{
    db->exec(QStringLiteral("CREATE TABLE lines (doc TEXT, goods TEXT, qty REAL NOT NULL DEFAULT 0)"));
    // Three identical rows, so the delete and the later update must go by rowid.
    for (int i = 0; i < 3; ++i)  // identical rows: only the rowid tells them apart
        db->exec(QStringLiteral("INSERT INTO lines (doc, goods, qty) VALUES ('D1', 'G', 1)"));
    RecordSet rs;
    rs.openTable(*db, QStringLiteral("lines"), QStringLiteral("doc = ?"), {QStringLiteral("D1")});
    ASSERT_EQ(rs.rowCount(), 3);
    const qint64 middle = rs.rowId(1);
    rs.deleteRow(1);
    EXPECT_EQ(rs.rowCount(), 2);
    const int added = rs.append();
    EXPECT_EQ(rs.currentRow(), added);
    EXPECT_TRUE(rs.isNewRow(added));
    // A new row has rowid 0 until it is written; applyUpdates then gives it the one the table
    // assigned.
    EXPECT_EQ(rs.rowId(added), 0);
    rs.setValue(QStringLiteral("doc"), QStringLiteral("D1"));
    rs.setValue(QStringLiteral("goods"), QStringLiteral("新"));
    EXPECT_TRUE(rs.hasPendingUpdates());
    rs.applyUpdates(*db);

    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM lines WHERE rowid = ?"), {middle}).toInt(), 0);
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM lines")).toInt(), 3);
    const qint64 newId = rs.rowId(added);
    EXPECT_GT(newId, 0);
    EXPECT_FALSE(rs.isNewRow(added));
    EXPECT_EQ(cell(QStringLiteral("SELECT goods FROM lines WHERE rowid = ?"), {newId}).toString(), QStringLiteral("新"));
    // The table's default shows in the cache once written.
    EXPECT_EQ(rs.value(added, QStringLiteral("qty")).toDouble(), 0.0);
    // The 0 is the table's default read back, a valid value rather than NULL.
    EXPECT_TRUE(rs.value(added, QStringLiteral("qty")).isValid());
    EXPECT_FALSE(rs.hasPendingUpdates());

    // A later edit of the new row is an update of that row, not a second insert.
    rs.setValue(added, QStringLiteral("qty"), 5);
    rs.applyUpdates(*db);
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM lines")).toInt(), 3);
    EXPECT_EQ(cell(QStringLiteral("SELECT qty FROM lines WHERE rowid = ?"), {newId}).toDouble(), 5.0);

    // An untouched new row takes every default.
    rs.append();
    rs.applyUpdates(*db);
    // Only that row has a NULL doc with qty 0, so exactly one insert ran for it.
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM lines WHERE doc IS NULL AND qty = 0")).toInt(), 1);
}

TEST_F(RecordSetTest, AFailedBatchWritesNothingAndStaysPending)
{
    RecordSet rs;
    openItems(rs);
    rs.setValue(0, QStringLiteral("name"), QStringLiteral("改过"));
    rs.deleteRow(2);
    const int added = rs.append();
    // The unique code column ignores case, so a1 collides with A1 and the insert fails.
    rs.setValue(added, QStringLiteral("code"), QStringLiteral("a1"));  // duplicate without regard to case
    try {
        rs.applyUpdates(*db);
        FAIL() << "a duplicate code was stored";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // No transaction is left open, and the table keeps its 3 rows and A1's old name: the update
    // and delete of the same batch were undone too.
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(itemCount(), 3);
    EXPECT_EQ(cell(QStringLiteral("SELECT name FROM items WHERE code='A1'")).toString(), QStringLiteral("婚纱"));
    EXPECT_TRUE(rs.hasPendingUpdates());
    EXPECT_TRUE(rs.isNewRow(added));
    EXPECT_TRUE(rs.isModifiedRow(0));
    // Row 2 was deleted and one row appended, so the cache still counts 3 rows, with all three
    // changes pending.
    EXPECT_EQ(rs.rowCount(), 3);

    // Once the duplicate is put right, the same save stores everything.
    rs.setValue(added, QStringLiteral("code"), QStringLiteral("D4"));
    rs.applyUpdates(*db);
    // With the code fixed the whole batch goes in: c3 deleted, D4 inserted and A1 renamed.
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(code) FROM (SELECT code FROM items ORDER BY code)")).toString(),
              QStringLiteral("A1,B2,D4"));
    EXPECT_EQ(cell(QStringLiteral("SELECT name FROM items WHERE code='A1'")).toString(), QStringLiteral("改过"));
    EXPECT_FALSE(rs.hasPendingUpdates());
}

TEST_F(RecordSetTest, ARowDeletedByOthersFailsTheUpdate)
{
    RecordSet rs;
    openItems(rs);
    rs.setValue(1, QStringLiteral("name"), QStringLiteral("mine"));
    rs.setValue(0, QStringLiteral("name"), QStringLiteral("also mine"));
    // B2 is deleted under the cache, so updating it fails, and A1's update from the same batch is
    // not stored either.
    db->exec(QStringLiteral("DELETE FROM items WHERE code = 'B2'"));
    EXPECT_THROW(rs.applyUpdates(*db), DbError);
    EXPECT_EQ(cell(QStringLiteral("SELECT name FROM items WHERE code='A1'")).toString(), QStringLiteral("婚纱"));
    EXPECT_TRUE(rs.hasPendingUpdates());
}

TEST_F(RecordSetTest, AppliedOnlyAfterTheOutermostCommit)
{
    RecordSet rs;
    openItems(rs);
    QSignalSpy applied(&rs, &RecordSet::updatesApplied);
    const int added = rs.append();
    rs.setValue(added, QStringLiteral("code"), QStringLiteral("N1"));
    rs.setValue(0, QStringLiteral("qty"), 7);
    {
        Transaction outer(*db);
        // Written inside the outer transaction: the same connection sees 4 rows, but the cache
        // stays pending and the row new until the outermost commit.
        rs.applyUpdates(*db);
        EXPECT_TRUE(rs.hasPendingUpdates());
        EXPECT_TRUE(rs.isNewRow(added));
        EXPECT_EQ(itemCount(), 4);
        // A second write before the first one commits would insert the row twice.
        EXPECT_THROW(rs.applyUpdates(*db), DbError);
        EXPECT_EQ(applied.count(), 0);
        outer.commit();
    }
    // updatesApplied fires once, on the commit, and only then is the cache clean.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_FALSE(rs.hasPendingUpdates());
    EXPECT_FALSE(rs.isNewRow(added));
    EXPECT_EQ(itemCount(), 4);
}

TEST_F(RecordSetTest, ARolledBackOuterTransactionLeavesTheCachePending)
{
    RecordSet rs;
    openItems(rs);
    const int added = rs.append();
    rs.setValue(added, QStringLiteral("code"), QStringLiteral("N1"));
    rs.setValue(0, QStringLiteral("qty"), 7);
    rs.deleteRow(1);
    // Two rounds of a committed inner transaction inside an outer one that rolls back; each round
    // leaves the table as it was and the cache pending.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Transaction outer(*db);
        {
            Transaction save(*db);  // a save nested in an approval, say
            rs.applyUpdates(*db);
            save.commit();
        }
        outer.rollback();
    }
    EXPECT_EQ(itemCount(), 3);
    EXPECT_EQ(cell(QStringLiteral("SELECT qty FROM items WHERE code='A1'")).toDouble(), 1.0);
    EXPECT_TRUE(rs.hasPendingUpdates());
    EXPECT_TRUE(rs.isNewRow(rs.find(QStringLiteral("code"), QStringLiteral("N1"))));

    // Applied for real now: nothing twice, nothing lost.
    rs.applyUpdates(*db);
    EXPECT_FALSE(rs.hasPendingUpdates());
    // With no enclosing transaction the write is kept: B2 deleted, N1 inserted once and A1's qty
    // 7.
    EXPECT_EQ(cell(QStringLiteral("SELECT group_concat(code) FROM (SELECT code FROM items ORDER BY code)")).toString(),
              QStringLiteral("A1,c3,N1"));
    EXPECT_EQ(cell(QStringLiteral("SELECT qty FROM items WHERE code='A1'")).toDouble(), 7.0);
}

TEST_F(RecordSetTest, CancelUpdatesRestoresTheLoadedRows)
{
    RecordSet rs;
    openItems(rs);
    rs.setValue(0, QStringLiteral("name"), QStringLiteral("changed"));
    rs.deleteRow(1);
    rs.append();
    // Undoes the edit, the delete and the appended row together, back to the three rows as loaded.
    rs.cancelUpdates();
    EXPECT_FALSE(rs.hasPendingUpdates());
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.value(0, QStringLiteral("name")).toString(), QStringLiteral("婚纱"));
    EXPECT_EQ(rs.value(1, QStringLiteral("code")).toString(), QStringLiteral("B2"));
    // Nothing is pending, so the write changes nothing.
    rs.applyUpdates(*db);
    EXPECT_EQ(itemCount(), 3);
}

TEST_F(RecordSetTest, TableAndColumnNamesAreNeverTakenOnTrust)
{
    RecordSet rs;
    // A table name with extra text and one that does not exist are both refused; groups is still
    // there afterwards.
    EXPECT_THROW(rs.openTable(*db, QStringLiteral("items; DROP TABLE groups")), DbError);
    EXPECT_THROW(rs.openTable(*db, QStringLiteral("nosuch")), DbError);
    EXPECT_TRUE(db->tableExists(QStringLiteral("groups")));
    EXPECT_FALSE(rs.isOpen());

    // A query that writes, or steers the connection, is refused before it runs.
    for (const char* sql : {"DELETE FROM items", "BEGIN", "COMMIT", "ATTACH 'other.db' AS other",
                            "SELECT 1; DELETE FROM items"}) {
        // Each is refused, and none leaves a transaction open.
        EXPECT_THROW(rs.openQuery(*db, QString::fromLatin1(sql)), DbError) << sql;
        EXPECT_EQ(db->transactionDepth(), 0);
    }
    EXPECT_EQ(itemCount(), 3);
    Statement attached = db->prepare(QStringLiteral("PRAGMA database_list"));
    int databases = 0;
    while (attached.step())
        ++databases;
    EXPECT_EQ(databases, 1);

    // A read-only query keeps its edits in the cache.
    rs.openQuery(*db, QStringLiteral("SELECT code, name FROM items WHERE qty > ?"), {1});
    ASSERT_EQ(rs.rowCount(), 2);
    // A query opened without an update table cannot be written: edits stay in the cache and
    // applyUpdates throws.
    EXPECT_FALSE(rs.isUpdatable());
    rs.setValue(0, QStringLiteral("name"), QStringLiteral("x"));
    EXPECT_THROW(rs.applyUpdates(*db), DbError);

    // A join for display: only the update table's own columns are written.
    RecordSet joined;
    // The __rowid alias ties each row to items, named as the update table; title comes from
    // groups.
    joined.openQuery(*db,
                     QStringLiteral("SELECT i.rowid AS __rowid, i.code, i.name, g.title FROM items i "
                                    "LEFT JOIN groups g ON g.code = i.code ORDER BY i.code"),
                     {}, QStringLiteral("items"));
    joined.setValue(0, QStringLiteral("title"), QStringLiteral("乙组"));
    // title is not a column of items, so setting it leaves nothing to write.
    EXPECT_FALSE(joined.hasPendingUpdates());
    joined.setValue(0, QStringLiteral("name"), QStringLiteral("联查改名"));
    joined.applyUpdates(*db);
    EXPECT_EQ(cell(QStringLiteral("SELECT title FROM groups")).toString(), QStringLiteral("甲组"));
    EXPECT_EQ(cell(QStringLiteral("SELECT name FROM items WHERE code='A1'")).toString(), QStringLiteral("联查改名"));
    // Without a __rowid column, or with an update table name that is not valid, the query is
    // refused.
    EXPECT_THROW(joined.openQuery(*db, QStringLiteral("SELECT code FROM items"), {}, QStringLiteral("items")), DbError);
    EXPECT_THROW(joined.openQuery(*db, QStringLiteral("SELECT rowid AS __rowid FROM items"), {}, QStringLiteral("x\"")),
                 DbError);

    // A calculated field lives in the cache only.
    const int calc = joined.addField(QStringLiteral("shown"));
    joined.setValue(0, calc, 1);
    EXPECT_FALSE(joined.hasPendingUpdates());
    // A new field named like an existing one, without regard to case, is refused.
    EXPECT_THROW(joined.addField(QStringLiteral("CODE")), DbError);
}

TEST_F(RecordSetTest, FilterHidesRowsAndSumsFollowIt)
{
    RecordSet rs;
    openItems(rs);
    EXPECT_EQ(rs.sum(QStringLiteral("qty")), Decimal(6));
    // Sums are exact decimals: 100.5 + 0.1 + 0.2 gives 100.8, not the nearest sum of binary
    // doubles.
    EXPECT_EQ(rs.sum(QStringLiteral("PRICE")), Decimal::fromString(u"100.8"));  // 100.5 + 0.1 + 0.2 exactly
    EXPECT_EQ(rs.sum(QStringLiteral("code")), Decimal(0));  // texts that are no number count 0
    RecordSet texts;
    texts.openQuery(*db, QStringLiteral("SELECT '1.10' AS t UNION ALL SELECT ' 2.2 ' UNION ALL SELECT 'x'"
                                        " UNION ALL SELECT NULL"));
    // Texts are trimmed and read as numbers, 1.10 + 2.2 = 3.3; 'x' and NULL add nothing.
    EXPECT_EQ(texts.sum(QStringLiteral("t")), Decimal::fromString(u"3.3"));

    // "C" matches without case; only c3 has it in code or name, so one row of 3 shows and row 0
    // now names that visible row.
    rs.setContainsFilter({QStringLiteral("code"), QStringLiteral("name")}, QStringLiteral("C"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.totalRowCount(), 3);
    EXPECT_EQ(rs.value(0, QStringLiteral("code")).toString(), QStringLiteral("c3"));
    EXPECT_EQ(rs.sum(QStringLiteral("qty")), Decimal(3));
    rs.setValue(0, QStringLiteral("qty"), 4);

    rs.setContainsFilter({QStringLiteral("name")}, QStringLiteral("%"));  // wildcards are plain text
    EXPECT_EQ(rs.rowCount(), 0);
    EXPECT_EQ(rs.sum(QStringLiteral("qty")), Decimal(0));

    // With c3's qty now 4, the predicate keeps qty 2 and 4: two rows.
    rs.setFilter([&rs](const QVariantList& v) { return v[rs.fieldIndex(QStringLiteral("qty"))].toDouble() > 1; });
    EXPECT_EQ(rs.rowCount(), 2);
    // The contains filter takes the place of the predicate, and empty text hides nothing, so all 3
    // rows show.
    rs.setContainsFilter({QStringLiteral("code")}, QString());
    EXPECT_EQ(rs.rowCount(), 3);

    // Hidden rows keep their edits and are written with the rest.
    rs.setContainsFilter({QStringLiteral("code")}, QStringLiteral("A"));
    // Only A1 is visible, yet c3's hidden edit to qty 4 is written as well.
    rs.applyUpdates(*db);
    EXPECT_EQ(cell(QStringLiteral("SELECT qty FROM items WHERE code='c3'")).toDouble(), 4.0);
}

TEST_F(RecordSetTest, SignalsTellTheGridWhatChanged)
{
    RecordSet rs;
    QSignalSpy reset(&rs, &RecordSet::resetDone);
    QSignalSpy inserted(&rs, &RecordSet::rowsInserted);
    QSignalSpy removed(&rs, &RecordSet::rowsRemoved);
    QSignalSpy changed(&rs, &RecordSet::valueChanged);
    openItems(rs);
    // Opening sends one reset for the grid.
    EXPECT_EQ(reset.count(), 1);
    rs.setValue(1, 1, QStringLiteral("n"));
    // The second call sets the value the cell already holds, so one valueChanged is sent, with row
    // 1 as its first argument.
    rs.setValue(1, 1, QStringLiteral("n"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    rs.insertRow(1);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 1);
    // The row inserted at 1 pushes the edited row down to 2; deleting row 0 below moves it back to
    // 1.
    EXPECT_EQ(rs.value(2, 1).toString(), QStringLiteral("n"));
    rs.deleteRow(0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(rs.value(1, 1).toString(), QStringLiteral("n"));
}

// The row events a window hangs its rules on: insert defaults, edits, deletes, posting.
TEST_F(RecordSetTest, RowEventsFollowTheCursorAsADatasetDoes)
{
    RecordSet rs;
    openItems(rs);
    QStringList events;
    bool allowPost = true;
    bool allowDelete = true;
    rs.setBeforeInsert([&] { events << QStringLiteral("beforeInsert"); return true; });
    rs.setAfterInsert([&](int row) {
        events << QStringLiteral("afterInsert %1").arg(row);
        rs.setValue(row, QStringLiteral("qty"), 1);
        rs.setValue(row, QStringLiteral("note"), QStringLiteral("默认"));
    });
    rs.setBeforeEdit([&](int row) { events << QStringLiteral("beforeEdit %1").arg(row); return true; });
    rs.setBeforePost([&](int row) { events << QStringLiteral("beforePost %1").arg(row); return allowPost; });
    rs.setAfterPost([&](int row) { events << QStringLiteral("afterPost %1").arg(row); });
    rs.setBeforeDelete([&](int row) { events << QStringLiteral("beforeDelete %1").arg(row); return allowDelete; });
    QSignalSpy changed(&rs, &RecordSet::valueChanged);

    // Defaults are told in the order they are set; typing into the new row is no edit.
    const int added = rs.append();
    // The new row comes after the three loaded rows, at index 3, and is in the Insert state.
    ASSERT_EQ(added, 3);
    EXPECT_EQ(rs.rowState(), RecordSet::RowState::Insert);
    // The two defaults set in afterInsert are told in the order set, qty then note.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(1).toInt(), rs.fieldIndex(QStringLiteral("qty")));
    EXPECT_EQ(changed.at(1).at(1).toInt(), rs.fieldIndex(QStringLiteral("note")));
    // Typing into a row still being inserted calls no beforeEdit, as the event list shows.
    EXPECT_TRUE(rs.setValue(added, QStringLiteral("code"), QStringLiteral("D4")));
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforeInsert"), QStringLiteral("afterInsert 3")}));

    // A refused post keeps the row current and in its state.
    allowPost = false;
    // beforePost refuses, so leaving the row fails and the cursor stays on row 3 in Insert;
    // first() is refused the same way.
    EXPECT_FALSE(rs.setCurrentRow(0));
    EXPECT_EQ(rs.currentRow(), 3);
    EXPECT_EQ(rs.rowState(), RecordSet::RowState::Insert);
    rs.first();
    EXPECT_EQ(rs.currentRow(), 3);
    allowPost = true;
    events.clear();
    EXPECT_TRUE(rs.setCurrentRow(0));
    // Leaving with the post allowed runs beforePost and then afterPost for row 3.
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforePost 3"), QStringLiteral("afterPost 3")}));

    // Once left, the new row is an ordinary row: changing it is an edit, once per visit.
    events.clear();
    rs.setCurrentRow(3);
    rs.setValue(3, QStringLiteral("name"), QStringLiteral("一"));
    rs.setValue(3, QStringLiteral("name"), QStringLiteral("二"));
    // Two changes to the row on one visit ask beforeEdit once.
    EXPECT_EQ(events, (QStringList{QStringLiteral("beforeEdit 3")}));
    // Esc gives back what the row held when its edit began (the earlier cached values stay).
    rs.cancelRow();
    EXPECT_EQ(rs.rowState(), RecordSet::RowState::Browse);
    // name was never set when the row was inserted, so it reads NULL again, while the code posted
    // on the earlier visit stays D4.
    EXPECT_FALSE(rs.value(3, QStringLiteral("name")).isValid());
    EXPECT_EQ(rs.value(3, QStringLiteral("code")).toString(), QStringLiteral("D4"));

    // Deletes ask first; deleting the row being appended just drops it.
    allowDelete = false;
    // beforeDelete refuses, so row 0 stays and the count stays 4.
    EXPECT_FALSE(rs.deleteRow(0));
    EXPECT_EQ(rs.rowCount(), 4);
    events.clear();
    rs.append();
    // A row still being appended is dropped without asking beforeDelete, and the count returns to
    // 4.
    rs.deleteCurrent();
    EXPECT_EQ(rs.rowCount(), 4);
    EXPECT_FALSE(events.contains(QStringLiteral("beforeDelete 4")));
    rs.applyUpdates(*db);
    // D4 is stored with the defaults afterInsert set, note 默认 and qty 1.
    EXPECT_EQ(cell(QStringLiteral("SELECT note || qty FROM items WHERE code = 'D4'")).toString(),
              QStringLiteral("默认1.0"));
}

TEST_F(RecordSetTest, AnUntouchedNewRowIsDroppedWhenLeftAndEscDropsAnyNewRow)
{
    RecordSet rs;
    openItems(rs);
    bool editAllowed = true;
    rs.setBeforeEdit([&](int) { return editAllowed; });
    rs.append();
    EXPECT_EQ(rs.rowCount(), 4);
    rs.first();  // nothing was typed: the row goes
    EXPECT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.currentRow(), 0);
    rs.append();
    rs.append();  // appending again leaves (and drops) the first empty row
    EXPECT_EQ(rs.rowCount(), 4);
    // Posting the remaining empty appended row drops it too, leaving nothing to write.
    rs.post();
    EXPECT_EQ(rs.rowCount(), 3);
    EXPECT_FALSE(rs.hasPendingUpdates());

    // A typed new row goes with Esc too, and the cursor is back on a real row.
    const int added = rs.append();
    rs.setValue(added, QStringLiteral("code"), QStringLiteral("E5"));
    // The new row held typed text, yet cancelRow drops it and puts the cursor on the last real
    // row, 2.
    rs.cancelRow();
    EXPECT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.currentRow(), 2);
    EXPECT_FALSE(rs.hasPendingUpdates());

    // A refused edit changes nothing.
    editAllowed = false;
    // beforeEdit refuses, so setValue returns false and both the cell and the pending state stay
    // unchanged.
    EXPECT_FALSE(rs.setValue(0, QStringLiteral("name"), QStringLiteral("x")));
    EXPECT_EQ(rs.value(0, QStringLiteral("name")).toString(), QStringLiteral("婚纱"));
    EXPECT_FALSE(rs.hasPendingUpdates());
}

TEST_F(RecordSetTest, TypedTextIsCheckedPerFieldAndNumbersAreParsed)
{
    RecordSet rs;
    openItems(rs);
    QStringList checked;
    // The check is registered by field name, given here in another case than the column's.
    rs.setTextCheck(QStringLiteral("CODE"), [&](int, const QString& text) {
        checked << text;
        return text.size() <= 3;
    });
    rs.requery(*db);  // checks are kept by field name across reopening
    // The check rejects more than 3 characters, so ABCD leaves A1 in place; it sees each text as
    // typed.
    EXPECT_FALSE(rs.setText(0, QStringLiteral("code"), QStringLiteral("ABCD")));
    EXPECT_EQ(rs.value(0, QStringLiteral("code")).toString(), QStringLiteral("A1"));
    EXPECT_TRUE(rs.setText(0, QStringLiteral("code"), QStringLiteral("ABC")));
    EXPECT_EQ(checked, (QStringList{QStringLiteral("ABCD"), QStringLiteral("ABC")}));
    struct Case {
        const char* text;
        bool ok;
        QVariant value;
    };
    // Text is trimmed before it is parsed and empty text becomes NULL, while a comma, letters or
    // 1e300 are refused.
    const std::vector<Case> cases = {
        {" 12.5 ", true, 12.5}, {"", true, QVariant()}, {"12,5", false, {}}, {"abc", false, {}}, {"1e300", false, {}},
    };
    for (const Case& c : cases) {
        // Reset to 7.0 before each case, so a refused text shows as 7.0 kept.
        rs.setValue(1, QStringLiteral("price"), 7.0);
        EXPECT_EQ(rs.setText(1, QStringLiteral("price"), QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(rs.value(1, QStringLiteral("price")), c.ok ? c.value : QVariant(7.0)) << c.text;
    }
}

}  // namespace
}  // namespace zq::test

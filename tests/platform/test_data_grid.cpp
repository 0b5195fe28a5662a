// The grid over a record set: footer, formats, editors, filter and column events.
#include "db/recordset_model.h"
#include "ui/data_grid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zq::test {
namespace {

// Each test gets a fresh database file with three rows, a record set over its lines table, and a
// shown grid configured before the set is attached. Members are destroyed in reverse order: the
// grid goes before the record set it points at, the set before the database, and the database
// before its folder is removed.
class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test here, so no test body runs without a usable temporary
        // folder.
        ASSERT_TRUE(dir.isValid());
        Database::Options o;
        // The file lives in the per-test temporary folder, so create always finds no existing
        // file; the database tests show that create refuses one.
        o.path = dir.filePath(QStringLiteral("grid.db"));
        o.key = QStringLiteral("k");
        db = Database::create(o);
        // The rows are picked for later checks: row 1 has a NULL colour and row 2 an empty one;
        // price 2.675 must round to 2.68; qty sums to 6, amount to 100.5 + 5.35 + 0.3 = 106.15 and
        // bonus to 1.25 + 0.1 + 0.2 = 1.55.
        db->execScript(QStringLiteral(
            "CREATE TABLE lines (id INTEGER, code TEXT, name TEXT, colour TEXT, qty REAL NOT NULL DEFAULT 0,"
            " price REAL, amount REAL, bonus REAL);"
            "INSERT INTO lines VALUES (1, 'A1', '婚纱', '白色', 1, 100.5, 100.5, 1.25);"
            "INSERT INTO lines VALUES (2, 'B2', '礼服', NULL, 2, 2.675, 5.35, 0.1);"
            "INSERT INTO lines VALUES (3, 'C3', '头纱', '', 3, 0.1, 0.3, 0.2);"));
        // Later tests rely on the rows coming back in id order, so that B2 is row 1 and C3 is row
        // 2.
        rs.openTable(*db, QStringLiteral("lines"), {}, {}, QStringLiteral("id"));
        grid.setObjectName(QStringLiteral("DBGridEh1"));
        // Columns follow the table's order, so id is the first column and bonus the last.
        grid.setColumns({QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("colour"),
                         QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("amount"),
                         QStringLiteral("bonus")});
        // Written as "ID" on purpose: the check that id is hidden shows that field names are
        // matched regardless of case.
        grid.setColumnHidden(QStringLiteral("ID"));
        grid.setColumnHidden(QStringLiteral("bonus"));
        grid.setColumnTitle(QStringLiteral("code"), QStringLiteral("商品编码"));
        grid.setColumnReadOnly(QStringLiteral("name"));
        // Only price and amount get a format; qty keeps the plain text of its value.
        grid.setNumberFormat(QStringLiteral("price"), QStringLiteral("#0.00"));
        grid.setNumberFormat(QStringLiteral("amount"), QStringLiteral("#0.00"));
        // The settings are made before the set is attached, and the tests check that they still
        // apply to its data.
        grid.setRecordSet(&rs);
        grid.resize(900, 300);
        // The grid is shown and exposed so that cell rectangles, editors and mouse clicks work
        // with real geometry.
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Maps a field name to the grid model's column number, which also counts hidden columns.
    int col(const char* field) const { return grid.columnOf(QString::fromLatin1(field)); }
    QModelIndex index(int row, const char* field) const { return grid.model()->index(row, col(field)); }
    // The display text, so this is the formatted value and not the stored one.
    QString shown(int row, const char* field) const { return index(row, field).data().toString(); }

    // Closed editors go with deleteLater and a committed Return is queued: let both happen.
    static void settle()
    {
        // The first flush removes editors already closed; the queued commit run by processEvents
        // can close another, so a second flush removes that one too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Settles first, so an editor left from an earlier step with the same object name is gone and
    // cannot be returned by findChild.
    template <typename T>
    T* openEditor(int row, const char* field, const char* name)
    {
        settle();
        // Making the cell current first moves the record set's current row as well, which can post
        // the row being left.
        grid.view()->setCurrentIndex(index(row, field));
        grid.view()->edit(index(row, field));
        // Returns nullptr when no editor opened or when the editor with that name is not of type
        // T.
        return grid.view()->viewport()->findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    RecordSet rs;
    DataGrid grid;
};

// Each case is formatted on its own, so one failure shows its value and format and leaves the
// others running.
TEST(RecordSetModelFormat, NumberFormats)
{
    struct Case {
        QVariant value;
        const char* format;
        const char* expected;
    };
    // The cases cover rounding of decimal halves in both signs, a tiny negative that rounds to a
    // zero without a sign, a carry (9.995 to 10.00), thousands separators, an integer given
    // decimals, an empty format that leaves the number as it is, numeric and non-numeric text, and
    // NULL giving empty text.
    const std::vector<Case> cases = {
        {100.5, "#0.00", "100.50"},
        {100.5, "#0", "101"},
        {2.675, "#0.00", "2.68"},  // the decimal 2.675, not its binary neighbour
        {-2.675, "#0.00", "-2.68"},
        {-0.001, "#0.00", "0.00"},
        {0.1 + 0.2, "#0.00", "0.30"},
        {qlonglong(7), "#0.00", "7.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {9.995, "0.00", "10.00"},
        {0.5, "#0.0000", "0.5000"},
        {12.5, "", "12.5"},
        {QStringLiteral("12.345"), "#0.00", "12.35"},
        {QStringLiteral("abc"), "#0.00", "abc"},
        {QVariant(), "#0.00", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordSetModel::formatNumber(c.value, QString::fromLatin1(c.format)).toStdString(), c.expected)
            << c.value.toString().toStdString() << " " << c.format;
    // formatDecimals counts the digits after the point: 2 for "#0.00", 0 for "#0", and -1 when
    // there is no format at all.
    EXPECT_EQ(RecordSetModel::formatDecimals(QStringLiteral("#0.00")), 2);
    EXPECT_EQ(RecordSetModel::formatDecimals(QStringLiteral("#0")), 0);
    EXPECT_EQ(RecordSetModel::formatDecimals(QString()), -1);
}

TEST_F(DataGridTest, ColumnsTitlesFormatsAndHiddenColumns)
{
    // Hidden columns stay in the model; only the view hides them.
    EXPECT_EQ(grid.model()->columnCount(), 8);
    EXPECT_TRUE(grid.view()->isColumnHidden(col("id")));
    EXPECT_TRUE(grid.view()->isColumnHidden(col("bonus")));
    EXPECT_FALSE(grid.view()->isColumnHidden(col("code")));
    EXPECT_EQ(grid.model()->headerData(col("code"), Qt::Horizontal).toString(), QStringLiteral("商品编码"));
    // A column without a title shows its field name.
    EXPECT_EQ(grid.model()->headerData(col("qty"), Qt::Horizontal).toString(), QStringLiteral("qty"));
    EXPECT_EQ(shown(1, "price"), QStringLiteral("2.68"));
    // qty has no format, so the stored 2.0 is shown as "2".
    EXPECT_EQ(shown(1, "qty"), QStringLiteral("2"));
    // NULL and empty text look the same on screen; RawValueRole tells them apart as an invalid and
    // a valid value.
    EXPECT_EQ(shown(1, "colour"), QString());
    EXPECT_EQ(index(1, "colour").data(RecordSetModel::RawValueRole).isValid(), false);
    EXPECT_EQ(index(2, "colour").data(RecordSetModel::RawValueRole).isValid(), true);
    // Numeric columns are right-aligned.
    EXPECT_EQ(index(0, "price").data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);

    // Settings survive a new query.
    rs.requery(*db);
    EXPECT_TRUE(grid.view()->isColumnHidden(col("bonus")));
    // The format still applies after the requery, giving "100.50" for 100.5.
    EXPECT_EQ(shown(0, "amount"), QStringLiteral("100.50"));
}

TEST_F(DataGridTest, EditingWritesIntoTheCacheAndReadOnlyColumnsRefuse)
{
    QAbstractItemModel* model = grid.model();
    // The text is trimmed and parsed for the REAL column, so " 12.5 " is stored as the double
    // 12.5.
    EXPECT_TRUE(model->setData(index(0, "qty"), QStringLiteral(" 12.5 ")));
    EXPECT_EQ(rs.value(0, QStringLiteral("qty")), QVariant(12.5));
    EXPECT_TRUE(model->setData(index(0, "price"), QString()));
    EXPECT_FALSE(rs.value(0, QStringLiteral("price")).isValid());  // an emptied number is NULL
    // Text that does not parse as a number is refused and the cached value stays as it was.
    EXPECT_FALSE(model->setData(index(0, "qty"), QStringLiteral("12,5x")));
    EXPECT_EQ(rs.value(0, QStringLiteral("qty")), QVariant(12.5));
    EXPECT_TRUE(model->setData(index(0, "id"), QStringLiteral("42")));
    // In the INTEGER column "42" is stored as a 64-bit integer, not as text or a double.
    EXPECT_EQ(rs.value(0, QStringLiteral("id")).typeId(), QMetaType::LongLong);
    EXPECT_TRUE(model->setData(index(0, "colour"), QString("")));
    EXPECT_TRUE(rs.value(0, QStringLiteral("colour")).isValid());  // an emptied text stays text

    // A read-only column has no editable flag, refuses setData and opens no editor.
    EXPECT_FALSE(model->flags(index(0, "name")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(index(0, "name"), QStringLiteral("x")));
    EXPECT_EQ(rs.value(0, QStringLiteral("name")).toString(), QStringLiteral("婚纱"));
    grid.view()->edit(index(0, "name"));
    EXPECT_EQ(grid.view()->viewport()->findChild<QLineEdit*>(), nullptr);

    // Read-only on the whole grid overrides columns that are editable on their own.
    grid.setReadOnly(true);
    EXPECT_FALSE(model->flags(index(0, "qty")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(index(0, "qty"), QStringLiteral("1")));
    grid.setReadOnly(false);

    // Typing into a cell goes through the editor into the cache.
    auto* edit = openEditor<QLineEdit>(1, "code", "cellEditor");
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("新编码"));
    // Return commits the editor; settle lets the queued commit and the editor's deletion happen.
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(rs.value(1, QStringLiteral("code")).toString(), QStringLiteral("新编码"));
    // applyUpdates writes the cached change, and the direct query confirms it reached the file.
    rs.applyUpdates(*db);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT code FROM lines WHERE id = 2")).toString(), QStringLiteral("新编码"));
}

TEST_F(DataGridTest, FooterShowsLabelsAndSumsOfTheVisibleRows)
{
    // A footer label is fixed text and takes no part in any sum.
    grid.setFooterText(QStringLiteral("code"), QStringLiteral("合 计："));
    grid.setFooterSum(QStringLiteral("qty"));
    grid.setFooterSum(QStringLiteral("amount"));
    grid.setFooterSum(QStringLiteral("bonus"));  // a hidden column still sums
    // Setting any footer entry turns the footer on.
    EXPECT_TRUE(grid.isFooterVisible());
    EXPECT_EQ(grid.footerText(QStringLiteral("CODE")), QStringLiteral("合 计："));
    // 1 + 2 + 3 shown as "6.00": footer sums carry two decimals although qty has no number format.
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QStringLiteral("6.00"));
    EXPECT_EQ(grid.footerText(QStringLiteral("amount")), QStringLiteral("106.15"));
    // footerSum returns a Decimal, so 1.25 + 0.1 + 0.2 compares exactly equal to 1.55.
    EXPECT_EQ(grid.footerSum(QStringLiteral("bonus")), Decimal::fromString(u"1.55"));
    EXPECT_EQ(grid.footerSum(QStringLiteral("price")), Decimal(0));  // no sum asked for
    EXPECT_EQ(grid.footerText(QStringLiteral("price")), QString());

    QSignalSpy repaint(grid.model(), &QAbstractItemModel::dataChanged);
    grid.model()->setData(index(0, "amount"), QStringLiteral("0.7"));
    // One edit raises exactly one dataChanged.
    EXPECT_EQ(repaint.count(), 1);
    // With row 0's amount now 0.7: 0.7 + 5.35 + 0.3 = 6.35.
    EXPECT_EQ(grid.footerText(QStringLiteral("amount")), QStringLiteral("6.35"));
    rs.deleteRow(2);
    // Row 2 held qty 3, so 1 + 2 = 3 remain.
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QStringLiteral("3.00"));
    rs.append();
    // append makes the new row current, so setValue without a row writes qty 4 there: 3 + 4 = 7.
    rs.setValue(QStringLiteral("qty"), 4);
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QStringLiteral("7.00"));

    // Only 婚纱 contains 婚, so one row stays visible; its qty 1 is the whole sum and the label is
    // untouched.
    grid.setContainsFilter({QStringLiteral("name")}, QStringLiteral("婚"));
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QStringLiteral("1.00"));
    EXPECT_EQ(grid.footerText(QStringLiteral("code")), QStringLiteral("合 计："));
    grid.clearFilter();
    // The deleted row stays gone and the appended row is back: three rows.
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // A sum is kept between paints, yet follows every change: a hidden column's value, a cancel.
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QStringLiteral("7.00"));
    // Row 0's 1.25 and row 1's 0.1 remain; row 2's 0.2 was deleted and the new row has no bonus:
    // 1.35.
    EXPECT_EQ(grid.footerText(QStringLiteral("bonus")), QStringLiteral("1.35"));
    rs.setValue(0, QStringLiteral("bonus"), 2);
    // Row 0's bonus becomes 2: 2 + 0.1 = 2.10.
    EXPECT_EQ(grid.footerText(QStringLiteral("bonus")), QStringLiteral("2.10"));
    // cancelUpdates undoes the edits, the delete and the append, so the sums return to the loaded
    // rows' 6 and 1.55.
    rs.cancelUpdates();
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QStringLiteral("6.00"));
    EXPECT_EQ(grid.footerText(QStringLiteral("bonus")), QStringLiteral("1.55"));

    // Painting the footer and header with all of this in place works.
    grid.setColumnGroup(QStringLiteral("金额"), {QStringLiteral("price"), QStringLiteral("amount")});
    // grab renders the whole widget; a non-null pixmap shows that painting finished.
    EXPECT_FALSE(grid.grab().isNull());
}

TEST_F(DataGridTest, FilterHidesRowsWithoutLosingThem)
{
    // The predicate gets the whole row indexed by the record set's field numbers; qty >= 2 keeps
    // B2 and C3.
    grid.setFilter([this](const QVariantList& v) { return v[rs.fieldIndex(QStringLiteral("qty"))].toDouble() >= 2; });
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(shown(0, "code"), QStringLiteral("B2"));
    // Row 0 of the filtered view is B2, so the edit lands on row 1 of the set.
    grid.model()->setData(index(0, "qty"), QStringLiteral("9"));
    // A contains filter takes the place of the predicate: no code contains "zz".
    grid.setContainsFilter({QStringLiteral("code")}, QStringLiteral("zz"));
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // An empty text removes filtering altogether: all three rows return, the predicate included.
    grid.setContainsFilter({QStringLiteral("code")}, QString());
    ASSERT_EQ(grid.model()->rowCount(), 3);
    // The edit made through the filtered view is on B2, row 1 without the filter.
    EXPECT_EQ(shown(1, "qty"), QStringLiteral("9"));
}

TEST_F(DataGridTest, PickListColumnsOfferTheirTexts)
{
    const QStringList colours = {QStringLiteral("通用"), QStringLiteral("白色"), QStringLiteral("红色")};
    // false makes a fixed list: the combo is not editable.
    grid.setPickList(QStringLiteral("colour"), colours, false);
    auto* combo = openEditor<QComboBox>(1, "colour", "pickList");
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The items keep the given order, with nothing added for the cell's NULL value.
    EXPECT_EQ(items, colours);
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentIndex(2);
    // Emitting commitData on the delegate hands the combo's choice to the model; index 2 is 红色.
    emit grid.view()->itemDelegate()->commitData(combo);
    EXPECT_EQ(rs.value(1, QStringLiteral("colour")).toString(), QStringLiteral("红色"));
    // Closing the editor here lets the next openEditor settle it away.
    emit grid.view()->itemDelegate()->closeEditor(combo);

    // A free-text list keeps what was typed.
    grid.setPickList(QStringLiteral("code"), {QStringLiteral("A1")}, true);
    auto* free = openEditor<QComboBox>(2, "code", "pickList");
    ASSERT_NE(free, nullptr);
    ASSERT_TRUE(free->isEditable());
    // The cell's value C3 is shown even though it is not in the list.
    EXPECT_EQ(free->currentText(), QStringLiteral("C3"));
    free->setEditText(QStringLiteral("自填"));
    emit grid.view()->itemDelegate()->commitData(free);
    EXPECT_EQ(rs.value(2, QStringLiteral("code")).toString(), QStringLiteral("自填"));
}

TEST_F(DataGridTest, EditButtonReportsItsCell)
{
    grid.setEditButton(QStringLiteral("code"));
    grid.setEditButton(QStringLiteral("name"));  // read-only: the button still works
    QSignalSpy clicked(&grid, &DataGrid::editButtonClicked);

    // The editor is a widget holding a line edit named cellEditor and a tool button named
    // editButton.
    auto* button = openEditor<QToolButton>(2, "code", "editButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("..."));
    auto* edit = grid.view()->viewport()->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("typed"));
    // The click commits the typed text before the signal, which carries the row and the model
    // column.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicked.at(0).at(1).toInt(), col("code"));
    EXPECT_EQ(rs.value(2, QStringLiteral("code")).toString(), QStringLiteral("typed"));
    // The parent widget is the whole editor, so this closes line edit and button together.
    emit grid.view()->itemDelegate()->closeEditor(edit->parentWidget());

    auto* roButton = openEditor<QToolButton>(0, "name", "editButton");
    ASSERT_NE(roButton, nullptr);
    // In a read-only column the editor still opens, but its line edit cannot be typed into.
    auto* roEdit = roButton->parentWidget()->findChild<QLineEdit*>();
    ASSERT_NE(roEdit, nullptr);
    EXPECT_TRUE(roEdit->isReadOnly());
    roButton->click();
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 0);
    EXPECT_EQ(clicked.at(1).at(1).toInt(), col("name"));
    // Committing the read-only editor leaves the stored value unchanged.
    emit grid.view()->itemDelegate()->commitData(roButton->parentWidget());
    EXPECT_EQ(rs.value(0, QStringLiteral("name")).toString(), QStringLiteral("婚纱"));
}

TEST_F(DataGridTest, AnAlwaysShownEditButtonIsPressedInACellWithoutItsEditor)
{
    // With the button always shown, no editor needs to open for a click to reach it.
    grid.setEditButtonAlwaysShown(QStringLiteral("code"));
    EXPECT_TRUE(grid.hasEditButton(QStringLiteral("code")));
    QSignalSpy clicked(&grid, &DataGrid::editButtonClicked);
    QTableView* v = grid.view();
    const QRect cell = v->visualRect(index(1, "code"));
    // Beside the button the click only selects the cell.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
    EXPECT_EQ(clicked.count(), 0);
    // shownButtonRect gives the button's place inside a cell rectangle; the offset between the two
    // cells' centres moves that point from row 1 onto row 2's button.
    const QPoint onButton = DataGridDelegate::shownButtonRect(cell).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index(2, "code")).center() - cell.center() + onButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicked.at(0).at(1).toInt(), col("code"));
    // Clicking the button also makes its row current.
    EXPECT_EQ(grid.currentRow(), 2);
}

TEST_F(DataGridTest, TypingChineseIntoAButtonCellStartsTheEditor)
{
    grid.setEditButton(QStringLiteral("code"));
    grid.view()->setFocus();
    grid.setCurrentCell(0, QStringLiteral("code"));
    // A key with no key code but with text, as input-method text arrives.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("婚"));
    // Sent to the view, not an editor: the view must open the editor itself and hand it the text.
    QCoreApplication::sendEvent(grid.view(), &key);
    auto* edit = grid.view()->viewport()->findChild<QLineEdit*>(QStringLiteral("cellEditor"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("婚"));  // the typed text replaces the old value
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(rs.value(0, QStringLiteral("code")).toString(), QStringLiteral("婚"));
}

TEST_F(DataGridTest, ColumnEnterAndExitAndTheCurrentRow)
{
    QSignalSpy entered(&grid, &DataGrid::columnEntered);
    QSignalSpy exited(&grid, &DataGrid::columnExited);
    QSignalSpy rowChanged(&grid, &DataGrid::currentRowChanged);
    // Starts at a known cell and clears the spies, so only the moves below are counted.
    grid.view()->setCurrentIndex(index(0, "code"));
    entered.clear();
    exited.clear();
    rowChanged.clear();

    grid.view()->setCurrentIndex(index(0, "qty"));
    // Changing the column in the same row gives one exit with the old column, one enter with the
    // new one, and no row change.
    ASSERT_EQ(exited.count(), 1);
    EXPECT_EQ(exited.at(0).at(0).toInt(), col("code"));
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0).toInt(), col("qty"));
    EXPECT_EQ(grid.currentField(), QStringLiteral("qty"));
    EXPECT_EQ(rowChanged.count(), 0);

    grid.view()->setCurrentIndex(index(2, "qty"));  // same column: no column events
    EXPECT_EQ(entered.count(), 1);
    ASSERT_EQ(rowChanged.count(), 1);
    // The row signal carries the new row first, then the old one.
    EXPECT_EQ(rowChanged.at(0).at(0).toInt(), 2);
    EXPECT_EQ(rowChanged.at(0).at(1).toInt(), 0);
    EXPECT_EQ(rs.currentRow(), 2);

    // Moving the set moves the grid.
    ASSERT_TRUE(rs.locate(QStringLiteral("code"), QStringLiteral("b2")));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentField(), QStringLiteral("qty"));
}

TEST_F(DataGridTest, EnterMovesToTheNextVisibleCell)
{
    grid.setEnterMovesToNextCell(true);
    grid.view()->setFocus();
    // amount is the last visible column in row 0, since bonus is hidden.
    grid.setCurrentCell(0, QStringLiteral("amount"));
    QTest::keyClick(grid.view(), Qt::Key_Return);
    // bonus is hidden and id (first column) too: the next row starts at code.
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentField(), QStringLiteral("code"));

    auto* edit = openEditor<QLineEdit>(1, "qty", "cellEditor");
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("8"));
    // Return in an editor both commits and moves on, from qty to price in the same row.
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(rs.value(1, QStringLiteral("qty")), QVariant(8.0));
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentField(), QStringLiteral("price"));
}

TEST_F(DataGridTest, GroupedTitlesSpanTheirColumns)
{
    // The header's height without groups, to compare against.
    const int plain = grid.header()->sizeHint().height();
    grid.setColumnGroup(QStringLiteral("价格"), {QStringLiteral("price"), QStringLiteral("amount")});
    EXPECT_EQ(grid.header()->groupOf(col("price")), QStringLiteral("价格"));
    EXPECT_EQ(grid.header()->groupOf(col("amount")), QStringLiteral("价格"));
    EXPECT_EQ(grid.header()->groupOf(col("qty")), QString());
    // A group adds a title row, so the header asks for more height.
    EXPECT_GT(grid.header()->sizeHint().height(), plain);
    // Processing events lets the layout apply the new size hint.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.header()->height(), grid.header()->sizeHint().height());
    const QRect span = grid.header()->groupRect(col("price"));
    // Both members report the same rectangle, as wide as the two columns together.
    EXPECT_EQ(span, grid.header()->groupRect(col("amount")));
    EXPECT_EQ(span.width(), grid.view()->columnWidth(col("price")) + grid.view()->columnWidth(col("amount")));
    EXPECT_FALSE(grid.grab().isNull());
    grid.clearColumnGroups();
    // Clearing removes every group.
    EXPECT_FALSE(grid.header()->hasGroups());
}

TEST_F(DataGridTest, AnotherRecordSetAndAGoneRecordSet)
{
    auto other = std::make_unique<RecordSet>();
    // The bound 1 keeps rows with qty above 1: B2 and C3.
    other->openQuery(*db, QStringLiteral("SELECT code, qty FROM lines WHERE qty > ?"), {1});
    // The footer sum is set before the swap and stays with the grid for the new set.
    grid.setFooterSum(QStringLiteral("qty"));
    grid.setRecordSet(other.get());
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.model()->columnCount(), 2);  // the wanted columns that this set has
    // 2 + 3 = 5, from the new set only.
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QStringLiteral("5.00"));
    QSignalSpy rowChanged(&grid, &DataGrid::currentRowChanged);
    // Moving the old set raises no row signal from the grid.
    rs.last();  // the old set no longer drives the grid
    EXPECT_EQ(rowChanged.count(), 0);
    other.reset();
    // Once the attached set is destroyed the grid shows no rows, has no footer text, and still
    // paints.
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.footerText(QStringLiteral("qty")), QString());
    EXPECT_FALSE(grid.grab().isNull());
}

TEST_F(DataGridTest, RowsAddedAndRemovedThroughTheModel)
{
    // Inserting at the end adds a new row to the set.
    ASSERT_TRUE(grid.model()->insertRows(3, 1));
    EXPECT_EQ(rs.rowCount(), 4);
    EXPECT_TRUE(rs.isNewRow(3));
    // The row header marks a new row with "*".
    EXPECT_EQ(grid.model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));
    ASSERT_TRUE(grid.model()->removeRows(0, 1));
    EXPECT_EQ(rs.rowCount(), 3);
    // Removing row 0 deletes it in the set, so B2 moves up to row 0.
    EXPECT_EQ(shown(0, "code"), QStringLiteral("B2"));
    // A range past the last row is refused.
    EXPECT_FALSE(grid.model()->removeRows(5, 1));
}

// What is still in the cell editor reaches the set before any post or write, whoever asks.
TEST_F(DataGridTest, TheOpenEditorIsCommittedBeforeThePostAndTheWrite)
{
    auto* edit = openEditor<QLineEdit>(0, "code", "cellEditor");
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Z9"));
    EXPECT_TRUE(grid.isEditorOpen());
    rs.applyUpdates(*db);  // a Save button's road: nothing typed is lost
    // applyUpdates first commits the open editor and closes it, and only then writes.
    EXPECT_FALSE(grid.isEditorOpen());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT code FROM lines WHERE id = 1")).toString(), QStringLiteral("Z9"));

    QStringList posted;
    // The hook gets the row being posted; returning true lets the post go ahead.
    rs.setBeforePost([&](int row) {
        posted << rs.value(row, QStringLiteral("code")).toString();
        return true;
    });
    edit = openEditor<QLineEdit>(1, "code", "cellEditor");
    ASSERT_NE(edit, nullptr);
    // Opening an editor on row 1 leaves row 0, which posts it with its Z9.
    EXPECT_EQ(posted, QStringList{QStringLiteral("Z9")});  // row 0 was left
    posted.clear();
    edit->setText(QStringLiteral("Y8"));
    rs.next();  // a navigator's road
    // next commits the open editor before posting, so the hook sees Y8, and then moves to row 2
    // with the grid following.
    EXPECT_EQ(posted, QStringList{QStringLiteral("Y8")});
    EXPECT_EQ(rs.currentRow(), 2);
    EXPECT_EQ(grid.currentRow(), 2);
}

TEST_F(DataGridTest, ARowTheSetRefusesToLeaveKeepsTheGridOnIt)
{
    bool allow = false;
    // Whether a post is allowed is decided by allow when the hook runs.
    rs.setBeforePost([&](int) { return allow; });
    grid.setCurrentCell(0, QStringLiteral("code"));
    // The edit leaves row 0 with a change to post.
    ASSERT_TRUE(grid.model()->setData(index(0, "code"), QStringLiteral("dup")));
    // Leaving row 0 posts it, the hook refuses, and both the set and the grid stay on row 0.
    grid.setCurrentCell(2, QStringLiteral("code"));
    EXPECT_EQ(rs.currentRow(), 0);
    EXPECT_EQ(grid.currentRow(), 0);
    allow = true;
    // The same move succeeds once the hook allows it.
    grid.setCurrentCell(2, QStringLiteral("code"));
    EXPECT_EQ(rs.currentRow(), 2);
    EXPECT_EQ(grid.currentRow(), 2);
}

TEST_F(DataGridTest, InsertAppendsAtTheEndAndEscDropsTheRowsEdit)
{
    grid.setCurrentCell(0, QStringLiteral("code"));
    grid.view()->setFocus();
    // Insert adds the new row at the end even from row 0, and makes it current in both the set and
    // the grid.
    QTest::keyClick(grid.view(), Qt::Key_Insert);
    ASSERT_EQ(rs.rowCount(), 4);
    EXPECT_EQ(rs.currentRow(), 3);
    EXPECT_EQ(grid.currentRow(), 3);
    auto* edit = openEditor<QLineEdit>(3, "code", "cellEditor");
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("N1"));
    QTest::keyClick(edit, Qt::Key_Escape);  // the editor and the new row both go
    settle();
    // The new row is removed and the current row falls back to the last remaining row, 2.
    EXPECT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(grid.currentRow(), 2);

    // On a loaded row Esc gives back the values it had before this visit.
    ASSERT_TRUE(grid.model()->setData(index(2, "code"), QStringLiteral("X")));
    ASSERT_TRUE(grid.model()->setData(index(2, "qty"), QStringLiteral("9")));
    grid.view()->setFocus();
    // Esc in the view restores every value of the row as it was before this visit and leaves
    // nothing pending.
    QTest::keyClick(grid.view(), Qt::Key_Escape);
    EXPECT_EQ(rs.value(2, QStringLiteral("code")).toString(), QStringLiteral("C3"));
    EXPECT_EQ(rs.value(2, QStringLiteral("qty")).toDouble(), 3.0);
    EXPECT_FALSE(rs.hasPendingUpdates());
}

TEST_F(DataGridTest, CheckBoxAndDateColumns)
{
    // The set is attached again after the column kinds change.
    grid.setCheckBoxColumn(QStringLiteral("id"));
    grid.setColumnHidden(QStringLiteral("id"), false);
    grid.setDateColumn(QStringLiteral("colour"));
    grid.setRecordSet(&rs);
    // A yes/no cell shows a tick, no text; Space toggles it and stores 1/0.
    EXPECT_EQ(index(0, "id").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(index(0, "id").data().toString(), QString());
    EXPECT_TRUE(grid.model()->flags(index(0, "id")) & Qt::ItemIsUserCheckable);
    grid.setCurrentCell(0, QStringLiteral("id"));
    grid.view()->setFocus();
    // Space toggles the current check cell: 1 becomes 0, then 1 again.
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(rs.value(0, QStringLiteral("id")).toInt(), 0);
    QTest::keyClick(grid.view(), Qt::Key_Space);
    EXPECT_EQ(rs.value(0, QStringLiteral("id")).toInt(), 1);

    // Dates are stored as yyyy-MM-dd; an emptied cell is NULL; other text is refused.
    struct Case {
        const char* typed;
        bool ok;
        QVariant stored;
    };
    // Short month and day are padded, an unseparated form and slashes are accepted, empty stores
    // NULL, and an impossible day or plain text is refused.
    const std::vector<Case> cases = {
        {"2026-1-5", true, QStringLiteral("2026-01-05")},
        {"20261231", true, QStringLiteral("2026-12-31")},
        {"2026/02/03", true, QStringLiteral("2026-02-03")},
        {"", true, QVariant()},
        {"2026-02-30", false, QStringLiteral("2000-01-01")},
        {"abc", false, QStringLiteral("2000-01-01")},
    };
    for (const Case& c : cases) {
        // Each case starts from a known date, so a refused text visibly leaves 2000-01-01 in
        // place.
        rs.setValue(0, QStringLiteral("colour"), QStringLiteral("2000-01-01"));
        auto* edit = openEditor<QLineEdit>(0, "colour", "dateEditor");
        ASSERT_NE(edit, nullptr) << c.typed;
        edit->setText(QString::fromLatin1(c.typed));
        // commitEdit hands the editor's text to the model.
        grid.commitEdit();
        EXPECT_EQ(rs.value(0, QStringLiteral("colour")), c.stored) << c.typed;
        // setData with the same text reports the same acceptance as the editor.
        EXPECT_EQ(grid.model()->setData(index(0, "colour"), QString::fromLatin1(c.typed)), c.ok) << c.typed;
    }
}

}  // namespace
}  // namespace zq::test

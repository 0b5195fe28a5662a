// Chinese typed through an input method into a grid cell: the platform's input
// context sends its composing text and then the chosen characters to whatever has
// the focus, and only to a widget that says it takes input-method text.
#include "db/recordset_model.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zq::test {
namespace {

// What an input context does: ask the focus object whether it takes input-method
// text (it composes nothing otherwise), then send the composing text and the choice.
bool focusTakesInputMethod()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// One step of an input method: composing text, then the characters chosen (an empty
// event ends the composing without a choice), sent to whatever has the focus then.
void imEvent(const QString& preedit, const QString& commit)
{
    QObject* focus = QGuiApplication::focusObject();
    ASSERT_NE(focus, nullptr);
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(focus, &event);
}

class GridInputMethodTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Database::Options o;
        o.path = dir.filePath(QStringLiteral("grid.db"));
        o.key = QStringLiteral("k");
        db = Database::create(o);
        db->execScript(QStringLiteral("CREATE TABLE lines (id INTEGER, code TEXT, name TEXT);"
                                      "INSERT INTO lines VALUES (1, 'A1', '礼服');"
                                      "INSERT INTO lines VALUES (2, 'B2', '头纱');"
                                      "INSERT INTO lines VALUES (3, '婚纱3', '婚纱照');"));
        rs.openTable(*db, QStringLiteral("lines"), {}, {}, QStringLiteral("id"));
        grid = new DataGrid(&window);
        other = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setColumns({QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("name")});
        grid->setColumnHidden(QStringLiteral("id"));
        grid->setRecordSet(&rs);
        window.resize(600, 240);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    RecordSet rs;
    QWidget window;
    DataGrid* grid = nullptr;
    QLineEdit* other = nullptr;  // a box beside the grid
};

}  // namespace

// The same composing in a plain text cell and in a "..." cell gives the same cell text,
// the keys typed afterwards follow it, and Enter, or leaving the cell for another
// box, stores it.
TEST_P(GridInputMethodTest, ChineseFromAnInputMethodGoesIntoTheSelectedCell)
{
    struct Case {
        const char* what;
        QList<std::pair<const char*, const char*>> steps;  // preedit, commit
        const char* keys;
        const char* stored;
        bool leaveForAnotherBox;  // instead of Enter
    };
    const Case cases[] = {
        {"composed then chosen", {{"h", ""}, {"hun'sha", ""}, {"", "婚纱"}}, "01", "婚纱01", false},
        {"composed, then another box", {{"hun'sha", ""}, {"", "婚纱"}}, "3", "婚纱3", true},
        {"chosen at once", {{"", "纱"}}, "2", "纱2", false},
        {"composing given up", {{"hun", ""}, {"", ""}}, "C9", "C9", false},
    };
    if (GetParam())
        grid->setEditButton(QStringLiteral("code"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setCurrentCell(1, QStringLiteral("name"));
        grid->view()->setFocus();
        grid->setCurrentCell(0, QStringLiteral("code"));
        ASSERT_TRUE(focusTakesInputMethod());
        for (const auto& [preedit, commit] : c.steps)
            imEvent(QString::fromUtf8(preedit), QString::fromUtf8(commit));
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr) << "no cell editor took the focus";
        EXPECT_EQ(edit->objectName(), QStringLiteral("cellEditor"));
        QTest::keyClicks(edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.stored));
        if (c.leaveForAnotherBox)
            other->setFocus(Qt::MouseFocusReason);
        else
            QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(rs.value(0, QStringLiteral("code")).toString(), QString::fromUtf8(c.stored));
    }
}

// An input method that sends its choice to the cell editor it opened and then once more
// to the grid's view: the view does not jump to the row beginning with those characters,
// so the keys typed next go on into the same cell and no other row changes.
TEST_P(GridInputMethodTest, AChoiceSentAgainToTheViewLeavesTheCellWhereItIs)
{
    if (GetParam())
        grid->setEditButton(QStringLiteral("code"));
    grid->view()->setFocus();
    grid->setCurrentCell(0, QStringLiteral("code"));
    imEvent(QString(), QStringLiteral("婚纱"));
    QInputMethodEvent again(QString(), {});
    again.setCommitString(QStringLiteral("婚纱"));
    QCoreApplication::sendEvent(grid->view(), &again);
    EXPECT_EQ(grid->currentRow(), 0);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentRow(), 0);
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows << rs.value(r, QStringLiteral("code")).toString() + u'|' + rs.value(r, QStringLiteral("name")).toString();
    EXPECT_EQ(rows.join(u' ').toStdString(), "婚纱01|礼服 B2|头纱 婚纱3|婚纱照");
}

INSTANTIATE_TEST_SUITE_P(PlainAndButtonCells, GridInputMethodTest, ::testing::Bool());

}  // namespace zq::test

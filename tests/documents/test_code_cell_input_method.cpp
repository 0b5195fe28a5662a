// Chinese typed through an input method into the goods code cell ("..." column) of
// every line grid: the cashier selects the cell and types "hunsha" and a space; the
// input context sends its composing text, then the chosen 婚纱, to the focused
// widget, and the keys typed next follow into the same cell. The line then fills or
// is refused exactly as when the same text reaches the cell as plain key presses.
#include "document_form.h"
#include "settings_catalog.h"
#include "support/dialogs_test.h"
#include "support/widget_find.h"
#include "ui/data_grid.h"
#include "windows/tbb_txm.h"
#include "windows/tczghd.h"
#include "windows/tdxjfd.h"
#include "windows/tpdd.h"
#include "windows/trkd.h"
#include "windows/tthd.h"
#include "windows/txsd.h"
#include "windows/txtd.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace zq::test {

namespace {

struct LineWindow {
    const char* name;
    std::function<QWidget*()> make;
    std::function<DataGrid*(QWidget*)> grid;
    std::function<RecordSet&(QWidget*)> rows;
};

template <typename W>
LineWindow documentWindow(const char* name)
{
    return {name, [] { return new W; }, [](QWidget* w) { return static_cast<W*>(w)->grid(); },
            [](QWidget* w) -> RecordSet& { return static_cast<W*>(w)->lines(); }};
}

QList<LineWindow> lineWindows()
{
    return {documentWindow<Trkd>("采购入库单"),
            documentWindow<Tthd>("采购退货单"),
            documentWindow<Txsd>("销售单"),
            documentWindow<Txtd>("销售退货单"),
            documentWindow<Tczghd>("出租、归还单"),
            documentWindow<Tpdd>("盘点单"),
            documentWindow<TDXJFD>("兑换积分单"),
            {"条型码打印", [] { return new TBB_TXM; }, [](QWidget* w) { return static_cast<TBB_TXM*>(w)->grid(); },
             [](QWidget* w) -> RecordSet& { return static_cast<TBB_TXM*>(w)->list(); }}};
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

// What the platform's input context does with "hunsha" and a space: it composes only
// for a focus object that says it takes input-method text, shows the pinyin as
// composing text and then sends the chosen characters, each to the focus object of
// that moment.
void composeWithInputMethod(const QString& chosen)
{
    QObject* focus = QGuiApplication::focusObject();
    ASSERT_NE(focus, nullptr);
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    ASSERT_TRUE(query.value(Qt::ImEnabled).toBool()) << "the selected cell takes no input-method text";
    for (const char* pinyin : {"h", "hun", "hun'sha"}) {
        QInputMethodEvent composing(QString::fromLatin1(pinyin), {});
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composing);
    }
    QInputMethodEvent commit;
    commit.setCommitString(chosen);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
}

// The same characters as key presses that carry them (the way the grid already took them).
void typeAsKeys(const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(focused(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(focused(), &release);
    }
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class CodeCellInputMethodTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        WriteSetting(settings::RKD_TCM, QStringLiteral("F"));  // no size dialog after a purchase code
        database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC, DW, JJ, LSJ, YJ, ZJ) VALUES "
                                       "('婚纱01', '法式拖尾婚纱', '件', 1200, 2680, 2000, 800)"));
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, CBJJ) VALUES "
                                       "('婚纱01', '通用', '均码', 3, 1200)"));
        // The rental fills a typed code from the stock row of the line's colour and size, empty here.
        database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL, CBJJ) VALUES "
                                       "('婚纱01', '', '', 1, 1200)"));
        database().exec(QStringLiteral("INSERT INTO bm_jfsp (BM, MC, DW, KCSL, JF) VALUES "
                                       "('婚纱01', '婚纱相框', '个', 10, 300)"));
    }

    // Opens the window, adds a line, selects its code cell and types `chinese` (by the
    // input method or as key presses), then `plain` as keys and Enter. Gives what the
    // cell showed before Enter, then every line's code and name and every message.
    QStringList typeIntoNewLine(const LineWindow& window, bool inputMethod, const QString& chinese, const QString& plain,
                                QString* cellText)
    {
        dialogs->clear();
        std::unique_ptr<QWidget> w(window.make());
        showAndActivate(*w);
        RecordSet& rows = window.rows(w.get());
        if (!rows.isOpen())
            click(*w, QStringLiteral("SpeedButton2"));  // 新增
        click(*w, QStringLiteral("nbInsert"));
        DataGrid* grid = window.grid(w.get());
        const int row = rows.currentRow();
        grid->setCurrentCell(row, QStringLiteral("SPBM"));
        grid->view()->setFocus();
        EXPECT_EQ(focused(), grid->view());
        if (inputMethod)
            composeWithInputMethod(chinese);
        else
            typeAsKeys(chinese);
        QTest::keyClicks(focused(), plain);
        auto* cell = qobject_cast<QLineEdit*>(focused());
        *cellText = cell ? cell->text() : QStringLiteral("<no cell editor has the focus>");
        QTest::keyClick(focused(), Qt::Key_Return);
        settle();
        QStringList seen;
        for (int r = 0; r < rows.rowCount(); ++r)
            seen << rows.value(r, QStringLiteral("SPBM")).toString() + QLatin1Char(' ') +
                        rows.value(r, QStringLiteral("SPMC")).toString();
        seen << dialogs->texts();
        grid->cancelEdit();
        rows.cancelRow();
        return seen;
    }
};

TEST_F(CodeCellInputMethodTest, ChineseFromTheInputMethodFillsOrIsRefusedAsTypedText)
{
    struct Case {
        const char* plain;  // typed after the chosen characters
        bool known;         // a code of the goods (the line fills) or not (refused)
    };
    const Case cases[] = {{"01", true}, {"99", false}};
    for (const LineWindow& window : lineWindows()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(window.name) + " 婚纱" + c.plain);
            const QString code = QStringLiteral("婚纱") + QString::fromLatin1(c.plain);
            QString byKeys, byInputMethod;
            const QStringList asKeys =
                typeIntoNewLine(window, false, QStringLiteral("婚纱"), QString::fromLatin1(c.plain), &byKeys);
            const QStringList asComposed =
                typeIntoNewLine(window, true, QStringLiteral("婚纱"), QString::fromLatin1(c.plain), &byInputMethod);
            EXPECT_EQ(byKeys, code);
            EXPECT_EQ(byInputMethod, code);
            EXPECT_EQ(asComposed, asKeys);
            const bool filled = asComposed.filter(code + QLatin1Char(' ')).size() == 1 &&
                                !asComposed.filter(code + QLatin1Char(' ')).first().endsWith(QLatin1Char(' '));
            EXPECT_EQ(filled, c.known) << asComposed.join(QStringLiteral(" / ")).toStdString();
            if (!c.known) {
                EXPECT_FALSE(dialogs->texts().isEmpty()) << "an unknown code refused without a word";
            }
        }
    }
}

}  // namespace zq::test

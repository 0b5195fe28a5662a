// Every window the menu opens is readable at the size it opens with, in a main window
// of a 1280 x 800 screen with the desktop's font: its labels, boxes and buttons lie
// inside their panels and the window, none covers another, and no label or button is
// cut short. Run on a virtual X display too (ctest), with the desktop's own font there.
#include "support/all_windows_test.h"
#include "windows/tbblr.h"
#include "windows/host_window.h"
#include "windows/tform1.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

namespace zq::test {

namespace {

// The controls a person reads or types into: containers are walked through, a control
// with parts of its own (a grid, a drop-down, a date box) counts as one.
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QProgressBar*>(w);
}

bool HasOwnParts(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w);
}

void CollectControls(QWidget* window, QWidget* parent, QList<QWidget*>& out)
{
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(window))
            continue;
        if (IsControl(w))
            out << w;
        if (!HasOwnParts(w))
            CollectControls(window, w, out);
    }
}

QString Describe(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// The width a label or button needs to show its whole text (a push button's size hint
// asks for a least width of its style besides, which a "..." button need not have).
int TextWidth(const QWidget* c)
{
    if (auto* b = qobject_cast<const QPushButton*>(c)) {
        QStyleOptionButton option;
        option.initFrom(b);
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        return b->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, b).width();
    }
    return c->sizeHint().width();
}

// Where the window shows the control: its rectangle in the window, and the part of it that
// every panel around it (and the window) leaves visible.
QRect InWindow(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QRect VisiblePart(const QWidget* w, const QWidget* window)
{
    QRect visible = InWindow(w, window);
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        visible &= InWindow(p, window);
    return visible & window->rect();
}

// What is wrong with the window as it is shown now (empty: readable).
QStringList Faults(QWidget* window)
{
    QList<QWidget*> controls;
    CollectControls(window, window, controls);
    QStringList faults;
    for (QWidget* c : controls) {
        const QRect where = InWindow(c, window);
        if (VisiblePart(c, window) != where)
            faults << QStringLiteral("%1 is cut off by its panel or the window").arg(Describe(c));
        const QSize need = c->minimumSizeHint().expandedTo(c->minimumSize());
        auto* label = qobject_cast<QLabel*>(c);
        const bool text = (label && !label->text().isEmpty() && !label->wordWrap()) ||
                          (qobject_cast<QAbstractButton*>(c) && !static_cast<QAbstractButton*>(c)->text().isEmpty());
        if (text && c->width() < TextWidth(c))
            faults << QStringLiteral("%1 is %2 wide, its text needs %3").arg(Describe(c)).arg(c->width()).arg(TextWidth(c));
        if (need.height() > 0 && c->height() < need.height() && !qobject_cast<QAbstractScrollArea*>(c))
            faults << QStringLiteral("%1 is %2 high, it needs %3").arg(Describe(c)).arg(c->height()).arg(need.height());
    }
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j) {
            // A control lying on a panel that is itself a control (a grid's own buttons) is part of it.
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            if (InWindow(controls[i], window).intersects(InWindow(controls[j], window)))
                faults << QStringLiteral("%1 and %2 overlap").arg(Describe(controls[i]), Describe(controls[j]));
        }
    return faults;
}

using WindowLayoutsTest = AllWindowsTest;

}  // namespace

TEST_F(WindowLayoutsTest, EveryWindowIsReadableAtItsOpeningSize)
{
    saveBackgroundPicture();
    Tform1 main;
    main.SetupQX();
    main.resize(1280, 800);  // the main window of a 1280 x 800 screen
    main.show();
    CreateStartupDialogs(&main);
    const QStringList windows = windowItems();
    ASSERT_FALSE(windows.isEmpty());
    for (const QString& key : windows) {
        QPointer<QWidget> window = main.OpenWindow(key);
        ASSERT_TRUE(window) << key.toStdString();
        QApplication::processEvents();
        const QString title = QStringLiteral("%1 %2 (%3 x %4)")
                                  .arg(key, window->windowTitle())
                                  .arg(window->width())
                                  .arg(window->height());
        EXPECT_LE(window->width(), 1280) << title.toStdString();
        EXPECT_LE(window->height(), 800) << title.toStdString();
        for (const QString& fault : Faults(window))
            ADD_FAILURE() << title.toStdString() << ": " << fault.toStdString();
        CloseHostWindow(window);
        QApplication::processEvents();
    }
    for (const ShownDialog& shown : dialogs.shown())
        ADD_FAILURE() << shown.kind.toStdString() << ": " << shown.text.toStdString();
}

// Profit and cash in both its views: the summary alone, then with 详细 every panel.
TEST_F(WindowLayoutsTest, ProfitAndCashIsReadableWithAndWithoutItsDetails)
{
    Tform1 main;
    main.resize(1280, 800);
    main.show();
    auto* profit = qobject_cast<Tbblr*>(main.OpenWindow(QStringLiteral("BB_LR")));
    ASSERT_NE(profit, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(profit->width(), 700);
    EXPECT_FALSE(profit->GroupBox3->isVisible());
    EXPECT_TRUE(profit->GroupBox4->isVisible());
    EXPECT_EQ(Faults(profit), QStringList());
    profit->CheckBox1->click();
    QApplication::processEvents();
    EXPECT_TRUE(profit->GroupBox1->isVisible());
    EXPECT_TRUE(profit->GroupBox3->isVisible());
    EXPECT_LE(profit->height(), 800);
    EXPECT_EQ(Faults(profit), QStringList());
    profit->CheckBox1->click();
    QApplication::processEvents();
    EXPECT_FALSE(profit->GroupBox3->isVisible());
    EXPECT_EQ(Faults(profit), QStringList());
}

}  // namespace zq::test

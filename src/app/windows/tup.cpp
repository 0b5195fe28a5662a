/*
 * Runs the upgrade script on the open database, line by line. The script text is loaded into a
 * hidden panel. Each showing shrinks the window to its buttons, and Ctrl+F12, claimed in event,
 * reaches keyPressEvent and shows the script with its check list. 开 始 rebuilds the check list from
 * the current text, runs the lines, and ticks each line reported done.
 */
#include "windows/tup.h"

#include "data_module.h"
#include "maintenance_scripts.h"
#include "ui/dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace zq {

Tup::Tup(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tup"));
    setWindowTitle(QStringLiteral("账套升级"));

    BitBtn3 = new QPushButton(QStringLiteral("开 始"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    Button1 = new QPushButton(QStringLiteral("退 出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(UpgradeScriptLines().join(QLatin1Char('\n')));
    CheckListBox1 = new QListWidget(Panel1);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Memo1, 3);
    panelLayout->addWidget(CheckListBox1, 2);
    // The panel starts hidden; showEvent hides it again at each showing.
    Panel1->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    resize(640, 135);

    connect(BitBtn3, &QPushButton::clicked, this, &Tup::BitBtn3Click);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
}

bool Tup::event(QEvent* event)
{
    // Ctrl+F12 is this window's key while it is active. The main window's own
    // Ctrl+F12 shortcut also applies to this tool window, and two shortcuts of one
    // key cancel out; claiming the key here delivers it to keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 && (key->modifiers() & Qt::ControlModifier)) {
            // Accepting the override makes Qt send the key on as a key press, not as a shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void Tup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every showing starts with the buttons only; Ctrl+F12 reveals the script again.
    Panel1->hide();
    // Only the height is reset, to the 135 that fits the buttons alone; the width the user chose
    // is kept.
    resize(width(), 135);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12 && (event->modifiers() & Qt::ControlModifier)) {
        revealScript();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tup::revealScript()
{
    Panel1->show();
    // 360 high leaves room for the script and its check list.
    resize(width(), 360);
}

void Tup::BitBtn3Click()
{
    // With no connection the click does nothing and no message is shown.
    if (!dm().connected())
        return;
    // The check list always shows the script as it stands now.
    const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    CheckListBox1->clear();
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<bool> done = RunScriptLines(db(), lines);
    for (int i = 0; i < done.size(); ++i)
        CheckListBox1->item(i)->setCheckState(done.at(i) ? Qt::Checked : Qt::Unchecked);
    QGuiApplication::restoreOverrideCursor();
    dialogs().message(this, HintColonCaption, QStringLiteral("帐套升级成功！"));
}

}  // namespace zq

/*
 * Shows a warning and two buttons that each run a fixed set of maintenance script lines against
 * the open database. Each set is held in a hidden check list, and run() ticks the item of every
 * line that went through. Before the scripts run, background reads are stopped. The success text
 * is shown only when no line failed; otherwise the message gives the number of failed lines.
 */
#include "windows/tcsh.h"

#include "data_module.h"
#include "db/background_read.h"
#include "maintenance_scripts.h"
#include "ui/dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {
// The list is kept hidden and never added to a layout. It only holds the script lines and, after a
// run, their results as check marks.
QListWidget* checkList(const char* name, const QStringList& lines, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    list->hide();
    return list;
}
}  // namespace

// A tool window that stays on top, so it remains above the main window while it is open.
TCSH::TCSH(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TCSH"));
    setWindowTitle(QStringLiteral("帐套初始化"));
    setFixedSize(524, 198);

    auto* warning = new QLabel(QStringLiteral("初始化前请先备份好，以免数据丢失！"), this);
    warning->setObjectName(QStringLiteral("Label1"));
    QFont big = warning->font();
    big.setPixelSize(24);
    big.setBold(true);
    warning->setFont(big);
    warning->setStyleSheet(QStringLiteral("color: #c00000;"));
    warning->setAlignment(Qt::AlignCenter);

    BitBtn3 = new QPushButton(QStringLiteral("初 始 化 业 务 单 据"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("初始化所有数据（包括业务单据和基础资料）"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn5 = new QPushButton(QStringLiteral("退 出"), this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    CheckListBox1 = checkList("CheckListBox1", InitialiseDocumentsLines(), this);
    CheckListBox2 = checkList("CheckListBox2", InitialiseAllLines(), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(BitBtn3);
    layout->addWidget(BitBtn4);
    layout->addWidget(BitBtn5);

    connect(BitBtn3, &QPushButton::clicked, this, &TCSH::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TCSH::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
}

void TCSH::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centres the window over the parent's top-level window after it is shown, when the window's
    // size is fixed. Without a parent it keeps the position the system gave it.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
}

void TCSH::BitBtn3Click()
{
    run(CheckListBox1, QStringLiteral("帐套初始化成功！"));
}

void TCSH::BitBtn4Click()
{
    run(CheckListBox2, QStringLiteral("帐套初始化！"));
}

void TCSH::run(QListWidget* list, const QString& success)
{
    // With no connection nothing runs and no message is shown.
    if (!dm().connected())
        return;
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    StopAllReads();  // a list read across the emptying would show the shop as it was
    // Gives one result per line. Each result ticks or unticks the item at the same index, so
    // earlier marks are replaced on every run.
    const QList<bool> done = RunScriptLines(db(), lines);
    int failed = 0;
    for (int i = 0; i < done.size(); ++i) {
        list->item(i)->setCheckState(done.at(i) ? Qt::Checked : Qt::Unchecked);
        if (!done.at(i))
            ++failed;
    }
    QGuiApplication::restoreOverrideCursor();
    // Only a run in which every statement went through is reported as done.
    if (failed == 0)
        dialogs().message(this, HintColonCaption, success);
    else
        dialogs().message(this, HintColonCaption,
                          QStringLiteral("帐套初始化未完成：有 %1 条语句执行失败！").arg(failed), MsgIcon::Warning);
}

}  // namespace zq

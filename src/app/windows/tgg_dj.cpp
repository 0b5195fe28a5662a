/*
 * Lists the template rows of one code in a two-column grid of name and file, and writes them back
 * in one call to SaveTemplateRows. The stored row id and code ride as hidden data on each name
 * cell, so save can rebuild every record without showing them. While open() fills the grid,
 * loading_ keeps the grid's itemChanged signal from setting dirty_. After that, edits, file picks
 * and delegate commits set dirty_, which closeEvent checks before it lets the window go. One
 * window serves the whole run through TemplateWindow; DesignTemplate sets its code and preview
 * context, and every showing re-reads the rows.
 */
#include "windows/tgg_dj.h"

#include "data_module.h"
#include "print_templates.h"
#include "report/designer.h"
#include "shell/program_dir.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// Grid column indexes, used for widths, the delegate and cell access.
enum Column { ColName = 0, ColFile = 1 };
// Roles on the name cell that hold the stored row id and template code; save() reads them back to
// build each record.
constexpr int RowIdRole = Qt::UserRole + 1;
constexpr int CodeRole = Qt::UserRole + 2;

// The file column's editor: the text and an ellipsis button that opens the file dialog.
class FileDelegate : public QStyledItemDelegate {
public:
    // The window is the delegate's parent, so the delegate is destroyed together with it.
    FileDelegate(TGG_DJ* window) : QStyledItemDelegate(window), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QWidget(parent);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("DZEdit"));
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("DZButton"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        // Focus given to the editor box goes on to the line edit, so typing starts at once.
        box->setFocusProxy(edit);
        // If the window is destroyed while an editor is still alive, a click on the button does
        // nothing.
        QPointer<TGG_DJ> w = window_;
        connect(button, &QToolButton::clicked, box, [w] {
            if (w)
                w->DBGridEh1Columns2EditButtonClick();
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = editor->findChild<QLineEdit*>())
            edit->setText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Writing only on a real change keeps merely opening and leaving the editor from firing
        // itemChanged and marking the window dirty.
        if (auto* edit = editor->findChild<QLineEdit*>())
            if (edit->text() != index.data().toString())
                model->setData(index, edit->text());
    }

private:
    TGG_DJ* window_;
};

}  // namespace

TGG_DJ::TGG_DJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TGG_DJ"));
    setWindowTitle(QStringLiteral("打印格式设置"));
    resize(502, 241);

    auto* bar = new QHBoxLayout;
    SpeedButton4 = MakeToolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("保存"), bar);
    SpeedButton2 = MakeToolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("设计"), bar);
    SpeedButton1 = MakeToolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("退出"), bar);
    bar->addStretch();

    DBGridEh1 = new QTableWidget(0, 2, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("位置")});
    DBGridEh1->setColumnWidth(ColName, 122);
    DBGridEh1->setColumnWidth(ColFile, 350);
    // The file column takes what the window leaves (no sideways scrolling in a 502-wide window).
    DBGridEh1->horizontalHeader()->setSectionResizeMode(ColFile, QHeaderView::Stretch);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the file column gets the text-plus-button editor; the name column keeps the default
    // editor.
    DBGridEh1->setItemDelegateForColumn(ColFile, new FileDelegate(this));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);

    connect(SpeedButton4, &QToolButton::clicked, this, &TGG_DJ::SpeedButton4Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TGG_DJ::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TGG_DJ::SpeedButton1Click);
    // itemChanged also fires for every item that open() inserts; loading_ filters those out.
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this] {
        if (!loading_)
            markDirty();
    });
    InstallEnterMovesFocus(this);
}

void TGG_DJ::setQuery(const QString& code)
{
    code_ = code;
}

void TGG_DJ::open()
{
    // loading_ must be set before the rows are cleared and refilled, or the fill itself would mark
    // the window dirty.
    loading_ = true;
    DBGridEh1->setRowCount(0);
    // Without a database connection, the grid stays empty.
    if (dm().connected()) {
        for (const TemplateRecord& stored : TemplateRows(code_)) {
            const int row = DBGridEh1->rowCount();
            DBGridEh1->insertRow(row);
            auto* name = new QTableWidgetItem(stored.row.name);
            name->setData(RowIdRole, stored.rowid);
            name->setData(CodeRole, stored.row.code);
            DBGridEh1->setItem(row, ColName, name);
            DBGridEh1->setItem(row, ColFile, new QTableWidgetItem(stored.row.file));
        }
    }
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentCell(0, ColName);
    // A freshly read grid counts as unchanged.
    dirty_ = false;
    loading_ = false;
}

void TGG_DJ::markDirty()
{
    dirty_ = true;
}

void TGG_DJ::showEvent(QShowEvent* event)
{
    // rect() is the dialog's own rectangle, so subtracting its centre puts the dialog's centre on
    // the centre of the available screen area.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Rows are read on every showing, so a reused window lists the rows of the code that was set
    // last.
    open();
    QDialog::showEvent(event);
}

void TGG_DJ::DBGridEh1Columns2EditButtonClick()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0)
        return;
    // A cancelled file dialog returns an empty path and leaves the cell unchanged.
    const QString path = dialogs().openFile(this, QStringLiteral("选择打印格式"),
                                            QDir(ProgramDir()).filePath(QStringLiteral("PrintFormat")),
                                            QStringLiteral("打印格式 (*.frf)"));
    if (path.isEmpty())
        return;
    // Only the name is kept: printing always looks in PrintFormat.
    DBGridEh1->item(row, ColFile)->setText(QFileInfo(path).fileName());
    // If the file cell's editor is open, its text is updated too; otherwise committing that editor
    // would write its old text back over the chosen name.
    if (auto* edit = DBGridEh1->findChild<QLineEdit*>(QStringLiteral("DZEdit")))
        edit->setText(QFileInfo(path).fileName());
    markDirty();
}

void TGG_DJ::SpeedButton2Click()
{
    const int row = DBGridEh1->currentRow();
    // The file comes from the current row; with no row or a blank file, the operator gets a hint
    // and the designer does not open.
    const QString file = row >= 0 ? DBGridEh1->item(row, ColFile)->text().trimmed() : QString();
    if (file.isEmpty()) {
        dialogs().message(this, HintCaption, QStringLiteral("请先选择打印格式文件！"), MsgIcon::Information);
        return;
    }
    // The caller's preview context is copied, and the BM_GSXX data set is added from the print
    // context only when the caller did not supply one.
    report::ReportContext context = preview_;
    if (!context.dataSet(QStringLiteral("BM_GSXX")))
        context.addDataSet(QStringLiteral("BM_GSXX"), TemplateContext(TemplatePrint()).dataSet(QStringLiteral("BM_GSXX")));
    report::OpenDesigner(TemplateFilePath(file), context, this);
}

bool TGG_DJ::save()
{
    // Clearing the current item closes any open editor, which commits its text before the rows are
    // read.
    DBGridEh1->setCurrentItem(nullptr);  // commit an open editor
    std::vector<TemplateRecord> rows;
    for (int row = 0; row < DBGridEh1->rowCount(); ++row) {
        const QTableWidgetItem* name = DBGridEh1->item(row, ColName);
        // Each record combines the hidden row id and code with the visible name and file of its
        // row.
        rows.push_back({name->data(RowIdRole),
                        {name->data(CodeRole).toString(), name->text(), DBGridEh1->item(row, ColFile)->text()}});
    }
    try {
        SaveTemplateRows(rows);
    } catch (const DbError&) {
        // On a database error, dirty_ stays set, so closing the window still asks about unsaved
        // edits.
        return false;
    }
    dirty_ = false;
    return true;
}

void TGG_DJ::SpeedButton4Click()
{
    if (save())
        dialogs().message(this, HintCaption, QStringLiteral("保存成功！"), MsgIcon::Information);
    else
        dialogs().message(this, HintCaption, QStringLiteral("保存失败！"), MsgIcon::Error);
}

void TGG_DJ::closeEvent(QCloseEvent* event)
{
    // A save that fails says so and keeps the window open with the edits.
    if (dirty_ && !ConfirmCloseUnsaved(this, [this] {
            if (save())
                return true;
            dialogs().message(this, HintCaption, QStringLiteral("保存失败！"), MsgIcon::Error);
            return false;
        })) {
        // Ignoring the event keeps the window open with its rows and edits.
        event->ignore();
        return;
    }
    // Reached after a successful save, a discard or no edits at all; the window is clean from here
    // on.
    dirty_ = false;
    // The grid is emptied on close; the next showing refills it through open().
    DBGridEh1->setRowCount(0);
    QDialog::closeEvent(event);
}

void TGG_DJ::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {  // through the close protocol, never a silent drop
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

TGG_DJ& TemplateWindow()
{
    // The QPointer becomes null if the window is deleted, so the next call creates a new one,
    // without a parent.
    static QPointer<TGG_DJ> window;
    if (!window)
        window = new TGG_DJ;
    return *window;
}

// Declared with the printing protocols (print_templates.h): "设计" opens this window.
void DesignTemplate(const QString& code, QWidget* parent, bool wait, const report::ReportContext& preview)
{
    (void)parent;  // the template window is one top-level window for the whole run
    TGG_DJ& window = TemplateWindow();
    window.setQuery(code);
    window.setPreviewContext(preview);
    // With wait, exec returns only after the window closes; otherwise show returns at once.
    if (wait)
        window.exec();
    else
        window.show();
}

}  // namespace zq

/*
 * Gives the picker windows their shared behaviour. PickerChooser watches a window and its grid: a
 * double click or the configured keys turn the current row into an upper-case field map and send
 * it through WritePickerChoice for the picker's kind and tag. The window then closes when the
 * choice was written or answered, or in every case for pickers that always close. runModal blocks
 * in a local event loop until the window hides and returns the kept row; showModeless returns at
 * once. PickerForm puts a chooser on a master-data form, and the free functions add export, a
 * category tree and top-left placement.
 */
#include "windows/picker_window.h"

#include "data_module.h"
#include "office/table_files.h"
#include "rights.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"
#include "ui/window_habits.h"
#include "windows/category_tree_widget.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QHBoxLayout>
#include <QTreeWidget>

namespace zq {

namespace {
const QString& kCaption = HintCaption;
}

QVariantMap PickerRowValues(const RecordSet& rs, int row)
{
    QVariantMap values;
    // Upper-cased names are what PickerStepValue looks up, so a field read as "spbm" reaches a
    // step sourced "SPBM".
    for (int f = 0; f < rs.fieldCount(); ++f)
        values.insert(rs.fieldName(f).toUpper(), rs.value(row, f));
    return values;
}

PickerKeys PartnerPickerKeys()
{
    // + and Enter choose, and the window closes even when nothing was written.
    PickerKeys k;
    k.plusChooses = true;
    k.enterChooses = true;
    k.alwaysCloses = true;
    return k;
}

PickerKeys GoodsPickerKeys()
{
    PickerKeys k;
    // + chooses; Enter moves on to the next control instead of choosing.
    k.plusChooses = true;
    k.enterMovesFocus = true;
    return k;
}

PickerKeys DoubleClickOnlyKeys()
{
    // Only a double click chooses, and Esc does not close.
    PickerKeys k;
    k.plusChooses = false;
    k.escCloses = false;
    return k;
}

// ---------------------------------------------------------------- PickerChooser

PickerChooser::PickerChooser(QWidget* window, DataGrid* grid, PickerKind kind, PickerKeys keys)
    : QObject(window), window_(window), grid_(grid), kind_(kind), keys_(keys)
{
    // The view's filter sees keys before the grid does. The window's filter sees the Hide that
    // ends runModal's loop and any Esc that reaches the window.
    grid_->view()->installEventFilter(this);
    window_->installEventFilter(this);
    connect(grid_->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            choose();
    });
}

bool PickerChooser::choose()
{
    RecordSet* rs = grid_->recordSet();
    if (!rs || !rs->isOpen() || rs->currentRow() < 0)
        return false;
    // The owner's hook can refuse the choice. Nothing is written or kept, and the window stays
    // open.
    if (beforeChoice_ && !beforeChoice_())
        return false;
    // The current row is read again after the hook and checked against the row count, since the
    // hook may have moved or refilled the set.
    const int row = rs->currentRow();
    if (row < 0 || row >= rs->rowCount())
        return false;
    const QVariantMap values = PickerRowValues(*rs, row);
    const PickerOutcome outcome = WritePickerChoice(kind_, tag_, values);
    // NoEntry, NoSink and Refused all count as no choice.
    const bool chosen = outcome == PickerOutcome::Written || outcome == PickerOutcome::Answered;
    if (!chosen && !keys_.alwaysCloses)
        return false;  // the goods and stock pickers stay open for another try
    // With alwaysCloses the row is kept even when nothing was written, so a modal caller still
    // receives it.
    answer_ = values;
    window_->close();
    return true;
}

bool PickerChooser::openedFromWindowOnTop() const
{
    // The window the choice goes to, else the one the operator was in.
    const PickerSink* sink = tag_.isEmpty() ? nullptr : PickerSinks::instance().find(tag_);
    // The sink's widget may be a child, so its top-level window is used. With no sink, the active
    // window is used instead.
    QWidget* opener = sink && sink->window ? sink->window->window() : QApplication::activeWindow();
    return opener && opener != window_ && opener->isVisible() && opener->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void PickerChooser::stayOnTopAsItsOpener()
{
    // Opened from a window that stays on top (添加会员), the picker stays on top too, or
    // it would open under that window; opened from another window, it is as it was made.
    if (!ownOnTop_)
        ownOnTop_ = window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const bool onTop = *ownOnTop_ || openedFromWindowOnTop();
    if (onTop == window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const bool wasVisible = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        window_->show();  // changing the flags hid it
}

std::optional<QVariantMap> PickerChooser::runModal()
{
    answer_.reset();
    stayOnTopAsItsOpener();
    if (window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
    }
    // Application-modal only for this call. NonModal is restored afterwards, so a later
    // showModeless is not modal.
    window_->setWindowModality(Qt::ApplicationModal);
    window_->show();
    // The loop starts only if the window is still shown; otherwise no Hide would come to end it.
    if (window_->isVisible()) {
        window_->raise();
        QEventLoop loop;
        loop_ = &loop;
        // eventFilter quits this loop on the window's Hide, so any way of hiding the window ends
        // it: a choice, Esc or the exit button.
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    window_->setWindowModality(Qt::NonModal);
    // Empty when the window closed without a kept choice.
    return answer_;
}

void PickerChooser::showModeless()
{
    answer_.reset();
    stayOnTopAsItsOpener();
    window_->setWindowModality(Qt::NonModal);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool PickerChooser::eventFilter(QObject* watched, QEvent* event)
{
    // loop_ is set only during runModal. A Hide event then falls through to the key test below and
    // returns false.
    if (watched == window_ && event->type() == QEvent::Hide && loop_)
        loop_->quit();
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_->view()) {
        // While a cell editor is open, the keys belong to the editor.
        if (grid_->isEditorOpen())
            return false;
        if (keys_.plusChooses && IsPlusKey(key)) {
            choose();
            return true;
        }
        if (IsEnterKey(key)) {
            if (keys_.enterChooses) {
                choose();
                return true;
            }
            if (keys_.enterMovesFocus) {
                FocusNextControl(grid_->view());
                return true;
            }
        }
        // Other keys are left to the grid.
        return false;
    }
    // Esc not used by a control on the way up (a grid without an edit, a text box).
    if (watched == window_ && keys_.escCloses && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        // The close hides the window, which also ends a modal loop through the Hide check above.
        window_->close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- PickerForm

PickerForm::PickerForm(MasterDataConfig config, PickerKind kind, PickerKeys keys, QWidget* parent)
    : MasterDataForm(std::move(config), parent)
{
    // Qt::Dialog makes the form a window of its own.
    setWindowFlags(Qt::Dialog);
    chooser_ = new PickerChooser(this, grid(), kind, keys);
}

QLineEdit* PickerForm::filterBox() const
{
    // Null when the form has no control named Edit1.
    return findChild<QLineEdit*>(QStringLiteral("Edit1"));
}

void PickerForm::showEvent(QShowEvent* event)
{
    MasterDataForm::showEvent(event);
    // Only showings the program asks for run pickerShown, not ones the window system causes.
    if (!event->spontaneous())
        pickerShown();
}

// ---------------------------------------------------------------- export

void ExportPickerList(MasterDataForm* form, const QStringList& leftOut)
{
    // A false return from the form's SpeedButton1Click stops the export before the rights check.
    if (!form->SpeedButton1Click())
        return;
    // Right "18" governs export; without it the operator is told and nothing is written.
    if (!CurrentOperatorMay(form, QStringLiteral("18"), kCaption, QStringLiteral("您没有导出权！")))
        return;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = dialogs().saveFile(form, QStringLiteral("另存为"), QDir(dir).filePath(QStringLiteral("商品资料.xlsx")),
                                      QStringLiteral("Microsoft Excel 文件 (*.xlsx)"));
    const auto failed = [form] {
        dialogs().message(form, kCaption, QStringLiteral("文件导出失败！"), MsgIcon::Warning);
    };
    // A cancelled save dialog is reported as a failed export.
    if (path.isEmpty()) {
        failed();
        return;
    }
    // "goods" becomes "goods.xlsx"; a name with another suffix keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    const RecordSet& rs = *form->recordSet();
    TableData data;
    data.table = QStringLiteral("sheet1");
    // Holds the indexes of the kept fields, so each row's values come out in the same order as the
    // columns.
    std::vector<int> fields;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        if (leftOut.contains(rs.fieldName(f), Qt::CaseInsensitive))
            continue;
        fields.push_back(f);
        data.columns << rs.fieldName(f);
    }
    // Every row of the form's record set is exported.
    for (int row = 0; row < rs.rowCount(); ++row) {
        QVariantList values;
        for (int f : fields)
            values << rs.value(row, f);
        data.rows << values;
    }
    try {
        // Any std::exception from writing counts as a failure, and no success message follows.
        WriteSheetFile(path, data);
    } catch (const std::exception&) {
        failed();
        return;
    }
    dialogs().message(form, kCaption, QStringLiteral("导出成功!"), MsgIcon::Information);
}

void AddPickerExportButton(MasterDataForm* form, std::function<QStringList()> leftOut)
{
    QToolButton* button = MakeToolButton(form, QStringLiteral("SpeedButton4"), QStringLiteral("导出[&O]"));
    form->insertButton(button);
    QObject::connect(button, &QToolButton::clicked, form, [form, leftOut] {
        // leftOut is called at each click, so the fields left out may differ from one export to
        // the next.
        ExportPickerList(form, leftOut ? leftOut() : QStringList());
    });
}

// ---------------------------------------------------------------- category tree

QTreeWidget* AddCategoryTree(MasterDataForm* form, std::function<void()> changed)
{
    auto* tree = new QTreeWidget(form);
    tree->setObjectName(QStringLiteral("TV_LB"));
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMaximumWidth(200);
    // Inserted at index 0 of the body, so the tree sits before its other content, at most 200
    // wide.
    form->body()->insertWidget(0, tree);
    // Every change of the current node calls changed, including the one FillCategoryTree makes at
    // its end.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, form, [changed] { changed(); });
    return tree;
}

void ShowGoodsPicker(PickerForm* form, QTreeWidget* tree)
{
    if (QLineEdit* filter = form->filterBox())
        filter->clear();
    PlaceTopLeft(form, QSize(900, 565));
    // The tree is refilled on every showing, so categories added since then appear. Its final
    // setCurrentItem reaches the owner's callback once.
    FillCategoryTree(tree, db());
}

// ---------------------------------------------------------------- placing

void PlaceTopLeft(QWidget* window, QSize size)
{
    // The window may have no screen before it is shown; the primary screen is used then, and the
    // origin when there is none.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    window->resize(size);
    window->move(screen ? screen->availableGeometry().topLeft() : QPoint(0, 0));
}


}  // namespace zq

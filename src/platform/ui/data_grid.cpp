/*
 * A grid widget built around a QTableView that shows a RecordSet through a RecordSetModel. Its
 * header doubles in height to paint group captions over runs of columns, and a footer strip paints
 * per-column texts or cached sums lined up with the scrolled columns. A delegate picks each cell's
 * editor (pick list, box with a button, date box or plain box) and reports commits through
 * cellCommitted. DataGrid stores every per-field setting in hashes keyed by key(field), so
 * setRecordSet can rebuild the model and replay them in any order they were set. The view's
 * current cell and the set's current row follow each other both ways, with syncing_ keeping the
 * two from echoing.
 */
#include "ui/data_grid.h"
#include "db/value_kinds.h"

#include "ui/window_habits.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zq {

// ---------------------------------------------------------------- GroupedHeaderView

GroupedHeaderView::GroupedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

void GroupedHeaderView::setGroups(const QHash<int, QString>& groups)
{
    // Maps a logical column index to its group caption; a column missing from the map paints as an
    // ordinary section.
    groups_ = groups;
    // The view lays out its header again on this signal (the height changes with groups).
    emit geometriesChanged();
    viewport()->update();
}

QSize GroupedHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // With any group present the header doubles its height: the upper half holds the group caption
    // and the lower half the column title. For example, a 24 px hint becomes 48.
    if (hasGroups())
        size.setHeight(size.height() * 2);
    return size;
}

QRect GroupedHeaderView::groupRect(int logical) const
{
    // Gives the viewport rectangle of the whole group this column belongs to; an ungrouped column
    // gives an empty rect.
    const QString group = groupOf(logical);
    if (group.isEmpty())
        return {};
    // Neighbours in display order with the same group (hidden columns do not break it).
    auto joins = [this, &group](int visual) {
        const int l = logicalIndex(visual);
        return l >= 0 && (isSectionHidden(l) || groupOf(l) == group);
    };
    auto shown = [this](int visual) { return !isSectionHidden(logicalIndex(visual)); };
    // Starts at this column's display position and widens both ways over neighbours that join.
    // Because hidden columns join, a hidden column between two members does not split the group.
    int first = visualIndex(logical);
    int last = first;
    while (first > 0 && joins(first - 1))
        --first;
    while (last < count() - 1 && joins(last + 1))
        ++last;
    // Trims hidden columns off both ends so the rect starts and ends at shown sections. For
    // example, visual 2..5 in one group with 5 hidden leaves last at 4.
    while (first < last && !shown(first))
        ++first;
    while (last > first && !shown(last))
        --last;
    const int left = sectionViewportPosition(logicalIndex(first));
    // The right edge is the last section's position plus its width; only the upper half of the
    // header is covered.
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    return QRect(left, 0, right - left, height() / 2);
}

void GroupedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    const QString group = groupOf(logical);
    // Ungrouped columns, and a header with no groups at all, paint the normal full-height section.
    if (!hasGroups() || group.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    const int half = rect.height() / 2;
    // The group's cell spans its columns; each column paints its own slice of it.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    // Every section of a group draws the same whole-group cell but clips it to its own slice, so
    // the slices join into one caption centred over the group.
    opt.rect = groupRect(logical);
    opt.rect.setHeight(half);
    opt.text = group;
    opt.textAlignment = Qt::AlignCenter;
    opt.section = logical;
    opt.position = QStyleOptionHeader::Middle;
    // Save and restore keep the upper-half clip from cutting off the title painted below.
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    painter->save();
    // The lower half is the usual section with the column's own title.
    QHeaderView::paintSection(painter, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half),
                              logical);
    painter->restore();
}

// ---------------------------------------------------------------- GridFooter

GridFooter::GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const
{
    // One text line plus 8 px of height. The width is nominal, because the layout stretches the
    // footer across the grid.
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QTableView* view = grid_->view();
    QHeaderView* header = view->horizontalHeader();
    // The footer's x coordinates are the view's: the viewport starts after the frame and row header.
    const int x0 = view->geometry().left() - geometry().left() + view->viewport()->geometry().left();
    const int right = x0 + view->viewport()->width();
    // Clipping keeps cells that are scrolled under the row header from being painted at the
    // footer's left end.
    painter.setClipRect(QRect(x0, 0, right - x0, height()));
    painter.setPen(palette().color(QPalette::Mid));
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // sectionViewportPosition already allows for horizontal scrolling and moved sections, so
        // walking logical indexes still places each cell correctly.
        const QRect cell(x0 + header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
        // Cells wholly outside the viewport are skipped.
        if (cell.right() < x0 || cell.left() > right)
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        // The frame is drawn one pixel inside the cell, so neighbouring cells do not overdraw each
        // other's borders.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString text = grid_->footerTextAt(c);
        if (text.isEmpty())
            continue;
        const QColor colour = grid_->footerColour(grid_->fieldOf(c));
        // A field with no footer colour set gets the palette's button text colour.
        painter.setPen(colour.isValid() ? colour : palette().color(QPalette::ButtonText));
        // Sums line up with the figures above them; labels read from the left.
        const Qt::Alignment align = grid_->hasFooterSum(grid_->fieldOf(c)) ? Qt::AlignVCenter | Qt::AlignRight
                                                                            : Qt::AlignVCenter | Qt::AlignLeft;
        painter.drawText(cell.adjusted(3, 0, -3, 0), int(align), text);
    }
}

// ---------------------------------------------------------------- EditButtonEditor

EditButtonEditor::EditButtonEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editButtonEditor"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The box takes the stretch; the button keeps its own size at the right.
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("cellEditor"));
    edit_->setFrame(false);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("editButton"));
    button_->setText(QStringLiteral("..."));
    // With no focus policy, a click on the button leaves the focus in the box.
    button_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    // Focus given to the holder goes on to the box.
    setFocusProxy(edit_);
    // The view gives the focus to an editor that takes it and sends the characters an
    // input method chose to the editor itself: without these the holder would drop them.
    setFocusPolicy(edit_->focusPolicy());
    setAttribute(Qt::WA_InputMethodEnabled);
    // Enter in the box belongs to the grid, as in a plain cell: it commits the code
    // (the window's Enter-moves-on habit sees the box one level deeper than a plain
    // cell's and would otherwise move the focus away with the code left uncommitted).
    KeepOwnEnter(this);
    // The filter lets the holder turn the box's focus-out into one of its own (see eventFilter).
    edit_->installEventFilter(this);
    // The holder re-emits the button's click, so the delegate connects to the holder only.
    connect(button_, &QToolButton::clicked, this, &EditButtonEditor::buttonClicked);
}

bool EditButtonEditor::eventFilter(QObject* object, QEvent* event)
{
    // The view's delegate watches the holder, which never has the focus itself: it is
    // told when the box loses it to another control, so that leaving the cell commits
    // the code as leaving a plain cell does. A window that takes the focus (the picker
    // the button opens) leaves the editor open: the button's own press is still running.
    if (object == edit_ && event->type() == QEvent::FocusOut &&
        LeavesForAnotherControl(static_cast<QFocusEvent*>(event))) {
        // A fresh focus-out with the same reason is sent to the holder, where the delegate's
        // filter sees it.
        QFocusEvent out(QEvent::FocusOut, static_cast<QFocusEvent*>(event)->reason());
        QCoreApplication::sendEvent(this, &out);
    }
    return QWidget::eventFilter(object, event);
}

QVariant EditButtonEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // A read-only box (an approved document's code) composes nothing, as a plain read-only box.
    if (query == Qt::ImEnabled)
        return edit_->isEnabled() && edit_->testAttribute(Qt::WA_InputMethodEnabled);
    // Every other query (cursor position and the like) is answered by the box.
    return edit_->inputMethodQuery(query);
}

void EditButtonEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // Input method events that reach the holder are passed to the box, which owns the text.
    QCoreApplication::sendEvent(edit_, event);
}

// ---------------------------------------------------------------- DataGridDelegate

DataGridDelegate::DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void DataGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Clearing the record first means openEditor no longer reports an editor that is being
    // destroyed.
    if (editor_ == editor)
        editor_ = nullptr;
    // An editor that goes while a message box holds the window's activation (its line was
    // refused and removed) leaves the window with no control to give the focus back to,
    // and its keys would reach nothing: the grid takes the focus it held instead.
    QWidget* top = editor->window();
    QWidget* held = top->focusWidget();
    // The grid takes the focus only when the window is inactive and the focus was inside this
    // editor; otherwise the focus is left alone.
    if (!top->isActiveWindow() && held && (held == editor || editor->isAncestorOf(held)))
        grid_->view()->setFocus(Qt::OtherFocusReason);
    QStyledItemDelegate::destroyEditor(editor, index);
}

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = makeEditor(parent, option, index);
    // Records the open editor for commitEdit, cancelEdit and the Enter handling. A null result (no
    // editor) clears the record.
    editor_ = editor;
    return editor;
}

QWidget* DataGridDelegate::makeEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QString field = grid_->fieldOf(index.column());
    // A cell is read-only when the whole grid is or its column is.
    const bool readOnly = grid_->isReadOnly() || grid_->model()->isColumnReadOnly(field);
    // Check box columns get no editor, even when they also have a pick list or a button.
    if (grid_->model()->isCheckBoxColumn(field))
        return nullptr;  // toggled in place
    // A read-only pick-list column gets no combo box; it falls through to the button editor or to
    // no editor.
    if (grid_->hasPickList(field) && !readOnly) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("pickList"));
        // Free text makes the combo editable; NoInsert keeps typed text out of the list.
        combo->setEditable(grid_->pickListFreeText(field));
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(grid_->pickList(field));
        combo->setFrame(false);
        return combo;
    }
    // Button columns get their editor even when read-only: the box is read-only but the button
    // still works.
    if (grid_->hasEditButton(field)) {
        auto* editor = new EditButtonEditor(parent);
        editor->lineEdit()->setReadOnly(readOnly);
        // A persistent index follows the row through inserts and removals, and becomes invalid if
        // the row goes.
        const QPersistentModelIndex persistent(index);
        DataGrid* grid = grid_;
        // The grid is the connection's context, so the connection ends with the grid. The editor
        // is the sender, so it exists while the lambda runs.
        connect(editor, &EditButtonEditor::buttonClicked, grid, [grid, persistent, editor, this] {
            if (!persistent.isValid())
                return;
            // What was typed counts before the picker takes over the cell.
            if (!editor->lineEdit()->isReadOnly())
                emit const_cast<DataGridDelegate*>(this)->commitData(editor);
            emit grid->editButtonClicked(persistent.row(), persistent.column());
        });
        return editor;
    }
    if (readOnly)
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (grid_->isDateColumn(field)) {
        edit->setObjectName(QStringLiteral("dateEditor"));
        edit->setPlaceholderText(ShownDateFormat);
        // Dates are typed in the shown format, so the box takes at most 10 characters, with the
        // format as placeholder.
        edit->setMaxLength(10);
    } else {
        edit->setObjectName(QStringLiteral("cellEditor"));
    }
    return edit;
}

void DataGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // MatchFixedString matches without regard to case. An editable combo shows the text as it
        // is; a fixed one selects the matching item, or nothing when no item matches.
        const int at = combo->findText(text, Qt::MatchFixedString);
        if (combo->isEditable())
            combo->setEditText(text);
        else if (at >= 0)
            combo->setCurrentIndex(at);
        else
            combo->setCurrentIndex(-1);
    } else if (auto* buttonEditor = qobject_cast<EditButtonEditor*>(editor)) {
        buttonEditor->lineEdit()->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
    }
}

void DataGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    QLineEdit* box = nullptr;  // the editor's text box; a pick list's choice counts by its text
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A fixed pick list with no item chosen writes nothing, so the stored value stays.
        if (!combo->isEditable() && combo->currentIndex() < 0)
            return;
        text = combo->currentText();
    } else if (auto* buttonEditor = qobject_cast<EditButtonEditor*>(editor)) {
        // A read-only button box never writes.
        if (buttonEditor->lineEdit()->isReadOnly())
            return;
        box = buttonEditor->lineEdit();
        text = box->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        box = edit;
        text = edit->text();
    } else {
        // Any other editor type writes nothing.
        return;
    }
    const int row = index.row();
    const QString field = grid_->fieldOf(index.column());
    // Typed in (even as it stood): told once, however often the editor is committed.
    bool typed = box && box->isModified();
    // Clearing the modified flag means that a second commit of the same editor (Enter and then
    // focus-out) is not reported as typed again.
    if (box)
        box->setModified(false);
    // An unchanged text leaves the value alone (a NULL stays NULL, a number keeps its type).
    bool changed = false;
    // The stored value is compared as edit text. For example, a NULL shown as "" and an empty box
    // are equal, so nothing is written.
    if (text != index.data(Qt::EditRole).toString()) {
        typed = true;
        // valueChanged is watched only for the length of setData, to learn whether the set really
        // took a new value for this row and field (names compared without case). The lambda
        // captures changed by reference, which is why it is disconnected at once.
        QMetaObject::Connection watch;
        if (RecordSet* rs = grid_->recordSet()) {
            watch = connect(rs, &RecordSet::valueChanged, this, [&changed, rs, row, field](int r, int f) {
                changed = changed || (r == row && rs->fieldName(f).compare(field, Qt::CaseInsensitive) == 0);
            });
        }
        const bool written = model->setData(index, text, Qt::EditRole);
        disconnect(watch);
        // When setData refuses the text, nothing is reported, even if it was typed.
        if (!written)
            return;
    }
    // typed is true when the box was edited or the text differed; changed says whether the set's
    // value moved. For example, retyping "10" over "10" reports typed with changed false.
    if (typed)
        emit grid_->cellCommitted(row, field, changed);
}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString field = grid_->fieldOf(index.column());
    // A column with no field keeps the default style.
    if (field.isEmpty())
        return;
    const QColor colour = grid_->columnColour(field);
    // An invalid colour leaves the palette's text colour in place.
    if (colour.isValid())
        option->palette.setColor(QPalette::Text, colour);
    if (grid_->isColumnBold(field))
        option->font.setBold(true);
}

QRect DataGridDelegate::shownButtonRect(const QRect& cell)
{
    // The button is square up to 20 px, at the cell's right end. For example, a cell at x 0..99
    // and 24 px high gives a 20 px button at x 80..99.
    const int width = std::min(cell.height(), 20);
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cell is painted first, then the button over its right end.
    QStyledItemDelegate::paint(painter, option, index);
    if (!grid_->editButtonAlwaysShown(grid_->fieldOf(index.column())))
        return;
    QStyleOptionButton button;
    button.rect = shownButtonRect(option.rect);
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = option.widget;
    // Falls back to the application style when the option names no widget.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool DataGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // A double-click counts as a press, so double-clicking the button does not start editing.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if ((press || release) && grid_->editButtonAlwaysShown(grid_->fieldOf(index.column()))) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button inside the painted button's rect is taken; other clicks go to the
        // default handling.
        if (mouse->button() == Qt::LeftButton && shownButtonRect(option.rect).contains(mouse->position().toPoint())) {
            if (release) {
                // The click is reported on release, after the cell becomes current, so listeners
                // can read the current row and column. The press is swallowed so that the view
                // neither selects nor edits.
                grid_->view()->setCurrentIndex(index);
                emit grid_->editButtonClicked(index.row(), index.column());
            }
            return true;
        }
    }
    // Other events get the default handling, which includes toggling check boxes.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void DataGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    // The editor covers the whole cell rect, so the button editor's button sits at the cell's
    // right edge.
    editor->setGeometry(option.rect);
}

bool DataGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* combo = qobject_cast<QComboBox*>(object);
        // With a combo's list open, Escape is left to close the list. Otherwise the grid's escape
        // drops both the cell edit and the row edit.
        if (!(combo && combo->view()->isVisible())) {
            grid_->escape();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && grid_->enterMovesToNextCell()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            auto* combo = qobject_cast<QComboBox*>(object);
            // With the list open, Enter picks the item and does not move on.
            if (combo && combo->view()->isVisible())
                return QStyledItemDelegate::eventFilter(object, event);
            if (auto* editor = qobject_cast<QWidget*>(object)) {
                emit commitData(editor);
                // The committed text may have removed the line (an unknown code) and its editor with it.
                if (editor_ == editor)
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The move happens after the commit, so the value is written before the current
                // cell changes.
                grid_->moveToNextCell();
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------- DataGrid

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("view"));
    // The grouped header replaces the view's own header, so group captions paint above the
    // columns.
    header_ = new GroupedHeaderView(view_);
    header_->setObjectName(QStringLiteral("header"));
    view_->setHorizontalHeader(header_);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed makes typing on a selected cell start its editor.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Rows are one text line plus 8 px high, matching the footer.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->verticalHeader()->setMinimumWidth(24);
    // The grid filters the view's own key and input method events (see eventFilter).
    view_->installEventFilter(this);
    delegate_ = new DataGridDelegate(this);
    view_->setItemDelegate(delegate_);
    footer_ = new GridFooter(this);
    // The footer stays hidden until a footer text or sum is set.
    footer_->hide();
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);

    // The footer mirrors column positions, so it repaints when a column is resized or moved, or
    // the view scrolls sideways.
    auto repaintFooter = [this] { footer_->update(); };
    connect(header_, &QHeaderView::sectionResized, this, repaintFooter);
    connect(header_, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    // A resize repaints the whole header, so a group caption spanning the resized column is
    // redrawn across all its slices.
    connect(header_, &QHeaderView::sectionResized, header_, [this] { header_->viewport()->update(); });
}

DataGrid::~DataGrid()
{
    // The view goes before the model it shows.
    delete view_;
    view_ = nullptr;
}

void DataGrid::setRecordSet(RecordSet* recordSet)
{
    // Drops every connection from the old set to this grid.
    if (rs_)
        disconnect(rs_, nullptr, this, nullptr);
    if (model_) {
        // The view lets go of the model before the model is deleted.
        view_->setModel(nullptr);
        delete model_;
        model_ = nullptr;
    }
    rs_ = recordSet;
    footerSumTexts_.clear();
    // With no set the grid stays empty, with no model.
    if (!recordSet)
        return;
    // Straight from the set: a changed value of a field the grid does not show still changes its sum.
    const auto forgetSums = [this] { footerSumTexts_.clear(); };
    connect(rs_, &RecordSet::valueChanged, this, forgetSums);
    connect(rs_, &RecordSet::resetDone, this, forgetSums);
    connect(rs_, &RecordSet::rowsInserted, this, forgetSums);
    connect(rs_, &RecordSet::rowsRemoved, this, forgetSums);
    connect(rs_, &RecordSet::updatesApplied, this, forgetSums);
    // The model is new for each set, so every stored setting is replayed onto it.
    model_ = new RecordSetModel(recordSet, this);
    model_->setReadOnly(gridReadOnly_);
    model_->setColumns(columns_);
    for (auto it = titles_.cbegin(); it != titles_.cend(); ++it)
        model_->setTitle(it.key(), it.value());
    for (auto it = readOnly_.cbegin(); it != readOnly_.cend(); ++it)
        model_->setColumnReadOnly(it.key(), it.value());
    for (auto it = hidden_.cbegin(); it != hidden_.cend(); ++it)
        model_->setColumnHidden(it.key(), it.value());
    for (auto it = formats_.cbegin(); it != formats_.cend(); ++it)
        model_->setNumberFormat(it.key(), it.value());
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        model_->setEditorAlwaysOpens(it.key(), it.value());
    for (auto it = checkBoxes_.cbegin(); it != checkBoxes_.cend(); ++it)
        model_->setCheckBoxColumn(it.key(), it.value());
    for (auto it = dates_.cbegin(); it != dates_.cend(); ++it)
        model_->setDateColumn(it.key(), it.value());
    for (auto it = backgrounds_.cbegin(); it != backgrounds_.cend(); ++it)
        model_->setColumnBackground(it.key(), it.value().isValid() ? QVariant(it.value()) : QVariant());
    QItemSelectionModel* oldSelection = view_->selectionModel();
    view_->setModel(model_);
    // setModel gives the view a new selection model, and the old one is deleted here.
    delete oldSelection;

    // This connection must follow setModel, because the selection model it uses has just been
    // created.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onCurrentChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset may change the columns, so widths, hiding and groups are applied again, then the
        // current cell and the sums.
        applyColumnSetup();
        syncFromRecordSet();
        refreshFooter();
    });
    connect(model_, &RecordSetModel::columnSetupChanged, this, &DataGrid::applyColumnSetup);
    connect(model_, &QAbstractItemModel::dataChanged, this, &DataGrid::refreshFooter);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DataGrid::refreshFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::refreshFooter);
    connect(rs_, &RecordSet::currentRowChanged, this, [this] {
        // A row move the grid itself started is not echoed back to the view.
        if (!syncing_)
            syncFromRecordSet();
    });
    // Whoever posts the row or writes the cache gets what is still in the editor.
    connect(rs_, &RecordSet::aboutToPost, this, &DataGrid::commitEdit);
    applyColumnSetup();
    syncFromRecordSet();
    refreshFooter();
}

void DataGrid::applyColumnSetup()
{
    if (!model_)
        return;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString field = model_->fieldOf(c);
        view_->setColumnHidden(c, model_->isColumnHidden(field));
        // Widths are looked up by field, so a width set before the column existed applies once it
        // appears.
        const auto width = widths_.constFind(key(field));
        if (width != widths_.constEnd())
            view_->setColumnWidth(c, width.value());
    }
    QHash<int, QString> groups;
    // Fields not in the model are skipped. A field in two groups gets the later title, because
    // insert replaces.
    for (const auto& group : groups_)
        for (const QString& field : group.second) {
            const int c = model_->columnOf(field);
            if (c >= 0)
                groups.insert(c, group.first);
        }
    header_->setGroups(groups);
    footer_->update();
}

void DataGrid::syncFromRecordSet()
{
    if (!model_ || !rs_ || syncing_)
        return;
    syncing_ = true;
    const int row = rs_->currentRow();
    // When the set's row is outside the model, the view has no current cell.
    if (row < 0 || row >= model_->rowCount()) {
        view_->selectionModel()->clearCurrentIndex();
    } else {
        // Keeps the current column, or the last known one when there is no current cell.
        int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : lastColumn_;
        // When that column is missing or hidden, the first shown column in logical order is used.
        // For example, with column 0 hidden and 1 shown, 1 is used.
        if (column < 0 || column >= model_->columnCount() || view_->isColumnHidden(column)) {
            column = -1;
            for (int c = 0; c < model_->columnCount(); ++c)
                if (!view_->isColumnHidden(c)) {
                    column = c;
                    break;
                }
        }
        // With every column hidden, the current cell is left as it is.
        if (column >= 0)
            view_->setCurrentIndex(model_->index(row, column));
    }
    syncing_ = false;
}

void DataGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    const int row = current.isValid() ? current.row() : -1;
    const int column = current.isValid() ? current.column() : -1;
    // While rows come and go the set places its own cursor and then tells it.
    if (row >= 0 && rs_ && !rs_->isReshaping() && rs_->currentRow() != row) {
        const bool wasSyncing = syncing_;
        // syncing_ is saved and restored so that the set's row signal during the move does not
        // call syncFromRecordSet halfway through.
        syncing_ = true;
        const bool moved = rs_->setCurrentRow(row);
        syncing_ = wasSyncing;
        if (!moved || rs_->currentRow() != row) {
            // The set kept its row (it refused to leave it): so does the grid.
            syncFromRecordSet();
            return;
        }
    }
    // Leaving a column is told before entering the next one, as a person sees it.
    if (column != lastColumn_) {
        const int previousColumn = lastColumn_;
        lastColumn_ = column;
        if (previousColumn >= 0)
            emit columnExited(previousColumn);
        if (column >= 0)
            emit columnEntered(column);
    }
    if (row != lastRow_) {
        // lastRow_ is -1 when there is no current cell, so the first row entered reports -1 as the
        // previous row.
        const int previousRow = lastRow_;
        lastRow_ = row;
        emit currentRowChanged(row, previousRow);
    }
}

void DataGrid::setColumns(const QStringList& fields)
{
    // Stored so that a later setRecordSet applies the same columns.
    columns_ = fields;
    if (model_)
        model_->setColumns(fields);
}

int DataGrid::columnOf(const QString& field) const
{
    return model_ ? model_->columnOf(field) : -1;
}

QString DataGrid::fieldOf(int column) const
{
    return model_ ? model_->fieldOf(column) : QString();
}

void DataGrid::setColumnTitle(const QString& field, const QString& title)
{
    // Like the other setters here, it stores the setting by field and passes it on to the model
    // when there is one.
    titles_.insert(key(field), title);
    if (model_)
        model_->setTitle(field, title);
}

void DataGrid::setColumnReadOnly(const QString& field, bool readOnly)
{
    readOnly_.insert(key(field), readOnly);
    if (model_)
        model_->setColumnReadOnly(field, readOnly);
}

void DataGrid::setColumnHidden(const QString& field, bool hidden)
{
    hidden_.insert(key(field), hidden);
    if (model_)
        model_->setColumnHidden(field, hidden);
}

bool DataGrid::isColumnHidden(const QString& field) const
{
    // Answers from the grid's stored setting, not from the view's state; a field never set is
    // shown.
    return hidden_.value(key(field), false);
}

void DataGrid::setColumnBackground(const QString& field, const QColor& colour)
{
    backgrounds_.insert(key(field), colour);
    if (model_)
        model_->setColumnBackground(field, colour.isValid() ? QVariant(colour) : QVariant());
}

void DataGrid::setNumberFormat(const QString& field, const QString& format)
{
    formats_.insert(key(field), format);
    if (model_)
        model_->setNumberFormat(field, format);
    refreshFooter();
}

void DataGrid::setColumnStyle(const QString& field, const QColor& colour, bool bold)
{
    // Colour and weight are not passed to the model; the delegate reads them while painting, so a
    // viewport repaint is enough.
    columnStyles_.insert(key(field), {colour, bold});
    view_->viewport()->update();
}

QColor DataGrid::columnColour(const QString& field) const
{
    // A field with no style gives an invalid colour and not bold.
    return columnStyles_.value(key(field)).first;
}

bool DataGrid::isColumnBold(const QString& field) const
{
    return columnStyles_.value(key(field)).second;
}

void DataGrid::setFooterColour(const QString& field, const QColor& colour)
{
    footerColours_.insert(key(field), colour);
    footer_->update();
}

QColor DataGrid::footerColour(const QString& field) const
{
    return footerColours_.value(key(field));
}

void DataGrid::setColumnWidth(const QString& field, int width)
{
    widths_.insert(key(field), width);
    // Applies every stored width again, which also resets any other column the user resized to its
    // stored width.
    applyColumnSetup();
}

void DataGrid::setReadOnly(bool readOnly)
{
    gridReadOnly_ = readOnly;
    if (model_)
        model_->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const
{
    return gridReadOnly_;
}

void DataGrid::setPickList(const QString& field, const QStringList& items, bool freeText)
{
    pickLists_.insert(key(field), items);
    // A pick list with no free-text setting counts as free text (see pickListFreeText).
    pickFree_.insert(key(field), freeText);
}

QStringList DataGrid::pickList(const QString& field) const
{
    return pickLists_.value(key(field));
}

bool DataGrid::hasPickList(const QString& field) const
{
    return pickLists_.contains(key(field));
}

bool DataGrid::pickListFreeText(const QString& field) const
{
    return pickFree_.value(key(field), true);
}

void DataGrid::setEditButton(const QString& field, bool on)
{
    buttons_.insert(key(field), on);
    if (model_)
        model_->setEditorAlwaysOpens(field, on);
}

bool DataGrid::hasEditButton(const QString& field) const
{
    return buttons_.value(key(field), false);
}

void DataGrid::setEditButtonAlwaysShown(const QString& field, bool on)
{
    shownButtons_.insert(key(field), on);
    // Turning the always-shown button on also gives the column its edit button; turning it off
    // leaves the edit button as it was.
    if (on)
        setEditButton(field);
    view_->viewport()->update();
}

bool DataGrid::editButtonAlwaysShown(const QString& field) const
{
    return shownButtons_.value(key(field), false);
}

void DataGrid::setCheckBoxColumn(const QString& field, bool on)
{
    checkBoxes_.insert(key(field), on);
    if (model_)
        model_->setCheckBoxColumn(field, on);
}

void DataGrid::setDateColumn(const QString& field, bool on)
{
    dates_.insert(key(field), on);
    if (model_)
        model_->setDateColumn(field, on);
}

bool DataGrid::isDateColumn(const QString& field) const
{
    return dates_.value(key(field), false);
}

bool DataGrid::isEditorOpen() const
{
    // True while the delegate still holds the editor it last created.
    return delegate_->openEditor() != nullptr;
}

void DataGrid::commitEdit()
{
    QWidget* editor = delegate_->openEditor();
    if (!editor)
        return;
    // Commits and then closes; NoHint leaves the current cell where it is.
    emit delegate_->commitData(editor);
    emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::cancelEdit()
{
    QWidget* editor = delegate_->openEditor();
    if (!editor)
        return;
    // RevertModelCache closes the editor without writing its text.
    emit delegate_->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::escape()
{
    cancelEdit();
    // Drops the row's pending changes, then puts the view back on whatever row the set now has
    // current.
    if (rs_)
        rs_->cancelRow();
    syncFromRecordSet();
}

void DataGrid::appendRow()
{
    if (!rs_ || !rs_->isOpen() || !rs_->isUpdatable() || gridReadOnly_)
        return;
    // The open editor is committed first, so its text goes to the row being left and not to the
    // new one.
    commitEdit();
    rs_->append();
}

void DataGrid::setColumnGroup(const QString& title, const QStringList& fields)
{
    // Groups are appended, so the same title added twice makes two groups.
    groups_.append({title, fields});
    applyColumnSetup();
}

void DataGrid::clearColumnGroups()
{
    groups_.clear();
    applyColumnSetup();
}

void DataGrid::setFooterVisible(bool visible)
{
    footer_->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    // isHidden is used, so the answer holds even while the grid itself is not shown.
    return !footer_->isHidden();
}

void DataGrid::setFooterText(const QString& field, const QString& text)
{
    footerTexts_.insert(key(field), text);
    // Setting any footer text shows the footer.
    setFooterVisible(true);
    footer_->update();
}

void DataGrid::setFooterSum(const QString& field, bool on)
{
    footerSums_.insert(key(field), on);
    // Drops the cached sum text so the next paint computes it again.
    footerSumTexts_.remove(key(field));
    if (on)
        setFooterVisible(true);
    footer_->update();
}

bool DataGrid::hasFooterSum(const QString& field) const
{
    return footerSums_.value(key(field), false);
}

Decimal DataGrid::footerSum(const QString& field) const
{
    // Gives 0 when the field is not summed, when the set is closed or absent, or when the set has
    // no such field.
    if (!rs_ || !rs_->isOpen() || !footerSums_.value(key(field), false) || !rs_->hasField(field))
        return 0;
    return rs_->sum(field);
}

QString DataGrid::footerText(const QString& field) const
{
    if (footerSums_.value(key(field), false)) {
        if (!rs_ || !rs_->isOpen() || !rs_->hasField(field))
            return {};
        // Sum texts are cached until a change to the set or the model clears them.
        const auto cached = footerSumTexts_.constFind(key(field));
        if (cached != footerSumTexts_.constEnd())
            return cached.value();
        QString format = formats_.value(key(field));
        // A summed field with no number format uses MoneyNumberFormat.
        if (format.isEmpty())
            format = MoneyNumberFormat;
        QString text;
        try {
            // A Decimal's double has a shortest text that is the exact decimal again.
            text = RecordSetModel::formatNumber(rs_->sum(field).toDouble(), format);
        } catch (const std::overflow_error&) {
            text = QStringLiteral("#####");  // a figure too large to add up is not shown as a wrong one
        }
        footerSumTexts_.insert(key(field), text);
        return text;
    }
    // A field that is not summed shows its set text, or nothing.
    return footerTexts_.value(key(field));
}

QString DataGrid::footerTextAt(int column) const
{
    const QString field = fieldOf(column);
    return field.isEmpty() ? QString() : footerText(field);
}

void DataGrid::refreshFooter()
{
    // Every sum is computed again at the next paint.
    footerSumTexts_.clear();
    footer_->update();
}

void DataGrid::setFilter(std::function<bool(const QVariantList& values)> accept)
{
    // With no set, the filter is dropped.
    if (rs_)
        rs_->setFilter(std::move(accept));
}

void DataGrid::setContainsFilter(const QStringList& fields, const QString& text)
{
    if (rs_)
        rs_->setContainsFilter(fields, text);
}

void DataGrid::clearFilter()
{
    if (rs_)
        rs_->clearFilter();
}

int DataGrid::currentRow() const
{
    // Read from the view, which can differ from the set's row while a move is refused.
    const QModelIndex index = view_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

int DataGrid::currentColumn() const
{
    const QModelIndex index = view_->currentIndex();
    return index.isValid() ? index.column() : -1;
}

QString DataGrid::currentField() const
{
    return fieldOf(currentColumn());
}

void DataGrid::setCurrentCell(int row, const QString& field)
{
    const int column = columnOf(field);
    // A missing field or out-of-range row leaves the current cell unchanged.
    if (!model_ || column < 0 || row < 0 || row >= model_->rowCount())
        return;
    view_->setCurrentIndex(model_->index(row, column));
}

void DataGrid::moveToNextCell()
{
    if (!model_)
        return;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return;
    QHeaderView* header = view_->horizontalHeader();
    // Next visible column in display order, else the first one of the next row.
    for (int visual = header->visualIndex(current.column()) + 1; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            view_->setCurrentIndex(model_->index(current.row(), logical));
            return;
        }
    }
    // On the last row the current cell stays put.
    if (current.row() + 1 >= model_->rowCount())
        return;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            view_->setCurrentIndex(model_->index(current.row() + 1, logical));
            return;
        }
    }
}

bool DataGrid::eventFilter(QObject* object, QEvent* event)
{
    // Characters an input method chooses without composing first (a punctuation mark, a
    // word picked at once) start the selected cell's editor as typed text does; the view
    // itself opens the editor on them but drops the characters.
    if (object == view_ && event->type() == QEvent::InputMethod && !isEditorOpen()) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QModelIndex current = view_->currentIndex();
        // Only committed characters with no preedit start editing, and only when typing is an edit
        // trigger.
        if (!im->commitString().isEmpty() && im->preeditString().isEmpty() && current.isValid() &&
            (view_->editTriggers() & QAbstractItemView::AnyKeyPressed)) {
            view_->edit(current);
            if (QWidget* editor = delegate_->openEditor()) {
                // The event goes to the editor's focus proxy (the box of a button editor) so the
                // characters land in the text. When no editor opens, the event goes on to the
                // view.
                QWidget* box = editor->focusProxy() ? editor->focusProxy() : editor;
                QCoreApplication::sendEvent(box, event);
                return true;
            }
        }
    }
    // While a cell's editor has the focus it takes what the input method sends. Some input
    // methods send the chosen characters once more to the view, whose type-to-search would
    // jump to another row starting with them (and the next keys would overwrite that row):
    // the view ignores them. (While the view itself keeps the focus, as during composing,
    // it hands the input method's text on to the editor.)
    if (object == view_ && event->type() == QEvent::InputMethod && isEditorOpen()) {
        QWidget* editor = delegate_->openEditor();
        QWidget* focus = QApplication::focusWidget();
        // The view drops the input only when the focus is in the open editor.
        if (focus && (focus == editor || editor->isAncestorOf(focus)))
            return true;
    }
    // Keys reach the view itself only while no cell editor has the focus.
    if (object == view_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Esc and Insert are the grid's only when it has a row edit to drop or can add a
        // row; otherwise they go on to the window (a picker closes on Esc).
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && rs_ && rs_->isEditing()) {
            escape();
            return true;
        }
        // Insert adds a row only on an open, updatable set in a grid that is not read-only;
        // otherwise it goes on.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && rs_ && rs_->isOpen() &&
            rs_->isUpdatable() && !gridReadOnly_) {
            appendRow();
            return true;
        }
    }
    // While the view itself has the focus, Enter moves on to the next cell without opening an
    // editor.
    if (object == view_ && event->type() == QEvent::KeyPress && enterMoves_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            moveToNextCell();
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}

}  // namespace zq

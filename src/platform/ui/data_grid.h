#pragma once
// The grid of the windows: a table view over a RecordSet with a footer row (sums of
// chosen columns and labels), pick-list columns, "..." edit-button columns, read-only
// and hidden columns, grouped column titles, number formats, a client-side filter and
// signals when the current column or row changes.
//
// Columns are named by field (without regard to case); settings made before the set
// is opened take effect when it is.
//
// Editing follows the set's row events (recordset.h): the open cell editor is
// committed before the set posts its row or writes its cache (whoever asks: the
// navigator, a Save button, a close), so the last typed value is never lost; moving
// to another row that the set refuses to leave keeps the grid on the refused row;
// Esc closes the editor without committing and drops the current row's edit
// (cancelRow); Insert appends a row at the end (never in the middle). Typed text
// passes the set's text check for its field.
#include "db/recordset.h"
#include "db/recordset_model.h"

#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>

class QToolButton;
class QLineEdit;

namespace zq {

class DataGrid;

// A header that can put one title over several neighbouring columns (a second row
// above their own titles).
class GroupedHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit GroupedHeaderView(QWidget* parent = nullptr);
    // Group title per logical column ("" = no group).
    void setGroups(const QHash<int, QString>& groups);
    QString groupOf(int logical) const { return groups_.value(logical); }
    bool hasGroups() const { return !groups_.isEmpty(); }
    // The span (in viewport coordinates) of the group that holds the column.
    QRect groupRect(int logical) const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
    QHash<int, QString> groups_;
};

// The footer row under the grid.
class GridFooter : public QWidget {
    Q_OBJECT

public:
    explicit GridFooter(DataGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* grid_;
};

// The editor of a "..." column: a text box with a button beside it. The view talks
// to the holder, not to the box: it gives the holder the focus and hands it what an
// input method composes, so the holder takes the focus for its box and passes the
// input method's text and questions on to it, as a plain cell's box takes them.
class EditButtonEditor : public QWidget {
    Q_OBJECT

public:
    explicit EditButtonEditor(QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* button() const { return button_; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void buttonClicked();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* button_;
};

class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit DataGridDelegate(DataGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    QWidget* openEditor() const { return editor_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where an always-shown "..." button sits in a cell: at its right end.
    static QRect shownButtonRect(const QRect& cell);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    DataGrid* grid_;
    mutable QPointer<QWidget> editor_;  // the open cell editor
};

class DataGrid : public QWidget {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The set shown (not owned; it must outlive the grid's use of it).
    void setRecordSet(RecordSet* recordSet);
    RecordSet* recordSet() const { return rs_; }
    RecordSetModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    GroupedHeaderView* header() const { return header_; }
    GridFooter* footer() const { return footer_; }

    // Columns shown and their order (empty: every field).
    void setColumns(const QStringList& fields);
    int columnOf(const QString& field) const;
    QString fieldOf(int column) const;
    void setColumnTitle(const QString& field, const QString& title);
    void setColumnReadOnly(const QString& field, bool readOnly = true);
    void setColumnHidden(const QString& field, bool hidden = true);
    bool isColumnHidden(const QString& field) const;
    void setNumberFormat(const QString& field, const QString& format);
    void setColumnWidth(const QString& field, int width);
    // The column's figures in a colour (invalid: the palette's) and bold or not.
    void setColumnStyle(const QString& field, const QColor& colour, bool bold = false);
    QColor columnColour(const QString& field) const;
    bool isColumnBold(const QString& field) const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // A drop-down list of texts in the column's editor; freeText lets other text be typed.
    void setPickList(const QString& field, const QStringList& items, bool freeText = true);
    QStringList pickList(const QString& field) const;
    bool hasPickList(const QString& field) const;
    bool pickListFreeText(const QString& field) const;
    // A "..." button in the column's editor: pressing it emits editButtonClicked.
    void setEditButton(const QString& field, bool on = true);
    bool hasEditButton(const QString& field) const;
    // The column's "..." button drawn in every cell, not only in the open editor; a
    // click on it makes the cell current and emits editButtonClicked.
    void setEditButtonAlwaysShown(const QString& field, bool on = true);
    bool editButtonAlwaysShown(const QString& field) const;
    // A yes/no column as a check box (click or Space toggles; stores 1/0).
    void setCheckBoxColumn(const QString& field, bool on = true);
    // A date column: the editor takes yyyy-MM-dd and can be emptied to NULL.
    void setDateColumn(const QString& field, bool on = true);
    bool isDateColumn(const QString& field) const;
    // The cells of a column on a colour of their own (the columns to type in, say);
    // an empty colour gives them back the grid's own.
    void setColumnBackground(const QString& field, const QColor& colour);

    // The open cell editor, if any: commit writes what it holds into the set (and
    // closes it), cancel closes it without writing.
    bool isEditorOpen() const;
    void commitEdit();
    void cancelEdit();
    // Esc: cancelEdit() and the set's cancelRow().
    void escape();
    // Insert: commitEdit() and a new row at the end (not in a read-only grid).
    void appendRow();
    // One title over several neighbouring columns.
    void setColumnGroup(const QString& title, const QStringList& fields);
    void clearColumnGroups();

    // Footer: a fixed text or the sum of the column over the visible rows.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterText(const QString& field, const QString& text);
    void setFooterSum(const QString& field, bool on = true);
    // The footer cell's text colour (invalid: the palette's).
    void setFooterColour(const QString& field, const QColor& colour);
    QColor footerColour(const QString& field) const;
    QString footerText(const QString& field) const;
    QString footerTextAt(int column) const;
    bool hasFooterSum(const QString& field) const;
    Decimal footerSum(const QString& field) const;  // 0 when the column has no sum
    void refreshFooter();

    // Client-side filter over the loaded rows.
    void setFilter(std::function<bool(const QVariantList& values)> accept);
    void setContainsFilter(const QStringList& fields, const QString& text);
    void clearFilter();

    // Current cell (model row and column, -1 when none).
    int currentRow() const;
    int currentColumn() const;
    QString currentField() const;
    void setCurrentCell(int row, const QString& field);
    // Enter commits the cell and moves to the next visible column (then the next row).
    void setEnterMovesToNextCell(bool on) { enterMoves_ = on; }
    bool enterMovesToNextCell() const { return enterMoves_; }
    void moveToNextCell();

signals:
    void editButtonClicked(int row, int column);
    void columnEntered(int column);
    void columnExited(int column);
    void currentRowChanged(int current, int previous);
    // The operator finished typing in a cell (the editor's text went into the row, or
    // was typed again as it stood); `changed` tells whether the stored value changed.
    void cellCommitted(int row, const QString& field, bool changed);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    friend class DataGridDelegate;
    void applyColumnSetup();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void syncFromRecordSet();
    QString key(const QString& field) const { return field.toLower(); }

    QTableView* view_;
    GroupedHeaderView* header_;
    GridFooter* footer_;
    DataGridDelegate* delegate_;
    QPointer<RecordSet> rs_;
    RecordSetModel* model_ = nullptr;
    QStringList columns_;
    QHash<QString, QString> titles_;
    QHash<QString, bool> readOnly_;
    QHash<QString, bool> hidden_;
    QHash<QString, QString> formats_;
    QHash<QString, int> widths_;
    QHash<QString, QStringList> pickLists_;
    QHash<QString, bool> pickFree_;
    QHash<QString, bool> buttons_;
    QHash<QString, bool> shownButtons_;
    QHash<QString, bool> checkBoxes_;
    QHash<QString, bool> dates_;
    QHash<QString, QColor> backgrounds_;
    QList<QPair<QString, QStringList>> groups_;
    QHash<QString, QString> footerTexts_;
    QHash<QString, bool> footerSums_;
    // A sum's text as last painted: adding up every row on each paint of the footer
    // is what a long list would pay for every scroll. Cleared on any change of the rows.
    mutable QHash<QString, QString> footerSumTexts_;
    QHash<QString, QColor> footerColours_;
    QHash<QString, std::pair<QColor, bool>> columnStyles_;
    bool gridReadOnly_ = false;
    bool enterMoves_ = false;
    bool syncing_ = false;
    int lastColumn_ = -1;
    int lastRow_ = -1;
};

}  // namespace zq

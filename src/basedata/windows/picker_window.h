#pragma once
// What every picker window shares: choosing a row by double-click and keys, the
// protocol write through the caller's sink (picker_tags.h, picker_sinks.h), the
// closing rule, the modal showing that answers the chosen row, and the workbook
// export of the goods and stock pickers. The pickers themselves and how a
// document uses them: pickers.h.
#include "master_data_form.h"
#include "picker_sinks.h"

#include <QObject>
#include <QVariantMap>
#include <optional>

class QEventLoop;
class QTreeWidget;

namespace zq {

class DataGrid;
class RecordSet;

struct PickerKeys {
    bool plusChooses = true;       // "+" on the grid (main keyboard or keypad)
    bool enterChooses = false;     // Enter on the grid
    bool enterMovesFocus = false;  // Enter on the grid only moves to the next control
    bool escCloses = true;
    bool alwaysCloses = false;     // closes after a choice whatever the tag (partners)
};

// The customer and supplier pickers: double-click, "+" or Enter choose, Esc closes,
// and a choice always closes.
PickerKeys PartnerPickerKeys();

// The goods and stock pickers: double-click or "+" choose, Enter moves on, Esc closes.
PickerKeys GoodsPickerKeys();
// The item and points-goods pickers: a double-click chooses, no key does anything.
PickerKeys DoubleClickOnlyKeys();

// Attached to a picker window and its grid: turns double-click, "+" and Enter into
// a choice, Esc into closing, and runs the window modally when asked.
class PickerChooser : public QObject {
    Q_OBJECT
public:
    PickerChooser(QWidget* window, DataGrid* grid, PickerKind kind, PickerKeys keys);

    // The current row goes to the caller for the picker's tag. Nothing happens
    // without a current row. Returns whether the window closed.
    bool choose();
    // Shows the window modally until it closes; the row chosen meanwhile (none when
    // it was closed without a choice, or the tag wrote nothing).
    std::optional<QVariantMap> runModal();
    // Shows the window without waiting, on top of the others.
    void showModeless();
    std::optional<QVariantMap> answer() const { return answer_; }

    // A check that runs before the choice; false stops it (an item edit refused).
    void setBeforeChoice(std::function<bool()> check) { beforeChoice_ = std::move(check); }

    // The caller tag the next choice goes to (set at every showing; the points-goods
    // picker has none).
    void setTag(const QString& tag) { tag_ = tag; }
    QString tag() const { return tag_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window the picker was opened from stays on top of the others.
    bool openedFromWindowOnTop() const;
    // Gives the picker the stay-on-top flag while that window has it (a picker made to
    // stay on top keeps it).
    void stayOnTopAsItsOpener();

    QWidget* window_;
    DataGrid* grid_;
    PickerKind kind_;
    PickerKeys keys_;
    QString tag_;
    std::optional<QVariantMap> answer_;
    QEventLoop* loop_ = nullptr;
    std::function<bool()> beforeChoice_;
    std::optional<bool> ownOnTop_;  // the picker window's own stay-on-top, as made
};

// The current row of a set as a choice: every field, names in upper case.
QVariantMap PickerRowValues(const RecordSet& rs, int row);

// A picker in the master-data shape (buttons, filter box, grid), shown as a window
// of its own above the main window.
class PickerForm : public MasterDataForm {
    Q_OBJECT
public:
    PickerForm(MasterDataConfig config, PickerKind kind, PickerKeys keys, QWidget* parent);

    PickerChooser* chooser() const { return chooser_; }
    std::optional<QVariantMap> runModal() { return chooser_->runModal(); }
    QLineEdit* filterBox() const;

protected:
    // What every showing does (reload, filter, place); after the base shape's own.
    virtual void pickerShown() {}
    void showEvent(QShowEvent* event) override;

private:
    PickerChooser* chooser_;
};

// 导出[&O] of the goods and stock pickers: the save and its message, right 18, a
// file name ("商品资料.xlsx"), then every field of the list (less `leftOut`) in field
// order with the visible rows; "导出成功!" or "文件导出失败！".
void ExportPickerList(MasterDataForm* form, const QStringList& leftOut = {});
// Adds that 导出[&O] button (SpeedButton4) to a picker's button bar.
void AddPickerExportButton(MasterDataForm* form, std::function<QStringList()> leftOut = {});

// The category tree TV_LB of the goods and stock pickers, in front of the grid;
// `changed` runs when another node becomes current.
QTreeWidget* AddCategoryTree(MasterDataForm* form, std::function<void()> changed);
// What every showing of the goods and stock pickers does: an empty filter box, the
// top left corner at 900 x 565, the tree rebuilt with its root selected (which loads
// the list).
void ShowGoodsPicker(PickerForm* form, QTreeWidget* tree);

// Top left corner of the screen with that size (the goods and stock pickers).
void PlaceTopLeft(QWidget* window, QSize size);

}  // namespace zq

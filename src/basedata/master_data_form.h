#pragma once
// MasterDataForm: the one window shape of the master-data windows (colours,
// sizes, collection methods, items, suppliers, employees, points goods,
// categories, goods, members, member levels): one editable grid on one query of
// one master table, the button bar 保存[&S] / 导出[&O] / 退出[&E], the filter
// box "过滤：" and the navigator.
//
// A window is a MasterDataConfig plus its own hooks, never a copy:
//
//     class TBMXM : public MasterDataForm {
//     public:
//         TBMXM() : MasterDataForm(config()) {}          // the config opens the query
//     protected:
//         void afterInsert(int row) override { recordSet()->setValue(row, "SZ", 1); }
//     };
//
//   config: table, grid query (it must select "rowid AS __rowid"), write mode,
//   the DirtyFlag events, navigator (short or full), filter columns, export
//   button, fixed size (empty: the window fills the work area), the grid columns
//   (title, "#0.00" format, check box, date, hidden, read-only, group title).
//
// Hooks (virtual, all optional):
//   beforeInsert()      false refuses the new row (after its own message)
//   afterInsert(row)    defaults of a new row, a proposed code
//   beforeDelete(row)   false refuses the delete
//   beforeEdit(row)     false refuses a change of a stored row
//   rowProblem(row)     a row's problem before it is written ("" = fine); the default
//                       refuses an empty code and texts over the table's lengths
//   afterSave()         dependent displays (counts, statistics) after a good save
//   afterWrite()        other windows told of the change, after every write
// Per-column checks of typed text: addTextCheck(field, check) (chained after the
// length check the window installs itself).
// Extra controls: buttonBar() (insertButton puts a button before 退出),
// filterBar() (right of the filter and navigator), body() (the grid sits in it: a
// tree goes in front, a picture panel behind). recordSet(), grid(), reload().
//
// Write modes:
//   Cached     Save writes every pending change in one transaction; a failure
//              keeps every change and the flag.
//   RowByRow   a row is stored when it is left (another row, the navigator,
//              the filter, Save, Yes on close); a delete is stored at once; a
//              refused row stays current with the reason; Esc drops its edit.
// Closing: with the flag set, "当前还没有保存，是否现在保存？" (Yes/No/Cancel);
// Yes that fails keeps the window open with its changes. Without the flag the
// window closes at once, dropping the row still in edit.
#include "db/recordset.h"
#include "ui/data_grid.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace zq {

class Database;

enum class MasterWriteMode { Cached, RowByRow };
enum class NavigatorButtons { None, Short, Full };  // short: insert and delete only

// What raises DirtyFlag.
enum MasterDirtyEvent { DirtyNever = 0, DirtyOnInsert = 1, DirtyOnEdit = 2, DirtyOnDelete = 4,
                        DirtyOnAll = DirtyOnInsert | DirtyOnEdit | DirtyOnDelete };

struct MasterColumn {
    QString field;
    QString title;
    QString format;     // "#0.00"
    bool checkBox = false;
    bool date = false;
    bool hidden = false;
    bool readOnly = false;
    QString group;      // a title over neighbouring columns
    int width = 0;
};

struct MasterDataConfig {
    QString windowClass;  // objectName of the window ("TBMXM")
    QString caption;
    QString table;        // the master table written
    QString sql;          // the grid query, selecting rowid AS __rowid
    QVariantList params;
    MasterWriteMode mode = MasterWriteMode::Cached;
    int dirtyOn = DirtyOnAll;
    NavigatorButtons navigator = NavigatorButtons::Full;
    QStringList filterFields;  // empty: no filter box
    bool exportButton = false;
    QSize fixedSize;           // empty: fills the work area
    QList<MasterColumn> columns;
    QString codeField = QStringLiteral("BM");
};

// The navigator: first, prior, next, last, insert, delete (objectNames nbFirst ... nbDelete).
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    DbNavigator(NavigatorButtons buttons, QWidget* parent = nullptr);
    QToolButton* button(const QString& name) const;

signals:
    void first();
    void prior();
    void next();
    void last();
    void insert();
    void remove();
};

class MasterDataForm : public QWidget {
    Q_OBJECT
public:
    explicit MasterDataForm(MasterDataConfig config, QWidget* parent = nullptr);
    ~MasterDataForm() override;

    const MasterDataConfig& config() const { return config_; }
    RecordSet* recordSet() const { return rs_; }
    DataGrid* grid() const { return grid_; }
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    // Reads the rows again (another query when sql is given). The row in edit is
    // left first (stored in a row-by-row window); false when that was refused.
    // Cached changes not yet saved are dropped.
    bool reload(const QString& sql = {}, const QVariantList& params = {});
    // Before a button or key reads the list again over unsaved edits (the cell still
    // in edit counts): "当前还没有保存，是否现在保存？", Yes saves. True when it may read.
    bool mayReload();

    // Save (保存): one transaction; "保存成功！" or the failure message.
    bool SpeedButton1Click();
    // Export (导出) through the Excel export, which checks right 18.
    void SpeedButton4Click();
    // Exit (退出): closes the window (the close question may keep it open).
    void SpeedButton5Click();
    // The filter box changed.
    void Edit1Change(const QString& text);

    // Adds a check of typed text for one field, run after the length check.
    void addTextCheck(const QString& field, RecordSet::TextCheck check);
    // Controls of a window's own.
    QHBoxLayout* buttonBar() const { return buttonBar_; }
    QHBoxLayout* filterBar() const { return filterBar_; }
    QHBoxLayout* body() const { return body_; }
    void insertButton(QAbstractButton* button);  // before 退出

protected:
    virtual bool beforeInsert() { return true; }
    virtual void afterInsert(int row) { Q_UNUSED(row); }
    virtual bool beforeDelete(int row) { Q_UNUSED(row); return true; }
    virtual bool beforeEdit(int row) { Q_UNUSED(row); return true; }
    virtual QString rowProblem(int row) const;
    virtual void afterSave() {}
    // After every write of the window's changes (a save, a row left, a delete).
    virtual void afterWrite() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void configureGrid();
    void installHooks();
    void openQuery(const QString& sql, const QVariantList& params);
    // Writes every pending change in one transaction. Shows the failure message;
    // `quiet` leaves out the success message.
    bool saveAll(bool quiet);
    // Row by row: stores the row being left; a refusal is told with its reason.
    bool storeLeftRow(int row);
    QString pendingProblem() const;
    // Every pending change in one transaction; throws DbError.
    void writePending();
    void storeDelete();
    void navigate(void (RecordSet::*move)());
    void appendRow();
    void deleteRow();

    MasterDataConfig config_;
    RecordSet* rs_ = nullptr;
    DataGrid* grid_ = nullptr;
    QVBoxLayout* main_ = nullptr;
    QHBoxLayout* buttonBar_ = nullptr;
    QHBoxLayout* filterBar_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    QToolButton* exitButton_ = nullptr;
    QLineEdit* filter_ = nullptr;
    DbNavigator* navigator_ = nullptr;
    QHash<QString, RecordSet::TextCheck> ownChecks_;
    bool dirty_ = false;
    bool saving_ = false;
    bool shown_ = false;
};

// The Chinese reason for a row the database refused (duplicate or empty code,
// or the engine's own words), followed by the engine's text.
QString RefusedRowMessage(const QString& codeLabel, const QString& code, const QString& engineText);

}  // namespace zq

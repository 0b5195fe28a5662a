#pragma once
// The one window of every document list and line-detail list: date range and state
// boxes, 汇总 into a read-only grid with a count and sum footer, a live filter,
// print through the list's template (plain table when it fails), design, export,
// and a double-click that opens the row's document in its own window. What differs
// between the lists comes from their row of QueryKinds().
//
// 汇总 first reads for a moment on the window's own connection: a short list comes
// whole at once. A long one shows those rows as its first screen and is read whole
// on a worker thread with a connection of its own, in one snapshot (on a shared file
// in date parts, letting the other tills save between them: see ReadListRows); it
// comes in one piece when the worker is done. Meanwhile a progress bar runs, 汇总,
// 打印 and 导出 wait, and "停止" (or Esc) breaks the read off: the rows read by then
// stay and the window says the list was stopped, how many rows it holds and that its
// sums are of those rows. The rows are held compactly (see db/recordset_compact.h).
#include "query_kinds.h"
#include "db/recordset.h"
#include "report/report_dataset.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class QStyledItemDelegate;

namespace zq {

class BackgroundRead;
class BackgroundReadBar;
class DataGrid;
class RecordSet;

// The busy state of a report window while a statement runs on the window thread:
// the wait cursor, a line in the window saying so (painted at once), and the buttons
// that must wait disabled; all undone when the guard ends.
class QueryBusyState {
public:
    QueryBusyState(QLabel* line, const QString& text, QList<QWidget*> waiting = {});
    ~QueryBusyState();
    QueryBusyState(const QueryBusyState&) = delete;
    QueryBusyState& operator=(const QueryBusyState&) = delete;

private:
    QLabel* line_;
    QList<QWidget*> waiting_;
};

class DocumentQueryForm : public QWidget {
    Q_OBJECT

public:
    // Rows shown before the read is over.
    static constexpr int FirstRows = 200;
    // How long the window's own connection reads before the worker's rows are awaited
    // (0: the worker always reads).
    static inline int QuickReadMs = 20;

    explicit DocumentQueryForm(const QueryKind& kind, QWidget* parent = nullptr);
    ~DocumentQueryForm() override;

    const QueryKind& kind() const { return kind_; }

    // Tool bar.
    QToolButton* SpeedButton1 = nullptr;  // 汇总[&H]
    QToolButton* SpeedButton4 = nullptr;  // 导出[&O]
    QToolButton* SpeedButton5 = nullptr;  // 设计[&J]
    QToolButton* SpeedButton3 = nullptr;  // 打印[&P]
    QToolButton* SpeedButton2 = nullptr;  // 退出[&E]
    // Conditions.
    QComboBox* DBComboBoxEh1 = nullptr;   // date basis (rental lists)
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox1 = nullptr;       // 审核状态 / 预约状态
    QComboBox* ComboBox2 = nullptr;       // 收款状态 / 租借状态
    QComboBox* ComboBox3 = nullptr;       // 归还状态 / the sales lines' column chooser
    QLineEdit* Edit1 = nullptr;           // 过滤
    QComboBox* TLB = nullptr;             // 商品类别 (rental lines)
    QLineEdit* Edit2 = nullptr;           // hidden: the chosen category's code
    QLabel* BusyLabel = nullptr;          // shown while a statement gives no first row yet
    BackgroundReadBar* ReadBar = nullptr;  // progress bar and 停止 (Esc too) while rows are read
    QLabel* StoppedLabel = nullptr;       // after a 停止: how many rows were read, what the sums hold
    DataGrid* DBGridEh1 = nullptr;
    RecordSet* ADOQuery1 = nullptr;

    // The conditions as the boxes show them now.
    ListConditions conditions() const;
    // True while rows of the last 汇总 are still being read.
    bool isReading() const;
    // Breaks the running read off for good (the window closes): once it ended, an empty
    // list and the count as it was before. (停止 and Esc keep the rows read.)
    void stopReading();
    // After a 停止: "已停止：只含已读出的 N 行", which print and export carry (the page foot,
    // the sheet's title); empty for a list read whole.
    QString stoppedNote() const;
    // The rows under the filter with the list's columns, as print and export get them:
    // stored values (flags as "T"/"F"), cost columns left out without other right 10.
    report::DataSetPtr listDataSet() const;

    // The list of unapproved documents (the rental window's F6): the approval state
    // "未审核" (in the rental lists the rental state, the others "全部"), then 汇总.
    void ShowUnapproved();

    void SpeedButton1Click();  // 汇总
    void SpeedButton3Click();  // 打印
    void SpeedButton4Click();  // 导出
    void SpeedButton5Click();  // 设计
    void Edit1Change();
    void TLBSelect();
    void DBGridEh1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void setupGrid();
    void applyColumnDelegates();
    void applyFilter();
    void showFirstRows(quint64 run, const RecordSet::ReadRows& rows);
    void showAllRows(const RecordSet::ReadRows& rows);
    void showStoppedRows(const RecordSet::ReadRows& rows);
    void finishReading();
    void failReading();
    void setReading(bool reading);
    void fillCategories();
    bool costVisible(const QueryColumn& column) const;
    bool footerSummed(const QueryColumn& column) const;
    void refreshQuantityFooters();

    const QueryKind& kind_;
    bool shown_ = false;
    bool costHidden_ = true;  // decided at the first showing by other right 10
    QString filterText_;
    QStringList filterFields_;
    QString countBefore_;  // the count footer before the running 汇总
    BackgroundRead* read_ = nullptr;
    quint64 run_ = 0;        // the 汇总 whose first screen may still come
    bool again_ = false;     // a 汇总 asked while the last read was ending
    bool firstShown_ = false;    // the first screen of the running 汇总 is shown
    bool workerWanted_ = false;  // the worker's rows are awaited (the window did not read them itself)
    bool dropStopped_ = false;   // the rows of a read broken off are not wanted (closing)
    int stoppedRows_ = -1;       // the rows a stopped read left shown (-1: the list is whole)
    QList<QStyledItemDelegate*> delegates_;
};

}  // namespace zq

#pragma once
// The common parts of the statistics windows that show a ReportTable: the tool bar,
// the date range, the busy line, the grid, and print and export of the table.
#include "db/background_read.h"

#include <QDate>
#include <QToolButton>
#include <functional>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zq {

class BackgroundReadBar;
class DataGrid;
class ReportTable;

// Shows the table's visible fields in order with their labels and display widths
// (money with two decimals), read-only and without a footer.
void ShowReportTable(DataGrid& grid, ReportTable& table);

class ReportTableWindow : public QWidget {
    Q_OBJECT

public:
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* BusyLabel = nullptr;  // "正在汇总…" while a statement runs
    DataGrid* DBGridEh1 = nullptr;
    // The read that runs off the window thread, with its progress bar and "停止".
    BackgroundRead* Read = nullptr;
    BackgroundReadBar* ReadBar = nullptr;

protected:
    ReportTableWindow(const QString& objectName, const QString& caption, QWidget* parent);

    // A tool-bar button (in the order called), connected to the slot.
    template <typename C, typename R>
    QToolButton* addTool(const char* name, const char* text, R (C::*slot)());
    QToolButton* addToolButton(const char* name, const char* text);
    // "日期范围：" (or the given caption) from … "至" … to, both today.
    void addDateRange(QHBoxLayout* bar, const QString& caption = QStringLiteral("日期范围："));
    // A condition bar under the tool bar.
    QHBoxLayout* addBar();
    // The busy line and the grid, last in the window.
    void addGrid();
    // The busy line alone (windows without a grid).
    void addBusyLine();
    // Resizes the window and the work-area frame around it.
    void resizeInFrame(int width, int height);

    // Runs work in the busy state (wait cursor, the line, waiting disabled). A failure of
    // the data layer is shown with its message, a sum out of the money range with
    // "金额超出范围，无法汇总！", and returns false; a press while busy is ignored
    // (returns false).
    bool runBusy(const std::function<void()>& work, QList<QWidget*> waiting);
    bool isBusy() const { return busy_; }

    // Runs `read` on a worker with its own connection (one snapshot; on a shared file a
    // read may end slices between parts, see ReadProgress::endSlice), the progress bar
    // and "停止" showing and the waiting controls disabled; `show` then puts its result
    // in the window. A failure is said as runBusy says it; a stop leaves the window as
    // it was. False when nothing started (a read already runs).
    template <typename R>
    bool runInBackground(std::function<R(Database&, ReadProgress&)> read, std::function<void(R&)> show,
                         QList<QWidget*> waiting)
    {
        return startRead(
            [read = std::move(read), show = std::move(show)](Database& db, ReadProgress& progress) {
                auto result = std::make_shared<R>(read(db, progress));
                return std::function<void()>([show, result] { show(*result); });
            },
            std::move(waiting));
    }
    // `failed` runs (before the message) when the read fails.
    bool startRead(BackgroundRead::Job job, QList<QWidget*> waiting, std::function<void()> failed = {});

    // Fills a table of target's fields, order and filter on the worker (`fill` gets that
    // table), works out its order there, then hands its rows to target on the window
    // thread and runs `filled`. `failed` as above; a stop leaves target as it was.
    using Fill = std::function<void(Database&, ReportTable&, ReadProgress&)>;
    bool fillInBackground(ReportTable& target, Fill fill, QList<QWidget*> waiting, std::function<void()> filled = {},
                          std::function<void()> failed = {});
    // The same, where the fill also returns what to show besides the rows (run on the
    // window thread once the rows are in).
    using FillThen = std::function<std::function<void()>(Database&, ReportTable&, ReadProgress&)>;
    bool fillInBackgroundThen(ReportTable& target, FillThen fill, QList<QWidget*> waiting,
                              std::function<void()> failed = {});

    // The table as a ruled table: caption as title, no header, footer today.
    void printTable(const ReportTable& table, bool landscape);
    void exportTable(const ReportTable& table);

    QVBoxLayout* outer_ = nullptr;
    QHBoxLayout* tools_ = nullptr;

private:
    bool busy_ = false;
};

template <typename C, typename R>
QToolButton* ReportTableWindow::addTool(const char* name, const char* text, R (C::*slot)())
{
    QToolButton* b = addToolButton(name, text);
    C* receiver = static_cast<C*>(this);
    connect(b, &QToolButton::clicked, receiver, [receiver, slot] { (receiver->*slot)(); });
    return b;
}

}  // namespace zq

/*
 * Provides the frame of the report windows built on a ReportTable: a tool row, optional bars such
 * as a date range, a busy line with a background-read bar, and the grid. Work runs either on the
 * window thread through runBusy or in a BackgroundRead through startRead. fillInBackground and
 * fillInBackgroundThen fill a fresh table off the window thread with the target's fields, order
 * and filter, then swap its rows into the target on the window thread. busy_ is shared by both
 * paths, so only one summary runs at a time.
 */
#include "windows/report_table_window.h"

#include "db/value_kinds.h"
#include "db/database.h"
#include "document_query_form.h"
#include "report_table.h"
#include "shell/clock.h"
#include "table_print.h"
#include "data_module.h"
#include "db/recordset.h"
#include "ui/background_read_bar.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/tool_button.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace zq {

void ShowReportTable(DataGrid& grid, ReportTable& table)
{
    grid.setReadOnly(true);
    grid.setFooterVisible(false);
    QStringList fields;
    for (const ReportTableField& f : table.fields())
        fields << f.name;
    grid.setColumns(fields);
    // A column shown N characters wide holds N digits too (codes, barcodes), which are
    // wider than the font's average character.
    const QFontMetrics metrics(grid.font());
    // Example: with an average width of 7 and a '0' advance of 8, charWidth is 8, so a field shown
    // 13 wide gets 13*8+8 = 112 pixels.
    const int charWidth = qMax(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('0')));
    for (const ReportTableField& f : table.fields()) {
        grid.setColumnTitle(f.name, f.label);
        grid.setColumnHidden(f.name, !f.visible);
        // Every field gets a format set: MoneyNumberFormat for Money, an empty one for any other
        // kind.
        grid.setNumberFormat(f.name, f.kind == ReportFieldKind::Money ? MoneyNumberFormat : QString());
        // A display width of 0 or less leaves the grid's own width for that column.
        if (f.displayWidth > 0)
            grid.setColumnWidth(f.name, f.displayWidth * charWidth + 8);
    }
    grid.view()->verticalHeader()->hide();
    // The grid is rebound only when it shows another record set, so showing the same table again
    // does not re-attach it.
    if (grid.recordSet() != table.recordSet())
        grid.setRecordSet(table.recordSet());
}

ReportTableWindow::ReportTableWindow(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(2, 2, 2, 2);
    outer_->setSpacing(2);
    tools_ = new QHBoxLayout;
    // addToolButton inserts every button in front of this trailing stretch.
    tools_->addStretch(1);
    outer_->addLayout(tools_);
}

QToolButton* ReportTableWindow::addToolButton(const char* name, const char* text)
{
    QToolButton* b = MakeToolButton(this, QString::fromLatin1(name), QString::fromUtf8(text));
    // Inserting at count()-1 puts each new button just before the stretch, so buttons line up from
    // the left in the order they were added.
    tools_->insertWidget(tools_->count() - 1, b);
    return b;
}

QHBoxLayout* ReportTableWindow::addBar()
{
    auto* bar = new QHBoxLayout;
    outer_->addLayout(bar);
    return bar;
}

void ReportTableWindow::addDateRange(QHBoxLayout* bar, const QString& caption)
{
    bar->addWidget(new QLabel(caption, this));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    const QDate today = Clock::instance().today();
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(ShownDateFormat);
        d->setDate(today);
    }
    bar->addWidget(DateTimePicker1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(DateTimePicker2);
}

void ReportTableWindow::addBusyLine()
{
    BusyLabel = new QLabel(this);
    BusyLabel->setObjectName(QStringLiteral("BusyLabel"));
    BusyLabel->hide();
    outer_->addWidget(BusyLabel);
    Read = new BackgroundRead(this);
    ReadBar = new BackgroundReadBar(*Read, this);
    outer_->addWidget(ReadBar);
}

void ReportTableWindow::resizeInFrame(int width, int height)
{
    // Inside an MDI frame, the frame grows by the same difference so that this widget ends at the
    // asked size. For example, an 808x500 frame around an 800x470 widget asked for 900x600 becomes
    // 908x630.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(frame->size() + (QSize(width, height) - size()));
    resize(width, height);
}

void ReportTableWindow::addGrid()
{
    // The busy line and read bar go above the grid, and BusyLabel and Read exist once addGrid has
    // run.
    addBusyLine();
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    outer_->addWidget(DBGridEh1, 1);
}

bool ReportTableWindow::runBusy(const std::function<void()>& work, QList<QWidget*> waiting)
{
    // A call made while a summary or read is running returns false without running `work`.
    if (busy_)
        return false;
    busy_ = true;
    QString failure;
    {
        // The busy state lives only in this block, so the label and the waiting controls are
        // restored before busy_ clears and before any message is shown.
        QueryBusyState busy(BusyLabel, QStringLiteral("正在汇总…"), std::move(waiting));
        try {
            work();
        } catch (const DbError& e) {
            failure = e.message();
        } catch (const std::overflow_error&) {
            // A sum beyond any real amount (a damaged or imported figure): said, never a crash.
            failure = QStringLiteral("金额超出范围，无法汇总！");
        }
    }
    busy_ = false;
    // failure stays a null QString unless one of the two handlers above set it.
    if (failure.isNull())
        return true;
    dialogs().message(this, windowTitle(), failure, MsgIcon::Error);
    return false;
}

namespace {

// The window while its read runs: the busy line shown and the waiting controls
// disabled (the rest of the program stays usable, so no wait cursor). Controls gone
// meanwhile (the window closing) are left alone.
class ReadingState {
public:
    ReadingState(QLabel* line, const QList<QWidget*>& waiting) : line_(line)
    {
        for (QWidget* w : waiting) {
            waiting_ << QPointer<QWidget>(w);
            w->setEnabled(false);
        }
        // line_ is null when addBusyLine was never called; the label is then simply not shown.
        if (line_) {
            line_->setText(QStringLiteral("正在汇总…"));
            line_->show();
        }
    }
    ~ReadingState()
    {
        if (line_)
            line_->hide();
        for (const QPointer<QWidget>& w : waiting_)
            if (w)
                w->setEnabled(true);
    }
    ReadingState(const ReadingState&) = delete;
    ReadingState& operator=(const ReadingState&) = delete;

private:
    QPointer<QLabel> line_;
    QList<QPointer<QWidget>> waiting_;
};

}  // namespace

bool ReportTableWindow::startRead(BackgroundRead::Job job, QList<QWidget*> waiting, std::function<void()> failed)
{
    // The call is refused while runBusy or another read is running, or when addBusyLine never
    // created Read.
    if (busy_ || !Read || Read->isRunning())
        return false;
    busy_ = true;
    // The state sits behind a shared pointer, so every copy of `idle` resets the same one; the
    // first reset restores the controls and later resets find it empty.
    auto state = std::make_shared<std::unique_ptr<ReadingState>>(std::make_unique<ReadingState>(BusyLabel, waiting));
    // Both connections are kept so that `idle` can cut them whichever signal comes first, and the
    // other handler then never runs for this read.
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    // Whatever way the read ends, the window is idle again before anything is said.
    const auto idle = [this, state, connections] {
        for (const QMetaObject::Connection& c : *connections)
            disconnect(c);
        state->reset();
        busy_ = false;
    };
    *connections << connect(Read, &BackgroundRead::failed, this, [this, idle, failed](const QString& message) {
        idle();
        // The caller's `failed` runs before the message box, which blocks until the operator
        // closes it.
        if (failed)
            failed();
        dialogs().message(this, windowTitle(), message, MsgIcon::Error);
    });
    *connections << connect(Read, &BackgroundRead::ended, this, idle);
    // When the job cannot start, no signal will come, so `idle` undoes the busy state at once.
    if (!Read->startJob(db().options(), std::move(job))) {
        idle();
        return false;
    }
    return true;
}

bool ReportTableWindow::fillInBackground(ReportTable& target, Fill fill, QList<QWidget*> waiting,
                                         std::function<void()> filled, std::function<void()> failed)
{
    return fillInBackgroundThen(
        target,
        [fill = std::move(fill), filled = std::move(filled)](Database& db, ReportTable& table, ReadProgress& progress) {
            fill(db, table, progress);
            return filled;
        },
        std::move(waiting), std::move(failed));
}

bool ReportTableWindow::fillInBackgroundThen(ReportTable& target, FillThen fill, QList<QWidget*> waiting,
                                             std::function<void()> failed)
{
    // The target's fields, order, filter and filter generation are copied here on the window
    // thread, so the job never reads the target. The target and the grid are held by QPointer
    // because either may be gone before the read ends.
    QPointer<ReportTable> into(&target);
    QPointer<DataGrid> grid(DBGridEh1);
    QThread* windowThread = thread();
    const QList<ReportTableField> fields = target.fields();
    const QString order = target.order();
    const ReportTable::Predicate filter = target.filter();
    const quint64 generation = target.filterGeneration();
    return startRead(
        [fill = std::move(fill), into, grid, windowThread, fields, order, filter, generation](Database& db,
                                                                                             ReadProgress& progress) {
            // Filled, ordered and given its view here; the window only swaps it in.
            auto table = std::make_shared<std::unique_ptr<ReportTable>>(std::make_unique<ReportTable>(fields));
            ReportTable& filled = **table;
            std::function<void()> then;
            {
                ReportTable::Batch batch(filled);
                filled.setOrder(order);
                filled.setFilter(filter);
                then = fill(db, filled, progress);
                // A last check for a stop after the fill, still inside the batch.
                progress.check();
            }
            // The filled table is handed to the window thread, where the returned function uses
            // it.
            filled.moveToThread(windowThread);
            return std::function<void()>([table, into, grid, then, generation] {
                // Nothing happens if the target is gone or the table has already been taken.
                if (!into || !*table)
                    return;
                RecordSet* before = into->recordSet();
                // The second argument is true when the target's filter generation changed after
                // the read began.
                into->takePublishedRows(**table, into->filterGeneration() != generation);
                // The grid is rebound only if it still showed the target's old record set and the
                // target now has a new one; a grid showing something else is left alone.
                if (grid && grid->recordSet() == before && into->recordSet() != before)
                    grid->setRecordSet(into->recordSet());
                // The old view and its rows are freed off this thread.
                FreeOffThread({}, std::move(*table));
                // The continuation runs last, after the rows are in the target and the grid is
                // rebound.
                if (then)
                    then();
            });
        },
        std::move(waiting), std::move(failed));
}

void ReportTableWindow::printTable(const ReportTable& table, bool landscape)
{
    // The print carries the window title and today's date in the shown date format.
    const QString today = Clock::instance().today().toString(ShownDateFormat);
    PrintDataSetAsTable(windowTitle(), QString(), today, *table.dataSet(), 9, landscape, 0, 0, this);
}

void ReportTableWindow::exportTable(const ReportTable& table)
{
    ExportDataSetToExcel(*table.dataSet(), windowTitle(), QStringLiteral("黑体"), 18, this);
}

}  // namespace zq

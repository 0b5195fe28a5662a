#pragma once
// The in-memory table of the statistics windows: fields defined in code, rows
// appended and edited in memory, ordered by one field, filtered by a predicate,
// shown in a grid (through its RecordSet) and printed or exported as a data set.
//
// Row numbers count the rows the filter lets through, in the current order.
// A value is kept whole: a field's width says how wide it shows, never cuts a code,
// barcode, name or number. NULL stays distinct from 0 and from an empty text.
#include "report/report_dataset.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class RecordSet;

// Date: a stored date text ("yyyy-MM-dd"), shown and ordered as that text, printed and
// exported as a date. Money: a number of two places, shown, printed and exported with
// both decimals ("1147795.80"), so the amounts of a column read alike.
enum class ReportFieldKind { Text, Float, Integer, Date, Money };

struct ReportTableField {
    QString name;
    ReportFieldKind kind = ReportFieldKind::Text;
    int width = 0;          // text fields: the declared size in GBK bytes; never a cut of the value
    QString label;
    int displayWidth = 0;   // characters the grid shows; 0 = the grid's default
    bool visible = true;    // hidden fields are neither shown, printed nor exported
};

class ReportTable : public QObject {
    Q_OBJECT

public:
    using Predicate = std::function<bool(const ReportTable& table, const QVariantList& values)>;

    explicit ReportTable(QList<ReportTableField> fields, QObject* parent = nullptr);
    ~ReportTable() override;

    const QList<ReportTableField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when absent
    void setFieldVisible(const QString& name, bool visible);
    void setFieldLabel(const QString& name, const QString& label);

    int rowCount() const { return int(ordered().size()); }
    int totalRowCount() const { return int(rows_.size()); }

    // Appends a row (values in field order, missing ones NULL); returns its row number
    // or -1 when the filter hides it.
    int append(const QVariantList& values = {});
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int field) const;
    void setValue(int row, const QString& field, const QVariant& value);
    void clear();

    // Orders the rows by one field (ascending, stable; NULL first); an empty name
    // restores the order of appending.
    void setOrder(const QString& field);
    QString order() const { return order_; }

    // The first row whose field equals key exactly (texts without regard to case,
    // as the database compares them); -1 when none.
    int locate(const QString& field, const QVariant& key) const;

    // A filter; an empty function shows every row.
    void setFilter(Predicate accept);
    bool isFiltered() const { return bool(filter_); }
    const Predicate& filter() const { return filter_; }
    // Counts the filters set: a table filled elsewhere meanwhile keeps the newer one.
    quint64 filterGeneration() const { return filterGeneration_; }

    // Takes the rows, the order and the filter of `other` (a table of the same fields,
    // filled and ordered on a worker thread), leaving it empty; the view is refreshed
    // once and the order worked out there is kept. With keepFilter this table's own
    // filter stays (it was changed while the other was filled).
    void takeRows(ReportTable& other, bool keepFilter = false);
    // The same for a table whose view was built where it was filled: this table takes
    // that view too (its own goes to `other`), so the window thread builds no view of
    // the rows; a grid showing the old view must be given the new one. Unless the
    // filter changed meanwhile (then as takeRows).
    void takePublishedRows(ReportTable& other, bool keepFilter);
    // Works out the order and the filter now (on the worker, before takeRows).
    void settle() const { ordered(); }

    // Many changes at once: the view is refreshed once, when the last guard ends.
    class Batch {
    public:
        explicit Batch(ReportTable& table);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ReportTable& table_;
    };

    // The grid's view of the rows (read-only, refreshed after every change).
    RecordSet* recordSet() const { return view_; }

    // The visible fields and rows as print and export take them.
    report::DataSetPtr dataSet() const;

    // A value as the field keeps it: texts (and dates) whole, numbers read exactly (a
    // text that is no number counts 0), NULL kept.
    QVariant normalized(int field, const QVariant& value) const;

private:
    // The storage rows in the current order under the filter, worked out when asked.
    const std::vector<int>& ordered() const;
    void publish();
    void changed(bool reorder = true);
    int storageRow(int row) const;
    // Rows, order and (unless keepFilter) filter of `other` into this table, without a refresh.
    void moveRowsFrom(ReportTable& other, bool keepFilter);

    QList<ReportTableField> fields_;
    std::vector<QVariantList> rows_;  // in the order of appending
    mutable std::vector<int> visible_;  // storage rows after order and filter
    mutable bool stale_ = true;
    QString order_;
    Predicate filter_;
    quint64 filterGeneration_ = 0;
    RecordSet* view_ = nullptr;
    int batch_ = 0;
    bool dirty_ = false;
};

// A stored quantity as its shortest number text ("2.5", "2", "0"), exact to four places.
QString ShortNumberText(const QVariant& value);

// Frees a table (or its rows) on a thread of its own: hundreds of thousands of cells
// take longer to free than the window thread may wait.
void FreeOffThread(std::vector<QVariantList> rows, std::unique_ptr<QObject> object = {});

}  // namespace zq

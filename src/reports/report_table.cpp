/*
 * Keeps report rows in memory under a typed field list and shows them through a RecordSet view, in
 * a chosen order and under an optional filter. Values are normalized to their field's kind as they
 * arrive. Every change goes through changed(), which republishes the view at once, or only when
 * the outermost Batch ends. The shown order is a cached list of storage indices built lazily by
 * ordered() and shared by value(), locate(), publish() and dataSet(), so a row number always means
 * a position in the sorted, filtered view. Large row sets are freed on a low-priority thread.
 */
#include "report_table.h"

#include "db/value_kinds.h"
#include "db/recordset.h"
#include "money/decimal.h"

#include <QThread>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace zq {

namespace {

bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// A number read exactly; a text that is no number (an import's leftover) counts 0.
Decimal ExactNumber(const QVariant& value)
{
    try {
        return Decimal::fromVariant(value);
    } catch (const std::invalid_argument&) {
        return Decimal();
    } catch (const std::overflow_error&) {
        return Decimal();
    }
}

// Texts and stored dates ("yyyy-MM-dd" sorts as the date) compare as text.
bool ComparesAsText(ReportFieldKind kind)
{
    return kind == ReportFieldKind::Text || kind == ReportFieldKind::Date;
}

// A field's values as the order compares them, worked out once per row rather than
// at every comparison: NULL first, texts without regard to case, numbers by value.
struct OrderKey {
    bool null = true;
    double number = 0;
    QString text;  // case-folded
};

// One key per storage row, indexed like rows_, so the sort in ordered() never converts a QVariant
// during a comparison.
std::vector<OrderKey> OrderKeys(ReportFieldKind kind, const std::vector<QVariantList>& rows, int field)
{
    std::vector<OrderKey> keys(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const QVariant& v = rows[r][field];
        OrderKey& k = keys[r];
        k.null = !v.isValid() || v.isNull();
        if (k.null)
            continue;
        if (ComparesAsText(kind))
            k.text = v.toString().toCaseFolded();
        else
            k.number = v.toDouble();
    }
    return keys;
}

bool OrderKeyLess(ReportFieldKind kind, const OrderKey& a, const OrderKey& b)
{
    // NULL sorts before any value, and two NULLs are equal (neither is less), so the stable sort
    // leaves them in storage order.
    if (a.null || b.null)
        return a.null && !b.null;
    if (ComparesAsText(kind))
        return a.text.compare(b.text, Qt::CaseSensitive) < 0;
    return a.number < b.number;
}

// Three-way compare used by locate() on raw values; texts ignore case, so "AB12" finds "ab12".
int CompareValues(ReportFieldKind kind, const QVariant& a, const QVariant& b)
{
    const bool na = IsNull(a), nb = IsNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (ComparesAsText(kind))
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The type print and export take a field as; a date field holding times too is a
// date-time, so the export keeps the time.
report::FieldType DataSetType(ReportFieldKind kind, const std::vector<QVariantList>& rows, int field)
{
    switch (kind) {
    case ReportFieldKind::Float:
    case ReportFieldKind::Money:
        return report::FieldType::Float;
    case ReportFieldKind::Integer:
        return report::FieldType::Integer;
    case ReportFieldKind::Date: {
        QVariantList values;
        for (const QVariantList& row : rows)
            values << row[field];
        return report::GuessFieldType(values) == report::FieldType::DateTime ? report::FieldType::DateTime
                                                                             : report::FieldType::Date;
    }
    case ReportFieldKind::Text:
        break;
    }
    return report::FieldType::Text;
}

}  // namespace

void FreeOffThread(std::vector<QVariantList> rows, std::unique_ptr<QObject> object)
{
    // A few thousand cells are freed at once; a thread is worth it for more.
    constexpr size_t kCells = 20000;
    // Counting stops at the threshold. For example, 500 rows of 40 fields reach 20000 and are
    // freed on a thread, while 100 rows of 40 (4000 cells) with no object return early and are
    // freed here when the parameter goes out of scope.
    size_t cells = 0;
    for (const QVariantList& row : rows)
        if ((cells += size_t(row.size())) >= kCells)
            break;
    if (cells < kCells && !object)
        return;
    // The thread's lambda captures the shared pair and empties it on that thread, so the rows
    // outlive this function.
    auto load = std::make_shared<std::pair<std::vector<QVariantList>, std::unique_ptr<QObject>>>(std::move(rows),
                                                                                                std::move(object));
    QThread* thread = QThread::create([load] {
        load->first.clear();
        load->second.reset();
    });
    if (load->second) {
        // moveToThread refuses an object that has a parent, so the object is detached first; moved
        // before start, it is destroyed in the thread that now owns it.
        load->second->setParent(nullptr);
        load->second->moveToThread(thread);
    }
    // The thread deletes itself once the lambda ends, so nothing here waits for it.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
}

QString ShortNumberText(const QVariant& value)
{
    return ExactNumber(value).toPlainString();
}

ReportTable::ReportTable(QList<ReportTableField> fields, QObject* parent) : QObject(parent), fields_(std::move(fields))
{
    // The view belongs to the table and is published at once, so it has its columns before any row
    // arrives.
    view_ = new RecordSet(this);
    publish();
}

ReportTable::~ReportTable()
{
    // A window closing over years of rows does not wait for them to be freed.
    FreeOffThread(std::move(rows_));
}

// Returns the first field whose name matches without regard to case, or -1.
int ReportTable::fieldIndex(const QString& name) const
{
    for (int f = 0; f < fields_.size(); ++f)
        if (fields_[f].name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

void ReportTable::setFieldVisible(const QString& name, bool visible)
{
    const int f = fieldIndex(name);
    // Republishes only when the flag actually flips. publish() always sends every field;
    // visibility matters only to dataSet().
    if (f >= 0 && fields_[f].visible != visible) {
        fields_[f].visible = visible;
        changed();
    }
}

void ReportTable::setFieldLabel(const QString& name, const QString& label)
{
    const int f = fieldIndex(name);
    // No republish is needed because labels reach dataSet() but not the published view.
    if (f >= 0)
        fields_[f].label = label;
}

QVariant ReportTable::normalized(int field, const QVariant& value) const
{
    // NULL or invalid input is stored as an invalid QVariant, whatever the field's kind.
    if (IsNull(value))
        return {};
    const ReportTableField& f = fields_[field];
    switch (f.kind) {
    case ReportFieldKind::Text:
        // Whole, however narrow the field shows: a barcode cut to its width would be
        // the number of other goods or of none.
        return value.toString();
    case ReportFieldKind::Date:
        // A date read as a date (a picker's value) is kept as the stored text.
        if (value.typeId() == QMetaType::QDate)
            return StoredDate(value.toDate());
        return value.toString();
    case ReportFieldKind::Float:
    case ReportFieldKind::Money:
        return ExactNumber(value).toDouble();
    case ReportFieldKind::Integer:
        // The value passes through a double, so the conversion truncates toward zero: "2.7" stores
        // 2, "-2.7" stores -2, and a non-number stores 0.
        return qlonglong(ExactNumber(value).toDouble());
    }
    return value;
}

int ReportTable::append(const QVariantList& values)
{
    QVariantList row;
    row.reserve(fields_.size());
    for (int f = 0; f < fields_.size(); ++f)
        row.append(normalized(f, values.value(f)));
    rows_.push_back(std::move(row));
    const int stored = int(rows_.size()) - 1;
    changed();
    // Inside a Batch the order is not worked out, so no position is known yet.
    if (batch_ > 0)
        return -1;
    // Position of the new row in the shown order, or -1 when the filter hides it.
    const auto it = std::find(ordered().begin(), ordered().end(), stored);
    return it == ordered().end() ? -1 : int(it - ordered().begin());
}

int ReportTable::storageRow(int row) const
{
    // An out-of-range row number throws here, while value() answers the same case with an invalid
    // QVariant.
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("report table row");
    return ordered()[size_t(row)];
}

QVariant ReportTable::value(int row, int field) const
{
    // An unknown field name arrives as -1 and, like an out-of-range row, gives an invalid
    // QVariant.
    if (row < 0 || row >= rowCount() || field < 0 || field >= fields_.size())
        return {};
    return rows_[size_t(ordered()[size_t(row)])][field];
}

QVariant ReportTable::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

void ReportTable::setValue(int row, const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw std::invalid_argument("report table field");
    rows_[size_t(storageRow(row))][f] = normalized(f, value);
    // Row numbers move only when the order's field or a filtered value changes.
    changed(filter_ || fieldIndex(order_) == f);
}

void ReportTable::clear()
{
    FreeOffThread(std::move(rows_));
    // A moved-from vector is only valid and unspecified, so it is emptied explicitly.
    rows_.clear();
    changed();
}

void ReportTable::setOrder(const QString& field)
{
    order_ = field;
    changed();
}

int ReportTable::locate(const QString& field, const QVariant& key) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    // The key is normalized as a stored value would be, so a QDate key matches the stored date
    // text.
    const QVariant k = normalized(f, key);
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant& v = rows_[size_t(ordered()[size_t(r)])][f];
        // A NULL key finds the first NULL row, and a non-NULL key never matches one. The result is
        // a shown position, not a storage index.
        if (IsNull(k) ? IsNull(v) : (!IsNull(v) && CompareValues(fields_[f].kind, v, k) == 0))
            return r;
    }
    return -1;
}

void ReportTable::setFilter(Predicate accept)
{
    filter_ = std::move(accept);
    ++filterGeneration_;
    changed();
}

void ReportTable::moveRowsFrom(ReportTable& other, bool keepFilter)
{
    FreeOffThread(std::move(rows_));
    // The rows are read through this table's fields_, so `other` must have the same field layout.
    rows_ = std::move(other.rows_);
    other.rows_.clear();
    order_ = other.order_;
    if (keepFilter) {
        // This table's filter stays, so the order cached by `other` does not apply and is rebuilt
        // on next use.
        stale_ = true;
    } else {
        filter_ = std::move(other.filter_);
        visible_ = std::move(other.visible_);
        stale_ = other.stale_;
    }
    other.filter_ = {};
    other.visible_.clear();
    // `other` is left empty, with no filter and a stale order.
    other.stale_ = true;
}

void ReportTable::takeRows(ReportTable& other, bool keepFilter)
{
    moveRowsFrom(other, keepFilter);
    // changed(false) only republishes; moveRowsFrom has already marked the order stale wherever it
    // must be rebuilt.
    changed(false);
}

void ReportTable::takePublishedRows(ReportTable& other, bool keepFilter)
{
    // The fast path swaps views instead of copying rows. It needs `other`'s view to show exactly
    // its rows (not kept by this table's filter, no batch open, nothing pending) and to belong to
    // this thread, because both views are reparented below.
    if (keepFilter || batch_ > 0 || other.batch_ > 0 || other.dirty_ || other.view_->thread() != thread()) {
        takeRows(other, keepFilter);
        return;
    }
    moveRowsFrom(other, false);
    RecordSet* before = view_;
    view_ = other.view_;
    other.view_ = before;
    // Each view is reparented to the table that now holds its rows, so it is destroyed with that
    // table.
    view_->setParent(this);
    before->setParent(&other);
}

ReportTable::Batch::Batch(ReportTable& table) : table_(table)
{
    ++table_.batch_;
}

ReportTable::Batch::~Batch()
{
    // Batches nest: only the outermost one publishes on ending, and only if something changed
    // inside it.
    if (--table_.batch_ == 0 && table_.dirty_)
        table_.publish();
}

void ReportTable::changed(bool reorder)
{
    if (reorder)
        stale_ = true;
    // Inside a Batch a change only sets dirty_; stale_ still records whether the order must be
    // rebuilt.
    if (batch_ > 0)
        dirty_ = true;
    else
        publish();
}

const std::vector<int>& ReportTable::ordered() const
{
    // Const, but it refreshes the mutable cache; the list stays valid until the next change marks
    // it stale.
    if (!stale_)
        return visible_;
    stale_ = false;
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    // An empty or unknown order field leaves the rows in storage order.
    const int f = order_.isEmpty() ? -1 : fieldIndex(order_);
    if (f >= 0) {
        const ReportFieldKind kind = fields_[f].kind;
        const std::vector<OrderKey> keys = OrderKeys(kind, rows_, f);
        // stable_sort keeps equal keys in append order.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return OrderKeyLess(kind, keys[size_t(a)], keys[size_t(b)]); });
    }
    visible_.clear();
    // The filter runs after the sort and sees the stored row.
    for (int r : order)
        if (!filter_ || filter_(*this, rows_[size_t(r)]))
            visible_.push_back(r);
    return visible_;
}

void ReportTable::publish()
{
    dirty_ = false;
    QStringList names, types;
    for (const ReportTableField& field : fields_) {
        names << field.name;
        // Text and Date are published as TEXT, Integer as INTEGER, Float and Money as REAL.
        types << (ComparesAsText(field.kind)
                      ? QStringLiteral("TEXT")
                      : (field.kind == ReportFieldKind::Integer ? QStringLiteral("INTEGER") : QStringLiteral("REAL")));
    }
    std::vector<QVariantList> shown;
    shown.reserve(ordered().size());
    for (int r : ordered())
        shown.push_back(rows_[size_t(r)]);
    view_->openRows(names, types, std::move(shown));
}

report::DataSetPtr ReportTable::dataSet() const
{
    auto ds = std::make_shared<report::MemoryDataSet>();
    std::vector<int> taken;
    for (int f = 0; f < fields_.size(); ++f) {
        const ReportTableField& field = fields_[f];
        if (!field.visible)
            continue;  // hidden for the operator's rights: never printed or exported
        taken.push_back(f);
        ds->addField({field.name, field.label, DataSetType(field.kind, rows_, f), true,
                      field.kind == ReportFieldKind::Money ? MoneyNumberFormat : QString()});
    }
    // Printed rows follow the view's order and filter, with only the visible fields.
    for (int r : ordered()) {
        QVariantList row;
        for (int f : taken)
            row << rows_[size_t(r)][f];
        ds->addRow(row);
    }
    return ds;
}

}  // namespace zq

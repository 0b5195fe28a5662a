/*
 * Holds the rows of one query in memory behind a cursor, a filter over which rows are visible, and
 * a cache of edits that applyUpdates writes back to one table by rowid. Rows live either as Row
 * objects (values, original, state) or, after a bulk read, in a shared CompactRows store; expand()
 * turns that store into Rows before the first edit. visible_ maps view rows to stored positions,
 * and every row carries a rising serial, so it can be found again after inserts, deletes and
 * filtering. Loading reads into locals before install() swaps them in, so a failed query leaves
 * the set as it was. Saved rows are marked as saved only through commitPlan, once the outermost
 * transaction commits.
 */
#include "db/recordset.h"

#include "db/value_kinds.h"

#include <QHash>
#include <QElapsedTimer>
#include <QLocale>
#include <QSet>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zq {

namespace {

// The alias a query gives the rowid so that the set can find its rows in the table again.
// ColumnsOf takes the first result column of this name, in any case, out of the fields.
const QString kRowIdColumn = QStringLiteral("__rowid");

// Equality as the cache sees it: NULL only equals NULL, an empty text is a value,
// numbers compare by value whatever their C++ type.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Decides whether a cell changed. rowModified, the SET list in applyUpdates, and cancelRow all
    // go by it, so two values it calls equal never produce an UPDATE.
    const bool aNull = IsNullValue(a);
    const bool bNull = IsNullValue(b);
    if (aNull || bNull)
        return aNull == bNull;
    return a == b;
}

// Locating compares texts without regard to case and numbers by value.
bool matches(const QVariant& have, const QVariant& want)
{
    const bool haveNull = IsNullValue(have);
    const bool wantNull = IsNullValue(want);
    if (haveNull || wantNull)
        return haveNull == wantNull;
    // Two numbers compare as doubles, so locating 3 finds a cell holding 3.0. In every other case
    // both sides compare as their toString() texts without regard to case, so "ABC" matches "abc".
    if (IsNumberValue(have) && IsNumberValue(want))
        return have.toDouble() == want.toDouble();
    return have.toString().compare(want.toString(), Qt::CaseInsensitive) == 0;
}

}  // namespace

// What one applyUpdates wrote, kept until the transaction's outcome is known. commitPlan finds
// rows by serial, and generation tells it whether the rows were read again in between.
struct RecordSet::Plan {
    struct Updated {
        quint64 serial;
        // Indices of the fields the UPDATE set. commitPlan copies written[f] into original only
        // for these.
        std::vector<int> fields;
        QVariantList written;
    };
    struct Inserted {
        quint64 serial;
        qint64 rowid;
        QVariantList written;    // the cache's values as they were written
        QVariantList refreshed;  // the row as the table holds it (defaults filled in)
    };
    quint64 generation = 0;
    // Serials of the deleted rows whose DELETE ran. commitPlan drops them from deleted_.
    std::vector<quint64> deleted;
    std::vector<Updated> updated;
    std::vector<Inserted> inserted;
};

// alive_ is handed to the commit and rollback callbacks as a weak pointer, so a callback that runs
// after the set is destroyed does nothing.
RecordSet::RecordSet(QObject* parent) : QObject(parent), alive_(std::make_shared<bool>(true)) {}

RecordSet::~RecordSet() = default;

// ---------------------------------------------------------------- loading

void RecordSet::openTable(Database& db, const QString& table, const QString& where, const QVariantList& params,
                          const QString& orderBy)
{
    // A table name cannot be bound: only a table the database has is accepted.
    if (table.trimmed().isEmpty() || !db.tableExists(table))
        throw DbError(QStringLiteral("数据表不存在：") + table);
    // Every row is read with its rowid under the alias that load demands of an updatable set.
    // where and orderBy become part of the SQL text; only params are bound.
    QString sql = QStringLiteral("SELECT rowid AS __rowid, * FROM ") + Database::quoteIdentifier(table);
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // table_ is set before load because load uses it to decide which columns are writable and
    // whether a rowid column is required. On failure the previous name is restored to match the
    // rows the set still holds.
    const QString previous = table_;
    table_ = table;
    try {
        load(db, sql, params, true);
    } catch (...) {
        table_ = previous;
        throw;
    }
}

void RecordSet::openQuery(Database& db, const QString& sql, const QVariantList& params)
{
    // With table_ cleared, load marks no column writable and does not require a rowid column.
    const QString previous = table_;
    table_.clear();
    try {
        load(db, sql, params, true);
    } catch (...) {
        table_ = previous;
        throw;
    }
}

void RecordSet::openQuery(Database& db, const QString& sql, const QVariantList& params, const QString& updateTable)
{
    // The query may be any read, but load requires it to return rowid AS __rowid. Only the result
    // columns whose names (in any case) updateTable has become writable.
    if (updateTable.trimmed().isEmpty() || !db.tableExists(updateTable))
        throw DbError(QStringLiteral("数据表不存在：") + updateTable);
    const QString previous = table_;
    table_ = updateTable;
    try {
        load(db, sql, params, true);
    } catch (...) {
        table_ = previous;
        throw;
    }
}

void RecordSet::openQueryStreaming(Database& db, const QString& sql, const QVariantList& params, int firstRows)
{
    const QString previous = table_;
    table_.clear();
    try {
        // A negative count becomes 0. The load loop then breaks before its first step with more
        // set, so no row is read until the first fetchMore.
        load(db, sql, params, true, std::max(firstRows, 0));
    } catch (...) {
        table_ = previous;
        throw;
    }
}

// Reads up to maxRows more rows of a streaming query and adds the ones the filter accepts to the
// end of the view. Returns false once the statement runs out of rows (and then drops it) or when
// nothing is pending.
bool RecordSet::fetchMore(int maxRows)
{
    if (!pending_)
        return false;
    // Read rows collect in a local list and join rows_ only after the step loop ends.
    std::vector<Row> fresh;
    const int before = storedRows();
    bool more = true;
    try {
        for (int read = 0; read < maxRows; ++read) {
            if (!pending_->step()) {
                more = false;
                break;
            }
            if (compact_) {
                compact_->appendRow(*pending_, pendingColumns_, pendingRowId_);
                ++nextSerial_;
            } else {
                fresh.push_back(readRow(*pending_, pendingRowId_, pendingColumns_, nextSerial_++, pendingTexts_));
            }
        }
    } catch (...) {
        // A failed step ends streaming: with the statement gone, later calls return false at once.
        pending_.reset();
        throw;
    }
    if (!more)
        pending_.reset();
    for (Row& r : fresh)
        rows_.push_back(std::move(r));
    std::vector<int> shown;
    // Only the rows stored since `before` are tested. For example, with 100 stored rows and 50
    // more read, positions 100 to 149 are checked, and the accepted ones join the end of visible_
    // in order.
    for (int at = before; at < storedRows(); ++at)
        if (accepts(at))
            shown.push_back(at);
    if (!shown.empty()) {
        const int first = rowCount();
        // Views that move their cursor while rows arrive do not leave a row.
        const bool wasReshaping = reshaping_;
        reshaping_ = true;
        emit rowsAboutToBeInserted(first, first + int(shown.size()) - 1);
        visible_.insert(visible_.end(), shown.begin(), shown.end());
        // New rows now follow the cursor, so it is no longer past the end.
        eof_ = false;
        emit rowsInserted(first, first + int(shown.size()) - 1);
        reshaping_ = wasReshaping;
        // A set streamed with no first rows has no current row; the first rows to arrive make row
        // 0 current.
        if (current_ < 0)
            setCurrentRow(0);
    }
    return more;
}

void RecordSet::stopFetching()
{
    pending_.reset();
}

void RecordSet::requery(Database& db)
{
    if (sql_.isEmpty())
        throw DbError(QStringLiteral("数据集尚未打开。"));
    // Copies keep load's arguments apart from the sql_ and params_ that install assigns. All
    // unsaved edits and deletes are lost, because install clears every row.
    const QString sql = sql_;
    const QVariantList params = params_;
    load(db, sql, params, true);
}

// Builds a read-only set from rows already in memory: no SQL, no table, and every column
// unwritable. A missing declared type is empty, so computeNumeric falls back to the values.
void RecordSet::openRows(const QStringList& fields, const QStringList& declaredTypes, std::vector<QVariantList> rows)
{
    emit aboutToReset();
    resetState();
    table_.clear();
    sql_.clear();
    params_.clear();
    for (int f = 0; f < fields.size(); ++f) {
        fields_.push_back(fields[f]);
        declared_.push_back(declaredTypes.value(f));
    }
    writable_.assign(fields_.size(), false);
    rows_.reserve(rows.size());
    for (QVariantList& values : rows) {
        Row r;
        r.serial = nextSerial_++;
        // Short rows are padded with nulls to the field count; with three fields, a row of one
        // value gets two nulls.
        while (values.size() < qsizetype(fields_.size()))
            values.append(QVariant());
        r.values = std::move(values);
        r.original = r.values;
        rows_.push_back(std::move(r));
    }
    open_ = true;
    ++generation_;
    numeric_.assign(fields_.size(), false);
    for (int f = 0; f < fieldCount(); ++f)
        numeric_[f] = computeNumeric(f);
    for (int i = 0; i < int(rows_.size()); ++i)
        if (accepts(i))
            visible_.push_back(i);
    // The cursor starts on the first visible row with bof_ set. eof_ is set only when nothing is
    // visible.
    current_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
    emit resetDone();
    emit currentRowChanged(current_);
}

void RecordSet::close()
{
    emit aboutToReset();
    resetState();
    sql_.clear();
    params_.clear();
    table_.clear();
    open_ = false;
    // A rising generation_ makes a commitPlan still awaiting an earlier save do nothing. open_
    // false makes insertRow throw.
    ++generation_;
    emit resetDone();
    emit currentRowChanged(current_);
}

void RecordSet::resetState()
{
    // The pending streaming statement and the compact store go too. Callers set sql_, table_ and
    // open_ themselves.
    pending_.reset();
    compact_.reset();
    fields_.clear();
    declared_.clear();
    writable_.clear();
    numeric_.clear();
    rows_.clear();
    deleted_.clear();
    visible_.clear();
    current_ = -1;
    bof_ = eof_ = true;
}

// A short text is looked up in the column's small table of recent texts, so values repeated across
// many rows share one QString instead of each row decoding its own.
QVariant RecordSet::readCell(const Statement& st, int column, RecentTexts& recent)
{
    if (st.type(column) != Statement::ValueType::Text)
        return st.value(column);
    const QByteArrayView bytes = st.textBytes(column);
    if (bytes.size() > 64)  // long texts seldom repeat
        return QVariant(QString::fromUtf8(bytes.data(), bytes.size()));
    // Hashes the bytes (each byte xored in, then a multiply) to pick one slot. A slot is reused
    // only when its stored bytes equal these exactly, so a collision just replaces the slot's
    // text.
    size_t hash = 14695981039346656037ULL;
    for (const char b : bytes)
        hash = (hash ^ static_cast<unsigned char>(b)) * 1099511628211ULL;
    RecentTexts::Slot& slot = recent.places[hash % std::size(recent.places)];
    if (!slot.used || QByteArrayView(slot.bytes.data(), qsizetype(slot.bytes.size())) != bytes) {
        slot.bytes.assign(bytes.data(), size_t(bytes.size()));
        slot.text = QString::fromUtf8(bytes.data(), bytes.size());
        slot.used = true;
    }
    // The returned QVariant holds a copy of the slot's QString, which Qt's implicit sharing backs
    // with the same data.
    return QVariant(slot.text);
}

RecordSet::Row RecordSet::readRow(const Statement& st, int rowIdColumn, const std::vector<int>& sourceColumns,
                                  quint64 serial, std::vector<RecentTexts>& recent) const
{
    Row r;
    r.serial = serial;
    // Without a rowid column the row gets rowid 0, the same value a new unsaved row carries.
    r.rowid = rowIdColumn >= 0 ? st.value(rowIdColumn).toLongLong() : 0;
    r.values.reserve(qsizetype(sourceColumns.size()));
    // recent[i] is the text table of the i-th result column, kept apart so columns do not evict
    // each other's texts.
    for (size_t i = 0; i < sourceColumns.size(); ++i)
        r.values.append(readCell(st, sourceColumns[i], recent[i]));
    // original is the baseline that edits are compared against and that cancelUpdates restores.
    r.original = r.values;
    return r;
}

namespace {

// The result columns of a statement: every one but the rowid column.
struct ResultColumns {
    std::vector<QString> fields;
    std::vector<QString> declared;
    // The statement's column index of each field, which skips over the rowid column wherever it
    // stands.
    std::vector<int> source;
    // -1 when the query has no __rowid column.
    int rowId = -1;
};

ResultColumns ColumnsOf(const Statement& st)
{
    ResultColumns r;
    for (int c = 0; c < st.columnCount(); ++c) {
        const QString name = st.columnName(c);
        // Only the first __rowid column is taken out; a second one stays an ordinary field.
        if (r.rowId < 0 && name.compare(kRowIdColumn, Qt::CaseInsensitive) == 0) {
            r.rowId = c;
            continue;
        }
        r.fields.push_back(name);
        r.declared.push_back(st.declaredType(c));
        r.source.push_back(c);
    }
    return r;
}

Statement PrepareQuery(Database& db, const QString& sql, const QVariantList& params)
{
    // Database::prepare throws unless the text is exactly one statement.
    Statement st = db.prepare(sql);
    // The engine counts BEGIN, COMMIT and ATTACH as read-only too: a query returns columns.
    if (!st.isReadOnly() || st.columnCount() == 0)
        throw DbError(QStringLiteral("数据集只能由查询语句打开。"));
    st.bindAll(params);
    return st;
}

}  // namespace

void RecordSet::load(Database& db, const QString& sql, const QVariantList& params, bool needReadOnly, int firstRows)
{
    Q_UNUSED(needReadOnly);  // every set is opened by a query
    Statement st = PrepareQuery(db, sql, params);

    // Everything is read into locals first: a failure leaves the set as it was.
    ResultColumns columns = ColumnsOf(st);
    // A column is writable only when the set has a table and that table has a column of the same
    // name, in any case. Computed or renamed result columns stay read-only.
    std::vector<bool> writable(columns.fields.size(), false);
    if (!table_.isEmpty()) {
        if (columns.rowId < 0)
            throw DbError(QStringLiteral("可修改的数据集必须查询 rowid AS __rowid。"));
        QSet<QString> names;
        for (const QString& name : db.columnNames(table_))
            names.insert(name.toLower());
        for (size_t f = 0; f < columns.fields.size(); ++f)
            writable[f] = names.contains(columns.fields[f].toLower());
    }
    std::vector<Row> rows;
    std::shared_ptr<CompactRows> compact;
    // With compactLoading_, rows go into a CompactRows store instead of Row objects, and rows_
    // stays empty until expand().
    if (compactLoading_)
        compact = std::make_shared<CompactRows>(int(columns.fields.size()), columns.rowId >= 0);
    std::vector<RecentTexts> texts(columns.source.size());
    // Serials continue from the set's counter, so rows of different loads never share one.
    const quint64 firstSerial = nextSerial_;
    quint64 serial = firstSerial;
    bool more = false;
    for (;;) {
        // firstRows below 0 reads everything. Otherwise the loop stops after that many rows;
        // firstRows 200 stops once serial - firstSerial reaches 200.
        if (firstRows >= 0 && int(serial - firstSerial) >= firstRows) {
            more = true;  // the rest is read by fetchMore()
            break;
        }
        if (!st.step())
            break;
        if (compact) {
            compact->appendRow(st, columns.source, columns.rowId);
            ++serial;
        } else {
            rows.push_back(readRow(st, columns.rowId, columns.source, serial++, texts));
        }
    }

    // The old rows are replaced only now, after every row was read; install emits aboutToReset
    // itself.
    install(std::move(columns.fields), std::move(columns.declared), std::move(writable), std::move(rows),
            std::move(compact), firstSerial, sql, params);
    nextSerial_ = serial;
    if (more) {
        // The statement is kept only when rows remain, together with its column map, rowid column
        // and text tables, so that fetchMore continues the same read the same way.
        pending_ = std::make_unique<Statement>(std::move(st));
        pendingColumns_ = columns.source;
        pendingRowId_ = columns.rowId;
        pendingTexts_ = std::move(texts);
    }
    emit resetDone();
    emit currentRowChanged(current_);
}

void RecordSet::install(std::vector<QString> fields, std::vector<QString> declared, std::vector<bool> writable,
                        std::vector<Row> rows, std::shared_ptr<CompactRows> compact, quint64 firstSerial,
                        const QString& sql, const QVariantList& params)
{
    emit aboutToReset();
    resetState();
    fields_ = std::move(fields);
    declared_ = std::move(declared);
    writable_ = std::move(writable);
    rows_ = std::move(rows);
    compact_ = std::move(compact);
    // The serial of the compact store's first row: expand() gives stored row i the serial
    // compactSerial_ + i.
    compactSerial_ = firstSerial;
    nextSerial_ = firstSerial + quint64(storedRows());
    sql_ = sql;
    params_ = params;
    open_ = true;
    ++generation_;
    // Computed after rows_ and compact_ are in place, since an undeclared column is judged by its
    // values.
    numeric_.assign(fields_.size(), false);
    for (int f = 0; f < fieldCount(); ++f)
        numeric_[f] = computeNumeric(f);
    visible_.clear();
    for (int i = 0; i < storedRows(); ++i)
        if (accepts(i))
            visible_.push_back(i);
    current_ = visible_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visible_.empty();
}

namespace {

// A read with a time limit: the engine asks every few hundred of its steps.
struct Deadline {
    QElapsedTimer clock;
    qint64 ms = 0;
    bool passed = false;
    static int check(void* self)
    {
        auto* d = static_cast<Deadline*>(self);
        // Once passed, it stays true, so the handler keeps returning 1, and the engine interrupts
        // the running statement. step then throws DbError, which readQuery treats as the end of
        // the rows.
        d->passed = d->passed || d->clock.elapsed() >= d->ms;
        return d->passed ? 1 : 0;
    }
};

class DeadlineGuard {
public:
    // A limit of 0 or less installs no handler, and the destructor then removes nothing.
    DeadlineGuard(Database& db, Deadline* d) : db_(d->ms > 0 ? &db : nullptr)
    {
        if (db_) {
            d->clock.start();
            // The engine calls check once per 200 of its virtual-machine steps.
            sqlite3_progress_handler(db_->handle(), 200, &Deadline::check, d);
        }
    }
    ~DeadlineGuard()
    {
        if (db_)
            sqlite3_progress_handler(db_->handle(), 0, nullptr, nullptr);
    }
    DeadlineGuard(const DeadlineGuard&) = delete;
    DeadlineGuard& operator=(const DeadlineGuard&) = delete;

private:
    Database* db_;
};

}  // namespace

// Reads a whole query into a CompactRows store and touches no member of the set. every, firstRows,
// firstScreen and withinMs shape how it ends; openReadRows installs the result.
RecordSet::ReadRows RecordSet::readQuery(Database& db, const QString& sql, const QVariantList& params,
                                         const std::function<bool(int rows)>& every, int firstRows,
                                         const std::function<void(ReadRows)>& firstScreen, int withinMs,
                                         std::shared_ptr<CompactRows> into)
{
    Deadline deadline;
    deadline.ms = withinMs;
    // The guard is declared before the statement, so it outlives it: the handler is removed only
    // after st is destroyed.
    DeadlineGuard guard(db, &deadline);
    Statement st = PrepareQuery(db, sql, params);
    const ResultColumns columns = ColumnsOf(st);
    ReadRows read;
    read.sql = sql;
    read.params = params;
    for (size_t f = 0; f < columns.fields.size(); ++f) {
        read.fields << columns.fields[f];
        read.declaredTypes << columns.declared[f];
    }
    const int width = int(columns.fields.size());
    // into lets a caller hand in a store to append to; otherwise a fresh one of the result's width
    // is made.
    read.rows = into ? std::move(into) : std::make_shared<CompactRows>(width, columns.rowId >= 0);
    // The first screen's rows go into a store of their own as well, handed out once.
    std::shared_ptr<CompactRows> first;
    if (firstScreen)
        first = std::make_shared<CompactRows>(width, columns.rowId >= 0);
    // Hands out a copy of the result so far that carries the separate first-screen store, then
    // forgets that store. Every call is guarded by `if (first)`, so firstScreen runs at most once.
    auto handFirst = [&] {
        ReadRows screen = read;
        screen.rows = std::move(first);
        first.reset();
        firstScreen(std::move(screen));
    };
    int count = 0;
    for (;;) {
        try {
            if (!st.step()) {
                read.complete = true;
                break;
            }
        } catch (const DbError&) {
            // read.complete stays false on both early ends, so a caller can tell a result that was
            // cut off from a full one.
            if (deadline.passed)
                break;  // the time was up: the rows so far
            if (every && !every(count))
                break;  // the caller's stop broke the statement off: the rows so far
            throw;
        }
        read.rows->appendRow(st, columns.source, columns.rowId);
        ++count;
        if (first) {
            first->appendRow(st, columns.source, columns.rowId);
            // With firstRows 50, the first screen goes out right after row 50 is read; later rows
            // go only into read.rows.
            if (count >= firstRows)
                handFirst();
        }
        // every is asked once every 1000 rows; returning false stops the read and keeps the rows
        // so far.
        if (every && count % 1000 == 0 && !every(count))
            break;
    }
    // A result shorter than firstRows still hands out its rows as the first screen once the loop
    // ends.
    if (first)
        handFirst();
    return read;
}

// Installs a readQuery result as a read-only compact set. A result without a store gets an empty
// one of the right width. Serials start at nextSerial_.
void RecordSet::openReadRows(ReadRows rows)
{
    std::vector<QString> fields(rows.fields.begin(), rows.fields.end());
    std::vector<QString> declared(rows.declaredTypes.begin(), rows.declaredTypes.end());
    std::vector<bool> writable(fields.size(), false);
    if (!rows.rows)
        rows.rows = std::make_shared<CompactRows>(int(fields.size()));
    table_.clear();
    install(std::move(fields), std::move(declared), std::move(writable), {}, std::move(rows.rows), nextSerial_,
            rows.sql, rows.params);
    emit resetDone();
    emit currentRowChanged(current_);
}

// at is a stored position, not a view row. Compact rows are rebuilt as a list cell by cell.
QVariantList RecordSet::valuesAt(int at) const
{
    if (!compact_)
        return rows_[size_t(at)].values;
    QVariantList values;
    values.reserve(fieldCount());
    for (int f = 0; f < fieldCount(); ++f)
        values.append(compact_->value(at, f));
    return values;
}

bool RecordSet::accepts(int at) const
{
    if (!filter_)
        return true;
    // With a contains filter over compact rows, each listed field is tested in the store directly,
    // and one match accepts the row. Otherwise the filter function gets the row's values.
    if (compact_ && contains_) {
        for (int f : contains_->fields)
            if (contains_->test(*compact_, at, f))
                return true;
        return false;
    }
    return filter_(valuesAt(at));
}

// Turns compact storage into Row objects before any edit. Each row keeps its serial
// (compactSerial_ + i) and rowid, so views and lookups by serial still match. Once expanded, the
// set stays in Row form.
void RecordSet::expand()
{
    if (!compact_)
        return;
    const std::shared_ptr<CompactRows> c = std::move(compact_);
    compact_.reset();
    std::vector<Row> rows;
    rows.reserve(size_t(c->rowCount()));
    for (int i = 0; i < c->rowCount(); ++i) {
        Row r;
        r.serial = compactSerial_ + quint64(i);
        r.rowid = c->rowId(i);
        r.values.reserve(fieldCount());
        for (int f = 0; f < fieldCount(); ++f)
            r.values.append(c->value(i, f));
        r.original = r.values;
        rows.push_back(std::move(r));
    }
    rows_ = std::move(rows);
}

// ---------------------------------------------------------------- fields

QStringList RecordSet::fieldNames() const
{
    QStringList names;
    for (const QString& f : fields_)
        names << f;
    return names;
}

QString RecordSet::fieldName(int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    return fields_[field];
}

int RecordSet::fieldIndex(const QString& name) const
{
    // Case-blind; the first match wins.
    for (int f = 0; f < fieldCount(); ++f)
        if (fields_[f].compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

QString RecordSet::declaredType(int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    return declared_[field];
}

bool RecordSet::isNumericField(int field) const
{
    if (field < 0 || field >= fieldCount())
        return false;
    return numeric_[field];
}

bool RecordSet::computeNumeric(int field) const
{
    // A declared type decides by its name: VARCHAR(20) and DATETIME count as text, while INTEGER,
    // REAL and DECIMAL(10,2) count as numeric. Without one, the stored values decide, and a column
    // holding only nulls is not numeric.
    const QString type = declared_[field].toUpper();
    if (!type.isEmpty()) {
        // SQLite's affinity rules: text and blob by name, numeric otherwise.
        return !(type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
                 type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("BLOB")) ||
                 type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")));
    }
    if (compact_)
        return compact_->holdsNumbers(field);
    for (const Row& r : rows_) {
        const QVariant& v = r.values[field];
        if (v.isValid() && !v.isNull())
            return IsNumberValue(v);
    }
    return false;
}

int RecordSet::addField(const QString& name)
{
    // A blank name, a name already in use (in any case) or the rowid alias throws before anything
    // changes.
    if (name.trimmed().isEmpty() || fieldIndex(name) >= 0 || name.compare(kRowIdColumn, Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("字段名无效或重复：") + name);
    emit aboutToReset();
    fields_.push_back(name);
    declared_.push_back(QString());
    writable_.push_back(false);
    numeric_.push_back(false);
    if (compact_)
        compact_->appendNullColumn();
    // Rows awaiting their DELETE widen too, so every row keeps one value per field. The new column
    // is untyped and unwritable, so it never reaches the table.
    for (Row& r : rows_) {
        r.values.append(QVariant());
        r.original.append(QVariant());
    }
    for (Row& r : deleted_) {
        r.values.append(QVariant());
        r.original.append(QVariant());
    }
    emit resetDone();
    return fieldCount() - 1;
}

int RecordSet::checkedField(const QString& name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("字段不存在：") + name);
    return f;
}

// ---------------------------------------------------------------- rows and values

int RecordSet::internalRow(int row) const
{
    // Maps a view row to its stored position. An out-of-range row throws instead of returning -1,
    // so every method taking a row checks it here.
    if (row < 0 || row >= rowCount())
        throw DbError(QStringLiteral("记录行号超出范围：%1").arg(row));
    return visible_[row];
}

qint64 RecordSet::rowId(int row) const
{
    const int at = internalRow(row);
    return compact_ ? compact_->rowId(at) : rows_[at].rowid;
}

bool RecordSet::isNewRow(int row) const
{
    // A row gets a rowid only from its load or when commitPlan records its insert.
    return rowId(row) == 0;
}

bool RecordSet::isModifiedRow(int row) const
{
    const int at = internalRow(row);
    // Compact rows have never been edited. New rows are not counted here; isNewRow reports them.
    if (compact_)
        return false;
    const Row& r = rows_[at];
    return r.rowid != 0 && rowModified(r);
}

bool RecordSet::rowModified(const Row& r) const
{
    // Only writable columns count, so edits to computed or added fields never make a row pending.
    for (int f = 0; f < fieldCount(); ++f)
        if (isWritable(f) && !sameValue(r.values[f], r.original[f]))
            return true;
    return false;
}

QVariant RecordSet::value(int row, int field) const
{
    const int at = internalRow(row);
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("字段序号超出范围：%1").arg(field));
    return cell(at, field);
}

QVariant RecordSet::value(int row, const QString& name) const
{
    return value(row, checkedField(name));
}

QVariantList RecordSet::rowValues(int row) const
{
    return valuesAt(internalRow(row));
}

bool RecordSet::isNull(int row, int field) const
{
    const QVariant v = value(row, field);
    return !v.isValid() || v.isNull();
}

bool RecordSet::setValue(int row, int field, const QVariant& value)
{
    const int at = internalRow(row);
    // Edits are kept only on Row objects, so compact storage is expanded before the row is
    // touched.
    expand();
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("字段序号超出范围：%1").arg(field));
    // An equal value records no edit, asks no hook and emits nothing, but takes the new value's
    // type; writing 5 as qlonglong over an int 5 just replaces it.
    if (sameValue(rows_[at].values[field], value)) {
        if (rows_[at].values[field].typeId() != value.typeId())
            rows_[at].values[field] = (value.isValid() && value.isNull()) ? QVariant() : value;
        return true;
    }
    if (rows_[at].state == RowState::Browse) {
        // The first change to a browsed row asks beforeEdit_, then saves the row's values in
        // before, which cancelRow restores.
        if (beforeEdit_ && !beforeEdit_(row))
            return false;
        // The row is looked up again after the hook runs, since the hook has had control over the
        // set.
        Row& r = rows_[internalRow(row)];
        r.state = RowState::Edit;
        r.before = r.values;
    }
    Row& r = rows_[internalRow(row)];
    // touched marks a new row as typed into; post drops a new row that is still untouched.
    if (r.state == RowState::Insert)
        r.touched = true;
    // A null of any type is stored as an invalid QVariant, so every NULL cell looks alike.
    r.values[field] = (value.isValid() && value.isNull()) ? QVariant() : value;
    emit valueChanged(row, field);
    return true;
}

bool RecordSet::setValue(int row, const QString& name, const QVariant& value)
{
    return setValue(row, checkedField(name), value);
}

QVariant RecordSet::value(const QString& name) const
{
    if (current_ < 0 || current_ >= rowCount())
        throw DbError(QStringLiteral("没有当前记录。"));
    return value(current_, name);
}

bool RecordSet::setValue(const QString& name, const QVariant& value)
{
    if (current_ < 0 || current_ >= rowCount())
        throw DbError(QStringLiteral("没有当前记录。"));
    return setValue(current_, name, value);
}

void RecordSet::setTextCheck(const QString& field, TextCheck check)
{
    // Checks are keyed by lower-case field name, so one set for "Code" applies to "CODE". An empty
    // check removes the field's check.
    if (check)
        textChecks_.insert(field.toLower(), std::move(check));
    else
        textChecks_.remove(field.toLower());
}

bool RecordSet::acceptsText(int row, int field, const QString& text) const
{
    const auto it = textChecks_.constFind(fieldName(field).toLower());
    return it == textChecks_.constEnd() || it.value()(row, text);
}

// A text field takes the text as typed. In a numeric field, blank becomes NULL, an INT column
// takes a whole number, and anything else must parse as a C-locale double. " 12 " in an INT column
// gives 12, "12.5" there gives 12.5, and 1e15 is refused.
bool RecordSet::typedTextValue(const QString& text, bool numeric, bool integer, QVariant& out)
{
    if (!numeric) {
        out = text;
        return true;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        out = QVariant();
        return true;
    }
    bool ok = false;
    const qlonglong whole = trimmed.toLongLong(&ok);
    if (ok && integer) {
        out = whole;
        return true;
    }
    const double d = QLocale::c().toDouble(trimmed, &ok);
    // Past what an exact amount holds (about 9.2e14) no sum or total could be formed.
    if (!ok || !std::isfinite(d) || std::fabs(d) >= 9.2e14)
        return false;
    out = d;
    return true;
}

bool RecordSet::setText(int row, int field, const QString& text)
{
    // Called for its range check alone, so a bad row throws before any text check runs.
    internalRow(row);
    if (!acceptsText(row, field, text))
        return false;
    QVariant v;
    if (!typedTextValue(text, isNumericField(field),
                        declaredType(field).contains(QLatin1String("INT"), Qt::CaseInsensitive), v))
        return false;
    return setValue(row, field, v);
}

bool RecordSet::setText(int row, const QString& name, const QString& text)
{
    return setText(row, checkedField(name), text);
}

// ---------------------------------------------------------------- row states

RecordSet::RowState RecordSet::rowState() const
{
    // No current row reads as Browse.
    if (current_ < 0 || current_ >= rowCount())
        return RowState::Browse;
    return stateAt(visible_[current_]);
}

RecordSet::RowState RecordSet::rowState(int row) const
{
    return stateAt(internalRow(row));
}

bool RecordSet::isRowTouched() const
{
    if (current_ < 0 || current_ >= rowCount() || compact_)
        return false;
    const Row& r = rows_[visible_[current_]];
    return r.state == RowState::Insert && r.touched;
}

int RecordSet::rowOfSerial(quint64 serial) const
{
    // Searches visible rows only; -1 when the row is filtered out or gone.
    for (int row = 0; row < rowCount(); ++row)
        if (serialAt(visible_[row]) == serial)
            return row;
    return -1;
}

// Rows changed by code while another row was current have no cursor that leaves
// them: their edit ends with the current row's.
void RecordSet::endStrayEdits()
{
    if (compact_)
        return;  // no row has been changed
    const quint64 currentSerial = (current_ >= 0 && current_ < rowCount()) ? rows_[visible_[current_]].serial : 0;
    for (Row& r : rows_) {
        if (r.serial == currentSerial || r.state != RowState::Edit)
            continue;
        // A stray row loses its before copy, so cancelRow can no longer restore it. Its values
        // still differ from original and still go out with the next applyUpdates.
        r.state = RowState::Browse;
        r.before.clear();
    }
}

// Ends the current row's edit without writing to the database. posting_ makes a post called from
// inside beforePost_ return at once.
bool RecordSet::post()
{
    if (posting_)
        return true;
    // Emitted before any state check, even for a compact set or when no row is current.
    emit aboutToPost();
    if (compact_)
        return true;  // no row has been changed
    if (current_ < 0 || current_ >= rowCount()) {
        endStrayEdits();
        return true;
    }
    {
        Row& r = rows_[visible_[current_]];
        if (r.state == RowState::Browse) {
            endStrayEdits();
            return true;
        }
        // Leaving a new row nobody typed into drops it.
        if (r.state == RowState::Insert && !r.touched && r.rowid == 0) {
            cancelRow();
            endStrayEdits();
            return true;
        }
    }
    // The row is remembered by serial because beforePost_ may add, delete or filter rows;
    // afterwards it is looked up again and may be gone.
    const quint64 serial = rows_[visible_[current_]].serial;
    bool ok = true;
    if (beforePost_) {
        posting_ = true;
        try {
            ok = beforePost_(current_);
        } catch (...) {
            posting_ = false;
            throw;
        }
        posting_ = false;
    }
    // A refusal leaves the row in its Edit or Insert state, and the cursor stays on it.
    if (!ok)
        return false;
    const int row = rowOfSerial(serial);
    if (row >= 0) {
        Row& r = rows_[visible_[row]];
        r.state = RowState::Browse;
        r.touched = false;
        r.before.clear();
    }
    endStrayEdits();
    if (row >= 0 && afterPost_)
        afterPost_(row);
    return true;
}

void RecordSet::cancelRow()
{
    if (current_ < 0 || current_ >= rowCount() || compact_)
        return;
    Row& r = rows_[visible_[current_]];
    // A new unsaved row is removed. While an earlier save awaits its commit, a new row is kept
    // instead, with only its state reset.
    if (r.state == RowState::Insert && r.rowid == 0 && !applyInFlight_) {
        const int row = current_;
        removeVisibleRow(row, false);
        // Cancelling a new row at 3 of 5 leaves 4 rows with row 2 current; cancelling at row 0
        // leaves row 0 current.
        const int next = rowCount() == 0 ? -1 : std::clamp(row - 1, 0, rowCount() - 1);
        current_ = next;
        emit currentRowChanged(current_);
        return;
    }
    if (r.state == RowState::Edit) {
        const QVariantList before = r.before;
        const int row = current_;
        // Only cells that differ from the saved copy are restored and signalled.
        for (int f = 0; f < fieldCount() && f < before.size(); ++f) {
            if (sameValue(r.values[f], before[f]))
                continue;
            r.values[f] = before[f];
            emit valueChanged(row, f);
        }
    }
    Row& again = rows_[visible_[current_]];
    again.state = RowState::Browse;
    again.touched = false;
    again.before.clear();
}

// ---------------------------------------------------------------- navigation

bool RecordSet::setCurrentRow(int row)
{
    // Clamps the target into range and posts the row being left. When the post is refused, the
    // cursor stays and false is returned.
    if (reshaping_)
        return true;  // the set places its cursor itself once the rows are in place
    if (visible_.empty())
        row = -1;
    else
        row = std::clamp(row, 0, rowCount() - 1);
    if (row != current_ && current_ >= 0 && current_ < rowCount()) {
        const quint64 target = row >= 0 ? serialAt(visible_[row]) : 0;
        if (!post())
            return false;
        // Leaving may have dropped an untouched new row: find the target again.
        const int again = rowOfSerial(target);
        // If the target row is gone, the same position is clamped again.
        row = again >= 0 ? again : (visible_.empty() ? -1 : std::clamp(row, 0, rowCount() - 1));
    }
    // Any successful move clears both flags; first() and last() set them afterwards.
    bof_ = eof_ = false;
    if (row != current_) {
        current_ = row;
        emit currentRowChanged(current_);
    }
    return true;
}

void RecordSet::first()
{
    // The flags change only when the move succeeded.
    if (!setCurrentRow(0))
        return;
    bof_ = true;
    eof_ = visible_.empty();
}

void RecordSet::last()
{
    if (!setCurrentRow(rowCount() - 1))
        return;
    bof_ = visible_.empty();
    eof_ = true;
}

void RecordSet::next()
{
    // On the last row, next sets eof_ and leaves the cursor where it is.
    if (visible_.empty() || current_ >= rowCount() - 1) {
        eof_ = true;
        return;
    }
    setCurrentRow(current_ + 1);
}

void RecordSet::prior()
{
    if (visible_.empty() || current_ <= 0) {
        bof_ = true;
        return;
    }
    setCurrentRow(current_ - 1);
}

int RecordSet::find(const QString& name, const QVariant& value) const
{
    const int f = checkedField(name);
    // Searches visible rows from the top with matches(), so case and number types are ignored.
    for (int row = 0; row < rowCount(); ++row)
        if (matches(cell(visible_[row], f), value))
            return row;
    return -1;
}

bool RecordSet::locate(const QString& name, const QVariant& value)
{
    const int row = find(name, value);
    if (row < 0)
        return false;
    return setCurrentRow(row);
}

// ---------------------------------------------------------------- cached changes

RecordSet::Row RecordSet::makeRow()
{
    Row r;
    // Every new row takes the next serial, so serials keep rising and cancelUpdates can restore
    // load order by them.
    r.serial = nextSerial_++;
    for (int f = 0; f < fieldCount(); ++f) {
        r.values.append(QVariant());
        r.original.append(QVariant());
    }
    return r;
}

int RecordSet::append()
{
    return insertRow(rowCount());
}

int RecordSet::insertRow(int row)
{
    if (!open_)
        throw DbError(QStringLiteral("数据集尚未打开。"));
    // Judged before post(), because post may drop an untouched new row and shrink the count. With
    // 5 rows, inserting at 5 still appends after a drop leaves 4.
    const bool atEnd = row >= rowCount();
    if (!post())
        return -1;
    expand();
    if (beforeInsert_ && !beforeInsert_())
        return -1;
    row = atEnd ? rowCount() : std::clamp(row, 0, rowCount());
    // A row inserted mid-view goes before the stored row it displaces. An appended row goes after
    // every stored row, hidden ones included.
    const int at = row < rowCount() ? visible_[row] : int(rows_.size());
    const bool wasReshaping = reshaping_;
    reshaping_ = true;
    emit rowsAboutToBeInserted(row, row);
    Row fresh = makeRow();
    fresh.state = RowState::Insert;
    rows_.insert(rows_.begin() + at, std::move(fresh));
    // Stored positions at or after the new row shift up by one, so the view keeps pointing at the
    // same rows.
    for (int& i : visible_)
        if (i >= at)
            ++i;
    visible_.insert(visible_.begin() + row, at);
    emit rowsInserted(row, row);
    reshaping_ = wasReshaping;
    current_ = -2;  // force the signal
    setCurrentRow(row);
    if (afterInsert_)
        afterInsert_(row);
    return row;
}

// Takes a row out of both rows_ and the view and shifts later stored positions down. With
// keepForDelete, the row is kept in deleted_ for applyUpdates.
void RecordSet::removeVisibleRow(int row, bool keepForDelete)
{
    const int at = internalRow(row);
    // Views move their cursor while the row goes: that is no leaving of a row.
    const bool wasReshaping = reshaping_;
    reshaping_ = true;
    emit rowsAboutToBeRemoved(row, row);
    Row r = std::move(rows_[at]);
    rows_.erase(rows_.begin() + at);
    visible_.erase(visible_.begin() + row);
    for (int& i : visible_)
        if (i > at)
            --i;
    // A row never written needs no DELETE, unless a write of it is awaiting its commit.
    if (keepForDelete && (r.rowid != 0 || applyInFlight_))
        deleted_.push_back(std::move(r));
    emit rowsRemoved(row, row);
    reshaping_ = wasReshaping;
}

bool RecordSet::deleteRow(int row)
{
    const int at = internalRow(row);
    expand();
    // Deleting the new row being typed is dropping it.
    if (row == current_ && rows_[at].state == RowState::Insert && rows_[at].rowid == 0 && !applyInFlight_) {
        cancelRow();
        return true;
    }
    if (beforeDelete_ && !beforeDelete_(row))
        return false;
    removeVisibleRow(row, true);
    // The cursor stays on its row when an earlier one goes and slides up when the last row goes.
    // Deleting row 2 with current 4 makes current 3; deleting the last of 3 rows while on it makes
    // current 1.
    const int previous = current_;
    if (current_ > row)
        current_ = current_ - 1;
    if (current_ >= rowCount())
        current_ = rowCount() - 1;
    if (current_ != previous || previous == row)
        emit currentRowChanged(current_);
    return true;
}

bool RecordSet::deleteCurrent()
{
    if (current_ < 0 || current_ >= rowCount())
        throw DbError(QStringLiteral("没有当前记录。"));
    return deleteRow(current_);
}

bool RecordSet::hasPendingUpdates() const
{
    // A row without a rowid counts even when untouched, as does any edit to a writable column.
    for (const Row& r : deleted_)
        if (r.rowid != 0)
            return true;
    for (const Row& r : rows_)
        if (r.rowid == 0 || rowModified(r))
            return true;
    return false;
}

void RecordSet::applyUpdates(Database& db)
{
    emit aboutToPost();
    if (!open_ || !hasPendingUpdates())
        return;
    if (!isUpdatable())
        throw DbError(QStringLiteral("数据集只读，修改无法保存。"));
    // A second save is refused until the first one's transaction ends, because rows are marked as
    // saved only on commit.
    if (applyInFlight_)
        throw DbError(QStringLiteral("上一次保存的修改尚未提交。"));

    auto plan = std::make_shared<Plan>();
    plan->generation = generation_;
    const QString table = Database::quoteIdentifier(table_);
    // t may be nested inside a caller's transaction; then these writes become final only when the
    // outermost one commits.
    Transaction t(db);

    // Deletes first, so that a row can be deleted and its code used again in one save.
    for (const Row& r : deleted_) {
        if (r.rowid == 0)
            continue;
        db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ?"), {r.rowid});
        plan->deleted.push_back(r.serial);
    }

    // Updates write only the columns that differ from what was read.
    for (const Row& r : rows_) {
        if (r.rowid == 0)
            continue;
        Plan::Updated u{r.serial, {}, {}};
        QStringList sets;
        QVariantList params;
        for (int f = 0; f < fieldCount(); ++f) {
            if (!isWritable(f) || sameValue(r.values[f], r.original[f]))
                continue;
            u.fields.push_back(f);
            sets << Database::quoteIdentifier(fields_[f]) + QStringLiteral(" = ?");
            params << r.values[f];
        }
        if (u.fields.empty())
            continue;
        params << r.rowid;
        const int changed =
            db.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE rowid = ?"),
                    params);
        // An UPDATE by rowid that changes no row means the row is gone. The throw leaves t
        // uncommitted, so the whole save rolls back.
        if (changed != 1)
            throw DbError(QStringLiteral("要修改的记录已不存在，可能已被其他用户删除。"));
        u.written = r.values;
        plan->updated.push_back(std::move(u));
    }

    // Inserts name only the columns that hold a value: the others take the table's defaults.
    for (const Row& r : rows_) {
        if (r.rowid != 0)
            continue;
        QStringList columns;
        QStringList marks;
        QVariantList params;
        for (int f = 0; f < fieldCount(); ++f) {
            if (!isWritable(f) || !r.values[f].isValid() || r.values[f].isNull())
                continue;
            columns << Database::quoteIdentifier(fields_[f]);
            marks << QStringLiteral("?");
            params << r.values[f];
        }
        if (columns.isEmpty())
            db.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES"));
        else
            db.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                    params);
        // refreshed starts as the written values and takes what the table holds for each writable
        // column, such as a default the INSERT left out. If the row cannot be read back, it keeps
        // the written values.
        Plan::Inserted ins{r.serial, db.lastInsertRowId(), r.values, r.values};
        Statement st = db.prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE rowid = ?"));
        st.bind(1, ins.rowid);
        if (st.step()) {
            for (int f = 0; f < fieldCount(); ++f) {
                if (!isWritable(f))
                    continue;
                const int c = st.columnIndex(fields_[f]);
                if (c >= 0)
                    ins.refreshed[f] = st.value(c);
            }
        }
        plan->inserted.push_back(std::move(ins));
    }

    // applyInFlight_ stays set until one of the two callbacks runs. Both check alive first, so
    // they do nothing once the set is destroyed.
    std::weak_ptr<bool> alive = alive_;
    applyInFlight_ = true;
    db.afterRollback([this, alive] {
        if (alive.lock())
            applyInFlight_ = false;
    });
    db.afterCommit([this, alive, plan] {
        if (alive.lock())
            commitPlan(*plan);
    });
    t.commit();
}

void RecordSet::commitPlan(const Plan& plan)
{
    applyInFlight_ = false;
    if (plan.generation != generation_)
        return;  // the rows were read again meanwhile: they already show the table

    // Rows are found by serial, since positions may have shifted since the save. deleted_ is
    // included, so a row deleted after it was saved still gets its rowid.
    QHash<quint64, Row*> bySerial;
    for (Row& r : rows_)
        bySerial.insert(r.serial, &r);
    for (Row& r : deleted_)
        bySerial.insert(r.serial, &r);

    const QSet<quint64> gone(plan.deleted.begin(), plan.deleted.end());
    for (const auto& u : plan.updated) {
        Row* r = bySerial.value(u.serial);
        if (!r)
            continue;
        // original takes the written values, so these fields count as unchanged unless they were
        // edited again after the save.
        for (int f : u.fields)
            r->original[f] = u.written[f];
    }
    std::vector<std::pair<quint64, int>> refreshedFields;
    for (const auto& ins : plan.inserted) {
        Row* r = bySerial.value(ins.serial);
        if (!r)
            continue;
        r->rowid = ins.rowid;
        for (int f = 0; f < fieldCount(); ++f) {
            if (!isWritable(f))
                continue;
            // A value edited again after the write stays pending; the others show the table.
            if (sameValue(r->values[f], ins.written[f]) && !sameValue(r->values[f], ins.refreshed[f])) {
                r->values[f] = ins.refreshed[f];
                refreshedFields.emplace_back(r->serial, f);
            }
            r->original[f] = ins.refreshed[f];
        }
    }
    // Rows whose DELETE ran and rows never saved leave deleted_. A row saved by this plan and
    // deleted afterwards now has a rowid and stays for the next save.
    std::erase_if(deleted_, [&gone](const Row& r) { return r.rowid == 0 || gone.contains(r.serial); });

    // valueChanged is emitted only after all bookkeeping, so handlers see consistent rows.
    for (const auto& [serial, f] : refreshedFields) {
        for (int row = 0; row < rowCount(); ++row)
            if (rows_[visible_[row]].serial == serial)
                emit valueChanged(row, f);
    }
    emit updatesApplied();
}

// Throws away every cached change: new rows go, deleted saved rows come back, and each row's
// values return to original. The current row is kept when it survives.
void RecordSet::cancelUpdates()
{
    emit aboutToReset();
    const quint64 currentSerial = (current_ >= 0 && current_ < rowCount()) ? serialAt(visible_[current_]) : 0;
    if (compact_) {  // nothing was changed
        filterRows(currentSerial);
        bof_ = eof_ = visible_.empty();
        emit resetDone();
        emit currentRowChanged(current_);
        return;
    }
    std::erase_if(rows_, [](const Row& r) { return r.rowid == 0; });
    for (Row& r : deleted_)
        if (r.rowid != 0)
            rows_.push_back(std::move(r));
    deleted_.clear();
    for (Row& r : rows_) {
        r.values = r.original;
        r.state = RowState::Browse;
        r.touched = false;
        r.before.clear();
    }
    // Loaded rows carry rising serials: sorting puts deleted rows back in their place.
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.serial < b.serial; });
    filterRows(currentSerial);
    bof_ = eof_ = visible_.empty();
    emit resetDone();
    emit currentRowChanged(current_);
}

// ---------------------------------------------------------------- filter and sums

void RecordSet::setFilter(std::function<bool(const QVariantList& values)> accept)
{
    // The filter posts the current row first (through rebuildVisible), and it hides only rows in
    // Browse state.
    contains_.reset();
    filter_ = std::move(accept);
    rebuildVisible();
}

void RecordSet::clearFilter()
{
    filter_ = nullptr;
    contains_.reset();
    rebuildVisible();
}

void RecordSet::refreshFilter()
{
    rebuildVisible();
}

void RecordSet::setContainsFilter(const QStringList& fields, const QString& text)
{
    if (text.isEmpty()) {
        clearFilter();
        return;
    }
    std::vector<int> indices;
    // Unknown field names throw before the filter changes.
    for (const QString& name : fields)
        indices.push_back(checkedField(name));
    // Numbers are matched as their text, so 12.5 matches "2.5".
    filter_ = [indices, text](const QVariantList& values) {
        for (int f : indices)
            if (values[f].toString().contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // The same test on compact rows, without a value per cell.
    contains_ = std::make_shared<Contains>(Contains{indices, CompactRows::ContainsTest(text)});
    rebuildVisible();
}

void RecordSet::filterRows(quint64 currentSerial)
{
    visible_.clear();
    int keep = -1;
    for (int i = 0; i < storedRows(); ++i) {
        // Rows being edited or inserted stay visible even when the filter rejects them.
        if (filter_ && stateAt(i) == RowState::Browse && !accepts(i))
            continue;
        if (serialAt(i) == currentSerial)
            keep = int(visible_.size());
        visible_.push_back(i);
    }
    // The current row stays where it was when the filter keeps it.
    current_ = visible_.empty() ? -1 : std::max(keep, 0);
}

void RecordSet::rebuildVisible()
{
    // The current row is posted before the view is rebuilt.
    post();
    emit aboutToReset();
    const quint64 currentSerial = (current_ >= 0 && current_ < rowCount()) ? serialAt(visible_[current_]) : 0;
    // The view is rebuilt from scratch, keeping the current row when it is still visible and
    // otherwise falling back to row 0.
    filterRows(currentSerial);
    bof_ = true;
    eof_ = visible_.empty();
    emit resetDone();
    emit currentRowChanged(current_);
}

Decimal RecordSet::sum(const QString& name) const
{
    return sum(checkedField(name));
}

Decimal RecordSet::sum(int field) const
{
    // Sums only visible rows. Nulls are skipped, numbers add exactly as Decimal, text cells add
    // when Decimal::parse reads them, and other values are skipped.
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("字段序号超出范围：%1").arg(field));
    Decimal total;
    // A compact store sums the visible rows itself.
    if (compact_)
        return compact_->sum(visible_, field);
    for (int i : visible_) {
        const QVariant& v = rows_[i].values[field];
        if (!v.isValid() || v.isNull())
            continue;
        if (IsNumberValue(v)) {
            total += Decimal::fromVariant(v);
        } else if (const auto d = Decimal::parse(v.toString())) {
            total += *d;
        }
    }
    return total;
}

}  // namespace zq

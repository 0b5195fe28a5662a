#pragma once
// A cached set of rows read by one prepared SELECT, the way the windows work on
// their grids: navigate, edit, insert and delete in memory, then write every
// pending change in one batch (only the changed columns, rows found by rowid).
//
// Row numbers in this interface count the rows the filter lets through (all rows
// when no filter is set), in load order with appended rows at the end.
//
// Row events (for windows with or without a grid). The current row has an edit
// state, as a dataset cursor has:
//   Browse  nothing typed since the row became current;
//   Insert  appended and not yet left;
//   Edit    a loaded (or already left) row changed since it became current.
// A row is left by moving to another row (setCurrentRow, first/next/..., locate),
// by append/insertRow, by a filter change, or by post(). Leaving posts the row:
// an Insert row that no field was ever set in (not even by the after-insert
// defaults) is dropped; otherwise the before-post hook runs and may refuse, in
// which case the row stays current and in its state (the move does not happen).
// cancelRow() (Esc) drops the current row's edit: an Insert row goes away, an
// Edit row gets back the values it had when its edit began.
//
// Hooks, each optional and set once by the owner (an empty function removes it):
//   beforeInsert()        before append/insertRow; false refuses (after showing why).
//                         It may warn and still return true.
//   afterInsert(row)      after the row is appended and current: defaults. Values set
//                         here count as typed (the row is no longer untouched).
//   beforeDelete(row)     false refuses. Deleting the current Insert row is a
//                         cancelRow() and does not ask.
//   beforeEdit(row)       the first change of a row in Browse state; false refuses the
//                         change. It never fires for an Insert row, so typing into a
//                         row appended and not yet left does not count as an edit.
//   beforePost(row)       the current row's edit ends (see above); false keeps it.
//                         A window that stores each row when it is left writes it here.
//   afterPost(row)        the edit ended.
//   textCheck(field)      typed text for one field (setText and the grid's editors);
//                         false refuses it and the old value stays. Kept by field name
//                         across reopening.
// Field changes are told by valueChanged(row, field), synchronously, once per
// assignment, in assignment order; aboutToPost() comes before every post and every
// applyUpdates(), so views commit their open cell editor first.
//
// Loaded rows are held compactly (db/recordset_compact.h: typed columns, one text
// pool) until the first change of any row, insert or delete; the set then turns
// them into rows of values once, and edits go on exactly as before. A list that is
// only read, filtered and summed never pays for a value per cell.
#include "db/database.h"
#include "db/recordset_compact.h"
#include "money/decimal.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zq {

class RecordSet : public QObject {
    Q_OBJECT

public:
    explicit RecordSet(QObject* parent = nullptr);
    ~RecordSet() override;

    // Updatable: SELECT rowid AS __rowid, * FROM "table" [WHERE where] [ORDER BY orderBy].
    // The table must exist; where and orderBy are the caller's own SQL text, every value
    // in them is a ? bound from params. Throws DbError.
    void openTable(Database& db, const QString& table, const QString& where = {}, const QVariantList& params = {},
                   const QString& orderBy = {});
    // Read-only: any SELECT that writes nothing. applyUpdates() refuses pending changes.
    void openQuery(Database& db, const QString& sql, const QVariantList& params = {});
    // Updatable query (a join for display names, say): a read-only SELECT that has the
    // rowid of updateTable's row as a column named __rowid. Only the columns that the
    // table has are written; the others live in the cache only.
    void openQuery(Database& db, const QString& sql, const QVariantList& params, const QString& updateTable);
    // Read-only query read in steps: the first `firstRows` rows now, the rest through
    // fetchMore(), so a long list shows its first screen at once.
    void openQueryStreaming(Database& db, const QString& sql, const QVariantList& params, int firstRows);
    // Read-only rows held in memory (a report's own table shown in a grid): the fields
    // with their declared types ("TEXT", "REAL", "INTEGER"), then the rows in field order.
    void openRows(const QStringList& fields, const QStringList& declaredTypes, std::vector<QVariantList> rows);

    // The rows of a read-only query read apart from any set: on a worker thread with
    // its own connection, say. Read in one statement, so in one snapshot.
    struct ReadRows {
        QString sql;
        QVariantList params;
        QStringList fields;
        QStringList declaredTypes;
        std::shared_ptr<CompactRows> rows;
        bool complete = false;  // the statement ran to its last row
    };
    // Prepares and reads every row (at most maxRows when >= 0). every is called after
    // each 1000 rows with the count so far; when it returns false the read stops and
    // the rows so far come back. A statement that fails while every returns false (the
    // engine interrupted for the caller's stop) gives the rows so far too. firstScreen, when set, is called once with a copy of
    // the first firstRows rows (or of all of them when there are fewer). withinMs > 0
    // breaks the read off (inside a statement too) after that many milliseconds with
    // the rows so far. `into`, when set, is the store of an earlier read of the same
    // columns (another part of one list): the rows are appended to it. Throws DbError.
    static ReadRows readQuery(Database& db, const QString& sql, const QVariantList& params,
                              const std::function<bool(int rows)>& every = {}, int firstRows = 0,
                              const std::function<void(ReadRows)>& firstScreen = {}, int withinMs = 0,
                              std::shared_ptr<CompactRows> into = {});
    // Shows rows read by readQuery() as a read-only query (no statement stays open).
    void openReadRows(ReadRows rows);
    // Loaded rows kept compactly (the default) or each as a list of values (the way
    // before; the tests compare both).
    void setCompactLoading(bool compact) { compactLoading_ = compact; }
    bool isCompact() const { return bool(compact_); }
    // Reads up to maxRows more rows of a streaming query, appended after the loaded ones
    // (the filter applies to them). True while rows remain. Throws DbError; the read is
    // then over and the rows read before stay.
    bool fetchMore(int maxRows);
    bool isFetching() const { return bool(pending_); }
    // Drops the rows not read yet (a new query or closing does it as well).
    void stopFetching();
    // Reads the rows again with the same statement; pending changes are dropped.
    void requery(Database& db);
    void close();

    bool isOpen() const { return open_; }
    bool isUpdatable() const { return !table_.isEmpty(); }
    QString tableName() const { return table_; }

    // Fields (the result columns without __rowid), found without regard to case.
    int fieldCount() const { return int(fields_.size()); }
    QStringList fieldNames() const;
    QString fieldName(int field) const;
    int fieldIndex(const QString& name) const;  // -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // Declared column type ("TEXT", "REAL", ...) or "" for expressions and added fields.
    QString declaredType(int field) const;
    // Declared numeric, or (an expression) holding numbers when read.
    bool isNumericField(int field) const;
    // A field of the cache only (a calculated column); never written. Returns its index.
    int addField(const QString& name);

    // Rows.
    int rowCount() const { return int(visible_.size()); }
    int totalRowCount() const { return storedRows(); }  // filter ignored
    bool isEmpty() const { return visible_.empty(); }
    qint64 rowId(int row) const;  // 0 for a row not yet written
    bool isNewRow(int row) const;
    bool isModifiedRow(int row) const;

    // Values: NULL is an invalid QVariant, distinct from an empty text.
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& name) const;
    bool isNull(int row, int field) const;
    // Every field of a row, in field order.
    QVariantList rowValues(int row) const;
    // Writes into the cache; emits valueChanged when the value differs. Throws DbError for
    // an unknown field name or row. False when the before-edit hook refused the change.
    bool setValue(int row, int field, const QVariant& value);
    bool setValue(int row, const QString& name, const QVariant& value);
    // Typed text: the field's text check, then a number for a numeric field (an empty
    // text is NULL there, other text that is no number is refused), then setValue.
    bool setText(int row, int field, const QString& text);
    bool setText(int row, const QString& name, const QString& text);
    // The field's text check alone (true when there is none).
    bool acceptsText(int row, int field, const QString& text) const;
    // Typed text as a value: numeric fields take numbers (integer fields whole numbers
    // when they are whole), an empty text is NULL there; false for text that is no
    // number or too large for an exact amount. Other fields keep the text.
    static bool typedTextValue(const QString& text, bool numeric, bool integer, QVariant& out);

    // Current row (-1 when there is none).
    int currentRow() const { return current_; }
    // Leaves the current row first (see above); false when that was refused.
    bool setCurrentRow(int row);
    // As a dataset cursor: next() on the last row sets eof() and stays there, prior() on
    // the first sets bof(); both are true on an empty set.
    bool bof() const { return visible_.empty() || bof_; }
    bool eof() const { return visible_.empty() || eof_; }
    void first();
    void last();
    void next();
    void prior();
    // Moves to the first row whose field equals value (text without regard to case);
    // false (current row unchanged) when none does.
    bool locate(const QString& name, const QVariant& value);
    int find(const QString& name, const QVariant& value) const;  // row, or -1
    QVariant value(const QString& name) const;                    // current row
    bool setValue(const QString& name, const QVariant& value);    // current row

    // Edit state of the current row (Browse when there is none) or of any row.
    enum class RowState { Browse, Insert, Edit };
    RowState rowState() const;
    RowState rowState(int row) const;
    bool isEditing() const { return rowState() != RowState::Browse; }
    // Rows are being inserted or removed: cursor moves asked meanwhile are ignored
    // (the set emits currentRowChanged once they are in place).
    bool isReshaping() const { return reshaping_; }
    // The current Insert row has had a field set.
    bool isRowTouched() const;
    // Ends the current row's edit (see above). True when nothing refused.
    bool post();
    // Drops the current row's edit (Esc).
    void cancelRow();

    // Cached changes. append/insertRow return -1 when leaving the current row or the
    // before-insert hook refused.
    int append();                 // a new empty row at the end, made current; returns its row
    int insertRow(int row);       // a new empty row before row (the windows append)
    bool deleteRow(int row);      // false when the before-delete hook refused
    bool deleteCurrent();
    bool hasPendingUpdates() const;
    // Writes every pending change in one transaction (nested in the caller's when one is
    // open): deletes, then updates of the changed columns, then inserts. The cache counts
    // as written only once the outermost transaction commits; a failure throws and
    // leaves everything pending, as does a later rollback of the caller's transaction.
    void applyUpdates(Database& db);
    // Drops every pending change: edited rows get their loaded values back, inserted
    // rows go, deleted rows return.
    void cancelUpdates();

    // Client-side filter: hides rows without dropping them; an empty function shows all.
    // Rows appended later stay visible until the filter is set (or refreshed) again.
    // Changing it leaves (posts) the current row first; a row whose post was refused
    // stays visible.
    void setFilter(std::function<bool(const QVariantList& values)> accept);
    void clearFilter();
    void refreshFilter();
    bool isFiltered() const { return bool(filter_); }
    // A ready-made filter: at least one of the fields contains text (without regard to
    // case; wildcards are taken literally). An empty text clears the filter.
    void setContainsFilter(const QStringList& fields, const QString& text);

    // Exact sum of a field over the visible rows; NULL and texts that are no number
    // count 0. A total out of Decimal's range throws std::overflow_error.
    Decimal sum(const QString& name) const;
    Decimal sum(int field) const;

    // Row event hooks (see the top of this file).
    void setBeforeInsert(std::function<bool()> hook) { beforeInsert_ = std::move(hook); }
    void setAfterInsert(std::function<void(int row)> hook) { afterInsert_ = std::move(hook); }
    void setBeforeDelete(std::function<bool(int row)> hook) { beforeDelete_ = std::move(hook); }
    void setBeforeEdit(std::function<bool(int row)> hook) { beforeEdit_ = std::move(hook); }
    void setBeforePost(std::function<bool(int row)> hook) { beforePost_ = std::move(hook); }
    void setAfterPost(std::function<void(int row)> hook) { afterPost_ = std::move(hook); }
    using TextCheck = std::function<bool(int row, const QString& text)>;
    void setTextCheck(const QString& field, TextCheck check);

signals:
    void aboutToReset();
    void resetDone();  // loaded, filtered, cancelled: everything may have changed
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void valueChanged(int row, int field);
    void currentRowChanged(int row);
    // The cache was written and committed; every change is now part of the loaded state.
    void updatesApplied();
    // The current row is about to be posted or the cache written: commit open editors.
    void aboutToPost();

private:
    struct Row {
        quint64 serial = 0;
        qint64 rowid = 0;
        QVariantList values;
        QVariantList original;
        RowState state = RowState::Browse;
        bool touched = false;   // an Insert row had a field set
        QVariantList before;    // an Edit row's values when its edit began
    };
    struct Plan;

    void load(Database& db, const QString& sql, const QVariantList& params, bool needReadOnly, int firstRows = -1);
    // The loaded state after a read: fields, rows, filter, cursor; then the reset signals.
    void install(std::vector<QString> fields, std::vector<QString> declared, std::vector<bool> writable,
                 std::vector<Row> rows, std::shared_ptr<CompactRows> compact, quint64 firstSerial, const QString& sql,
                 const QVariantList& params);
    // Rows by their index in the store (compact or not).
    int storedRows() const { return compact_ ? compact_->rowCount() : int(rows_.size()); }
    QVariant cell(int at, int field) const { return compact_ ? compact_->value(at, field) : rows_[size_t(at)].values[field]; }
    QVariantList valuesAt(int at) const;
    quint64 serialAt(int at) const { return compact_ ? compactSerial_ + quint64(at) : rows_[size_t(at)].serial; }
    RowState stateAt(int at) const { return compact_ ? RowState::Browse : rows_[size_t(at)].state; }
    bool accepts(int at) const;
    // The compact rows become rows of values (before the first change).
    void expand();
    // The texts of one column last read: equal texts of many rows (a date, a flag, a
    // clerk, a unit) share one string instead of one each.
    struct RecentTexts {
        struct Slot {
            std::string bytes;
            QString text;
            bool used = false;
        };
        Slot places[8];
    };
    static QVariant readCell(const Statement& st, int column, RecentTexts& recent);
    Row readRow(const Statement& st, int rowIdColumn, const std::vector<int>& sourceColumns, quint64 serial,
                std::vector<RecentTexts>& recent) const;
    void resetState();
    Row makeRow();
    int internalRow(int row) const;
    int checkedField(const QString& name) const;
    void rebuildVisible();
    void filterRows(quint64 currentSerial);
    bool rowModified(const Row& r) const;
    bool computeNumeric(int field) const;
    bool isWritable(int field) const { return field < int(writable_.size()) && writable_[field]; }
    void commitPlan(const Plan& plan);
    int rowOfSerial(quint64 serial) const;
    void removeVisibleRow(int row, bool keepForDelete);
    void endStrayEdits();

    bool open_ = false;
    QString sql_;
    QVariantList params_;
    QString table_;
    std::vector<QString> fields_;
    std::vector<QString> declared_;
    std::vector<bool> writable_;  // a column of the update table
    std::vector<bool> numeric_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    std::vector<int> visible_;  // indices into rows_
    std::function<bool(const QVariantList&)> filter_;
    // The contains filter's own test, which a compact store answers without values.
    struct Contains {
        std::vector<int> fields;
        CompactRows::ContainsTest test;
    };
    std::shared_ptr<Contains> contains_;
    std::shared_ptr<CompactRows> compact_;
    quint64 compactSerial_ = 0;  // serial of the first compact row
    bool compactLoading_ = true;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    quint64 nextSerial_ = 1;
    quint64 generation_ = 0;  // bumped by every load and cancel: late commits of older data are ignored
    bool applyInFlight_ = false;
    bool posting_ = false;
    bool reshaping_ = false;  // rows are being inserted or removed
    std::shared_ptr<bool> alive_;
    std::function<bool()> beforeInsert_;
    std::function<void(int)> afterInsert_;
    std::function<bool(int)> beforeDelete_;
    std::function<bool(int)> beforeEdit_;
    std::function<bool(int)> beforePost_;
    std::function<void(int)> afterPost_;
    QHash<QString, TextCheck> textChecks_;  // by lower-case field name
    // The rest of a streaming query.
    std::unique_ptr<Statement> pending_;
    std::vector<int> pendingColumns_;
    std::vector<RecentTexts> pendingTexts_;
    int pendingRowId_ = -1;
};

}  // namespace zq

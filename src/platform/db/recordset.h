#pragma once
// A cached set of rows read by one prepared SELECT, the way the windows work on
// their grids: navigate, edit, insert and delete in memory, then write every
// pending change in one batch (only the changed columns, rows found by rowid).
//
// Row numbers in this interface count the rows the filter lets through (all rows
// when no filter is set), in load order with appended rows at the end.
#include "db/database.h"
#include "money/decimal.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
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
    int totalRowCount() const { return int(rows_.size()); }  // filter ignored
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
    // an unknown field name or row.
    void setValue(int row, int field, const QVariant& value);
    void setValue(int row, const QString& name, const QVariant& value);

    // Current row (-1 when there is none).
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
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
    void setValue(const QString& name, const QVariant& value);    // current row

    // Cached changes.
    int append();                 // a new empty row at the end, made current; returns its row
    int insertRow(int row);       // a new empty row before row
    void deleteRow(int row);
    void deleteCurrent();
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

private:
    struct Row {
        quint64 serial = 0;
        qint64 rowid = 0;
        QVariantList values;
        QVariantList original;
    };
    struct Plan;

    void load(Database& db, const QString& sql, const QVariantList& params, bool needReadOnly);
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
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    quint64 nextSerial_ = 1;
    quint64 generation_ = 0;  // bumped by every load and cancel: late commits of older data are ignored
    bool applyInFlight_ = false;
    std::shared_ptr<bool> alive_;
};

}  // namespace zq

#pragma once
// The data a report prints: rows of named fields. The engine reads nothing else,
// so any source (a SELECT, an in-memory journal, a grid's model) can be printed.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QAbstractItemModel;

namespace zq {
class Database;
class Statement;
}

namespace zq::report {

// How a field's values are shown and exported.
enum class FieldType { Text, Integer, Float, Date, DateTime, Time, Other };

struct ReportField {
    QString name;              // what templates write in brackets
    QString label;             // display label (column titles of tables and workbooks)
    FieldType type = FieldType::Text;
    bool visible = true;       // hidden fields (e.g. costs without the right) are never printed or exported
    QString displayFormat;     // e.g. "#0.00"; empty: the value as it is
};

class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    virtual int rowCount() const = 0;
    virtual QList<ReportField> fields() const = 0;
    // Null QVariant for an unknown field or row. Field names compare without case.
    virtual QVariant value(int row, const QString& field) const = 0;

    QStringList fieldNames() const;
    QList<ReportField> visibleFields() const;
    int fieldIndex(const QString& name) const;  // -1 when absent
};

using DataSetPtr = std::shared_ptr<const ReportDataSet>;

// Rows held in memory: the adapter every other source is copied into.
class MemoryDataSet : public ReportDataSet {
public:
    MemoryDataSet() = default;
    explicit MemoryDataSet(QList<ReportField> fields) : fields_(std::move(fields)) {}

    int rowCount() const override { return int(rows_.size()); }
    QList<ReportField> fields() const override { return fields_; }
    QVariant value(int row, const QString& field) const override;

    void addField(const ReportField& field);
    void addRow(const QVariantList& values);  // in field order; short rows are padded with nulls
    void setValue(int row, const QString& field, const QVariant& value);
    // Label, type, visibility and format of one field; false when it does not exist.
    bool setLabel(const QString& field, const QString& label);
    bool setType(const QString& field, FieldType type);
    bool setVisible(const QString& field, bool visible);
    bool setFormat(const QString& field, const QString& format);

private:
    int index(const QString& field) const;
    QList<ReportField> fields_;
    QList<QVariantList> rows_;
};

// Runs a SELECT with bound values and keeps its rows. Field types are guessed from the
// values (whole numbers, fractions, "yyyy-MM-dd" dates, date-times); labels are the names.
std::shared_ptr<MemoryDataSet> QueryDataSet(Database& db, const QString& sql, const QVariantList& params = {});
// The same for a statement already prepared and bound (read from its current position to the end).
std::shared_ptr<MemoryDataSet> StatementDataSet(Statement& statement);

// Copies a model's rows (display role) with the header texts as labels; the columns
// listed as hidden (the grid's hidden-for-rights columns) are marked hidden. Types as above.
// (A table view's rows: ViewDataSet in report/view_dataset.h, beside the widgets.)
std::shared_ptr<MemoryDataSet> ModelDataSet(const QAbstractItemModel& model, const QList<int>& hiddenColumns = {});

// The type guessed from a column's values (nulls and empty texts are ignored).
FieldType GuessFieldType(const QVariantList& values);

}  // namespace zq::report

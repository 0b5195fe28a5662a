/*
 * Copies query results or item-model contents into an in-memory report dataset and looks up its
 * fields and cells. Field names are matched without regard to case, and a row's value at position
 * i belongs to field i. QueryDataSet, StatementDataSet and ModelDataSet read every row first,
 * guess each field's type from its whole column with GuessFieldType, then add all fields before
 * any row. That order matters because addRow pads a row only up to the number of fields present at
 * that moment.
 */
#include "report/report_dataset.h"

#include "db/database.h"

#include <QAbstractItemModel>
#include <QRegularExpression>

namespace zq::report {

QStringList ReportDataSet::fieldNames() const
{
    QStringList names;
    for (const ReportField& f : fields())
        names << f.name;
    return names;
}

QList<ReportField> ReportDataSet::visibleFields() const
{
    QList<ReportField> out;
    for (const ReportField& f : fields())
        if (f.visible)
            out << f;
    return out;
}

// Returns the first case-insensitive match, so of two fields "Name" and "name" the earlier wins;
// -1 when no field matches.
int ReportDataSet::fieldIndex(const QString& name) const
{
    const QList<ReportField> all = fields();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MemoryDataSet::index(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown field, an out-of-range row or a row shorter than the field's position all yield an
// invalid QVariant rather than an error.
QVariant MemoryDataSet::value(int row, const QString& field) const
{
    const int col = index(field);
    if (row < 0 || row >= rows_.size() || col < 0)
        return {};
    const QVariantList& r = rows_[row];
    return col < r.size() ? r[col] : QVariant();
}

// A field added without a label shows its name as the label.
void MemoryDataSet::addField(const ReportField& field)
{
    fields_ << field;
    if (fields_.last().label.isEmpty())
        fields_.last().label = field.name;
}

// Short rows are padded with null values up to the current field count; longer rows are kept as
// given.
void MemoryDataSet::addRow(const QVariantList& values)
{
    QVariantList row = values;
    while (row.size() < fields_.size())
        row << QVariant();
    rows_ << row;
}

// Extends the row with nulls if it is shorter than the field's position, so the write always lands
// in the right column.
void MemoryDataSet::setValue(int row, const QString& field, const QVariant& value)
{
    const int col = index(field);
    if (row < 0 || row >= rows_.size() || col < 0)
        return;
    while (rows_[row].size() <= col)
        rows_[row] << QVariant();
    rows_[row][col] = value;
}

bool MemoryDataSet::setLabel(const QString& field, const QString& label)
{
    const int col = index(field);
    if (col < 0)
        return false;
    fields_[col].label = label;
    return true;
}

bool MemoryDataSet::setType(const QString& field, FieldType type)
{
    const int col = index(field);
    if (col < 0)
        return false;
    fields_[col].type = type;
    return true;
}

bool MemoryDataSet::setVisible(const QString& field, bool visible)
{
    const int col = index(field);
    if (col < 0)
        return false;
    fields_[col].visible = visible;
    return true;
}

bool MemoryDataSet::setFormat(const QString& field, const QString& format)
{
    const int col = index(field);
    if (col < 0)
        return false;
    fields_[col].displayFormat = format;
    return true;
}

// Null values and empty strings are skipped, and a type wins only if every remaining value fits
// it. The checks run Integer, Float, Date, DateTime, Time, so {1, 2.5} gives Float. A string such
// as "42" counts as text, because only real numeric variants keep the number flags set.
FieldType GuessFieldType(const QVariantList& values)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}(:\\d{2})?$"));
    static const QRegularExpression time(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    bool any = false, allInt = true, allNum = true, allDate = true, allDateTime = true, allTime = true;
    for (const QVariant& v : values) {
        if (v.isNull())
            continue;
        const int t = v.typeId();
        if (t == QMetaType::QDate) {
            any = true;
            allInt = allNum = allDateTime = allTime = false;
            continue;
        }
        if (t == QMetaType::QDateTime) {
            any = true;
            allInt = allNum = allDate = allTime = false;
            continue;
        }
        // Int and LongLong leave allInt set; a Double clears only allInt, so the column can still
        // come out as Float.
        if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double) {
            any = true;
            allDate = allDateTime = allTime = false;
            if (t == QMetaType::Double)
                allInt = false;
            continue;
        }
        const QString s = v.toString();
        if (s.isEmpty())
            continue;
        any = true;
        allInt = allNum = false;
        if (!date.match(s).hasMatch())
            allDate = false;
        if (!dateTime.match(s).hasMatch())
            allDateTime = false;
        if (!time.match(s).hasMatch())
            allTime = false;
    }
    // A column with no usable values, including an empty one, falls back to Text.
    if (!any)
        return FieldType::Text;
    if (allInt)
        return FieldType::Integer;
    if (allNum)
        return FieldType::Float;
    if (allDate)
        return FieldType::Date;
    if (allDateTime)
        return FieldType::DateTime;
    if (allTime)
        return FieldType::Time;
    return FieldType::Text;
}

std::shared_ptr<MemoryDataSet> QueryDataSet(Database& db, const QString& sql, const QVariantList& params)
{
    // Binds params to the prepared statement, then reads every row through StatementDataSet.
    Statement st = db.prepare(sql);
    st.bindAll(params);
    return StatementDataSet(st);
}

std::shared_ptr<MemoryDataSet> StatementDataSet(Statement& st)
{
    auto ds = std::make_shared<MemoryDataSet>();
    // Rows are collected before any field is added so that each column's type can be guessed from
    // all of its values.
    QList<QVariantList> rows;
    while (st.step()) {
        QVariantList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row << st.value(c);
        rows << row;
    }
    // The column name is used both as the field's name and as its label.
    for (int c = 0; c < st.columnCount(); ++c) {
        QVariantList column;
        for (const QVariantList& r : rows)
            column << r[c];
        ds->addField({st.columnName(c), st.columnName(c), GuessFieldType(column), true, {}});
    }
    for (const QVariantList& r : rows)
        ds->addRow(r);
    return ds;
}

namespace {

// The value behind a cell (its edit role: a number stays a number, a code keeps its
// leading zeros), or its text when the model offers nothing else.
QVariant cellValue(const QAbstractItemModel& model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    const QVariant raw = model.data(index, Qt::EditRole);
    return raw.isValid() ? raw : model.data(index, Qt::DisplayRole);
}

}  // namespace

std::shared_ptr<MemoryDataSet> ModelDataSet(const QAbstractItemModel& model, const QList<int>& hiddenColumns)
{
    auto ds = std::make_shared<MemoryDataSet>();
    const int rows = model.rowCount();
    const int cols = model.columnCount();
    for (int c = 0; c < cols; ++c) {
        const QString label = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The field name comes from the header's UserRole, then from its display label, else from
        // the position: column 0 with no headers becomes "F1".
        QString name = model.headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (name.isEmpty())
            name = label.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : label;
        QVariantList column;
        for (int r = 0; r < rows; ++r)
            column << cellValue(model, r, c);
        // Hidden columns remain in the dataset as invisible fields, so templates can still refer
        // to them by name.
        ds->addField({name, label, GuessFieldType(column), !hiddenColumns.contains(c), {}});
    }
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int c = 0; c < cols; ++c)
            row << cellValue(model, r, c);
        ds->addRow(row);
    }
    return ds;
}

}  // namespace zq::report

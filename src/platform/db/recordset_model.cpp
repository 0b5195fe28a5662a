/*
 * Presents a RecordSet to Qt views as a flat table. Each model column maps to a field index in
 * columns_, rebuilt either from the wanted_ names or from every field of the set. The set's own
 * signals are relayed as model begin/end notifications, so views always hear of resets, inserts
 * and removals in the right order. Per-field settings live in a hash keyed by the lowercased field
 * name, apart from the column mapping, so they outlast any change of shown columns. Display goes
 * through displayText and formatNumber; edits go through acceptsText and typedTextValue before
 * anything is stored.
 */
#include "db/recordset_model.h"

#include "db/value_kinds.h"
#include "money/decimal.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace zq {

namespace {

// Adds a comma every three digits of the integer part only, keeping the sign and the fraction as
// they are. For "-1234567.50" the body is "1234567.50" and the whole part is "1234567"; commas go
// in at positions 4 and then 1, giving "-1,234,567.50". For "123" the loop starts at i = 0 and
// adds nothing, so no comma ever leads.
QString groupThousands(const QString& text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString body = negative ? text.mid(1) : text;
    const int point = body.indexOf(QLatin1Char('.'));
    QString whole = point >= 0 ? body.left(point) : body;
    const QString rest = point >= 0 ? body.mid(point) : QString();
    // Stepping from the right means each comma goes in to the left of the ones already added, so
    // the positions still to come are not shifted.
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

// A number as exact decimal text: integers as they are, doubles by their shortest
// round-trip text (so a stored 2.675 shows as 2.68 with two places, as on paper).
bool plainNumberText(const QVariant& value, QString& out)
{
    // Integer variants are turned into text by toLongLong, so large values never pass through a
    // double.
    if (IsIntegerValue(value)) {
        out = QString::number(value.toLongLong());
        return true;
    }
    bool ok = false;
    double d = 0;
    // Only real Double or Float variants are read as doubles. Anything else is trimmed and parsed
    // in the C locale, so '.' is the decimal point whatever the user's locale.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        d = value.toDouble(&ok);
    else
        d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    // NaN and infinities are refused, so formatNumber shows them by their own text.
    if (!ok || !std::isfinite(d))
        return false;
    out = ShortestDecimalText(d);
    return true;
}

}  // namespace

// Joins the set's signals to the model's notifications; the set must not be null.
RecordSetModel::RecordSetModel(RecordSet* recordSet, QObject* parent) : QAbstractTableModel(parent), rs_(recordSet)
{
    Q_ASSERT(recordSet);
    connect(rs_, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    // Columns are rebuilt between begin and end of the reset, so views learn the new column count
    // only once it is complete.
    connect(rs_, &RecordSet::resetDone, this, [this] {
        rebuildColumns();
        endResetModel();
    });
    connect(rs_, &RecordSet::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(rs_, &RecordSet::rowsInserted, this, [this] { endInsertRows(); });
    connect(rs_, &RecordSet::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(rs_, &RecordSet::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(rs_, &RecordSet::valueChanged, this, &RecordSetModel::onValueChanged);
    // Clearing columns_ and rs_ inside a reset leaves an empty model: rowCount, fieldIndexOf and
    // the rest all return their empty answers from then on.
    connect(rs_, &QObject::destroyed, this, [this] {
        beginResetModel();
        columns_.clear();
        rs_ = nullptr;
        endResetModel();
    });
    // New rows are marked in the row header until they are written.
    connect(rs_, &RecordSet::updatesApplied, this, [this] {
        // The guard keeps an empty set from emitting the range 0 to -1.
        if (rowCount() > 0)
            emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    });
    rebuildColumns();
}

void RecordSetModel::rebuildColumns()
{
    columns_.clear();
    if (!rs_)
        return;
    // Names the set does not have are skipped. A name listed twice is shown in two columns.
    if (wanted_.isEmpty()) {
        for (int f = 0; f < rs_->fieldCount(); ++f)
            columns_.push_back(f);
    } else {
        for (const QString& name : wanted_) {
            const int f = rs_->fieldIndex(name);
            if (f >= 0)
                columns_.push_back(f);
        }
    }
}

void RecordSetModel::onValueChanged(int row, int field)
{
    // One field can back more than one column, so every column showing it is told of the change.
    for (int c = 0; c < int(columns_.size()); ++c)
        if (columns_[c] == field)
            emit dataChanged(index(row, c), index(row, c));
}

void RecordSetModel::setColumns(const QStringList& fields)
{
    beginResetModel();
    wanted_ = fields;
    rebuildColumns();
    endResetModel();
    emit columnSetupChanged();
}

QStringList RecordSetModel::columns() const
{
    QStringList names;
    for (int c = 0; c < columnCount(); ++c)
        names << fieldOf(c);
    return names;
}

int RecordSetModel::columnOf(const QString& field) const
{
    if (!rs_)
        return -1;
    // Matching ignores case, and the first matching column wins.
    for (int c = 0; c < int(columns_.size()); ++c)
        if (rs_->fieldName(columns_[c]).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString RecordSetModel::fieldOf(int column) const
{
    const int f = fieldIndexOf(column);
    return f >= 0 ? rs_->fieldName(f) : QString();
}

int RecordSetModel::fieldIndexOf(int column) const
{
    if (column < 0 || column >= int(columns_.size()) || !rs_)
        return -1;
    return columns_[column];
}

const RecordSetModel::Settings* RecordSetModel::settings(const QString& field) const
{
    // Lookup never inserts; settingsFor creates a default entry. Lowercasing the key makes
    // "Amount" and "amount" share one entry.
    const auto it = settings_.constFind(field.toLower());
    return it == settings_.constEnd() ? nullptr : &it.value();
}

RecordSetModel::Settings& RecordSetModel::settingsFor(const QString& field)
{
    return settings_[field.toLower()];
}

void RecordSetModel::setTitle(const QString& field, const QString& title)
{
    settingsFor(field).title = title;
    const int c = columnOf(field);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
    emit columnSetupChanged();
}

QString RecordSetModel::title(const QString& field) const
{
    // Falls back from the set title to the set's own spelling of the field name, and then to the
    // name exactly as given.
    const Settings* s = settings(field);
    if (s && !s->title.isEmpty())
        return s->title;
    const int c = columnOf(field);
    return c >= 0 ? fieldOf(c) : field;
}

void RecordSetModel::setColumnReadOnly(const QString& field, bool readOnly)
{
    settingsFor(field).readOnly = readOnly;
}

bool RecordSetModel::isColumnReadOnly(const QString& field) const
{
    const Settings* s = settings(field);
    return s && s->readOnly;
}

void RecordSetModel::setColumnHidden(const QString& field, bool hidden)
{
    settingsFor(field).hidden = hidden;
    emit columnSetupChanged();
}

bool RecordSetModel::isColumnHidden(const QString& field) const
{
    const Settings* s = settings(field);
    return s && s->hidden;
}

void RecordSetModel::setNumberFormat(const QString& field, const QString& format)
{
    settingsFor(field).format = format;
    const int c = columnOf(field);
    // The whole column is repainted, but only when it is shown and has rows.
    if (c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void RecordSetModel::setColumnBackground(const QString& field, const QVariant& background)
{
    settingsFor(field).background = background;
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

QVariant RecordSetModel::columnBackground(const QString& field) const
{
    const Settings* s = settings(field);
    return s ? s->background : QVariant();
}

QString RecordSetModel::numberFormat(const QString& field) const
{
    const Settings* s = settings(field);
    return s ? s->format : QString();
}

void RecordSetModel::setEditorAlwaysOpens(const QString& field, bool opens)
{
    settingsFor(field).editorOpens = opens;
}

void RecordSetModel::setCheckBoxColumn(const QString& field, bool on)
{
    settingsFor(field).checkBox = on;
}

bool RecordSetModel::isCheckBoxColumn(const QString& field) const
{
    const Settings* s = settings(field);
    return s && s->checkBox;
}

void RecordSetModel::setDateColumn(const QString& field, bool on)
{
    settingsFor(field).date = on;
}

bool RecordSetModel::isDateColumn(const QString& field) const
{
    const Settings* s = settings(field);
    return s && s->date;
}

// Has three outcomes, and setData tells them apart: an empty but non-null string for blank input,
// the stored date text, or a null QString for text that is no date or whose year is below 1000.
QString RecordSetModel::normalizeDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("");
    const QDate d = DateFromTypedText(t);
    return d.isValid() && d.year() >= 1000 ? StoredDate(d) : QString();
}

void RecordSetModel::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
}

// Counts the '0' and '#' characters right after the first point. "#,##0.00" gives 2, "#0" gives 0,
// and "0.0#x" gives 2, stopping at x. An empty format gives -1, which means the value is shown as
// read.
int RecordSetModel::formatDecimals(const QString& format)
{
    if (format.isEmpty())
        return -1;
    const int point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    for (int i = point + 1; i < format.size() && (format.at(i) == QLatin1Char('0') || format.at(i) == QLatin1Char('#'));
         ++i)
        ++n;
    return n;
}

// NULL shows as empty text and a non-number shows by its own text. Otherwise the value is rounded
// by RoundDecimalText to the format's places and grouped when the format holds a comma anywhere.
QString RecordSetModel::formatNumber(const QVariant& value, const QString& format)
{
    if (IsNullValue(value))
        return {};
    QString plain;
    if (!plainNumberText(value, plain))
        return value.toString();
    const int decimals = formatDecimals(format);
    if (decimals < 0)
        return plain;
    QString text = RoundDecimalText(plain, decimals);
    if (format.contains(QLatin1Char(',')))
        text = groupThousands(text);
    return text;
}

QString RecordSetModel::displayText(int row, int column) const
{
    const int f = fieldIndexOf(column);
    if (f < 0 || row < 0 || row >= rowCount())
        return {};
    const QVariant v = rs_->value(row, f);
    if (IsNullValue(v))
        return {};
    const QString format = numberFormat(rs_->fieldName(f));
    if (!format.isEmpty())
        return formatNumber(v, format);
    // A double with no format still takes its shortest round-trip text rather than
    // QVariant::toString.
    if (v.typeId() == QMetaType::Double) {
        QString plain;
        plainNumberText(v, plain);
        return plain;
    }
    return v.toString();
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !rs_ ? 0 : rs_->rowCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int f = fieldIndexOf(index.column());
    if (f < 0)
        return {};
    const bool checkBox = isCheckBoxColumn(rs_->fieldName(f));
    switch (role) {
    case Qt::DisplayRole:
        // A check box column shows no text, only its check state.
        if (checkBox)
            return {};
        return displayText(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!checkBox)
            return {};
        // Any value that converts to a nonzero double is ticked. Text that is no number converts
        // to 0 and shows unticked.
        return rs_->value(index.row(), f).toDouble() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole: {
        // The editors work on text: numbers without grouping, NULL as an empty box.
        const QVariant v = rs_->value(index.row(), f);
        if (IsNullValue(v))
            return QString();
        QString plain;
        // Only integer and double variants are rewritten; numbers held as text keep their own
        // text.
        if ((IsIntegerValue(v) || v.typeId() == QMetaType::Double) && plainNumberText(v, plain))
            return plain;
        return v.toString();
    }
    case RawValueRole:
        return rs_->value(index.row(), f);
    case Qt::BackgroundRole:
        return columnBackground(rs_->fieldName(f));
    case Qt::TextAlignmentRole:
        if (checkBox)
            return QVariant::fromValue(Qt::AlignCenter);
        if (rs_->isNumericField(f) || !numberFormat(rs_->fieldName(f)).isEmpty())
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const int f = fieldIndexOf(index.column());
    if (f < 0)
        return false;
    // The raw role skips the read-only checks and every text conversion, storing the value as
    // given.
    if (role == RawValueRole)
        return rs_->setValue(index.row(), f, value);
    const QString field = rs_->fieldName(f);
    if (readOnly_ || isColumnReadOnly(field))
        return false;
    if (role == Qt::CheckStateRole) {
        if (!isCheckBoxColumn(field))
            return false;
        const bool on = value.toInt() == Qt::Checked;
        const QString text = on ? QStringLiteral("1") : QStringLiteral("0");
        // The set first checks the text "1" or "0", then receives the integer form.
        return rs_->acceptsText(index.row(), f, text) && rs_->setValue(index.row(), f, qlonglong(on ? 1 : 0));
    }
    if (role != Qt::EditRole)
        return false;
    if (isDateColumn(field)) {
        const QString date = normalizeDateText(value.toString());
        // A null result refuses the edit. An empty result stores NULL.
        if (date.isNull() || !rs_->acceptsText(index.row(), f, date))
            return false;
        return rs_->setValue(index.row(), f, date.isEmpty() ? QVariant() : QVariant(date));
    }
    // Values that are not strings are stored as given, without the acceptsText check.
    if (value.typeId() != QMetaType::QString)
        return rs_->setValue(index.row(), f, value);
    const QString text = value.toString();
    if (!rs_->acceptsText(index.row(), f, text))
        return false;
    // Typed numbers become numbers; an emptied box is NULL; anything else is refused.
    const bool numeric = rs_->isNumericField(f) || !numberFormat(field).isEmpty();
    QVariant stored;
    // Refusal here leaves the cell untouched. Whether the declared type contains "INT" is passed
    // along to typedTextValue.
    if (!RecordSet::typedTextValue(text, numeric,
                                   rs_->declaredType(f).contains(QLatin1String("INT"), Qt::CaseInsensitive), stored))
        return false;
    return rs_->setValue(index.row(), f, stored);
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A read-only model allows no edits and no checking, whatever the column settings say.
    if (readOnly_)
        return flags;
    const QString field = fieldOf(index.column());
    const Settings* s = settings(field);
    if (s && s->checkBox) {
        if (!s->readOnly)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    // A read-only column is still marked editable when editorOpens is set, so its editor can open.
    // setData still refuses its edits.
    if (!s || !s->readOnly || s->editorOpens)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return title(fieldOf(section));
    // "*" marks a row not yet written; the rows of a read-only list are all as read.
    if (rs_ && rs_->isUpdatable() && section >= 0 && section < rowCount() && rs_->isNewRow(section))
        return QStringLiteral("*");
    // Rows that are not new, and every row of a set that is not updatable, show their 1-based
    // number.
    return section + 1;
}

bool RecordSetModel::insertRows(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(row);
    if (parent.isValid() || !rs_ || !rs_->isOpen() || count < 1)
        return false;
    // Stops at the first failed append, and rows appended before it stay in place.
    for (int i = 0; i < count; ++i)
        if (rs_->append() < 0)
            return false;
    return true;
}

bool RecordSetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !rs_ || row < 0 || count < 1 || row + count > rowCount())
        return false;
    // Deleting at the same index count times works because each removal moves the later rows up.
    // With row 2 and count 3, the original rows 2, 3 and 4 go. A failure stops the loop, and the
    // rows already deleted stay deleted.
    for (int i = 0; i < count; ++i)
        if (!rs_->deleteRow(row))
            return false;
    return true;
}

}  // namespace zq

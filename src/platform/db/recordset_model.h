#pragma once
// A table model over a RecordSet for the grids: one model row per visible row of
// the set, one model column per shown field. Column settings are kept by field name,
// so they survive reopening the set.
#include "db/recordset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

namespace zq {

class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The value exactly as the set holds it (NULL as an invalid QVariant).
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit RecordSetModel(RecordSet* recordSet, QObject* parent = nullptr);
    RecordSet* recordSet() const { return rs_; }

    // The fields shown, in this order (fields the set lacks are left out); an empty
    // list shows every field of the set in its own order.
    void setColumns(const QStringList& fields);
    QStringList columns() const;
    int columnOf(const QString& field) const;  // -1 when not shown
    QString fieldOf(int column) const;
    int fieldIndexOf(int column) const;  // index in the record set, -1 when none

    // Per-field settings (names without regard to case).
    void setTitle(const QString& field, const QString& title);
    QString title(const QString& field) const;
    void setColumnReadOnly(const QString& field, bool readOnly = true);
    bool isColumnReadOnly(const QString& field) const;
    void setColumnHidden(const QString& field, bool hidden = true);
    bool isColumnHidden(const QString& field) const;
    // Display format of numbers: "#0.00", "0.00", "#,##0.00", "#0", ... (empty: as read).
    void setNumberFormat(const QString& field, const QString& format);
    QString numberFormat(const QString& field) const;
    // A column whose editor opens even when it is read-only (for its "..." button).
    void setEditorAlwaysOpens(const QString& field, bool opens = true);
    // A yes/no column shown as a check box: ticked for a value other than 0, stores 1/0.
    void setCheckBoxColumn(const QString& field, bool on = true);
    bool isCheckBoxColumn(const QString& field) const;
    // A date column: typed text becomes yyyy-MM-dd (also read: yyyyMMdd, yyyy-M-d,
    // yyyy/M/d, yyyy.M.d); an emptied cell is NULL; other text is refused.
    void setDateColumn(const QString& field, bool on = true);
    bool isDateColumn(const QString& field) const;
    // The cells of a column painted on this background (a QColor or QBrush held in the
    // variant; an invalid variant: the view's own).
    void setColumnBackground(const QString& field, const QVariant& background);
    QVariant columnBackground(const QString& field) const;
    // The date text as stored ("" for empty, a null string for text that is no date).
    static QString normalizeDateText(const QString& text);
    // No cell can be edited.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // The text a cell shows.
    QString displayText(int row, int column) const;
    // A number in a display format; text that is no number comes back as it is.
    static QString formatNumber(const QVariant& value, const QString& format);
    // Decimal places of a format (-1 for an empty format).
    static int formatDecimals(const QString& format);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // New rows are always appended at the end, whatever row is asked for.
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

signals:
    // Column order, titles or settings changed (the grid reapplies its layout).
    void columnSetupChanged();

private:
    struct Settings {
        QString title;
        bool readOnly = false;
        bool hidden = false;
        bool editorOpens = false;
        bool checkBox = false;
        bool date = false;
        QString format;
        QVariant background;
    };
    const Settings* settings(const QString& field) const;
    Settings& settingsFor(const QString& field);
    void rebuildColumns();
    void onValueChanged(int row, int field);

    QPointer<RecordSet> rs_;
    QStringList wanted_;
    std::vector<int> columns_;  // field index per model column
    QHash<QString, Settings> settings_;
    bool readOnly_ = false;
};

}  // namespace zq

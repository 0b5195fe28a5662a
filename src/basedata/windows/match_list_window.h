#pragma once
// The match lists (Txspx goods, Txspxxs stock rows): a list that stays on top,
// filled by the caller with the rows its scan text matched. The caller hands the
// statement with "?" and the values to bind, never the scan text spliced in.
#include "db/recordset.h"
#include "windows/picker_window.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zq {

class DataGrid;

class MatchListWindow : public QWidget {
    Q_OBJECT
public:
    // titles: field -> column title; columns: the fields shown (empty: every field);
    // numbers: the fields shown "#0.00".
    MatchListWindow(const QString& windowClass, PickerKind kind, QHash<QString, QString> titles, QStringList columns,
                    QStringList numbers, QWidget* parent);

    // Opens the list on the caller's search. A statement that fails leaves it empty.
    void setQuery(const QString& sql, const QVariantList& params = {});
    RecordSet* recordSet() { return &rs_; }
    DataGrid* grid() const { return grid_; }
    PickerChooser* chooser() const { return chooser_; }

    QLabel* Label1 = nullptr;       // the hint
    QPushButton* BitBtn1 = nullptr;  // 退出[&E]

private:
    RecordSet rs_;
    DataGrid* grid_ = nullptr;
    PickerChooser* chooser_ = nullptr;
    QHash<QString, QString> titles_;
    QStringList columns_;
    QStringList numbers_;
};

}  // namespace zq

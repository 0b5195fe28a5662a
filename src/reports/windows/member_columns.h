#pragma once
// The lists of the reminder and SMS windows, and the member list columns the reminder and SMS windows show over bm_kh: one
// title per field, the money format of the account columns and the common
// title over the two birthdays.
#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace zq {

class DataGrid;
class RecordSet;
struct BoundStatement;

// The read-only list of a reminder or SMS window: its rows (`ADOQuery1`) and its grid
// (`DBGridEh1`), both owned by `owner`.
void CreateList(QWidget* owner, RecordSet*& rows, DataGrid*& grid);
// Opens the rows; a failing statement shows the data layer's message and leaves
// the list closed. False on failure.
bool OpenList(QWidget* owner, RecordSet* rows, const BoundStatement& query);

// Shows `fields` in this order with their titles; `titles` replaces the usual
// title of a field where a window words it otherwise.
void ShowMemberColumns(DataGrid* grid, const QStringList& fields, const QHash<QString, QString>& titles = {});

}  // namespace zq

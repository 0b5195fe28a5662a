#pragma once
// The member list columns the reminder and SMS windows show over bm_kh: one
// title per field, the money format of the account columns and the common
// title over the two birthdays.
#include <QHash>
#include <QString>
#include <QStringList>

namespace zq {

class DataGrid;

// Shows `fields` in this order with their titles; `titles` replaces the usual
// title of a field where a window words it otherwise.
void ShowMemberColumns(DataGrid* grid, const QStringList& fields, const QHash<QString, QString>& titles = {});

}  // namespace zq

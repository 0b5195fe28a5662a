#pragma once
// Operator rights. Menu rights: one column per main-menu group (bm_yg.QX1 to
// QX4) holding the 3-digit codes of the allowed items, each followed by a
// comma; empty allows every item, "null" none; operator "000" may use every
// item. Other rights: codes "10" to "18" in bm_yg.QXQT ("QX-10,12,").
// Rights are always looked up by the operator's code, never by name.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace zq {

class Database;

// The built-in administrator: may use every menu item and right, and is never listed
// among the employees.
inline const QString AdministratorCode = QStringLiteral("000");

// ---- the main menu, in menu order ----------------------------------------

struct MenuItemDef {
    const char* name;     // objectName of the menu item
    const char* caption;  // "-" for a separator
    bool hidden = false;  // hidden items still count and keep their code
    bool isSeparator() const { return caption[0] == '-' && caption[1] == '\0'; }
};

struct MenuGroupDef {
    const char* name;     // objectName of the menu
    const char* caption;
    std::vector<MenuItemDef> items;
};

// Groups 1 to 4 (the rights groups) in order; the help group is not among them.
const std::vector<MenuGroupDef>& MenuGroups();
// The help group (never restricted).
const MenuGroupDef& HelpMenuGroup();
// Right code of the item at `position` (from 0, separators and hidden items
// counted) of group `group` (1 to 4): "315" for group 3, position 5.
QString MenuRightCode(int group, int position);
// Group (1..4) and position of a menu item by objectName; false when it is not a rights item.
bool FindMenuItem(const QString& name, int* group, int* position);

// What a new employee starts with: no menu item ("null" in each group) and no
// other right, until the administrator grants them in the rights editor.
inline constexpr const char* NoMenuRights = "null";
inline constexpr const char* NoOtherRights = "QX-";

// The item's right as held by a menu rights column.
bool MenuItemAllowed(const QString& operatorCode, const QString& rightsColumn, const QString& code);
// The column text for the ticked items of a group: "110,111,", or "null" when none is ticked.
QString MenuRightsText(int group, const std::vector<bool>& ticked);

// ---- other rights -----------------------------------------------------------

inline constexpr int OtherRightCount = 9;  // codes "10" to "18"
// Captions of the other rights, code 10 first.
const std::array<const char*, OtherRightCount>& OtherRightCaptions();
// "QX-" followed by "10," .. "18," for each granted right.
QString OtherRightsText(const std::array<bool, OtherRightCount>& granted);

// A right is granted when its two digits occur anywhere in the rights text.
bool RightInText(const QString& rightsText, const QString& code);
// An operator's other-rights text, read afresh by operator code (empty when there is no
// such row). A read that fails throws DbError: it is not "no right".
QString OperatorRightsText(Database& db, const QString& operatorCode);
// Tested against an operator's row, read afresh by operator code (throws as OperatorRightsText).
bool OperatorHasRight(Database& db, const QString& operatorCode, const QString& code);
// Tested against the rights as they were at login (LoginRights).
bool LoginHasRight(const QString& code);

// ---- the operator's row -------------------------------------------------------

struct OperatorRow {
    bool found = false;
    QString BM, MC, DLMC;
    std::array<QString, 4> QX;  // QX1..QX4 (a NULL column reads as empty)
    QString QXQT;
};

// Reads an operator's row by code (not found when there is no such row).
OperatorRow ReadOperatorRow(Database& db, const QString& code);
// Stores an operator's rights (by code): the four menu columns and the other rights, in one transaction.
void SaveOperatorRights(Database& db, const QString& code, const std::array<QString, 4>& menuRights,
                        const QString& otherRights);

struct EmployeeName {
    QString BM;
    QString MC;
};
// Every employee by code order, for choosing one by name.
std::vector<EmployeeName> EmployeeNames(Database& db);

}  // namespace zq

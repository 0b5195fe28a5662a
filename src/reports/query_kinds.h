#pragma once
// The document lists and line-detail lists: one table of list kinds (what each
// window shows and offers) and the statements they run, built as SQL text with
// bound values. No widgets here: the statement builders are tested alone and the
// benchmarks call them directly.
#include "db/background_read.h"
#include "db/recordset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace zq {

// A statement ready to prepare; an empty text means "no statement" (an unknown
// date basis): the list then stays empty without a message.
struct ListStatement {
    QString sql;
    QVariantList params;
    // The rows come ordered first by the date the range is on: the range read in
    // consecutive parts gives the same rows in the same order.
    bool partsKeepOrder = false;
    bool isValid() const { return !sql.isEmpty(); }
};

// What the condition bar holds, as the operator set it (combo texts as shown).
struct ListConditions {
    QDate from;
    QDate to;
    QString approval = QStringLiteral("全部");     // "审核状态：" ComboBox1
    QString payment = QStringLiteral("全部");      // "收款状态：" ComboBox2
    QString basis;                                  // date basis DBComboBoxEh1 (rentals)
    QString reservation = QStringLiteral("全部");  // "预约状态：" ComboBox1 (rentals)
    QString rental = QStringLiteral("全部");       // "租借状态：" ComboBox2 (rentals)
    QString giveBack = QStringLiteral("全部");     // "归还状态：" ComboBox3 (rentals)
    QString category = QStringLiteral("全部");     // Edit2: category code, "全部" for every one
    // When valid, the range ends before this day instead of at `to` (one part of a
    // longer range: the parts then meet without a gap, whatever the stored dates hold).
    QDate before;
};

// Which state boxes the condition bar shows.
enum class StateBoxes {
    None,             // dates only
    Approval,         // "审核状态："
    ApprovalPayment,  // "审核状态：" and "收款状态："
    PaymentOnly,      // "收款状态：" (sales lines)
    Rental,           // date basis and the three rental states
};

// How a grid column shows its values.
enum class CellKind {
    Plain,     // as stored (quantities in their shortest form, texts)
    Money,     // "#0.00"
    Approval,  // "已审核"/"未审核"
    Returned,  // "已归还"/"未归还"
};

struct QueryColumn {
    QString field;
    QString label;
    CellKind kind = CellKind::Plain;
    bool sum = false;      // a sum in the footer over the visible rows
    bool redBold = false;  // the list's one emphasised amount
    bool cost = false;     // cost or profit: only for operators with other right 10
    bool hidden = false;   // kept in the data (templates may use it), never shown
};

struct QueryKind;
using StatementBuilder = ListStatement (*)(const QueryKind& kind, const ListConditions& conditions);

struct QueryKind {
    QString windowClass;   // "Tbbxsd"
    QString caption;       // "销售出库单查询"
    QString menuItem;      // "BB_XSDCX"
    QString table;         // header table (or line table of a detail list)
    QString headerTable;   // the header of a detail list ("" for header lists)
    QString templateCode;  // gg_dj.DM
    QString documentItem;  // the menu item of the document window a double-click opens
    QString numberBox;     // its number box ("Edit_id" or "Edit_ID")
    StateBoxes states = StateBoxes::None;
    QStringList filterColumns;  // tested in this order by the filter box
    std::vector<QueryColumn> columns;
    StatementBuilder build = nullptr;
    QString lineOrder;          // ORDER BY of the plain line details
    QStringList bases;          // the date bases of the rental lists and rental lines
    bool designWaits = true;    // "设计" modal (the rental list shows it without waiting)
    bool lineChooser = false;   // the sales lines' column chooser ComboBox3
    bool categoryBox = false;   // the rental lines' category list TLB
    bool gridHint = false;      // "双击可打开对应单据"
};

// Every list, in menu order of the report group.
const std::vector<QueryKind>& QueryKinds();
// The kind opened by a menu item (or by its window class); null when none.
const QueryKind* FindQueryKind(const QString& menuItemOrClass);

// The statement of 汇总 for the conditions.
ListStatement BuildListStatement(const QueryKind& kind, const ListConditions& conditions);
ListStatement BuildListStatement(const QString& menuItem, const ListConditions& conditions);

// Reads the list's rows for the conditions on a background read's connection, as
// one statement would (the same rows in the same order; the statement text kept is
// the whole range's). A list ordered by its range's date is read in consecutive date
// parts, each a slice of the read (ReadProgress::endSlice), sized to take about
// ReadPartMs each (date_parts.h): on a shared file a till saving waits for one part
// at most, not for the list. firstScreen, when set, gets the first rows of the first part that has
// any (at most firstRows). A stop ends the read with the rows so far (complete false).
// Throws DbError.
RecordSet::ReadRows ReadListRows(Database& db, const QueryKind& kind, const ListConditions& conditions,
                                 ReadProgress& progress, int firstRows = 0,
                                 const std::function<void(RecordSet::ReadRows)>& firstScreen = {});

// The column chooser of the sales lines: which fields the filter text is tested on
// ("全部" five of them; an unknown choice none, which lets every row through).
QStringList SalesLineFilterColumns(const QString& choice);

// Flag words of the grids (the stored value stays as it is).
QString ApprovalWord(const QVariant& flag);
QString ReturnWord(const QVariant& flag);

// Dates as the statements compare them.
QString ListDateText(const QDate& date);

}  // namespace zq

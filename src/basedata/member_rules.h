#pragma once
// The rules of customers, members and member levels, without widgets: the code
// proposal of the add-member dialog, the level statistics and the recent-members
// list of the member window, pinyin regeneration in a cached list, and storing a
// member added at the counter together with the introducer's points.
#include "customer_account.h"  // WalkInCustomerCode: never listed as a member, never numbered after
#include "db/database.h"
#include "db/recordset.h"
#include "money/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace zq {

// ---- numbering ----------------------------------------------------------------

// The number a code starts with, as its digits ("0" when none): blanks anywhere
// are skipped, then the digits with at most one point are read; whatever follows
// ends the number. Leading zeros go, a fraction of zeros goes: "  0120a" -> "120",
// "12.50" -> "12.5", "abc" -> "0".
QString LeadingNumber(const QString& code);
// Compares two LeadingNumber texts as numbers (<0, 0, >0).
int CompareLeadingNumbers(const QString& a, const QString& b);

// The code the add-member dialog proposes: m is the largest leading number of the
// codes other than the walk-in customer's. From 999 on the numbering follows m
// (past the width of three digits and past "999"); below, the last code in code
// order is counted up with its width kept. "" when there is no member or the base
// is not a number.
QString ProposeMemberCode(Database& db);

// ---- member window --------------------------------------------------------------

struct MemberStatistics {
    QString count;       // every customer, the walk-in customer included
    QStringList levels;  // "有" + n + "个" + level, one per level in level order
};
// Throws DbError.
MemberStatistics ReadMemberStatistics(Database& db);

// The member card types (bm_kh.HYLX): a stored-value card, and a card valid until a
// date (YXQZ) under which a rental charges neither deposit nor rent.
inline const QString StoredValueCardType = QStringLiteral("储值卡");
inline const QString TimeCardType = QStringLiteral("限时卡");
inline const QStringList& MemberCardTypes()
{
    static const QStringList types = {StoredValueCardType, TimeCardType};
    return types;
}

struct MemberListQuery {
    QString sql;  // selects rowid AS __rowid
    QVariantList params;
};
// The member window's own list: every customer but the walk-in customer, by code.
MemberListQuery AllMembersQuery();
// "最近 n 天内办卡会员": for a days text that passes IsNumericText, the customers
// (the walk-in customer too) who joined from today - n + 1 to today, n being the
// whole part of the text; any other text gives AllMembersQuery().
MemberListQuery RecentMembersQuery(const QString& daysText, const QDate& today);

// JP := PinyinInitials(MC) on every row of the set, progress(n) after row n (from 1).
// Nothing is stored: a cached window stores the initials with its next save.
void FillMemberPinyin(Database& db, RecordSet& members, const std::function<void(int)>& progress = {});

// ---- add-member dialog -------------------------------------------------------------

bool MemberCodeExists(Database& db, const QString& code);

// A member as the add-member dialog gathers it. Texts as typed; a date that is not
// set is null and leaves its column empty.
struct NewMember {
    QString BM, MC, JG, KH, HYLX, XB, LJ, DH, QTDH, ZJLX, ZJ, QQ, DZ, BZ;
    QString ZK;          // the factor box ("" counts as 1)
    QDate YXQZ;          // stored only for "限时卡"
    QDate birthday;      // SR, or SRBAK when lunar
    bool lunarBirthday = false;
    QDate HQ;
    QDate RQ;
    QString JSRBM, JSR;  // the introducer
    QString points;      // credited to the introducer ("" counts as 0)
    bool TSJ = false;
};

// What is wrong with the member before anything is written, and the field to put
// the focus on ("BM", "ZK", "JF" or the column whose text is too long).
struct NewMemberProblem {
    QString text;
    QString field;
    bool ok() const { return text.isEmpty(); }
};
NewMemberProblem CheckNewMember(const NewMember& member);
// The points the introducer gets: the box as a whole number ("" = 0). Only for a
// member that CheckNewMember accepted.
Decimal IntroducerPoints(const QString& pointsText);

// Stores the member and credits the introducer (introduction, total and remaining
// points each rise by the points; an empty point column counts as 0) in one
// transaction. The introducer's level is not re-evaluated. Throws DbError (a
// duplicate code among others); nothing is written then.
void AddMember(Database& db, const NewMember& member);

}  // namespace zq

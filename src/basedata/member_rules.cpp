/*
 * Implements the member rules over the bm_kh table: numbering reads every code and passes the
 * largest leading number or the last code to NextSequenceCode. The window helpers build the list
 * queries and statistics. The add-member path has CheckNewMember vet a NewMember before AddMember
 * writes it and credits the introducer in one transaction. CompareLeadingNumbers is only right for
 * texts already normalised by LeadingNumber. Nothing here keeps state between calls.
 */
#include "member_rules.h"

#include "db/value_kinds.h"
#include "next_sequence_code.h"
#include "pinyin.h"
#include "shared_routines.h"
#include "text_lengths.h"

namespace zq {

namespace {

const QString MemberTable = QStringLiteral("bm_kh");

bool isDigit(QChar c)
{
    // ASCII digits only; QChar::isDigit would also accept digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QVariant dateValue(const QDate& date)
{
    // A null date becomes a null value, so its column stays NULL instead of holding an empty text.
    return date.isValid() ? QVariant(date.toString(DateFormat)) : QVariant();
}

}  // namespace

// ---- numbering ----------------------------------------------------------------

QString LeadingNumber(const QString& code)
{
    QString whole;
    QString fraction;
    bool point = false;
    for (const QChar c : code) {
        if (c.isSpace())
            continue;
        if (isDigit(c)) {
            (point ? fraction : whole).append(c);
            continue;
        }
        // Only the first point starts the fraction; a second one ends the number like any other
        // character: "1.2.3" -> "1.2".
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        break;
    }
    // At least one digit is kept, so "000" gives "0"; a lone "." leaves both parts empty and ends
    // as "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Equal values then share one text, which CompareLeadingNumbers relies on: "1.000" becomes
    // "1".
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

int CompareLeadingNumbers(const QString& a, const QString& b)
{
    const qsizetype pa = a.indexOf(QLatin1Char('.'));
    const qsizetype pb = b.indexOf(QLatin1Char('.'));
    const QString wa = pa < 0 ? a : a.left(pa);
    const QString wb = pb < 0 ? b : b.left(pb);
    // Whole parts carry no leading zeros, so the longer one is the larger number: "120" against
    // "99" gives 1 before any digit is compared.
    if (wa.size() != wb.size())
        return wa.size() < wb.size() ? -1 : 1;
    if (const int c = wa.compare(wb); c != 0)
        return c;
    // Same whole part: the fractions compare as texts of digits.
    const QString fa = pa < 0 ? QString() : a.mid(pa + 1);
    const QString fb = pb < 0 ? QString() : b.mid(pb + 1);
    // An absent fraction is empty and sorts first: "5" < "5.1"; "5.5" > "5.25" because "5" > "25"
    // as text.
    return fa.compare(fb);
}

QString ProposeMemberCode(Database& db)
{
    QString largest = QStringLiteral("0");
    QString lastCode;
    // Code order is the table's (text without regard to case), so the last row is the last code.
    Statement st = db.prepare(QStringLiteral("SELECT BM FROM bm_kh WHERE BM <> ? ORDER BY BM ASC"));
    st.bind(1, WalkInCustomerCode);
    // Every code is visited: lastCode ends as the last in code order and largest as the greatest
    // leading number, which need not come from the same row.
    while (st.step()) {
        lastCode = st.value(0).toString();
        const QString n = LeadingNumber(lastCode);
        if (CompareLeadingNumbers(n, largest) > 0)
            largest = n;
    }
    // Example: with codes "0042" and "A7", largest is "42", below 999, so the last code "A7" is
    // counted up and gives "" for its letter; with "1234" present the result is "1235", whatever
    // the last code.
    if (CompareLeadingNumbers(largest, QStringLiteral("999")) >= 0) {
        const QString next = NextSequenceCode(largest, QString());
        // Counting up keeps the width; a number of nines would wrap to zeros and
        // start again at the bottom ("999" -> "000"): the numbering goes on at 1000.
        if (!next.isEmpty() && next.count(QLatin1Char('0')) == next.size())
            return QLatin1Char('1') + next;
        return next;
    }
    // With no member rows lastCode is still empty and the result is "".
    return NextSequenceCode(lastCode, QString());
}

// ---- member window --------------------------------------------------------------

MemberStatistics ReadMemberStatistics(Database& db)
{
    MemberStatistics stats;
    // The walk-in customer is not excluded here.
    stats.count = db.scalar(QStringLiteral("SELECT count(BM) AS t FROM bm_kh")).toString();
    Statement st = db.prepare(QStringLiteral("SELECT JB, count(BM) AS thj FROM bm_kh GROUP BY JB ORDER BY JB"));
    while (st.step())
        stats.levels << QStringLiteral("有") + st.value(1).toString() + QStringLiteral("个") + st.value(0).toString();
    return stats;
}

MemberListQuery AllMembersQuery()
{
    return {QStringLiteral("SELECT rowid AS __rowid, * FROM bm_kh WHERE BM <> ? ORDER BY BM ASC"),
            {WalkInCustomerCode}};
}

MemberListQuery RecentMembersQuery(const QString& daysText, const QDate& today)
{
    if (!IsNumericText(daysText))
        return AllMembersQuery();
    // The whole part: "7.5" counts as 7 days. A number too long for any calendar reaches back to the start.
    const QString whole = daysText.section(QLatin1Char('.'), 0, 0);
    bool fits = false;
    // An empty whole part, as in ".5", counts as n = 0; fits stays false when the digits overflow
    // qint64.
    const qint64 n = whole.isEmpty() ? 0 : whole.toLongLong(&fits);
    // The distance back to 1 January of year 1; n - 1 no larger than this keeps the start date at
    // or after that day.
    const qint64 daysBack = today.toJulianDay() - QDate(1, 1, 1).toJulianDay();
    QString from;
    // Example: "7" gives from = today - 6, seven days counting today; "0" or ".5" gives from =
    // tomorrow. When the test fails, from stays empty and is bound as the lower limit.
    if (whole.isEmpty() || (fits && n - 1 <= daysBack))
        from = today.addDays(1 - n).toString(DateFormat);
    return {QStringLiteral("SELECT rowid AS __rowid, * FROM bm_kh WHERE RQ >= ? AND RQ <= ? ORDER BY BM ASC"),
            {from, today.toString(DateFormat)}};
}

void FillMemberPinyin(Database& db, RecordSet& members, const std::function<void(int)>& progress)
{
    for (int row = 0; row < members.rowCount(); ++row) {
        members.setValue(row, QStringLiteral("JP"), PinyinInitials(db, members.value(row, QStringLiteral("MC")).toString()));
        if (progress)
            progress(row + 1);
    }
}

// ---- add-member dialog -------------------------------------------------------------

bool MemberCodeExists(Database& db, const QString& code)
{
    return CodeTaken(db, QStringLiteral("bm_kh"), code);
}

NewMemberProblem CheckNewMember(const NewMember& m)
{
    // The first failure is returned, in this order: code, points, factor, then text lengths in the
    // order of the list below.
    if (m.BM.trimmed().isEmpty())
        return {QStringLiteral("请输入会员编码！"), QStringLiteral("BM")};
    if (!m.points.trimmed().isEmpty()) {
        const std::optional<Decimal> points = Decimal::parse(m.points);
        if (!points || *points < Decimal(0))
            return {QStringLiteral("积分请输入不小于0的数字！"), QStringLiteral("JF")};
    }
    if (!m.ZK.trimmed().isEmpty()) {
        const std::optional<Decimal> factor = Decimal::parse(m.ZK);
        // Both ends pass: 0.1 and 1 are accepted, 0.05 and 1.01 are not.
        if (!factor || *factor < Decimal::fromString(u"0.1") || *factor > Decimal(1))
            return {QStringLiteral("折扣率请输入0.1至1的数字！"), QStringLiteral("ZK")};
    }
    const std::pair<const char*, const QString*> texts[] = {
        {"BM", &m.BM},     {"MC", &m.MC}, {"JG", &m.JG},     {"KH", &m.KH},   {"HYLX", &m.HYLX},
        {"XB", &m.XB},     {"LJ", &m.LJ}, {"DH", &m.DH},     {"QTDH", &m.QTDH}, {"ZJLX", &m.ZJLX},
        {"ZJ", &m.ZJ},     {"QQ", &m.QQ}, {"DZ", &m.DZ},     {"BZ", &m.BZ},   {"JSRBM", &m.JSRBM},
        {"JSR", &m.JSR},
    };
    for (const auto& [column, text] : texts) {
        const QString problem = TextLengthProblem(MemberTable, QString::fromLatin1(column), *text);
        if (!problem.isEmpty())
            return {problem, QString::fromLatin1(column)};
    }
    return {};
}

Decimal IntroducerPoints(const QString& pointsText)
{
    if (pointsText.trimmed().isEmpty())
        return Decimal(0);
    // fromString without its own check: the text is expected to have passed CheckNewMember's
    // parse.
    return TruncatePoints(Decimal::fromString(pointsText));
}

void AddMember(Database& db, const NewMember& m)
{
    const Decimal factor = m.ZK.trimmed().isEmpty() ? Decimal(1) : Decimal::fromString(m.ZK);
    const bool timeLimited = m.HYLX == TimeCardType;
    // The insert and the introducer update commit together; a throw from either leaves commit
    // unreached.
    Transaction t(db);
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO bm_kh (BM, MC, JG, ZK, KH, HYLX, YXQZ, XB, LJ, SR, SRBAK, HQ, DH, QTDH, ZJLX, ZJ, QQ, DZ, BZ, "
        "RQ, JSRBM, JSR, TSJ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The birthday fills exactly one of SR and SRBAK, chosen by lunarBirthday; YXQZ is stored only
    // for the time card type.
    insert.bindAll({m.BM, m.MC, m.JG, factor.toDouble(), m.KH, m.HYLX,
                    timeLimited ? dateValue(m.YXQZ) : QVariant(), m.XB, m.LJ,
                    m.lunarBirthday ? QVariant() : dateValue(m.birthday),
                    m.lunarBirthday ? dateValue(m.birthday) : QVariant(), dateValue(m.HQ), m.DH, m.QTDH, m.ZJLX,
                    m.ZJ, m.QQ, m.DZ, m.BZ, dateValue(m.RQ), m.JSRBM, m.JSR, m.TSJ ? 1 : 0});
    insert.exec();
    const double points = IntroducerPoints(m.points).toDouble();
    // Runs even for 0 points; a JSRBM matching no row changes nothing. COALESCE counts a NULL
    // point column as 0, and round keeps two decimals.
    db.exec(QStringLiteral("UPDATE bm_kh SET JSRJF = round(COALESCE(JSRJF, 0) + ?, 2), "
                           "ZJF = round(COALESCE(ZJF, 0) + ?, 2), SYJF = round(COALESCE(SYJF, 0) + ?, 2) WHERE BM = ?"),
            {points, points, points, m.JSRBM});
    t.commit();
}

}  // namespace zq

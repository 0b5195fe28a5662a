#include "money_figures.h"

#include "db/database.h"

#include <stdexcept>

namespace zq {

namespace {

QString DateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

Decimal Exact(const QVariant& v)
{
    try {
        return Decimal::fromVariant(v);
    } catch (const std::invalid_argument&) {
        return Decimal();  // a text that is no number counts 0, as in the sums
    }
}

// One row of sums over from..to (bound twice when the statement has two ranges).
QVariantList Sums(Database& db, const QString& sql, const QVariantList& params)
{
    Statement st = db.prepare(sql);
    st.bindAll(params);
    QVariantList values;
    if (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            values << st.value(c);
    return values;
}

}  // namespace

// ---------------------------------------------------------------- profit

bool ProfitFigures::IsGeneralForm(const QString& box)
{
    return box == QStringLiteral("CZ_Edit11") || box == QStringLiteral("CZ_Edit12") ||
           box == QStringLiteral("CZ_Edit13") || box == QStringLiteral("Edit27");
}

void ProfitFigures::set(const QString& box, const Decimal& value)
{
    if (!values_.contains(box))
        order_ << box;
    values_.insert(box, value);
}

QString ProfitFigures::text(const QString& box) const
{
    if (!has(box))
        return {};
    const Decimal v = value(box);
    if (!complete_ || IsGeneralForm(box))
        return v.toPlainString();
    return FormatMoney(v);
}

void ProfitFigures::Compute(Database& db, const QDate& from, const QDate& to)
{
    values_.clear();
    order_.clear();
    complete_ = false;
    const QVariantList range{DateText(from), DateText(to)};
    auto sums = [&](const char* sql) {
        QVariantList v = Sums(db, QString::fromUtf8(sql), range);
        QList<Decimal> out;
        for (const QVariant& x : v)
            out << Exact(x);
        return out;
    };

    // 1. Document sums.
    QList<Decimal> s = sums("SELECT SUM(ZJE), SUM(SF), SUM(QK) FROM rkd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set("Edit1", s[0]), set("Edit2", s[1]), set("Edit3", s[2]);
    s = sums("SELECT SUM(ZJE), SUM(SF), SUM(QK), SUM(ZML) FROM xtd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set("Edit12", s[0]), set("Edit11", s[1]), set("Edit10", s[2]), set("Edit17", s[3]);
    s = sums("SELECT SUM(JE) FROM zcd_zb WHERE RQ BETWEEN ? AND ?");
    set("Edit16", s[0]), set("Edit14", s[0]);
    s = sums("SELECT SUM(ZJE), SUM(SS), SUM(QK) FROM thd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set("Edit4", s[0]), set("Edit9", s[1]), set("Edit13", s[2]);
    s = sums("SELECT SUM(JE) FROM czd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set("Edit24", s[0]), set("Edit23", s[0]);
    // The sales' cash is what was paid less the change (0 when no sale is in range).
    s = sums("SELECT SUM(ZJE), SUM(SS), SUM(ZL), SUM(SS_CZ), SUM(SS_SK), SUM(SS_DJQ), SUM(QK), SUM(ZML) "
             "FROM xsd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set("Edit5", s[0]), set("Edit8", s[1] - s[2]), set("Edit15", s[6]), set("Edit18", s[7]);
    set("Edit27", s[3] + s[4] + s[5]);
    s = sums("SELECT SUM(JE) FROM srd_zb WHERE RQ BETWEEN ? AND ?");
    set("Edit6", s[0]), set("Edit7", s[0]);
    s = sums("SELECT SUM(SS) FROM fkd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set("Edit25", s[0]);
    s = sums("SELECT SUM(SS) FROM skd_zb WHERE SH = 'T' AND RQ BETWEEN ? AND ?");
    set("Edit26", s[0]);

    // 2. Rental receipts, each step by its own date and flag; deposit and rent by RQ.
    // 3. By collection method; a receipt without a method counts in 共收 only.
    // One statement per step gives both: the same rows in the same order as a statement
    // per figure would read, each sum adding only the rows its condition picks.
    struct Step {
        const char* box;
        const char* amount;
        const char* method;
        const char* flag;
        const char* date;
    } steps[] = {{"CZ_Edit02", "YYSK", "YYSK_FS", "YYSH", "YYSK_RQ"},
                 {"CZ_Edit03", "SS", "SS_FS", "SH", "SS_RQ"},
                 {"CZ_Edit04", "QXSK", "QXSK_FS", "QX", "QXSK_RQ"}};
    Decimal cash, stored, other;
    for (const Step& st : steps) {
        const QString sql =
            QStringLiteral("SELECT SUM(%1), SUM(CASE WHEN %2 = '现金' THEN %1 END), "
                           "SUM(CASE WHEN %2 = '充值金额' THEN %1 END), "
                           "SUM(CASE WHEN (%2 <> '充值金额' AND %2 <> '现金') THEN %1 END) "
                           "FROM czghd_zb WHERE %3 = 'T' AND %4 BETWEEN ? AND ?")
                .arg(QLatin1String(st.amount), QLatin1String(st.method), QLatin1String(st.flag), QLatin1String(st.date));
        const QVariantList v = Sums(db, sql, range);
        set(st.box, Exact(v.value(0)));
        cash += Exact(v.value(1));
        stored += Exact(v.value(2));
        other += Exact(v.value(3));
    }
    QList<Decimal> booked = sums("SELECT SUM(YSYJ), SUM(YSZJ) FROM czghd_zb WHERE (YYSH = 'T' OR SH = 'T') AND RQ BETWEEN ? AND ?");
    set("CZ_Edit05", booked[0]);
    set("CZ_Edit08", booked[1]);
    QList<Decimal> returned = sums("SELECT SUM(YSYJ), SUM(YSZJ) FROM czghd_zb WHERE QX = 'T' AND RQ BETWEEN ? AND ?");
    set("CZ_Edit06", returned[0]);
    set("CZ_Edit09", returned[1]);
    set("CZ_Edit07", value("CZ_Edit05") - value("CZ_Edit06"));
    set("CZ_Edit10", value("CZ_Edit08") - value("CZ_Edit09"));
    set("CZ_Edit01", value("CZ_Edit02") + value("CZ_Edit03") + value("CZ_Edit04"));
    set("CZ_Edit11", cash);
    set("CZ_Edit12", stored);
    set("CZ_Edit13", other);

    // 4. Summary, on the unrounded figures.
    auto v = [this](const char* box) { return value(QString::fromLatin1(box)); };
    set("Edit19", v("CZ_Edit01") + v("Edit4") + v("Edit24") + v("Edit5") + v("Edit6") - v("Edit1") - v("Edit12") -
                      v("Edit16"));
    set("Edit20", v("CZ_Edit01") + v("Edit9") + v("Edit24") + v("Edit8") + v("Edit7") + v("Edit26") - v("Edit2") -
                      v("Edit25") - v("Edit11") - v("Edit14"));
    set("Edit21", v("Edit13") + v("Edit15") - v("Edit3") - v("Edit10"));
    set("Edit22", v("CZ_Edit09") + v("Edit18") - v("Edit17"));
    complete_ = true;
}

// ---------------------------------------------------------------- daily cash

QList<std::pair<QString, Decimal>> DailyCash(Database& db, const QDate& day)
{
    const QVariantList at{DateText(day)};
    const char* sqls[] = {"SELECT SUM(SF) FROM rkd_zb WHERE SH = 'T' AND RQ = ?",
                          "SELECT SUM(SS) FROM thd_zb WHERE SH = 'T' AND RQ = ?",
                          // What stayed in the till: tendered less the change, as the journal counts it.
                          "SELECT SUM(ROUND(IFNULL(SS, 0) - IFNULL(ZL, 0), 2)) FROM xsd_zb WHERE SH = 'T' AND RQ = ?",
                          "SELECT SUM(SF) FROM xtd_zb WHERE SH = 'T' AND RQ = ?",
                          "SELECT SUM(SS) FROM skd_zb WHERE SH = 'T' AND RQ = ?",
                          "SELECT SUM(SS) FROM fkd_zb WHERE SH = 'T' AND RQ = ?",
                          "SELECT SUM(JE) FROM srd_zb WHERE RQ = ?",
                          "SELECT SUM(JE) FROM zcd_zb WHERE RQ = ?"};
    QList<std::pair<QString, Decimal>> out;
    Decimal f[8];
    for (int i = 0; i < 8; ++i) {
        f[i] = Exact(Sums(db, QString::fromLatin1(sqls[i]), at).value(0));
        out.append({QStringLiteral("Edit%1").arg(i + 1), f[i]});
    }
    // Returns in, receipts in, other income in; purchases, refunds, payments, expenses out.
    const Decimal day_total = f[1] - f[0] + f[2] - f[3] + f[4] - f[5] + f[6] - f[7];
    out.append({QStringLiteral("Edit9"), day_total});
    return out;
}

// ---------------------------------------------------------------- journal

namespace {

struct JournalKind {
    const char* text;
    const char* table;
    const char* condition;
    const char* detail;  // SQL of MX
    const char* income;
    const char* expense;
};

const JournalKind kJournalKinds[] = {
    {"采购入库单", "rkd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "0", "SF"},
    {"采购退货单", "thd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "SS", "0"},
    // What stayed in the till: the cash tendered less the change given back, as profit and cash counts it.
    {"销售出库单", "xsd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')",
     "ROUND(IFNULL(SS, 0) - IFNULL(ZL, 0), 2)", "0"},
    {"销售退货单", "xtd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')", "0", "SF"},
    {"出租归还单", "czghd_zb", "(SH = 'T' OR YYSH = 'T')", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')",
     "IFNULL(YYSK, 0) + IFNULL(SS, 0) + IFNULL(QXSK, 0)", "0"},
    {"付款单", "fkd_zb", "SH = 'T'", "IFNULL(GHSBM, '') || '-' || IFNULL(GHSMC, '')", "0", "SS"},
    {"收款单", "skd_zb", "SH = 'T'", "IFNULL(KHBM, '') || '-' || IFNULL(KHMC, '')", "SS", "0"},
    {"充值单", "czd_zb", "SH = 'T'", "KH", "JE", "0"},
    {"其他收入单", "srd_zb", "1 = 1", "XM", "JE", "0"},
    {"费用支出单", "zcd_zb", "1 = 1", "XM", "0", "JE"},
};

}  // namespace

QDate JournalEpoch()
{
    return QDate(1905, 6, 20);
}

std::vector<JournalRow> JournalRows(Database& db, const QDate& from, const QDate& to)
{
    std::vector<JournalRow> rows;
    const QVariantList range{DateText(from), DateText(to)};
    for (const JournalKind& k : kJournalKinds) {
        const QString sql = QStringLiteral("SELECT ID, RQ, %1, %2, %3 FROM %4 WHERE %5 AND RQ BETWEEN ? AND ?")
                                .arg(QLatin1String(k.detail), QLatin1String(k.income), QLatin1String(k.expense),
                                     QLatin1String(k.table), QLatin1String(k.condition));
        Statement st = db.prepare(sql);
        st.bindAll(range);
        const QString kind = QString::fromUtf8(k.text);  // one string shared by the kind's rows
        while (st.step()) {
            rows.push_back({kind, st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                            Exact(st.value(3)), Exact(st.value(4))});
        }
    }
    return rows;
}

JournalTotals JournalSums(Database& db, const QDate& from, const QDate& to)
{
    JournalTotals totals;
    const QVariantList range{DateText(from), DateText(to)};
    for (const JournalKind& k : kJournalKinds) {
        const QString sql = QStringLiteral("SELECT SUM(%1), SUM(%2) FROM %3 WHERE %4 AND RQ BETWEEN ? AND ?")
                                .arg(QLatin1String(k.income), QLatin1String(k.expense), QLatin1String(k.table),
                                     QLatin1String(k.condition));
        const QVariantList s = Sums(db, sql, range);
        totals.income += Exact(s.value(0));
        totals.expense += Exact(s.value(1));
    }
    return totals;
}

QList<ReportTableField> JournalFields()
{
    auto text = [](const char* name, int width, const char* label, int shown) {
        return ReportTableField{QString::fromLatin1(name), ReportFieldKind::Text, width, QString::fromUtf8(label), shown, true};
    };
    return {text("DJLX", 20, "单据类型", 15),
            text("ID", 20, "单号", 20),
            text("RQ", 20, "开单日期", 0),
            text("MX", 60, "明细内容", 30),
            {QStringLiteral("SRJE"), ReportFieldKind::Float, 0, QStringLiteral("收入金额"), 0, true},
            {QStringLiteral("ZCJE"), ReportFieldKind::Float, 0, QStringLiteral("支出金额"), 0, true}};
}

void FillJournal(ReportTable& table, const std::vector<JournalRow>& rows)
{
    ReportTable::Batch batch(table);
    table.clear();
    for (const JournalRow& r : rows)
        table.append({r.kind, r.id, r.date, r.detail, r.income.toDouble(), r.expense.toDouble()});
}

ReportTable::Predicate NonZeroJournalRows()
{
    return [](const ReportTable& t, const QVariantList& values) {
        return !Exact(values.value(t.fieldIndex(QStringLiteral("SRJE")))).isZero() ||
               !Exact(values.value(t.fieldIndex(QStringLiteral("ZCJE")))).isZero();
    };
}

}  // namespace zq

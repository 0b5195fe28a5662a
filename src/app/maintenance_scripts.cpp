/*
 * Supplies the fixed statement lists of the upgrade and initialisation windows, and turns lines of
 * the old dialect into statements for this engine. TranslateScriptLine recognises two shapes. A
 * bare "create table" gets a one-column placeholder table. An "alter table ... add" with a column
 * list is broken up by splitColumns and mapped by columnDefinition into typed definitions.
 * RunScriptLines translates and runs each line inside its own transaction and records one success
 * flag per line.
 */
#include "maintenance_scripts.h"

#include "db/database.h"
#include "fresh_database.h"

#include <QRegularExpression>

namespace zq {

namespace {

// A table made by "create table" alone carries this column until its first
// "alter table ... add" gives it real ones.
const QString kPlaceholder = QStringLiteral("zq_placeholder");

// Wraps a name in double quotes and doubles any quote inside it, so Ab"c becomes "Ab""c".
QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Splits "A varchar(10), B numeric(18,2)" at the commas outside brackets.
QStringList splitColumns(const QString& list)
{
    QStringList parts;
    int depth = 0;
    QString current;
    // depth counts the open brackets, so the comma in numeric(18,2) stays inside its column
    // instead of ending it.
    for (QChar c : list) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // A trailing comma leaves an empty remainder, which is dropped. An empty part between two
    // commas is kept, and columnDefinition later rejects it, so the whole line falls back
    // unchanged.
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

// One column of the old dialect as a column definition of ours; empty when the
// text is not a column definition.
QString columnDefinition(const QString& text)
{
    // Capture 1 is the name, 2 the type word, 3 the bracketed size, 4 its scale and 5 the "not
    // null". The size is matched but never carried into the result.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\w+)\s+(varchar|char|text|numeric|decimal|long|integer|int|bit|datetime|date|money|double|float)\s*(\(\s*\d+\s*(,\s*\d+\s*)?\))?\s*(not\s+null)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QString name = m.captured(1);
    const QString type = m.captured(2).toLower();
    const bool notNull = !m.captured(5).isEmpty();
    QString def = quoted(name) + QLatin1Char(' ');
    // Example: "BM varchar(10)  Not Null" becomes "BM" TEXT COLLATE NOCASE NOT NULL DEFAULT ''.
    // Date types are kept as text as well.
    if (type == QLatin1String("varchar") || type == QLatin1String("char") || type == QLatin1String("text") ||
        type == QLatin1String("datetime") || type == QLatin1String("date")) {
        def += QStringLiteral("TEXT COLLATE NOCASE");
        if (notNull)
            def += QStringLiteral(" NOT NULL DEFAULT ''");
    } else if (type == QLatin1String("long") || type == QLatin1String("integer") || type == QLatin1String("int")) {
        def += QStringLiteral("INTEGER");
        if (notNull)
            def += QStringLiteral(" NOT NULL DEFAULT 0");
    } else if (type == QLatin1String("bit")) {
        def += QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    } else {
        // Money, quantities and points: empty counts as 0.
        def += QStringLiteral("REAL NOT NULL DEFAULT 0");
    }
    return def;
}

}  // namespace

// These are the lines as the window shows and runs them, including the lines beginning with // and
// the insert and update statements. Only "create table" and "alter table ... add" lines are
// rewritten by TranslateScriptLine; every other line goes to the engine as written.
QStringList UpgradeScriptLines()
{
    return {
        QStringLiteral("insert into gg_dj (dm,mc) values('bb_czghd','出租归还单查询打印格式')"),
        QStringLiteral("insert into gg_dj (dm,mc) values('bb_czghdmx','出租归还明细打印格式')"),
        QStringLiteral("alter table CZGHD_MX add ZT varchar(50)"),
        QStringLiteral("//出租单加零售价"),
        QStringLiteral("alter table czghd_mx add LSJ numeric(18,2)"),
        QStringLiteral("//期初库存"),
        QStringLiteral("alter table bm_sp add QCKC numeric(18,2)"),
        QStringLiteral("//出租单欠款"),
        QStringLiteral("alter table CZGHD_ZB add QK_YY numeric(18,2),QK_XS numeric(18,2)"),
        QStringLiteral("会员类型"),
        QStringLiteral("alter table BM_KH add HYLX varchar(50),YXQZ datetime"),
        QStringLiteral("create table BM_SKFS"),
        QStringLiteral("alter table BM_SKFS add BM varchar(10)  Not Null, MC varchar(50)"),
        QStringLiteral("alter table CZGHD_ZB add HYLX varchar(50),YXQZ datetime,YYSK_FS varchar(10), SS_FS varchar(10),QXSK_FS varchar(10)"),
        QStringLiteral("//全场打折"),
        QStringLiteral("alter table BM_GSXX add TZK numeric(18,2)"),
        QStringLiteral("alter table CZD_ZB add KHBM varchar(50)"),
        QStringLiteral("insert into gg_dj (dm,mc) values('CZD','充值单打印格式')"),
        QStringLiteral("//充值送积分"),
        QStringLiteral("alter table CZD_ZB add ZSJF numeric(18,2)"),
        QStringLiteral("//销售单、销退单加时间"),
        QStringLiteral("alter table xsd_zb add SJ varchar(50)"),
        QStringLiteral("alter table xtd_zb add SJ varchar(50)"),
        QStringLiteral("alter table BM_CM add SL numeric"),
        QStringLiteral("alter table BM_KH add HQ datetime"),
        QStringLiteral("alter table bm_yg add ZW varchar(50)"),
        QStringLiteral("alter table bm_KH add KH varchar(50)"),
        QStringLiteral("alter table bm_KH add QTDH varchar(100)"),
        QStringLiteral("insert into gg_dj (dm,mc,dz) values('BB_LSZ','流水账打印格式','流水账打印格式1.frf')"),
        QStringLiteral("alter table CZGHD_ZB add SFFS varchar(50)"),
        QStringLiteral("alter table BM_SP add TP varchar(255)"),
        QStringLiteral("alter table bm_kh add JSRBM varchar(50),JSRJF numeric"),
        QStringLiteral("update bm_kh set jsrjf=0 where jsrjf is null"),
        QStringLiteral("create table JF_XG"),
        QStringLiteral("alter table JF_XG add ID varchar(20)  Not Null ,RQ datetime,KHBM varchar(50),KHMC varchar(50), ZJF numeric, DXJF numeric, SYJF numeric, X_ZJF numeric, X_DXJF numeric, X_SYJF numeric"),
        QStringLiteral("create table GG_XZ"),
        QStringLiteral("alter table GG_XZ add YGBM varchar(10)  Not Null, DJLX varchar(10)  Not Null , RQ varchar(10)   Not Null ,DJSL long"),
        QStringLiteral("alter table bm_sp add JFGZ varchar(50)"),
        QStringLiteral("alter table bm_splb add JFGZ varchar(50)"),
        QStringLiteral("alter table xsd_mx add JFGZ varchar(50),MXJF numeric"),
        QStringLiteral("alter table xtd_mx add JFGZ varchar(50),MXJF numeric"),
        QStringLiteral("alter table BM_KH add QF bit"),
        QStringLiteral("create table BM_TXM"),
        QStringLiteral("alter table BM_TXM add ID varchar(50),XH long,SPBM varchar(50),SPMC varchar(50),TXH varchar(50),SL long,LSJ numeric,SJ1 numeric,TXM varchar(50)"),
        QStringLiteral("insert into gg_dj (dm,mc) values('TXM','条形码打印格式')"),
    };
}

namespace {

// Both initialisations begin by emptying these documents, in this order.
QStringList documentLinesBothClear()
{
    return {
        QStringLiteral("delete from rkd_zb"), QStringLiteral("delete from rkd_mx"),
        QStringLiteral("delete from skd_zb"), QStringLiteral("delete from skd_mx"),
        QStringLiteral("delete from fkd_zb"), QStringLiteral("delete from fkd_mx"),
        QStringLiteral("delete from thd_zb"), QStringLiteral("delete from thd_mx"),
        QStringLiteral("delete from xsd_zb"), QStringLiteral("delete from xsd_mx"),
        QStringLiteral("delete from czghd_zb"), QStringLiteral("delete from czghd_mx"),
        QStringLiteral("delete from xtd_zb"), QStringLiteral("delete from xtd_mx"),
        QStringLiteral("delete from zcd_zb")
    };
}

}  // namespace

QStringList InitialiseDocumentsLines()
{
    // Adds further documents and kc_kcdtb to the common deletions, then zeroes six columns of
    // every bm_kh row while keeping the rows themselves.
    return documentLinesBothClear() + QStringList{
        QStringLiteral("delete from czd_zb"),
        QStringLiteral("delete from DJF_MX"), QStringLiteral("delete from DJF_ZB"),
        QStringLiteral("delete from srd_zb"), QStringLiteral("delete from pdd_zb"),
        QStringLiteral("delete from pdd_mx"), QStringLiteral("delete from kc_kcdtb"),
        QStringLiteral("update bm_kh set zhye=0,zhqk=0,zjf=0,syjf=0,dxjf=0,ljxf=0"),
    };
}

QStringList InitialiseAllLines()
{
    // Also deletes bm_sp, bm_splb, bm_ghs and bm_kh. The two seed-row statements come after every
    // delete, so the rows they insert are not removed by this same run.
    return documentLinesBothClear() + QStringList{
        QStringLiteral("delete from srd_zb"),
        QStringLiteral("delete from bm_sp"), QStringLiteral("delete from bm_splb"),
        QStringLiteral("delete from bm_ghs"), QStringLiteral("delete from bm_kh"),
        QStringLiteral("delete from pdd_zb"), QStringLiteral("delete from pdd_mx"),
        QStringLiteral("delete from kc_kcdtb"), QStringLiteral("delete from czd_zb"),
        QStringLiteral("delete from DJF_MX"), QStringLiteral("delete from DJF_ZB"),
        SeedRowStatement(WalkInCustomerSeedRow()),
        SeedRowStatement(GeneralSupplierSeedRow()),
    };
}

QStringList TranslateScriptLine(Database& db, const QString& line)
{
    // A line that is only "create table X", with or without a semicolon, gets a table holding just
    // the placeholder column, because CREATE TABLE needs at least one column.
    static const QRegularExpression createRe(QStringLiteral(R"(^\s*create\s+table\s+(\w+)\s*;?\s*$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The lookahead leaves "add column" lines to the engine unchanged. The lazy list stops before
    // trailing spaces and an optional semicolon.
    static const QRegularExpression alterRe(QStringLiteral(R"(^\s*alter\s+table\s+(\w+)\s+add\s+(?!column\b)(.+?)\s*;?\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = createRe.match(line);
    if (m.hasMatch())
        return {QStringLiteral("CREATE TABLE ") + quoted(m.captured(1)) + QStringLiteral(" (") + kPlaceholder +
                QStringLiteral(" INTEGER)")};

    m = alterRe.match(line);
    if (!m.hasMatch())
        return {line};
    const QString table = m.captured(1);
    QStringList definitions;
    for (const QString& part : splitColumns(m.captured(2))) {
        const QString def = columnDefinition(part);
        // Example: "alter table X add A varchar(10), B foo" has one unknown part, so the whole
        // line is returned as it stands rather than half translated.
        if (def.isEmpty())
            return {line};  // not the dialect we know: let the engine judge it
        definitions << def;
    }
    // A table that still holds only the placeholder is made anew with the real columns.
    const QStringList existing = db.columnNames(table);
    // Example: after "create table JF_XG", the next line "alter table JF_XG add ID varchar(20)
    // Not Null ,RQ datetime,..." finds only zq_placeholder and no rows. The table is then dropped
    // and made anew with ID, RQ and the rest, and no placeholder column remains. A placeholder
    // table that already holds rows keeps its placeholder and gets ADD COLUMN statements instead.
    if (existing.size() == 1 && existing.first().compare(kPlaceholder, Qt::CaseInsensitive) == 0 &&
        db.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted(table)).toInt() == 0)
        return {QStringLiteral("DROP TABLE ") + quoted(table),
                QStringLiteral("CREATE TABLE ") + quoted(table) + QStringLiteral(" (") +
                    definitions.join(QStringLiteral(", ")) + QLatin1Char(')')};
    QStringList statements;
    // One ALTER TABLE is made per column. Example: "alter table CZGHD_ZB add QK_YY
    // numeric(18,2),QK_XS numeric(18,2)" gives two statements, and RunScriptLines runs both in one
    // transaction.
    for (const QString& def : definitions)
        statements << QStringLiteral("ALTER TABLE ") + quoted(table) + QStringLiteral(" ADD COLUMN ") + def;
    return statements;
}

QList<bool> RunScriptLines(Database& db, const QStringList& lines)
{
    QList<bool> done;
    for (const QString& line : lines) {
        // A blank line still gets a flag, so the flags stay aligned with the lines index by index.
        if (line.trimmed().isEmpty()) {
            done << true;
            continue;
        }
        try {
            // Translation runs inside the try block, so a DbError while reading a table's columns
            // or row count also marks the line as failed. The commit is reached only after every
            // statement of the line has run.
            Transaction tx(db);
            for (const QString& statement : TranslateScriptLine(db, line))
                db.exec(statement);
            tx.commit();
            done << true;
        } catch (const DbError&) {
            done << false;
        }
    }
    return done;
}

}  // namespace zq

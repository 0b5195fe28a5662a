#include "schema_upgrade.h"


#include "shipped_data.h"
#include "stock_month_sums.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <vector>

namespace zq {

namespace {

// ------------------------------------------------------------ the shipped schema, parsed

struct ColumnDef {
    QString name;
    QString definition;  // everything after the name
};

struct TableDef {
    QString name;
    QString createSql;
    std::vector<ColumnDef> columns;
};

struct SchemaDef {
    std::vector<TableDef> tables;
    QStringList indexSql;  // CREATE [UNIQUE] INDEX IF NOT EXISTS ...
    QStringList indexNames;
};

QString StripComments(const QString& script)
{
    QStringList kept;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const int comment = line.indexOf(QStringLiteral("--"));
        kept << (comment >= 0 ? line.left(comment) : line);
    }
    return kept.join(QLatin1Char('\n'));
}

// The schema file keeps one column per line, the name first; see its header.
SchemaDef ParseSchema(const QString& script)
{
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)$"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+(ON\\s+.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    SchemaDef schema;
    for (QString statement : StripComments(script).split(QLatin1Char(';'))) {
        statement = statement.trimmed();
        if (statement.isEmpty())
            continue;
        if (const auto m = createTable.match(statement); m.hasMatch()) {
            TableDef table;
            table.name = m.captured(1);
            table.createSql = statement;
            for (QString line : m.captured(2).split(QLatin1Char('\n'))) {
                line = line.trimmed();
                if (line.endsWith(QLatin1Char(',')))
                    line.chop(1);
                if (line.isEmpty())
                    continue;
                const int space = line.indexOf(QLatin1Char(' '));
                table.columns.push_back({line.left(space), line.mid(space + 1).trimmed()});
            }
            schema.tables.push_back(std::move(table));
        } else if (const auto i = createIndex.match(statement); i.hasMatch()) {
            schema.indexNames << i.captured(2);
            schema.indexSql << QStringLiteral("CREATE ") + i.captured(1) + QStringLiteral("INDEX IF NOT EXISTS ") +
                                   i.captured(2) + QLatin1Char(' ') + i.captured(3);
        } else {
            throw DbError(QStringLiteral("数据库结构文件无法识别的语句：") + statement.left(60));
        }
    }
    return schema;
}

QString QuoteName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct ExistingColumn {
    QString name;
    QString type;
};

std::vector<ExistingColumn> ExistingColumns(Database& db, const QString& table)
{
    std::vector<ExistingColumn> columns;
    Statement st = db.prepare(QStringLiteral("PRAGMA table_info(") + QuoteName(table) + QLatin1Char(')'));
    while (st.step())
        columns.push_back({st.value(1).toString(), st.value(2).toString()});
    return columns;
}

bool IsRequiredWithoutDefault(const ColumnDef& column)
{
    return column.definition.contains(QStringLiteral("NOT NULL"), Qt::CaseInsensitive) &&
           !column.definition.contains(QStringLiteral("DEFAULT"), Qt::CaseInsensitive);
}

// SQLite cannot change a column's declaration, and an older table may lack the
// case-blind comparison or the zero defaults. So the table is built anew as the
// schema says and its rows copied over in their order; columns the schema does not
// know are kept as they were.
void RebuildTable(Database& db, const TableDef& table)
{
    const std::vector<ExistingColumn> existing = ExistingColumns(db, table.name);
    auto has = [&existing](const QString& name) {
        for (const ExistingColumn& column : existing)
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList definitions;
    QStringList targets;
    QStringList sources;
    for (const ColumnDef& column : table.columns) {
        definitions << QuoteName(column.name) + QLatin1Char(' ') + column.definition;
        if (!has(column.name)) {
            if (IsRequiredWithoutDefault(column)) {  // a required code the old table never had
                targets << QuoteName(column.name);
                sources << QStringLiteral("''");
            }
            continue;
        }
        targets << QuoteName(column.name);
        sources << (IsRequiredWithoutDefault(column)
                        ? QStringLiteral("IFNULL(") + QuoteName(column.name) + QStringLiteral(", '')")
                        : QuoteName(column.name));
    }
    for (const ExistingColumn& column : existing) {
        bool known = false;
        for (const ColumnDef& def : table.columns)
            known = known || def.name.compare(column.name, Qt::CaseInsensitive) == 0;
        if (known)
            continue;
        definitions << QuoteName(column.name) + QLatin1Char(' ') + column.type;
        targets << QuoteName(column.name);
        sources << QuoteName(column.name);
    }
    const QString building = table.name + QStringLiteral("__upgrade");
    db.exec(QStringLiteral("CREATE TABLE ") + QuoteName(building) + QStringLiteral(" (\n    ") +
            definitions.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)"));
    if (!targets.isEmpty())
        db.exec(QStringLiteral("INSERT INTO ") + QuoteName(building) + QStringLiteral(" (") +
                targets.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") + sources.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM ") + QuoteName(table.name) + QStringLiteral(" ORDER BY rowid"));
    db.exec(QStringLiteral("DROP TABLE ") + QuoteName(table.name));
    db.exec(QStringLiteral("ALTER TABLE ") + QuoteName(building) + QStringLiteral(" RENAME TO ") +
            QuoteName(table.name));
}

// Brings every table to the declaration of the schema file (keeping its rows) and
// creates what is missing: tables, columns, indexes.
void EnsureSchema(Database& db)
{
    const SchemaDef schema = ParseSchema(SchemaScript());
    for (const TableDef& table : schema.tables) {
        if (table.name.compare(QStringLiteral("schema_version"), Qt::CaseInsensitive) == 0)
            continue;
        if (db.tableExists(table.name))
            RebuildTable(db, table);
        else
            db.exec(table.createSql);
    }
    for (int i = 0; i < schema.indexSql.size(); ++i) {
        try {
            db.exec(schema.indexSql[i]);
        } catch (const DbError& e) {
            const QString& sql = schema.indexSql[i];
            if (sql.startsWith(QStringLiteral("CREATE UNIQUE"), Qt::CaseInsensitive)) {
                const QString table = sql.section(QStringLiteral(" ON "), 1).section(QLatin1Char(' '), 0, 0);
                throw DbError(QStringLiteral("账套升级失败：表 %1 中有重复的编码，无法建立唯一索引 %2。"
                                             "请先删除重复的记录再升级。")
                                  .arg(table, schema.indexNames[i]),
                              e.code());
            }
            throw;
        }
    }
}

// Creates one table of the schema file, with its indexes, when it is missing.
void EnsureSchemaTable(Database& db, const QString& name)
{
    const SchemaDef schema = ParseSchema(SchemaScript());
    for (const TableDef& table : schema.tables)
        if (table.name == name && !db.tableExists(name))
            db.exec(table.createSql);
    for (const QString& sql : schema.indexSql)
        if (sql.section(QStringLiteral(" ON "), 1).section(QLatin1Char(' '), 0, 0) == name)
            db.exec(sql);
}

void InsertMissingRows(Database& db)
{
    for (const TemplateRow& row : DefaultTemplateRows()) {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM gg_dj WHERE DM = ?"), {row.code}).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO gg_dj (DM, MC, DZ) VALUES (?, ?, ?)"), {row.code, row.name, row.file});
    }
    for (const TransferTableRow& row : DefaultTransferTables()) {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM gg_xtb WHERE MC = ?"), {row.table}).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES (?, ?, ?)"),
                    {row.table, row.description, QStringLiteral("F")});
    }
    for (const auto& [character, initial] : DefaultPinyinExceptions()) {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM BM_JP WHERE MC = ?"), {character}).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO BM_JP (MC, JP) VALUES (?, ?)"), {character, initial});
    }
}

// ------------------------------------------------------------ the steps

struct UpgradeStep {
    int toVersion;
    std::function<void(Database&)> run;
};

// In order. A later change appends a step {n, ...} and raises CurrentSchemaVersion();
// a step that changes structure should also change schema.sql, and then must
// tolerate what step 1 (which follows schema.sql) has already created.
const std::vector<UpgradeStep>& Steps()
{
    static const std::vector<UpgradeStep> steps = {
        // 1: the full structure of schema.sql, the template rows, the import and export
        //    list and the pinyin exceptions.
        {1,
         [](Database& db) {
             EnsureSchema(db);
             InsertMissingRows(db);
         }},
        // 2: the rental lists pick documents by the date of a stage or by the wedding date.
        {2,
         [](Database& db) {
             for (const char* column : {"YYSK_RQ", "SS_RQ", "QXSK_RQ", "KHQT"})
                 db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_czghd_zb_%1 ON czghd_zb (%2)")
                             .arg(QString::fromLatin1(column).toLower(), QString::fromLatin1(column)));
         }},
        // 3: the stock movement reads code and quantity of the sales lines from an index.
        {3,
         [](Database& db) {
             db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_xsd_mx_id_spbm_sl ON xsd_mx (ID, SPBM, SL)"));
         }},
        // 4: the sales ranking reads every column it sums from one index of the lines, in
        //    the order of the documents; the index on the document number alone is
        //    covered by it and by the one of step 3.
        {4,
         [](Database& db) {
             db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_xsd_mx_ranking "
                                    "ON xsd_mx (ID, SPBM, SPMC, TXM, XH, DW, SL, JE, ML)"));
             db.exec(QStringLiteral("DROP INDEX IF EXISTS ix_xsd_mx_id"));
         }},
        // 5: the stock movement takes the stock before its range from monthly sums per
        //    goods, kept by triggers on the stock documents.
        {5,
         [](Database& db) {
             EnsureSchemaTable(db, QStringLiteral("kc_spyhz"));
             RebuildStockMonthSums(db);
         }},
    };
    return steps;
}

void SetVersion(Database& db, int version)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM schema_version")).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version});
    else
        db.exec(QStringLiteral("UPDATE schema_version SET version = ?"), {version});
}

}  // namespace

int CurrentSchemaVersion()
{
    return Steps().back().toVersion;
}

bool IsShopDatabase(Database& db)
{
    // The core tables every version had; a database of this program's version has
    // every table of its schema (older ones get the rest from the upgrade, newer ones
    // are refused by their version).
    for (const char* table : {"bm_yg", "bm_sp", "bm_kh", "kc_kcdtb", "gg_dj"})
        if (!db.tableExists(QString::fromLatin1(table)))
            return false;
    if (SchemaVersion(db) != CurrentSchemaVersion())
        return true;
    for (const TableDef& table : ParseSchema(SchemaScript()).tables)
        if (!db.tableExists(table.name))
            return false;
    return true;
}

int SchemaVersion(Database& db)
{
    if (!db.tableExists(QStringLiteral("schema_version")))
        return 0;
    return db.scalar(QStringLiteral("SELECT max(version) FROM schema_version")).toInt();
}

QString NotShopDatabaseMessage()
{
    return QStringLiteral("所选的数据库文件不是本系统的账套，无法打开。");
}

void UpgradeSchema(Database& db, const std::function<void(Database&)>& beforeFirstStep)
{
    if (!IsShopDatabase(db))
        throw DbError(NotShopDatabaseMessage());
    const int current = CurrentSchemaVersion();
    const int version = SchemaVersion(db);
    if (version > current)
        throw DbError(QStringLiteral("账套版本（%1）比本程序支持的版本（%2）新，请使用新版本的程序打开。")
                          .arg(version)
                          .arg(current));
    if (version == current)
        return;
    if (db.transactionDepth() > 0)
        throw DbError(QStringLiteral("账套升级不能在未完成的事务中进行。"));
    if (beforeFirstStep)
        beforeFirstStep(db);
    for (const UpgradeStep& step : Steps()) {
        if (step.toVersion <= version)
            continue;
        Transaction tx(db);
        if (!db.tableExists(QStringLiteral("schema_version")))
            db.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        step.run(db);
        SetVersion(db, step.toVersion);
        tx.commit();
    }
}

}  // namespace zq

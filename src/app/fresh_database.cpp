/*
 * Builds a new shop database file and the rows every shop starts with. CreateFreshDatabase creates
 * the file, runs ApplySchema in one transaction and InsertSeedRows in a second, and deletes the
 * file and its log companions when any step throws. The walk-in customer and the general supplier
 * are kept as SeedRow values, so they can be inserted with bound values and also shown as literal
 * statement text.
 */
#include "fresh_database.h"

#include "customer_account.h"
#include "operator_rights.h"
#include "password_hash.h"
#include "schema_upgrade.h"
#include "settings_catalog.h"
#include "stock_month_sums.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq {

namespace {

void InsertRow(Database& db, const QString& sql, const QVariantList& values)
{
    db.exec(sql, values);
}

}  // namespace

SeedRow WalkInCustomerSeedRow()
{
    // Columns and values are parallel lists; the walk-in customer starts on the plain price level
    // with a discount factor of 1.
    return {QStringLiteral("bm_kh"),
            {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JG"), QStringLiteral("ZK")},
            {WalkInCustomerCode, QStringLiteral("普通客户"), PlainPriceLevel(), 1}};
}

SeedRow GeneralSupplierSeedRow()
{
    return {QStringLiteral("bm_ghs"), {QStringLiteral("BM"), QStringLiteral("MC")},
            {QStringLiteral("001"), QStringLiteral("通用供货商")}};
}

void InsertSeedRow(Database& db, const SeedRow& row)
{
    QStringList marks;
    // There is one placeholder per column, so four columns give "?, ?, ?, ?". Table and column
    // names go into the text, while the values are bound.
    for (qsizetype i = 0; i < row.columns.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(row.table, row.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            row.values);
}

QString SeedRowStatement(const SeedRow& row)
{
    QStringList literals;
    for (const QVariant& value : row.values) {
        // Strings are quoted with embedded quotes doubled, so O'Neil becomes 'O''Neil'; other
        // values are written by toString, so 1 is written as 1.
        if (value.typeId() == QMetaType::QString)
            literals << QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                            QLatin1Char('\'');
        else
            literals << value.toString();
    }
    return QStringLiteral("insert into %1 (%2) values(%3)")
        .arg(row.table, row.columns.join(QLatin1Char(',')), literals.join(QLatin1Char(',')));
}

QString DefaultDatabaseKey()
{
    return QString::fromLatin1(settings::DefaultDatabaseKeyText);
}

void ApplySchema(Database& db)
{
    db.execScript(SchemaScript());
    RebuildStockMonthSums(db);
    // The version row is written last, after the script and the month sums have run.
    db.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {CurrentSchemaVersion()});
}

void InsertSeedRows(Database& db)
{
    Transaction tx(db);
    const QString noRights = QString();  // an empty menu-rights column allows the whole group
    InsertRow(db,
              QStringLiteral("INSERT INTO bm_yg (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4, QXQT) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {AdministratorCode, QStringLiteral("sa"), QStringLiteral("sa"), HashPassword(QStringLiteral("806")),
               noRights, noRights, noRights, noRights, QStringLiteral("QX-10,11,12,13,14,15,16,17,18,")});
    const SeedRow customer = WalkInCustomerSeedRow();
    const SeedRow supplier = GeneralSupplierSeedRow();
    InsertSeedRow(db, customer);
    InsertSeedRow(db, supplier);
    // The default supplier and customer columns take their code and name from the seed rows just
    // inserted, so they always name rows that exist.
    InsertRow(db,
              QStringLiteral("INSERT INTO bm_gsxx (GSMC, DH, DZ, LOG, BF, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, XJF, TZK) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("婚纱服装租赁"), QString(), QString(), QStringLiteral("image.jpg"), QString(),
               supplier.values.at(0), supplier.values.at(1), customer.values.at(0), customer.values.at(1), 1, 1});
    InsertRow(db, QStringLiteral("INSERT INTO bm_SM (BM, MC) VALUES (?, ?)"),
              {QStringLiteral("01"), QStringLiteral("通用")});
    InsertRow(db, QStringLiteral("INSERT INTO bm_CM (BM, MC) VALUES (?, ?)"),
              {QStringLiteral("01"), QStringLiteral("均码")});
    for (const TemplateRow& row : DefaultTemplateRows())
        InsertRow(db, QStringLiteral("INSERT INTO gg_dj (DM, MC, DZ) VALUES (?, ?, ?)"), {row.code, row.name, row.file});
    for (const TransferTableRow& row : DefaultTransferTables())
        InsertRow(db, QStringLiteral("INSERT INTO gg_xtb (MC, SM, XZ) VALUES (?, ?, ?)"),
                  {row.table, row.description, QStringLiteral("F")});
    for (const auto& [character, initial] : DefaultPinyinExceptions())
        InsertRow(db, QStringLiteral("INSERT INTO BM_JP (MC, JP) VALUES (?, ?)"), {character, initial});
    tx.commit();
}

std::unique_ptr<Database> CreateFreshDatabase(const QString& path, const QString& key)
{
    // The parent folder is created first; mkpath also succeeds when it already exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database::Options options;
    options.path = path;
    options.key = key;
    try {
        auto db = Database::create(options);
        {
            Transaction tx(*db);
            ApplySchema(*db);
            tx.commit();
        }
        InsertSeedRows(*db);
        return db;
    } catch (...) {
        // Any failure, including one in the seed rows after the schema was committed, removes the
        // database and its -wal and -shm files before rethrowing, so no half-built file remains.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
}

}  // namespace zq

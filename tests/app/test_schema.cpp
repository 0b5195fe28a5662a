// The shop database: structure, seed rows of a new shop, and the upgrade of older files.
#include "fresh_database.h"
#include "password_hash.h"
#include "backup.h"
#include "schema_upgrade.h"
#include "support/test_env.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zq::test {

namespace {

const QStringList kTables = {
    QStringLiteral("schema_version"), QStringLiteral("bm_sp"), QStringLiteral("bm_splb"), QStringLiteral("bm_SM"),
    QStringLiteral("bm_CM"), QStringLiteral("bm_kh"), QStringLiteral("bm_khjb"), QStringLiteral("bm_ghs"),
    QStringLiteral("bm_yg"), QStringLiteral("bm_skfs"), QStringLiteral("bm_xm"), QStringLiteral("bm_jfsp"),
    QStringLiteral("bm_gsxx"), QStringLiteral("BM_JP"), QStringLiteral("BM_TXM"), QStringLiteral("kc_kcdtb"),
    QStringLiteral("xsd_zb"), QStringLiteral("xsd_mx"), QStringLiteral("xtd_zb"), QStringLiteral("xtd_mx"),
    QStringLiteral("rkd_zb"), QStringLiteral("rkd_mx"), QStringLiteral("thd_zb"), QStringLiteral("thd_mx"),
    QStringLiteral("czghd_zb"), QStringLiteral("czghd_mx"), QStringLiteral("pdd_zb"), QStringLiteral("pdd_mx"),
    QStringLiteral("skd_zb"), QStringLiteral("skd_mx"), QStringLiteral("fkd_zb"), QStringLiteral("fkd_mx"),
    QStringLiteral("srd_zb"), QStringLiteral("zcd_zb"), QStringLiteral("czd_zb"), QStringLiteral("djf_zb"),
    QStringLiteral("djf_mx"), QStringLiteral("jf_xg"), QStringLiteral("GG_XZ"), QStringLiteral("gg_dj"),
    QStringLiteral("gg_xtb"),
};

// Collects every name of type table from sqlite_master, sorted by name, so two calls on one
// database return lists that compare directly; the not-a-shop cases rely on this to prove that
// nothing was created.
QStringList TablesOf(Database& db)
{
    QStringList names;
    Statement st = db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    while (st.step())
        names << st.value(0).toString();
    return names;
}

// Makes a new database file at path under the default key, holding no tables. It is the starting
// point for hand-built old files and foreign files, unlike CreateFreshDatabase, which yields a
// complete shop.
std::unique_ptr<Database> NewEmptyFile(const QString& path)
{
    Database::Options options;
    options.path = path;
    options.key = DefaultDatabaseKey();
    return Database::create(options);
}

// Opens an existing file under the same default key that NewEmptyFile uses, so a backup copy or a
// reopened versioned file can be read back.
std::unique_ptr<Database> OpenFile(const QString& path)
{
    Database::Options options;
    options.path = path;
    options.key = DefaultDatabaseKey();
    return Database::open(options);
}

// A database as an earlier build of the program left it: no version table, a few
// tables with only some of their columns, empty money values, one customised template.
std::unique_ptr<Database> NewUnversionedFile(const QString& path)
{
    // Starts from an empty file so that only the tables in the script below exist, with no
    // schema_version table; this is what makes SchemaVersion report 0.
    auto db = NewEmptyFile(path);
    // Each row sets up one upgrade rule. bm_kh.ZHYE is NULL so the upgrade has to turn it into 0.
    // BM_SKFS has no BM column at all, so the upgrade must add one. OLDNOTE is a column the
    // current schema lacks. The gg_dj row points the XSD template at its own file. The bm_yg
    // password is kept unhashed.
    db->execScript(QStringLiteral(
        "CREATE TABLE bm_yg (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT COLLATE NOCASE, DLMC TEXT, MM TEXT);"
        "CREATE TABLE bm_sp (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT, LSJ REAL, OLDNOTE TEXT);"
        "CREATE TABLE bm_kh (BM TEXT COLLATE NOCASE NOT NULL, MC TEXT, ZHYE REAL, ZHQK REAL);"
        "CREATE TABLE kc_kcdtb (SPBM TEXT, SCPH TEXT, SCPH1 TEXT, KCSL REAL);"
        "CREATE TABLE gg_dj (DM TEXT, MC TEXT, DZ TEXT);"
        "CREATE TABLE BM_SKFS (X INTEGER);"
        "INSERT INTO BM_SKFS (X) VALUES (7);"
        "INSERT INTO bm_yg (BM, MC, DLMC, MM) VALUES ('000', 'sa', 'sa', '806');"
        "INSERT INTO bm_sp (BM, MC, LSJ, OLDNOTE) VALUES ('A01', '婚纱', 1999.5, 'kept');"
        "INSERT INTO bm_kh (BM, MC, ZHYE, ZHQK) VALUES ('999', '普通客户', NULL, 12.5);"
        "INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES ('A01', '白色', 'M', 3);"
        "INSERT INTO gg_dj (DM, MC, DZ) VALUES ('XSD', '我的销售单', 'my_sale.frf');"));
    // The caller owns the returned handle and keeps the file open until it goes out of scope.
    return db;
}

}  // namespace

// ------------------------------------------------------------------ structure

TEST_F(DbTest, FreshDatabaseHoldsEveryTable)
{
    // Table names are matched case-blind below, because the expected list mixes cases such as
    // bm_SM and BM_JP.
    const QStringList tables = TablesOf(database());
    for (const QString& table : kTables)
        EXPECT_TRUE(tables.contains(table, Qt::CaseInsensitive)) << table.toStdString();
    // Every table on the import/export list has to exist as well, not only the fixed list above.
    for (const TransferTableRow& row : DefaultTransferTables())
        EXPECT_TRUE(database().tableExists(row.table)) << row.table.toStdString();
}

TEST_F(DbTest, ColumnsTheOlderUpgradeScriptAddedAreThere)
{
    // Table and column pairs that must be present in a fresh database; column names are looked up
    // case-blind.
    const std::pair<const char*, const char*> columns[] = {
        {"czghd_mx", "ZT"},     {"czghd_mx", "LSJ"},   {"bm_sp", "QCKC"},     {"czghd_zb", "QK_YY"},
        {"czghd_zb", "QK_XS"},  {"bm_kh", "HYLX"},     {"bm_kh", "YXQZ"},     {"czghd_zb", "YYSK_FS"},
        {"czghd_zb", "SS_FS"},  {"czghd_zb", "QXSK_FS"}, {"czghd_zb", "HYLX"}, {"bm_gsxx", "TZK"},
        {"czd_zb", "KHBM"},     {"czd_zb", "ZSJF"},    {"xsd_zb", "SJ"},      {"xtd_zb", "SJ"},
        {"bm_CM", "SL"},        {"bm_kh", "HQ"},       {"bm_yg", "ZW"},       {"bm_kh", "KH"},
        {"bm_kh", "QTDH"},      {"czghd_zb", "SFFS"},  {"bm_sp", "TP"},       {"bm_kh", "JSRBM"},
        {"bm_kh", "JSRJF"},     {"bm_sp", "JFGZ"},     {"bm_splb", "JFGZ"},   {"xsd_mx", "JFGZ"},
        {"xsd_mx", "MXJF"},     {"xtd_mx", "JFGZ"},    {"xtd_mx", "MXJF"},    {"bm_kh", "QF"},
        {"BM_SKFS", "BM"},      {"JF_XG", "X_SYJF"},   {"GG_XZ", "DJSL"},     {"BM_TXM", "TXH"},
        {"bm_yg", "DLLP"},      {"bm_yg", "QXQT"},
    };
    for (const auto& [table, column] : columns)
        EXPECT_TRUE(database().columnNames(QString::fromLatin1(table)).contains(QString::fromLatin1(column),
                                                                               Qt::CaseInsensitive))
            << table << "." << column;
}

TEST_F(DbTest, TextColumnsCompareWithoutCase)
{
    // Every TEXT column but the password hash is declared case-blind.
    Statement st = database().prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table'"));
    // With MultilineOption, ^ matches at the start of each line of the stored CREATE TABLE text.
    // Group 1 is the column name and group 2 is the rest of that line after TEXT, where the
    // collation clause must appear.
    static const QRegularExpression textColumn(QStringLiteral("^\\s*(\\w+) TEXT(.*)$"),
                                               QRegularExpression::MultilineOption);
    while (st.step()) {
        const QString table = st.value(0).toString();
        auto it = textColumn.globalMatch(st.value(1).toString());
        while (it.hasNext()) {
            const auto m = it.next();
            // The password hash in bm_yg.MM is exempt, because a hash has to compare exactly.
            if (table == QStringLiteral("bm_yg") && m.captured(1) == QStringLiteral("MM"))
                continue;
            EXPECT_TRUE(m.captured(2).contains(QStringLiteral("COLLATE NOCASE")))
                << table.toStdString() << "." << m.captured(1).toStdString();
        }
    }
    // This part checks behaviour, not declarations: a code stored as ABC is found when searching
    // for abc.
    database().exec(QStringLiteral("INSERT INTO bm_sp (BM, MC) VALUES ('ABC', '婚纱')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_sp WHERE BM = ?"), {QStringLiteral("abc")}).toString(),
              QStringLiteral("婚纱"));
    // The stock row is matched on all three key columns at once, each given in a different case
    // from how it was stored.
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1) VALUES ('ABC', 'Red', 'XL')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kc_kcdtb WHERE SPBM = ? AND SCPH = ? AND SCPH1 = ?"),
                     {QStringLiteral("abc"), QStringLiteral("RED"), QStringLiteral("xl")})
                  .toInt(),
              1);
    // The seed row is stored as bb_pdd in lowercase and is found with BB_PDD, because DM is
    // case-blind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_dj WHERE DM = 'BB_PDD'")).toInt(), 1);
}

TEST_F(DbTest, EmptyMoneyAndQuantityValuesAreStoredAsZero)
{
    // SS is given an explicit NULL, not left out, yet it reads back as 0. A column default alone
    // would not do that, so explicit NULLs are covered as well.
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID, SS, QK) VALUES ('X1', NULL, 5)"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SS FROM xsd_zb WHERE ID = 'X1'")).toDouble(), 0.0);
    // ZJE is not named in the insert at all, so this checks the default value for an omitted
    // column.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZJE FROM xsd_zb WHERE ID = 'X1'")).toDouble(), 0.0);
    // An empty QVariant binds as NULL. This checks that an UPDATE to NULL also ends up as 0, not
    // only an INSERT.
    database().exec(QStringLiteral("UPDATE xsd_zb SET QK = ? WHERE ID = 'X1'"), {QVariant()});
    EXPECT_FALSE(scalar(QStringLiteral("SELECT QK FROM xsd_zb WHERE ID = 'X1'")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT QK FROM xsd_zb WHERE ID = 'X1'")).toDouble(), 0.0);
    // A new stock row and a new customer start from zero; a customer's price factor from 1.
    database().exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1) VALUES ('A', '通用', '均码')"));
    // The four stock amounts are summed and checked in one step; each is left out of the insert.
    EXPECT_EQ(scalar(QStringLiteral("SELECT KCSL + KCJE + CBJJ + JCSL FROM kc_kcdtb")).toDouble(), 0.0);
    database().exec(QStringLiteral("INSERT INTO bm_kh (BM, MC) VALUES ('001', '张三')"));
    // Six balance and points columns of the new customer are summed in the same way.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZHYE + ZHQK + ZJF + SYJF + DXJF + LJXF FROM bm_kh WHERE BM = '001'"))
                  .toDouble(),
              0.0);
    // The price factor ZK starts at 1, not 0, so a new customer pays full price.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZK FROM bm_kh WHERE BM = '001'")).toDouble(), 1.0);
    // A new sale starts with SH set to F.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SH FROM xsd_zb WHERE ID = 'X1'")).toString(), QStringLiteral("F"));
}

TEST_F(DbTest, UniqueKeysRefuseADoubledCodeWhateverItsCase)
{
    // Master tables keyed by a BM code, each of which must refuse a second code that differs only
    // in case.
    const char* masterTables[] = {"bm_sp", "bm_splb", "bm_SM", "bm_CM", "bm_kh", "bm_khjb",
                                  "bm_ghs", "bm_yg", "bm_skfs", "bm_xm", "bm_jfsp"};
    for (const char* name : masterTables) {
        const QString table = QString::fromLatin1(name);
        // Seeds the lowercase code first.
        database().exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (BM, MC) VALUES ('dup1', 'a')"));
        // The same code in uppercase must raise DbError, because the unique key compares without
        // case.
        EXPECT_THROW(database().exec(QStringLiteral("INSERT INTO ") + table +
                                     QStringLiteral(" (BM, MC) VALUES ('DUP1', 'b')")),
                     DbError)
            << name;
        // A different code still goes in, which shows the table still accepts rows after the
        // refused insert.
        EXPECT_NO_THROW(database().exec(QStringLiteral("INSERT INTO ") + table +
                                        QStringLiteral(" (BM, MC) VALUES ('dup2', 'c')")))
            << name;
    }
    // gg_dj already holds the seeded xsd row, so XSD clashes with it.
    EXPECT_THROW(database().exec(QStringLiteral("INSERT INTO gg_dj (DM, MC) VALUES ('XSD', 'again')")), DbError);
    // A document number names one document.
    database().exec(QStringLiteral("INSERT INTO xsd_zb (ID) VALUES ('2026011500000001')"));
    // Inserting the same sale ID twice is refused.
    EXPECT_THROW(database().exec(QStringLiteral("INSERT INTO xsd_zb (ID) VALUES ('2026011500000001')")), DbError);
}

TEST_F(DbTest, StockKeyHoldsOneRowPerGoodsColourAndSize)
{
    // Binds goods code, colour and size in that order; the quantity is fixed at 1.
    const QString insert = QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1, KCSL) VALUES (?, ?, ?, 1)");
    database().exec(insert, {QStringLiteral("A01"), QStringLiteral("白色"), QStringLiteral("M")});
    // Same goods and colour with another size gives a distinct key.
    EXPECT_NO_THROW(database().exec(insert, {QStringLiteral("A01"), QStringLiteral("白色"), QStringLiteral("L")}));
    // Same goods and size with another colour gives a distinct key.
    EXPECT_NO_THROW(database().exec(insert, {QStringLiteral("A01"), QStringLiteral("红色"), QStringLiteral("M")}));
    // Differs from the first row only in letter case in all three parts, so it counts as the same
    // key.
    EXPECT_THROW(database().exec(insert, {QStringLiteral("a01"), QStringLiteral("白色"), QStringLiteral("m")}),
                 DbError);
    // A missing colour or size is an empty name, and counts once as well.
    database().exec(insert, {QStringLiteral("B01"), QVariant(), QVariant()});
    // In an SQLite unique index two NULLs never clash. This insert clashes with the NULL row above
    // only because a missing colour or size is stored as an empty string.
    EXPECT_THROW(database().exec(insert, {QStringLiteral("B01"), QString(), QString()}), DbError);
}

TEST_F(DbTest, DocumentCounterHoldsOneRowPerOperatorTypeAndDay)
{
    // The counter key is operator, document type and day. DJSL starts at 0.
    const QString insert = QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, 0)");
    database().exec(insert, {QStringLiteral("000"), QStringLiteral("XSD"), QStringLiteral("20260115")});
    // The same operator and type on the next day is a new row.
    EXPECT_NO_THROW(database().exec(insert, {QStringLiteral("000"), QStringLiteral("XSD"), QStringLiteral("20260116")}));
    // A type that differs only in case on the same day clashes with the first row.
    EXPECT_THROW(database().exec(insert, {QStringLiteral("000"), QStringLiteral("xsd"), QStringLiteral("20260115")}),
                 DbError);
}

// ------------------------------------------------------------------ seed rows

TEST_F(DbTest, FreshDatabaseHoldsTheRowsANewShopStartsWith)
{
    // The one operator a new shop starts with, code 000.
    Statement op = database().prepare(QStringLiteral("SELECT MC, DLMC, MM, QXQT FROM bm_yg WHERE BM = '000'"));
    ASSERT_TRUE(op.step());
    EXPECT_EQ(op.value(0).toString(), QStringLiteral("sa"));
    EXPECT_EQ(op.value(1).toString(), QStringLiteral("sa"));
    const QString stored = op.value(2).toString();
    // The password is not stored as typed.
    EXPECT_NE(stored, QStringLiteral("806"));
    // legacy starts as true, so the next check shows that VerifyPassword cleared it. In other
    // words, the seed hash is in the current format, not the legacy one.
    bool legacy = true;
    EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("806"), &legacy));
    EXPECT_FALSE(legacy);
    // The seed operator's QXQT rights list runs from 10 through 18.
    EXPECT_EQ(op.value(3).toString(), QStringLiteral("QX-10,11,12,13,14,15,16,17,18,"));
    // A second step finding no row means code 000 has exactly one row.
    EXPECT_FALSE(op.step());

    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_kh WHERE BM = '999'")).toString(), QStringLiteral("普通客户"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_ghs WHERE BM = '001'")).toString(),
              QStringLiteral("通用供货商"));
    // scalar reads only the first row; only the name of the seeded colour is checked.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_SM")).toString(), QStringLiteral("通用"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM bm_CM")).toString(), QStringLiteral("均码"));

    // The company table holds a single row. Its default supplier and customer point at the seeded
    // 001 and 999 rows checked above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM bm_gsxx")).toInt(), 1);
    Statement company = database().prepare(
        QStringLiteral("SELECT MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, XJF, TZK FROM bm_gsxx"));
    ASSERT_TRUE(company.step());
    EXPECT_EQ(company.value(0).toString(), QStringLiteral("001"));
    EXPECT_EQ(company.value(1).toString(), QStringLiteral("通用供货商"));
    EXPECT_EQ(company.value(2).toString(), QStringLiteral("999"));
    EXPECT_EQ(company.value(3).toString(), QStringLiteral("普通客户"));
    // XJF and TZK both start at 1.
    EXPECT_EQ(company.value(4).toDouble(), 1.0);
    EXPECT_EQ(company.value(5).toDouble(), 1.0);

    EXPECT_EQ(scalar(QStringLiteral("SELECT version FROM schema_version")).toInt(), CurrentSchemaVersion());
    // schema_version holds exactly one row, so SchemaVersion reads a single value.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM schema_version")).toInt(), 1);
}

TEST_F(DbTest, EveryTemplateCodeInUseHasItsRow)
{
    // Codes are given in mixed case, for example TXM and bb_xsd_HZ. Each is looked up with DM = ?,
    // which matches without case.
    const char* codes[] = {"xsd", "xtd", "rkd", "thd", "czghd", "pdd", "skd", "fkd", "srd", "zcd", "czd", "djf",
                           "TXM", "kc_kcdtb", "bb_rkd", "bb_thd", "bb_czghd", "bb_xsd", "bb_xtd", "bb_pdd",
                           "bb_fkd", "bb_skd", "bb_srd", "bb_zcd", "bb_czd", "bb_rkdmx", "bb_thdmx", "bb_xsdmx",
                           "bb_xtdmx", "bb_fkdmx", "bb_skdmx", "bb_czghdmx", "bb_xsd_HZ", "bb_lsz"};
    for (const char* code : codes) {
        Statement st = database().prepare(QStringLiteral("SELECT MC, DZ FROM gg_dj WHERE DM = ?"));
        st.bind(1, QString::fromLatin1(code));
        // ASSERT stops at the first missing code, because the value checks after it would read a
        // row that does not exist.
        ASSERT_TRUE(st.step()) << code;
        EXPECT_FALSE(st.value(0).toString().isEmpty()) << code;
        EXPECT_TRUE(st.value(1).toString().endsWith(QStringLiteral(".frf"))) << code;
    }
    // The table holds 34 rows, one per code listed. Since DM is unique without case, the table
    // holds exactly these codes and no others.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM gg_dj")).toInt(), int(std::size(codes)));
    // Looked up as BB_LSZ although it is listed as bb_lsz.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DZ FROM gg_dj WHERE DM = 'BB_LSZ'")).toString(),
              QStringLiteral("流水账打印格式1.frf"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MC FROM gg_dj WHERE DM = 'CZD'")).toString(),
              QStringLiteral("充值单打印格式"));
}

TEST_F(DbTest, PinyinExceptionsCoverTheCharactersPastTheXRange)
{
    // D1B8 minus D1A1 is 0x17, which is 23; counting both ends gives 24 characters. That matches
    // this row count.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM BM_JP")).toInt(), 24);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM BM_JP WHERE JP = 'X'")).toInt(), 24);
    // The first and last of GB2312 D1A1..D1B8, and one between.
    for (const QString& character : {QStringLiteral("选"), QStringLiteral("学"), QStringLiteral("迅")})
        EXPECT_EQ(scalar(QStringLiteral("SELECT jp FROM BM_JP WHERE mc = ?"), {character}).toString(),
                  QStringLiteral("X"))
            << character.toStdString();
    // A character outside the listed range has no row, so scalar returns a null value, not an
    // empty string.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT jp FROM BM_JP WHERE mc = ?"), {QStringLiteral("压")}).isNull());
}

TEST_F(DbTest, ImportExportListNamesExistingTables)
{
    const int rows = scalar(QStringLiteral("SELECT count(*) FROM gg_xtb")).toInt();
    // One gg_xtb row per entry of the import/export list.
    EXPECT_EQ(rows, int(DefaultTransferTables().size()));
    Statement st = database().prepare(QStringLiteral("SELECT MC, XZ FROM gg_xtb"));
    while (st.step()) {
        EXPECT_TRUE(database().tableExists(st.value(0).toString())) << st.value(0).toString().toStdString();
        // XZ is F on every row of the list.
        EXPECT_EQ(st.value(1).toString(), QStringLiteral("F"));
    }
}

// ------------------------------------------------------------------ versions and upgrade

TEST_F(DbTest, FreshDatabaseIsCurrentAndNeedsNoUpgrade)
{
    EXPECT_TRUE(IsShopDatabase(database()));
    EXPECT_EQ(SchemaVersion(database()), CurrentSchemaVersion());
    // The copy would go into the test's home folder. Upgrading a database that is already current
    // must not create it.
    const QString copy = home->file(QStringLiteral("copy.db"));
    UpgradeSchema(database(), copy);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(SchemaVersion(database()), CurrentSchemaVersion());
}

TEST(SchemaUpgrade, UnversionedDatabaseIsBroughtUpToDateKeepingItsRows)
{
    // QTemporaryDir removes the folder, together with the old file, the fresh reference and the
    // copy, when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    const QString copy = dir.filePath(QStringLiteral("before_upgrade.bak"));
    auto db = NewUnversionedFile(path);
    ASSERT_TRUE(IsShopDatabase(*db));
    // With no schema_version table, the file reports version 0 but still counts as a shop
    // database.
    EXPECT_EQ(SchemaVersion(*db), 0);

    UpgradeSchema(*db, copy);

    EXPECT_EQ(SchemaVersion(*db), CurrentSchemaVersion());
    // A freshly created shop is the reference. Every one of its tables and columns must exist
    // after the upgrade, matched case-blind; extra old columns are allowed.
    auto fresh = CreateFreshDatabase(dir.filePath(QStringLiteral("fresh.db")), DefaultDatabaseKey());
    for (const QString& table : TablesOf(*fresh)) {
        ASSERT_TRUE(db->tableExists(table)) << table.toStdString();
        const QStringList upgraded = db->columnNames(table);
        for (const QString& column : fresh->columnNames(table))
            EXPECT_TRUE(upgraded.contains(column, Qt::CaseInsensitive))
                << table.toStdString() << "." << column.toStdString();
    }
    // Rows kept; empty money counted as 0; the customised template left as it was.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT LSJ FROM bm_sp WHERE BM = 'a01'")).toDouble(), 1999.5);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT KCSL FROM kc_kcdtb WHERE SPBM = 'A01'")).toDouble(), 3.0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM = '999'")).toDouble(), 0.0);
    EXPECT_FALSE(db->scalar(QStringLiteral("SELECT ZHYE FROM bm_kh WHERE BM = '999'")).isNull());
    // A balance that already had a value keeps it.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ZHQK FROM bm_kh WHERE BM = '999'")).toDouble(), 12.5);
    // JSRJF did not exist in the old file; when added, it reads 0.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT JSRJF FROM bm_kh WHERE BM = '999'")).toDouble(), 0.0);
    // The customised XSD template keeps its own file name.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT DZ FROM gg_dj WHERE DM = 'xsd'")).toString(),
              QStringLiteral("my_sale.frf"));
    // Every default template row is now present, and the existing XSD row was not added a second
    // time.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM gg_dj")).toInt(), int(DefaultTemplateRows().size()));
    // The 24 pinyin exception rows are seeded into the upgraded file too.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM BM_JP")).toInt(), 24);
    // The upgrade leaves the stored password value unchanged; it does not hash it.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT MM FROM bm_yg WHERE BM = '000'")).toString(), QStringLiteral("806"));
    // A column this program does not know is kept with its values; a row that lacked a code gets an empty one.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT OLDNOTE FROM bm_sp WHERE BM = 'A01'")).toString(), QStringLiteral("kept"));
    // BM_SKFS had no BM column. Its one row now has an empty code, and it is found through the
    // lowercase name bm_skfs.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT X FROM bm_skfs WHERE BM = ''")).toInt(), 7);
    // The new unique keys hold on the upgraded file too.
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO bm_sp (BM) VALUES ('A01')")), DbError);
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO kc_kcdtb (SPBM, SCPH, SCPH1) VALUES ('a01', '白色', 'm')")),
                 DbError);

    // The copy taken first is the database as it was, under the same key.
    ASSERT_TRUE(QFile::exists(copy));
    // The copy opens with the same default key, so it was written under that key.
    auto before = OpenFile(copy);
    // The copy has neither the version table nor the sales table, so it was taken before any
    // change.
    EXPECT_FALSE(before->tableExists(QStringLiteral("schema_version")));
    EXPECT_FALSE(before->tableExists(QStringLiteral("xsd_zb")));
    EXPECT_EQ(before->scalar(QStringLiteral("SELECT MC FROM bm_sp WHERE BM = 'A01'")).toString(), QStringLiteral("婚纱"));

    // A second run has nothing to do.
    QFile::remove(copy);
    UpgradeSchema(*db, copy);
    EXPECT_FALSE(QFile::exists(copy));
}

// A shop file of each earlier version ends with every index and trigger a new shop has (the
// steps after its version add what schema.sql gained since).
TEST(SchemaUpgrade, EarlierVersionsGetEveryIndexOfANewShop)
{
    QTemporaryDir dir;
    // Lists named indexes and triggers, sorted. Indexes that SQLite creates by itself for UNIQUE
    // constraints have NULL sql, so they are left out.
    const auto indexes = [](Database& db) {
        QStringList names;
        Statement st = db.prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
                           "ORDER BY name"));
        while (st.step())
            names << st.value(0).toString();
        return names;
    };
    // The full index and trigger set of a new shop; each older file must end up with exactly this
    // list.
    const QStringList current = indexes(*CreateFreshDatabase(dir.filePath(QStringLiteral("new.db")), DefaultDatabaseKey()));
    // These guard the edits below: each name they drop or recreate is, or for ix_xsd_mx_id is not,
    // part of the current set.
    ASSERT_TRUE(current.contains(QStringLiteral("ix_xsd_mx_id_spbm_sl")));
    ASSERT_TRUE(current.contains(QStringLiteral("ix_xsd_mx_ranking")));
    ASSERT_FALSE(current.contains(QStringLiteral("ix_xsd_mx_id")));
    ASSERT_TRUE(current.contains(QStringLiteral("tr_xsd_mx_yhz_add")));
    // Version 0 is covered by the unversioned test; here each of versions 1 up to the one before
    // current is rebuilt in turn.
    for (int version = 1; version < CurrentSchemaVersion(); ++version) {
        const QString path = dir.filePath(QStringLiteral("v%1.db").arg(version));
        {
            // Starts from a current shop and removes what later steps add, working from newest to
            // oldest, so the file looks as a file of that version would.
            auto db = CreateFreshDatabase(path, DefaultDatabaseKey());
            // What the steps after `version` add, as a file of that version lacks it.
            if (version < 5) {
                QStringList triggers;
                {
                    // The names are read into a list first, so no statement is still stepping over
                    // sqlite_master while the triggers are dropped.
                    Statement st = db->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
                    while (st.step())
                        triggers << st.value(0).toString();
                }
                for (const QString& trigger : triggers)
                    db->exec(QStringLiteral("DROP TRIGGER ") + trigger);
                db->exec(QStringLiteral("DROP TABLE kc_spyhz"));
                // A sale approved before the monthly sums existed: the upgrade counts it.
                db->exec(QStringLiteral("INSERT INTO xsd_zb (ID, RQ, SH) VALUES ('S1', '2020-03-04', 'T')"));
                db->exec(QStringLiteral("INSERT INTO xsd_mx (ID, SPBM, SL) VALUES ('S1', 'a01', 2.5)"));
            }
            // Below version 4, the ranking index is replaced by the older index on ID alone.
            if (version < 4) {
                db->exec(QStringLiteral("DROP INDEX ix_xsd_mx_ranking"));
                db->exec(QStringLiteral("CREATE INDEX ix_xsd_mx_id ON xsd_mx (ID)"));
            }
            if (version < 3)
                db->exec(QStringLiteral("DROP INDEX ix_xsd_mx_id_spbm_sl"));
            if (version < 2)
                for (const char* column : {"yysk_rq", "ss_rq", "qxsk_rq", "khqt"})
                    db->exec(QStringLiteral("DROP INDEX ix_czghd_zb_%1").arg(QLatin1String(column)));
            // Stamps the file with the version being simulated.
            db->exec(QStringLiteral("UPDATE schema_version SET version = ?"), {version});
        }
        auto db = OpenFile(path);
        // Called without a copy path.
        UpgradeSchema(*db);
        EXPECT_EQ(SchemaVersion(*db), CurrentSchemaVersion()) << version;
        // The list must equal the reference exactly, with nothing missing and nothing left over,
        // such as ix_xsd_mx_id.
        EXPECT_EQ(indexes(*db), current) << version;
        // The sale above must appear once: month 2020-03, goods a01, N equal to 1. The 2.5 sold
        // appears as -25000 in SL.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(YF || ' ' || SPBM || ' ' || SL || ' ' || N) "
                                            "FROM kc_spyhz")),
                  QStringLiteral("2020-03 a01 -25000 1"))
            << version;
    }
}

TEST(SchemaUpgrade, DoubledCodesStopTheUpgradeWithoutChangingAnything)
{
    QTemporaryDir dir;
    // The old bm_sp has no unique key, so a01 goes in beside A01. The two codes differ only in
    // case.
    auto db = NewUnversionedFile(dir.filePath(QStringLiteral("old.db")));
    db->exec(QStringLiteral("INSERT INTO bm_sp (BM, MC) VALUES ('a01', '另一件')"));
    try {
        // Expected to throw, naming the table and the duplication.
        UpgradeSchema(*db);
        FAIL() << "upgrade accepted doubled goods codes";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("bm_sp"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("重复"))) << e.message().toStdString();
    }
    // Nothing was changed: the version is still 0, the sales table was not created and bm_sp did
    // not gain TXM.
    EXPECT_EQ(SchemaVersion(*db), 0);
    EXPECT_FALSE(db->tableExists(QStringLiteral("xsd_zb")));
    EXPECT_FALSE(db->columnNames(QStringLiteral("bm_sp")).contains(QStringLiteral("TXM"), Qt::CaseInsensitive));
}

TEST(SchemaUpgrade, DatabaseOfANewerProgramIsRefused)
{
    QTemporaryDir dir;
    auto db = CreateFreshDatabase(dir.filePath(QStringLiteral("new.db")), DefaultDatabaseKey());
    // Marks the database as one version past what this program knows.
    db->exec(QStringLiteral("UPDATE schema_version SET version = ?"), {CurrentSchemaVersion() + 1});
    const QString copy = dir.filePath(QStringLiteral("copy.bak"));
    try {
        UpgradeSchema(*db, copy);
        FAIL() << "a newer database was accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("新版本"))) << e.message().toStdString();
    }
    // The program refuses before taking any copy, and leaves the version as it found it.
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(SchemaVersion(*db), CurrentSchemaVersion() + 1);
}

TEST(SchemaUpgrade, FileThatIsNotAShopDatabaseIsRecognisedAndLeftAlone)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString script;
    };
    // An empty file, a foreign table, only some shop tables, and only the version table: none of
    // these counts as a shop, so neither a version row nor a shop table name is enough on its own.
    const Case cases[] = {
        {"empty", QString()},
        {"other program", QStringLiteral("CREATE TABLE orders (id INTEGER, total REAL);")},
        {"some shop tables only", QStringLiteral("CREATE TABLE bm_yg (BM TEXT); CREATE TABLE bm_sp (BM TEXT);")},
        {"version table only", QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL);"
                                              "INSERT INTO schema_version VALUES (%1);")
                                   .arg(CurrentSchemaVersion())},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".db"));
        auto db = NewEmptyFile(path);
        // An empty script is skipped, so the first case stays a file with no tables.
        if (!c.script.isEmpty())
            db->execScript(c.script);
        const QStringList before = TablesOf(*db);
        EXPECT_FALSE(IsShopDatabase(*db)) << c.name;
        const QString copy = path + QStringLiteral(".bak");
        try {
            UpgradeSchema(*db, copy);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << c.name << ": upgraded a file that is not ours";
        } catch (const DbError& e) {
            // The error must carry exactly the shared not-a-shop message.
            EXPECT_EQ(e.message(), NotShopDatabaseMessage()) << c.name;
        }
        // The table list is unchanged and no copy exists, so the refusal touched nothing.
        EXPECT_EQ(TablesOf(*db), before) << c.name;
        EXPECT_FALSE(QFile::exists(copy)) << c.name;
    }
}

TEST(SchemaUpgrade, CopyReplacesAnOlderFileOfTheSameName)
{
    QTemporaryDir dir;
    auto db = CreateFreshDatabase(dir.filePath(QStringLiteral("shop.db")), DefaultDatabaseKey());
    const QString copy = dir.filePath(QStringLiteral("copy.bak"));
    {
        // Puts a file that is not a database at the copy path first, which the backup must
        // replace.
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a database");
    }
    BackupDatabaseTo(*db, copy);
    // Opening the copy under the default key and reading the seed customer shows it is a complete
    // copy, not the old bytes.
    auto copied = OpenFile(copy);
    EXPECT_EQ(SchemaVersion(*copied), CurrentSchemaVersion());
    EXPECT_EQ(copied->scalar(QStringLiteral("SELECT MC FROM bm_kh WHERE BM = '999'")).toString(),
              QStringLiteral("普通客户"));
    // No file with the .part suffix is left beside the copy.
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".part")));
}

}  // namespace zq::test

// The rules without widgets: this program links the app layer's rules and the core
// and nothing of the widget part, so the shop's database file, the login and the
// money, settings and text helpers are known to build and run without a display.
// A widget slipping into a rule or into the core would fail this link: every object
// of both libraries is linked, and a table of calls runs the office files over the
// report data the way the lists export them.
#include "program_folder_test.h"
#include "backup.h"
#include "data_module.h"
#include "db/database.h"
#include "login_rules.h"
#include "money/decimal.h"
#include "operator_rights.h"
#include "office/table_files.h"
#include "office/workbook_reader.h"
#include "office/xlsx_writer.h"
#include "report/report_dataset.h"
#include "report/report_expression.h"
#include "settings/ini_file.h"
#include "shell/program_dir.h"
#include "shop_database.h"
#include "text/gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Needs nothing beyond the temporary program folder; each test opens or closes the shop itself.
class RulesAlone : public ProgramFolderTest {};

TEST_F(RulesAlone, AFirstStartMakesTheShopAndTheLoginChecksItsOperators)
{
    // The first open on an empty program folder makes the shop database, expected at data/data.db
    // under that folder.
    zq::dm().setDatabase(zq::OpenShopDatabase());
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("data/data.db"))));
    // One counter serves all cases, so the expected counts are running totals: an unknown name
    // leaves it at 0, a wrong password for "sa" raises it to 1, and the accepted login as "SA"
    // (the same name in upper case) keeps it at 1.
    zq::LoginFailureCounter failures;
    const struct {
        const char* name;
        const char* password;
        zq::LoginOutcome outcome;
        int counted;
    } cases[] = {
        {"nobody", "806", zq::LoginOutcome::UnknownName, 0},
        {"sa", "807", zq::LoginOutcome::WrongPassword, 1},
        {"SA", "806", zq::LoginOutcome::Accepted, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const zq::LoginResult result = zq::CheckLogin(zq::dm().db(), QString::fromUtf8(c.name),
                                                      QString::fromUtf8(c.password), {}, failures);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(failures.count(), c.counted);
    }
}

TEST_F(RulesAlone, AMissingDatabaseBesideWhatIsLeftOfOneIsNeverMadeAfresh)
{
    // The shop is made and then closed so the file exists and no connection holds it when it is
    // renamed.
    zq::dm().setDatabase(zq::OpenShopDatabase());
    zq::dm().closeDatabase();
    const QString database = home.filePath(QStringLiteral("data/data.db"));
    // Only data.db.old is left beside the missing file; the open must throw DbError instead of
    // making a new empty shop, and no data.db may appear.
    ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".old")));
    EXPECT_THROW(zq::OpenShopDatabase(), zq::DbError);
    EXPECT_FALSE(QFile::exists(database));
}

// The rights and compact rules work on the connection they are given: with the
// program's connection closed, none of them may reach for it.
TEST_F(RulesAlone, RightsAndCompactWorkOnTheConnectionTheyAreGiven)
{
    // This connection belongs to the test and is separate from the data module's, which is closed
    // at once, so a rule that reached for the program's connection would find none.
    std::unique_ptr<zq::Database> shop = zq::OpenShopDatabase();
    zq::dm().closeDatabase();
    const std::vector<zq::EmployeeName> employees = zq::EmployeeNames(*shop);
    // A fresh shop already holds at least one employee; the first one serves as the operator whose
    // rights are saved.
    ASSERT_FALSE(employees.empty());
    const QString code = employees.front().BM;
    // Value-initialised, so every other right starts false and only index 1 is granted.
    std::array<bool, zq::OtherRightCount> granted{};
    granted[1] = true;  // right "11"
    // The first menu-rights text is "110," and the other three menus get none; ReadOperatorRow
    // must give back "110," in QX[0].
    zq::SaveOperatorRights(*shop, code, {QStringLiteral("110,"), zq::NoMenuRights, zq::NoMenuRights, zq::NoMenuRights},
                           zq::OtherRightsText(granted));
    const zq::OperatorRow row = zq::ReadOperatorRow(*shop, code);
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.QX[0], QStringLiteral("110,"));
    // With only index 1 granted, right "11" is held and right "10" is not.
    EXPECT_TRUE(zq::OperatorHasRight(*shop, code, QStringLiteral("11")));
    EXPECT_FALSE(zq::OperatorHasRight(*shop, code, QStringLiteral("10")));
    // Compacts through the given connection; afterwards the data module must still report no
    // connection, so the compact did not open the program's own.
    EXPECT_NO_THROW(zq::CompactDatabase(*shop, true));
    EXPECT_FALSE(zq::dm().connected());
}

// Makes a standalone keyed database file in the given folder, apart from the shop and the data
// module, for the core-only tests.
std::unique_ptr<zq::Database> newCoreDatabase(const QTemporaryDir& dir)
{
    zq::Database::Options options;
    options.path = dir.filePath(QStringLiteral("core.db"));
    options.key = QStringLiteral("core-key");
    return zq::Database::create(options);
}

TEST(CoreAlone, MoneySettingsAndTextWorkWithoutWidgets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = newCoreDatabase(dir);
    db->exec(QStringLiteral("CREATE TABLE t (JE REAL)"));
    {
        zq::Statement st = db->prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
        // The amount is rounded half up to two places before binding, stored in a REAL column and
        // read back through MoneyValue; FormatMoney must give "-14.00" with both places.
        st.bind(1, zq::RoundHalfUp2(*zq::Decimal::parse(u"-14.00")));
        st.step();
    }
    EXPECT_EQ(zq::FormatMoney(zq::MoneyValue(db->scalar(QStringLiteral("SELECT JE FROM t")), QStringLiteral("JE"))),
              QStringLiteral("-14.00"));

    // The value is written through one IniFile and read through a second one made on the same
    // path.
    zq::IniFile ini(dir.filePath(QStringLiteral("Default.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("dl"), QStringLiteral("user"), QStringLiteral("收银员")));
    EXPECT_EQ(zq::IniFile(ini.path()).readString(QStringLiteral("dl"), QStringLiteral("user")), QStringLiteral("收银员"));
    // In GBK each of the two Chinese characters takes two bytes and the A one: 2 + 2 + 1 = 5.
    EXPECT_EQ(zq::GbkLength(QStringLiteral("婚纱A")), 5);
}

// The data a list exports, through each widget-free function that handles it.
TEST(CoreAlone, ReportDataAndOfficeFilesWorkWithoutWidgets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = newCoreDatabase(dir);
    db->exec(QStringLiteral("CREATE TABLE t (BM TEXT, MC TEXT, JE REAL)"));
    db->exec(QStringLiteral("INSERT INTO t VALUES ('001', '婚纱', 1200.5), ('002', '头纱', 30)"));
    // The query yields the fields BM, MC and JE in that order and two rows sorted by code.
    const std::shared_ptr<zq::report::MemoryDataSet> data =
        zq::report::QueryDataSet(*db, QStringLiteral("SELECT BM, MC, JE FROM t ORDER BY BM"));
    // MC gets a label for output and BM is hidden, which leaves MC and JE as the visible fields.
    ASSERT_TRUE(data->setLabel(QStringLiteral("MC"), QStringLiteral("名称")));
    ASSERT_TRUE(data->setVisible(QStringLiteral("BM"), false));

    const QString xlsx = dir.filePath(QStringLiteral("list.xlsx"));
    const QString dat = dir.filePath(QStringLiteral("list.dat"));
    const QString sheet = dir.filePath(QStringLiteral("sheet.xlsx"));
    zq::TableData table;
    table.table = QStringLiteral("t");
    table.columns = QStringList{QStringLiteral("BM"), QStringLiteral("MC")};
    table.rows = {{QStringLiteral("001"), QStringLiteral("婚纱")}};
    // Each entry pairs a name with a call that returns true on success; the loop runs them all
    // under a trace of the name, so one failure does not hide the rest. The first call expects two
    // visible fields and finds "je" at index 2, so the field lookup ignores case and counts the
    // hidden BM.
    const struct {
        const char* name;
        std::function<bool()> call;
    } calls[] = {
        {"visible fields", [&] { return data->visibleFields().size() == 2 && data->fieldIndex(QStringLiteral("je")) == 2; }},
        {"field type", [&] { return zq::report::GuessFieldType({1.5, 2}) == zq::report::FieldType::Float; }},
        {"number format", [&] { return !zq::office::XlsxNumberFormat(zq::report::FieldType::Float).isEmpty(); }},
        {"expression", [&] { return zq::report::FormatValue(1200.5, QStringLiteral("#0.00")) == QStringLiteral("1200.50"); }},
        {"workbook",
         [&] {
             QString error;
             // The data set is written with the title "商品"; reading it back must give four rows
             // for the two data rows, with row 1 starting with the label "名称" because BM is
             // hidden.
             if (!zq::office::WriteTableXlsx(xlsx, *data, {QStringLiteral("商品")}, &error))
                 return false;
             const QList<QVariantList> rows = zq::ReadWorkbookSheet(xlsx);
             return rows.size() == 4 && rows.at(1).value(0).toString() == QStringLiteral("名称");
         }},
        {"dat file",
         [&] {
             // The dat file must read back exactly the rows it was written with.
             zq::WriteDatFile(dat, table);
             return zq::ReadDatFile(dat).rows == table.rows;
         }},
        {"sheet file",
         [&] {
             // The sheet written from the one-row table must read back as two rows.
             zq::WriteSheetFile(sheet, table);
             return zq::ReadWorkbookSheet(sheet).size() == 2;
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.call());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A QCoreApplication, not a QApplication: nothing linked here may need a display.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

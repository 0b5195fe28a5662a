// The rules without widgets: this program links the app layer's rules and the core
// and nothing of the widget part, so the shop's database file, the login and the
// money, settings and text helpers are known to build and run without a display.
// A widget slipping into a rule or into the core would fail this link.
#include "data_module.h"
#include "db/database.h"
#include "login_rules.h"
#include "money/decimal.h"
#include "settings/ini_file.h"
#include "shell/program_dir.h"
#include "shop_database.h"
#include "text/gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RulesAlone : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("ZELQUA_HOME", QFile::encodeName(home.path()));
        zq::ResetProgramDir();
    }
    void TearDown() override
    {
        zq::dm().closeDatabase();
        qunsetenv("ZELQUA_HOME");
        zq::ResetProgramDir();
    }
    QTemporaryDir home;
};

TEST_F(RulesAlone, AFirstStartMakesTheShopAndTheLoginChecksItsOperators)
{
    zq::dm().setDatabase(zq::OpenShopDatabase());
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("data/data.db"))));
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
    zq::dm().setDatabase(zq::OpenShopDatabase());
    zq::dm().closeDatabase();
    const QString database = home.filePath(QStringLiteral("data/data.db"));
    ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".old")));
    EXPECT_THROW(zq::OpenShopDatabase(), zq::DbError);
    EXPECT_FALSE(QFile::exists(database));
}

TEST(CoreAlone, MoneySettingsAndTextWorkWithoutWidgets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zq::Database::Options options;
    options.path = dir.filePath(QStringLiteral("core.db"));
    options.key = QStringLiteral("core-key");
    auto db = zq::Database::create(options);
    db->exec(QStringLiteral("CREATE TABLE t (JE REAL)"));
    {
        zq::Statement st = db->prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
        st.bind(1, zq::RoundHalfUp2(*zq::Decimal::parse(u"-14.00")));
        st.step();
    }
    EXPECT_EQ(zq::FormatMoney(zq::MoneyValue(db->scalar(QStringLiteral("SELECT JE FROM t")), QStringLiteral("JE"))),
              QStringLiteral("-14.00"));

    zq::IniFile ini(dir.filePath(QStringLiteral("Default.ini")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("dl"), QStringLiteral("user"), QStringLiteral("收银员")));
    EXPECT_EQ(zq::IniFile(ini.path()).readString(QStringLiteral("dl"), QStringLiteral("user")), QStringLiteral("收银员"));
    EXPECT_EQ(zq::GbkLength(QStringLiteral("婚纱A")), 5);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

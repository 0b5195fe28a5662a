// The operator's rights that cannot be read: the main window and the rights editor say
// that the rights could not be read, with the reason, and grant nothing meanwhile.
#include "data_module.h"
#include "rights.h"
#include "support/broken_table.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "windows/tform1.h"
#include "windows/tggqx.h"
#include "window_registry.h"

#include <QCheckBox>
#include <QListWidget>

namespace zq::test {

namespace {

class RightsReadFailureTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        WindowRegistry::instance().clear();
        WindowRegistry::instance().add(QStringLiteral("YW_XSD"), [] { return new QWidget; });
        database().exec(QStringLiteral("INSERT INTO bm_yg (BM, MC, QX1, QX2, QX3, QX4, QXQT) VALUES "
                                       "('001', '张三', '', '', '', '', 'QX-10,12,')"));
        dm().login.CurrentUserCode = QStringLiteral("001");
        dm().login.CurrentUserName = QStringLiteral("张三");
    }
    void TearDown() override
    {
        WindowRegistry::instance().clear();
        DbTest::TearDown();
    }
    // One message: "读取<what>失败！", then the reason.
    void expectToldOnce(const QString& what)
    {
        ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.lastHeadline(), QStringLiteral("读取%1失败！").arg(what)) << dialogs.lastText().toStdString();
        EXPECT_FALSE(dialogs.lastText().section(QLatin1Char('\n'), 1).isEmpty()) << "no reason";
    }

    FakeDialogs dialogs;
};

}  // namespace

TEST_F(RightsReadFailureTest, TheMainWindowSaysTheMenuRightsCouldNotBeRead)
{
    Tform1 main;
    {
        BrokenTable broken(database(), QStringLiteral("bm_yg"));
        main.SetupQX();
    }
    expectToldOnce(QStringLiteral("操作权限"));
    // Meanwhile no item opens.
    EXPECT_FALSE(main.MenuItemEnabled(QStringLiteral("YW_XSD")));

    dialogs.clear();
    main.SetupQX();
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_TRUE(main.MenuItemEnabled(QStringLiteral("YW_XSD")));
}

TEST_F(RightsReadFailureTest, TheRightsEditorSaysTheEmployeesRightsCouldNotBeRead)
{
    TGGQX editor;
    {
        BrokenTable broken(database(), QStringLiteral("bm_yg"));
        editor.selectEmployee(QStringLiteral("001"));
    }
    expectToldOnce(QStringLiteral("员工权限"));
    // Nothing is shown ticked that was not read, and nothing is there to save.
    EXPECT_TRUE(editor.loadedCode().isEmpty());
    for (QCheckBox* box : editor.C5)
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
}

// Opened while the employees cannot be read, the editor says that reading failed, not
// that the shop has no employee with a name.
TEST_F(RightsReadFailureTest, TheRightsEditorSaysTheEmployeesCouldNotBeRead)
{
    BrokenTable broken(database(), QStringLiteral("bm_yg"));
    TGGQX editor;
    expectToldOnce(QStringLiteral("员工资料"));
}

}  // namespace zq::test

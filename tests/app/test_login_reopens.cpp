// The login dialog when the shop's database could not be opened at start: once the
// owner has put right what the message named, the next 登 录 opens it and logs in,
// without a restart of the program.
#include "data_module.h"
#include "fresh_database.h"
#include "shop_database.h"
#include "support/fake_dialogs.h"
#include "support/test_env.h"
#include "support/test_helpers.h"
#include "support/widget_find.h"
#include "windows/tdl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

namespace zq::test {

namespace {

// The test process acting as another user ("nobody") for its lifetime, so that files
// of the administrator are foreign to it; the user is given back even when a check fails.
class ActAsNobody {
public:
    ActAsNobody()
    {
        acting_ = ::setresgid(kNobody, kNobody, 0) == 0 && ::setresuid(kNobody, kNobody, 0) == 0;
    }
    ~ActAsNobody()
    {
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)
            std::abort();  // every later test would run as the wrong user
    }
    bool acting() const { return acting_; }

    static constexpr uid_t kNobody = 65534;

private:
    bool acting_ = false;
};

bool chownTo(const QString& path, uid_t user)
{
    return ::chown(QFile::encodeName(path).constData(), user, user) == 0;
}

}  // namespace

class LoginReopensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::make_unique<TempProgramDir>();
        userHome = std::make_unique<TempUserHome>();
        dm().reset();
        Tdl::ResetLoginFailureCount();
    }
    void TearDown() override
    {
        dm().reset();
        userHome.reset();
        home.reset();
    }
    static void logIn(Tdl& dialog)
    {
        dialog.Edit1->setText(QStringLiteral("sa"));
        dialog.Edit2->setText(QStringLiteral("806"));
        click(dialog, QStringLiteral("BitBtn4"));
    }

    std::unique_ptr<TempProgramDir> home;
    std::unique_ptr<TempUserHome> userHome;
    FakeDialogs dialogs;
};

// The journals of a copy taken while another user's program had the database open:
// this user may neither read nor write them, and the open names them. The owner
// removes them as the message says; the next 登 录 logs in.
TEST_F(LoginReopensTest, ForeignJournalsRemovedThenTheNextLoginOpensTheDatabase)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user needs the administrator";
    const QString path = home->file(QStringLiteral("data/data.db"));
    CreateFreshDatabase(path, DefaultDatabaseKey()).reset();
    {
        // The journals as a live program leaves them, kept after it is gone.
        Database::Options o;
        o.path = path;
        o.key = DefaultDatabaseKey();
        auto live = Database::open(o);
        live->exec(QStringLiteral("INSERT INTO bm_xm (BM, MC) VALUES ('01', '房租')"));
        for (const char* suffix : {"-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(path + QString::fromLatin1(suffix), path + QString::fromLatin1(suffix) + ".kept"));
    }
    const QStringList journals{path + QStringLiteral("-wal"), path + QStringLiteral("-shm")};
    for (const QString& journal : journals) {
        QFile::remove(journal);
        ASSERT_TRUE(QFile::rename(journal + QStringLiteral(".kept"), journal));
        ASSERT_TRUE(QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                       | QFile::ReadOther));
    }
    // Everything else of the shop belongs to the user the program runs as.
    for (const QString& own : {home->path(), home->file(QStringLiteral("data")), path})
        ASSERT_TRUE(chownTo(own, ActAsNobody::kNobody)) << own.toStdString();

    ActAsNobody nobody;
    ASSERT_TRUE(nobody.acting());
    Tdl dialog;
    dialog.FormShow();
    ASSERT_FALSE(dialog.databaseOpen());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(journals[0])) << dialogs.lastText().toStdString();

    // Still there: the same files are named again.
    logIn(dialog);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.lastText().contains(journals[0])) << dialogs.lastText().toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    for (const QString& journal : journals)
        ASSERT_TRUE(QFile::remove(journal)) << journal.toStdString();
    logIn(dialog);
    EXPECT_EQ(dialogs.shown().size(), 2) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialog.databaseOpen());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dm().login.CurrentUserCode, QStringLiteral("000"));
    dm().reset();  // closed while the files still belong to the acting user
}

// A shared file that was not there at start (the other machine still starting up):
// once it is there, 登 录 opens it; no earlier failure is shown again.
TEST_F(LoginReopensTest, SharedFileThatAppearsIsOpenedByTheNextLogin)
{
    const QString shared = home->file(QStringLiteral("share/shop.db"));
    home->write(QStringLiteral("Default.ini"), "[dbdz]\nsfdz=T\nTdbdz=" + shared.toUtf8() + "\n");
    Tdl dialog;
    dialog.FormShow();
    ASSERT_FALSE(dialog.databaseOpen());
    ASSERT_EQ(dialogs.shown().size(), 1);
    const QString failure = dialogs.lastText();
    EXPECT_TRUE(failure.contains(shared)) << failure.toStdString();

    logIn(dialog);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.lastText(), failure);

    QDir().mkpath(QFileInfo(shared).path());
    CreateFreshDatabase(shared, DefaultDatabaseKey()).reset();
    logIn(dialog);
    EXPECT_EQ(dialogs.shown().size(), 2) << dialogs.lastText().toStdString();
    EXPECT_TRUE(dialog.databaseOpen());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace zq::test

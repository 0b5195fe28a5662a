// The program folder and the resolution of the shop's path settings.
#include "shell/program_dir.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zq::test {

namespace {

// Makes any missing parent folders first, so a nested name such as "PrintFormat/xsd.frf" can be
// written straight into an empty temporary folder; a failed open ends only this helper, not the
// calling test.
void touch(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// Without ZELQUA_HOME, with the per-user data folder in a temporary folder.
class NoHomeVariable {
public:
    // Members are built in declaration order, so dataHome_ already exists when data_ points
    // XDG_DATA_HOME at it; resetting at both ends drops any program folder worked out earlier, so
    // ProgramDir is computed afresh under these variables and the temporary path does not outlive
    // the object.
    NoHomeVariable() : data_("XDG_DATA_HOME", dataHome_.path().toUtf8()) { ResetProgramDir(); }
    ~NoHomeVariable() { ResetProgramDir(); }
    QString dataHome() const { return dataHome_.path(); }

private:
    QTemporaryDir dataHome_;
    EnvGuard home_{"ZELQUA_HOME"};
    EnvGuard data_;
};

}  // namespace

TEST(ProgramDir, ComesFromTheEnvironmentAndIsCreated)
{
    QTemporaryDir parent;
    const QString home = parent.path() + QStringLiteral("/shop/home");
    EnvGuard env("ZELQUA_HOME", home.toUtf8());
    // The program folder is remembered once worked out, so a value from an earlier test is dropped
    // before the variable is read.
    ResetProgramDir();
    EXPECT_EQ(ProgramDir(), home);
    // Neither "shop" nor "home" existed under the temporary folder, so ProgramDir created both
    // levels.
    EXPECT_TRUE(QFileInfo(home).isDir());

    // Kept until it is reset.
    qputenv("ZELQUA_HOME", parent.path().toUtf8());
    // The variable now names the parent, yet the first answer is still returned; only after the
    // reset does ProgramDir read it again.
    EXPECT_EQ(ProgramDir(), home);
    ResetProgramDir();
    EXPECT_EQ(ProgramDir(), parent.path());
    // Reset again so no later test inherits a folder that is deleted when parent goes out of
    // scope.
    ResetProgramDir();
}

TEST(ProgramDir, WithoutTheEnvironmentIsThePerUserDataFolderNeverTheBuildTree)
{
    NoHomeVariable env;
    // With XDG_DATA_HOME at, say, /tmp/abc, the program folder is /tmp/abc/zelqua, created on
    // first use.
    EXPECT_EQ(ProgramDir(), env.dataHome() + QStringLiteral("/zelqua"));
    EXPECT_TRUE(QFileInfo(ProgramDir()).isDir());
    EXPECT_FALSE(ProgramDir().startsWith(QCoreApplication::applicationDirPath()));
}

TEST(ProgramDir, SeedingCopiesTheShippedFilesButNotThePrograms)
{
    QTemporaryDir shipped;
    QTemporaryDir target;
    touch(shipped.filePath(QStringLiteral("PrintFormat/xsd.frf")), "template");
    touch(shipped.filePath(QStringLiteral("WYDHCK/index.htm")), "page");
    touch(shipped.filePath(QStringLiteral("log.jpg")), "picture");
    // The program file, given owner execute permission, is the shipped file the seeding must leave
    // behind.
    touch(shipped.filePath(QStringLiteral("zelqua")), "program");
    QFile::setPermissions(shipped.filePath(QStringLiteral("zelqua")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The shop already has its own log.jpg, which the seeding must keep rather than copy the
    // shipped picture over it.
    touch(target.filePath(QStringLiteral("log.jpg")), "the shop's own picture");

    SeedProgramDir(shipped.path(), target.path());
    QFile page(target.filePath(QStringLiteral("WYDHCK/index.htm")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), QByteArray("page"));
    EXPECT_TRUE(QFile::exists(target.filePath(QStringLiteral("PrintFormat/xsd.frf"))));
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("zelqua"))));
    QFile picture(target.filePath(QStringLiteral("log.jpg")));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), QByteArray("the shop's own picture"));
}

// A shipped file that was mended (the receipt template's title) reaches a shop that
// never changed its copy; a copy the shop edited, or a file not on the list, stays.
TEST(ProgramDir, AnUnchangedCopyOfAnEarlierShippedVersionIsReplaced)
{
    QTemporaryDir shipped;
    QTemporaryDir target;
    const QByteArray old = "T0=\"        婚纱服装销售小票\"\n";
    // The list of earlier versions pairs each path with the SHA-256 of that earlier content, in
    // hex.
    const QByteArray sha = QCryptographicHash::hash(old, QCryptographicHash::Sha256).toHex();
    touch(shipped.filePath(QStringLiteral("PrintFormat/xpjlt.piv")), "T0=\"        婚纱服装[djmc]小票\"\n");
    touch(shipped.filePath(QStringLiteral("PrintFormat/other.piv")), "new");
    // Both entries carry the hash of old: the target's xpjlt.piv matches it and is replaced, while
    // the target's other.piv holds different bytes, so it does not match and stays.
    touch(shipped.filePath(QStringLiteral(".superseded")),
          "# earlier versions\nPrintFormat/xpjlt.piv " + sha + "\nPrintFormat/other.piv " + sha + "\n");
    // Gives "<missing>" for an absent file so that absence is told apart from an empty file.
    const auto read = [&target](const char* name) {
        QFile f(target.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };

    touch(target.filePath(QStringLiteral("PrintFormat/xpjlt.piv")), old);
    touch(target.filePath(QStringLiteral("PrintFormat/other.piv")), "the shop's own");
    SeedProgramDir(shipped.path(), target.path());
    EXPECT_EQ(read("PrintFormat/xpjlt.piv"), QByteArray("T0=\"        婚纱服装[djmc]小票\"\n"));
    EXPECT_EQ(read("PrintFormat/other.piv"), QByteArray("the shop's own"));
    // The list of earlier versions is read by the seeding but not copied into the program folder.
    EXPECT_EQ(read(".superseded"), QByteArray("<missing>"));

    // The shop's edit of the old version stays as it is.
    touch(target.filePath(QStringLiteral("PrintFormat/xpjlt.piv")), old + "T1=\"我的店\"\n");
    // The shop's copy is now old plus one line, so its hash no longer matches the listed one and
    // it is kept.
    SeedProgramDir(shipped.path(), target.path());
    EXPECT_EQ(read("PrintFormat/xpjlt.piv"), old + "T1=\"我的店\"\n");
}

class ResolvePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A program folder with mixed-case names, including an empty backup folder, that the
        // lookups below must find whatever case they are given in.
        touch(home.file(QStringLiteral("Default.ini")));
        touch(home.file(QStringLiteral("PrintFormat/XSD_Fp.frf")));
        touch(home.file(QStringLiteral("data/data.db")));
        QDir().mkpath(home.file(QStringLiteral("backup")));
    }
    TempProgramDir home;
};

TEST_F(ResolvePathTest, ShopPathsAreFoundWithoutRegardToCase)
{
    struct Case {
        const char* name;
        const char* expected;  // below the program folder
    } cases[] = {
        {"Default.ini", "Default.ini"},
        {"default.INI", "Default.ini"},
        {"printformat\\xsd_fp.FRF", "PrintFormat/XSD_Fp.frf"},
        {"  PRINTFORMAT\\XSD_FP.frf  ", "PrintFormat/XSD_Fp.frf"},
        {"Data\\Data.db", "data/data.db"},
        {"data\\", "data"},
        {".\\Data\\..\\default.ini", "Default.ini"},
        // A file about to be written: the folders are matched, the new name kept.
        {"BACKUP\\20260115.bak", "backup/20260115.bak"},
        {"Backup\\New\\x.bak", "backup/New/x.bak"},
        {"nothing\\here.txt", "nothing/here.txt"},
        {"", ""},
    };
    // Each name is trimmed, its backslashes become slashes, "." and ".." are folded and each
    // existing part is matched without case: ".\Data\..\default.ini" becomes Default.ini; parts
    // that exist nowhere keep the spelling given, as "New/x.bak" under backup does.
    for (const Case& c : cases) {
        // An empty expected value stands for the program folder itself, which is what an empty
        // name resolves to.
        const QString expected = QString::fromUtf8(c.expected).isEmpty() ? home.path() : home.file(QString::fromUtf8(c.expected));
        EXPECT_EQ(ResolvePath(QString::fromUtf8(c.name)), expected) << c.name;
    }
}

TEST_F(ResolvePathTest, AbsolutePathsStayWhereTheyAre)
{
    QTemporaryDir other;
    touch(other.filePath(QStringLiteral("Pictures/Dress.JPG")));
    // An absolute name is matched under its own folder, not the program folder, and comes back in
    // the spelling on disk.
    EXPECT_EQ(ResolvePath(other.filePath(QStringLiteral("pictures/dress.jpg"))), other.filePath(QStringLiteral("Pictures/Dress.JPG")));
    QString withBackslashes = other.filePath(QStringLiteral("PICTURES/DRESS.jpg"));
    withBackslashes.replace(QLatin1Char('/'), QLatin1Char('\\'));
    withBackslashes.replace(0, 1, QLatin1Char('/'));  // the root stays a root
    // Every slash became a backslash and then the first one was put back, so
    // "/tmp/d/PICTURES/DRESS.jpg" is given as "/tmp\d\PICTURES\DRESS.jpg".
    EXPECT_EQ(ResolvePath(withBackslashes), other.filePath(QStringLiteral("Pictures/Dress.JPG")));
}

TEST_F(ResolvePathTest, AnExactNameWinsOverOneThatDiffersInCase)
{
    // Now data.db and Data.db exist side by side.
    touch(home.file(QStringLiteral("data/Data.db")));
    EXPECT_EQ(FindPathIgnoringCase(home.file(QStringLiteral("data/Data.db"))), home.file(QStringLiteral("data/Data.db")));
    EXPECT_EQ(FindPathIgnoringCase(home.file(QStringLiteral("data/data.db"))), home.file(QStringLiteral("data/data.db")));
    // No folder is spelled DATA, so the folder is matched without case and then the exactly
    // spelled file data.db is taken.
    EXPECT_EQ(FindPathIgnoringCase(home.file(QStringLiteral("DATA/data.db"))), home.file(QStringLiteral("data/data.db")));
}

TEST_F(ResolvePathTest, RelativePathsAreTakenFromTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    EXPECT_EQ(FindPathIgnoringCase(QStringLiteral("Default.ini")), QStringLiteral("Default.ini"));  // exists as given
    // A name that must have its case corrected comes back absolute, under the current folder,
    // unlike the name above that existed as written.
    EXPECT_EQ(FindPathIgnoringCase(QStringLiteral("printformat/xsd_fp.frf")), home.file(QStringLiteral("PrintFormat/XSD_Fp.frf")));
    // Restores the current folder so later tests resolve relative names from where they started.
    QDir::setCurrent(previous);
    EXPECT_EQ(FindPathIgnoringCase(QString()), QString());
}

}  // namespace zq::test

// The settings file reader and writer.
#include "settings/ini_file.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace zq::test {

namespace {

// Each test gets its own temporary folder, removed with the fixture, so files written by one test
// never reach another; every helper defaults to Default.ini inside it.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("Default.ini")) const { return dir.filePath(name); }

    // The bytes are written raw, with no encoding step, so tests control the exact file content,
    // GBK bytes and byte order marks included. The QFile closes at the end of the scope and
    // flushes before any reader opens the file. A failed ASSERT here returns only from this
    // helper.
    void writeBytes(const QByteArray& bytes, const QString& name = QStringLiteral("Default.ini")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readBytes(const QString& name = QStringLiteral("Default.ini")) const
    {
        QFile f(path(name));
        // A missing or unreadable file gives an empty array instead of failing, so a test can also
        // check that nothing was written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreCase)
{
    writeBytes("[DBDZ]\nDbMm=secret\n[xsd]\nddh=T\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("dbdz"), QStringLiteral("DBMM")), QStringLiteral("secret"));
    EXPECT_EQ(ini.readString(QStringLiteral("XSD"), QStringLiteral("DDH")), QStringLiteral("T"));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("Xsd")));
    EXPECT_TRUE(ini.hasKey(QStringLiteral("dBdZ"), QStringLiteral("dbmm")));

    // Writing with another spelling updates the existing line instead of adding one.
    ASSERT_TRUE(ini.writeString(QStringLiteral("dbdz"), QStringLiteral("DBMM"), QStringLiteral("new")));
    // The spellings "DBDZ" and "DbMm" already in the file survive the rewrite; only the text after
    // "=" changes.
    EXPECT_EQ(readBytes(), QByteArray("[DBDZ]\nDbMm=new\n[xsd]\nddh=T\n"));
}

struct ValueCase {
    const char* name;
    const char* written;   // as it stands after "key=" in the file
    const char* expected;  // what the reader gives back
};

class IniValueTest : public IniFileTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(IniValueTest, ValueIsReturnedAsWritten)
{
    const ValueCase& c = GetParam();
    // The line "next=1" follows the key, so a reader that ran past the end of the line would show
    // it in the value.
    writeBytes(QByteArray("[s]\nkey=") + c.written + "\nnext=1\n");
    IniFile fromFile(path());
    EXPECT_EQ(fromFile.readString(QStringLiteral("s"), QStringLiteral("key")), QString::fromUtf8(c.expected));

    // The same value through the writer, read back by the writer and by a fresh reader.
    IniFile writer(path(QStringLiteral("w.ini")));
    // The writer is given the written text, not the expected one. For blanks_around, "   padded
    // value  " is stored but reads back as "padded value", from the writer and from the file
    // alike.
    ASSERT_TRUE(writer.writeString(QStringLiteral("s"), QStringLiteral("key"), QString::fromUtf8(c.written)));
    EXPECT_EQ(writer.readString(QStringLiteral("s"), QStringLiteral("key")), QString::fromUtf8(c.expected));
    // A fresh IniFile has to read w.ini from disk, so this checks the stored form, while the check
    // just above could be answered from the writer's memory.
    EXPECT_EQ(IniFile(path(QStringLiteral("w.ini"))).readString(QStringLiteral("s"), QStringLiteral("key")),
              QString::fromUtf8(c.expected));
}

// Everything after the first "=" is the value: later "=" signs, quotes, brackets and a leading ";"
// stay in it, and only surrounding blanks are trimmed. Each case name becomes the test-name
// suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Values, IniValueTest,
    ::testing::Values(ValueCase{"commas", "27,112,0,128,128", "27,112,0,128,128"},
                      ValueCase{"double_quotes", "\"C:\\a b\\\"", "\"C:\\a b\\\""},
                      ValueCase{"single_quotes", "'x'", "'x'"},
                      ValueCase{"brackets", "[单号]=[日期]", "[单号]=[日期]"},
                      ValueCase{"chinese", "婚纱租赁 门店一", "婚纱租赁 门店一"},
                      ValueCase{"equals_inside", "a=b=c", "a=b=c"},
                      ValueCase{"semicolon", ";not a comment", ";not a comment"},
                      ValueCase{"blanks_around", "   padded value  ", "padded value"},
                      ValueCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, ReaderDefaultsApplyToMissingAndUnreadableValues)
{
    writeBytes("[s]\nnum=42\nbad=4x\nyes=T\nno=F\nlower=t\nempty=\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("absent"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(ini.readString(QStringLiteral("nosection"), QStringLiteral("num"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // A key that is present but empty is empty, not the default.
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("empty"), QStringLiteral("dflt")), QString());

    EXPECT_EQ(ini.readInt(QStringLiteral("s"), QStringLiteral("num"), 7), 42);
    // "4x" is not a whole number, so the default 7 comes back rather than a partial 4.
    EXPECT_EQ(ini.readInt(QStringLiteral("s"), QStringLiteral("bad"), 7), 7);
    EXPECT_EQ(ini.readInt(QStringLiteral("s"), QStringLiteral("absent"), 7), 7);

    EXPECT_TRUE(ini.readBool(QStringLiteral("s"), QStringLiteral("yes"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("s"), QStringLiteral("no"), true));
    // A present value reads as true only when it is "T": "t" gives false even with a default of
    // true, and only an absent key gives the default.
    EXPECT_FALSE(ini.readBool(QStringLiteral("s"), QStringLiteral("lower"), true));  // only "T" is yes
    EXPECT_TRUE(ini.readBool(QStringLiteral("s"), QStringLiteral("absent"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("s"), QStringLiteral("absent"), false));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReading)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    // A file that does not exist reads as having no sections at all.
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_TRUE(ini.writeInt(QStringLiteral("s"), QStringLiteral("k"), 5));
    // The first write creates the file holding only the new section and key, with "\n" line ends.
    EXPECT_EQ(readBytes(), QByteArray("[s]\nk=5\n"));
}

TEST_F(IniFileTest, ReadsAFileInTheChineseCodePage)
{
    const QString company = QStringLiteral("婚纱影楼（旗舰店）");
    bool ok = false;
    const QByteArray gbk = ToGbk(company, &ok);
    ASSERT_TRUE(ok);
    // If the GBK and UTF-8 bytes were the same, this test could not tell the two decodings apart.
    ASSERT_NE(gbk, company.toUtf8());
    writeBytes("[gsxx]\r\nmc=" + gbk + "\r\nqt=1\r\n");

    IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("gsxx"), QStringLiteral("mc")), company);
    EXPECT_EQ(ini.readInt(QStringLiteral("gsxx"), QStringLiteral("qt"), 0), 1);

    // Rewriting turns the file into UTF-8 and keeps the Chinese value.
    ASSERT_TRUE(ini.writeString(QStringLiteral("gsxx"), QStringLiteral("qt"), QStringLiteral("2")));
    // Writing qt alone still rewrites the whole file: the CRLF line ends become "\n", and mc is
    // stored as UTF-8.
    EXPECT_EQ(readBytes(), QByteArray("[gsxx]\nmc=") + company.toUtf8() + "\nqt=2\n");
}

TEST_F(IniFileTest, ReadsUtf8WithByteOrderMark)
{
    // EF BB BF is the UTF-8 byte order mark; the reader must skip it, or the first line would not
    // match the [s] header.
    writeBytes(QByteArray("\xEF\xBB\xBF[s]\nk=") + QStringLiteral("中").toUtf8() + "\n");
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("中"));
}

TEST_F(IniFileTest, RewriteKeepsUnknownKeysCommentsAndLayout)
{
    const QByteArray original =
        "; shop settings\n"
        "top=before any section\n"
        "[xsd]   ; sales\n"
        "DDH = T\n"
        "; the display\n"
        "unknown=keep me\n"
        "\n"
        "[Other]\n"
        "x=1\n";
    writeBytes(original);
    IniFile ini(path());
    // The header "[xsd]   ; sales", with its trailing comment, still counts as the section. czqx
    // goes after the section's last non-blank line, "unknown=keep me", and before the blank line
    // ahead of [Other].
    ASSERT_TRUE(ini.writeString(QStringLiteral("xsd"), QStringLiteral("czqx"), QStringLiteral("F")));
    // "other" and "X" match "[Other]" and "x" regardless of case, so x=1 becomes x=2 in place,
    // keeping the file's spelling.
    ASSERT_TRUE(ini.writeString(QStringLiteral("other"), QStringLiteral("X"), QStringLiteral("2")));
    // A section that does not exist yet is added at the end of the file.
    ASSERT_TRUE(ini.writeString(QStringLiteral("新节"), QStringLiteral("键"), QStringLiteral("值")));
    EXPECT_EQ(readBytes(), QByteArray("; shop settings\n"
                                      "top=before any section\n"
                                      "[xsd]   ; sales\n"
                                      "DDH = T\n"
                                      "; the display\n"
                                      "unknown=keep me\n"
                                      "czqx=F\n"
                                      "\n"
                                      "[Other]\n"
                                      "x=2\n"
                                      "[新节]\n"
                                      "键=值\n"));
    // keys() gives the key names as spelled in the file and in file order, skipping comments and
    // blank lines; "top" stands before any section, so it belongs to none.
    EXPECT_EQ(ini.keys(QStringLiteral("XSD")), (QStringList{QStringLiteral("DDH"), QStringLiteral("unknown"), QStringLiteral("czqx")}));
    // sectionLines gives every raw line after the header, up to the next section: comments kept as
    // they are, and the trailing blank line as an empty string.
    EXPECT_EQ(ini.sectionLines(QStringLiteral("xsd")),
              (QStringList{QStringLiteral("DDH = T"), QStringLiteral("; the display"), QStringLiteral("unknown=keep me"),
                           QStringLiteral("czqx=F"), QString()}));
}

TEST_F(IniFileTest, BoolsAndDeletes)
{
    writeBytes("[s]\na=1\nb=2\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.writeBool(QStringLiteral("s"), QStringLiteral("yes"), true));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("s"), QStringLiteral("no"), false));
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("S"), QStringLiteral("A")));
    // Deleting with "S" and "A" removes the whole line a=1 regardless of case; new keys follow the
    // existing ones in the order they were written.
    EXPECT_EQ(readBytes(), QByteArray("[s]\nb=2\nyes=T\nno=F\n"));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("s"), QStringLiteral("a")));

    // Deleting what is not there succeeds and leaves the file alone.
    EXPECT_TRUE(ini.deleteKey(QStringLiteral("s"), QStringLiteral("absent")));
    // Deleting from a section that is not there also succeeds without touching the file.
    EXPECT_TRUE(ini.deleteKey(QStringLiteral("nosection"), QStringLiteral("b")));
    EXPECT_EQ(readBytes(), QByteArray("[s]\nb=2\nyes=T\nno=F\n"));
}

TEST_F(IniFileTest, EachWriteIsOnDiskAtOnceByReplacingTheFile)
{
    writeBytes("[s]\nk=old\n");
    // A second name for the old file: an in-place rewrite would change it too,
    // a temporary file renamed over the old name leaves it untouched.
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(path(QStringLiteral("old.ini"))).constData()), 0);

    IniFile ini(path());
    ASSERT_TRUE(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new")));
    // A fresh reader sees the new value as soon as writeString returns, with no separate save or
    // close.
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("new"));
    EXPECT_EQ(readBytes(QStringLiteral("old.ini")), QByteArray("[s]\nk=old\n"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Default.ini"), QStringLiteral("old.ini")}));
}

TEST_F(IniFileTest, TwoReadersOfOneFileDoNotUndoEachOther)
{
    writeBytes("[s]\na=1\n");
    IniFile first(path());
    IniFile second(path());
    // Each write works from the file as it stands on disk, not from the object's first read:
    // second, created before b existed, keeps b when it adds c, and first's delete keeps c.
    ASSERT_TRUE(first.writeString(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("2")));
    ASSERT_TRUE(second.writeString(QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("3")));
    ASSERT_TRUE(first.deleteKey(QStringLiteral("s"), QStringLiteral("a")));
    EXPECT_EQ(readBytes(), QByteArray("[s]\nb=2\nc=3\n"));
}

TEST_F(IniFileTest, WriteToAnUnwritablePathFailsAndChangesNothing)
{
    // The folder of the file is a plain file: nothing can be created there.
    writeBytes("not a folder", QStringLiteral("blocker"));
    IniFile blocked(path(QStringLiteral("blocker/Default.ini")));
    // The parent path is a plain file, so the replacement cannot be created and the write reports
    // false.
    EXPECT_FALSE(blocked.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
    // After a failed write the object's own view is unchanged too: neither the key nor its new
    // section shows up.
    EXPECT_FALSE(blocked.hasKey(QStringLiteral("s"), QStringLiteral("k")));
    EXPECT_FALSE(blocked.hasSection(QStringLiteral("s")));
    EXPECT_EQ(readBytes(QStringLiteral("blocker")), QByteArray("not a folder"));

    // A folder in the file's place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    IniFile folder(path(QStringLiteral("folder.ini")));
    EXPECT_FALSE(folder.writeBool(QStringLiteral("s"), QStringLiteral("k"), true));
    EXPECT_FALSE(folder.hasKey(QStringLiteral("s"), QStringLiteral("k")));

    // A system file that can be read but never replaced: the reader keeps what it read.
    IniFile system(QStringLiteral("/proc/self/status"));
    // Whatever sections the reader took from this file are saved, and after the refused write they
    // must be the same.
    const QStringList sectionsBefore = system.sections();
    EXPECT_FALSE(system.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(system.sections(), sectionsBefore);
    EXPECT_FALSE(system.hasKey(QStringLiteral("s"), QStringLiteral("k")));
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    // The superuser is not bound by permission bits, so the write-only file could still be read
    // there and the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    writeBytes("[s]\nprecious=1\n");
    // With write permission but no read, replacing the file is possible; both the write and the
    // delete must refuse rather than replace unread content.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::WriteOwner));
    IniFile ini(path());
    EXPECT_FALSE(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(ini.deleteKey(QStringLiteral("s"), QStringLiteral("precious")));
    // Read permission comes back first; without it, readBytes would return an empty array and the
    // comparison would say nothing.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readBytes(), QByteArray("[s]\nprecious=1\n"));
}

TEST_F(IniFileTest, ValuesThatWouldBreakTheFileAreRefused)
{
    writeBytes("[s]\nk=1\n");
    IniFile ini(path());
    // Refused: a line break in a value, "=" or nothing as a key, and "]" in a section name, each
    // of which would read back as other lines or names.
    EXPECT_FALSE(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("two\nlines")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("cr\rinside")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("s"), QStringLiteral("a=b"), QStringLiteral("v")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("s"), QString(), QStringLiteral("v")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("a]b"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(readBytes(), QByteArray("[s]\nk=1\n"));
    // The refused writes leave the in-memory value at "1" as well.
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("1"));
}

TEST_F(IniFileTest, SeveralKeysAreWrittenTogetherOrNotAtAll)
{
    writeBytes("[xsd]\nyl=F\n");
    IniFile ini(path());
    // The second entry has a line break, so the whole batch is refused and yl stays F, though the
    // first entry alone would be accepted.
    EXPECT_FALSE(ini.writeStrings({{QStringLiteral("xsd"), QStringLiteral("yl"), QStringLiteral("T")},
                                   {QStringLiteral("xsd"), QStringLiteral("GXXH"), QStringLiteral("bad\nvalue")}}));
    EXPECT_EQ(readBytes(), QByteArray("[xsd]\nyl=F\n"));

    // All three entries go into one file replacement: "XSD" and "YL" update yl in place, GXXH
    // joins [xsd], and the new [dc] section is appended at the end.
    ASSERT_TRUE(ini.writeStrings({{QStringLiteral("XSD"), QStringLiteral("YL"), QStringLiteral("T")},
                                  {QStringLiteral("xsd"), QStringLiteral("GXXH"), QStringLiteral("LANPOS IC-851")},
                                  {QStringLiteral("dc"), QStringLiteral("tlj"), QStringLiteral("导出")}}));
    EXPECT_EQ(readBytes(), QByteArray("[xsd]\nyl=T\nGXXH=LANPOS IC-851\n[dc]\ntlj=导出\n"));
}

}  // namespace zq::test

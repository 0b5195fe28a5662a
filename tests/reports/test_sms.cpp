// The SMS rules: the gateway operations' forms, the balance reply, the counter,
// the phone rules of the recipient list and the scrambled account password.
#include "net/fake_http_client.h"
#include "sms.h"
#include "support/test_env.h"
#include "text/gbk.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zq::test {

// Each case pairs a message and signature with the expected count and part count. An empty message
// counts 8, so a fixed 8 is added to every text. The line break adds nothing: "a\r\nb" counts 2 +
// 8 = 10.
TEST(SmsRules, Counter)
{
    struct Case {
        QString message;
        QString signature;
        int count;
        int parts;
    };
    // 62 letters give 62 + 8 = 70, the most one part holds, while 63 give 71 and two parts. A
    // signature counts in full: 4 + 8 + 8 = 20. At 300 the text is within the limit and at 301 it
    // is over it, yet the part count stays 5.
    const Case cases[] = {
        {QString(62, QLatin1Char('a')), QString(), 70, 1},
        {QString(63, QLatin1Char('a')), QString(), 71, 2},
        {QStringLiteral("a\r\nb"), QString(), 10, 1},
        {QString(), QString(), 8, 1},
        {QStringLiteral("生日快乐"), QStringLiteral("Zelqua软件"), 4 + 8 + 8, 1},
        {QString(292, QLatin1Char('x')), QString(), 300, 5},
        {QString(293, QLatin1Char('x')), QString(), 301, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.left(10).toStdString());
        const SmsCount n = CountSmsMessage(c.message, c.signature);
        EXPECT_EQ(n.count, c.count);
        EXPECT_EQ(n.parts, c.parts);
        // The limit flag follows the count alone and is set only above 300.
        EXPECT_EQ(n.overLimit, c.count > 300);
    }
    // The label of an empty message reports the 8 counted characters and one part.
    EXPECT_EQ(CountSmsMessage(QString(), QString()).label,
              QStringLiteral("您已输入了8个字符。分为1条发送（70字符/条）字数会加“公司名称”"));
}

// listable, greeting and mobile are the expected answers of the three phone checks for each
// number.
TEST(SmsRules, PhonesAndLines)
{
    struct Case {
        const char* phone;
        bool listable, greeting, mobile;
    };
    // As these cases have it, only an 11-digit number starting with 1 passes all three checks. A
    // letter in the eleventh place still passes listable and greeting, and 12 characters, blanks
    // included, pass listable alone. Ten digits, a leading 0 or an empty string fail all three.
    const Case cases[] = {
        {"13800000001", true, true, true},   {"138000000012", true, false, false}, {"1380000000", false, false, false},
        {"03800000001", false, false, false}, {"", false, false, false},            {"138 0000 000", true, false, false},
        {"1380000000a", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        const QString phone = QString::fromLatin1(c.phone);
        EXPECT_EQ(IsListablePhone(phone), c.listable);
        EXPECT_EQ(IsGreetingPhone(phone), c.greeting);
        EXPECT_EQ(IsMobileNumber(phone), c.mobile);
    }
    // Recipient lines are split at CR LF or LF, trimmed, and the blank ones dropped.
    EXPECT_EQ(RecipientLines(QStringLiteral("  13800000001\r\n\n 13900000002 \n\n")),
              (QStringList{"13800000001", "13900000002"}));
    // The first of equal lines keeps its place; "1 " differs from "1", so lines are compared
    // untrimmed.
    EXPECT_EQ(RemoveDuplicateLines({"1", "2", "1", "3", "2", "1 "}), (QStringList{"1", "2", "3", "1 "}));
    EXPECT_EQ(RemoveDuplicateLines({"1"}), QStringList{"1"});
    // Only ASCII A to Z is lowered: the full-width letters and Ä keep their case.
    EXPECT_EQ(AsciiLower(QStringLiteral("HELLO World 生日ＡＢ Ä_Z")), QStringLiteral("hello world 生日ＡＢ Ä_z"));
}

TEST(SmsRules, BalanceReply)
{
    // The three figures come back as the strings of the reply, not as numbers.
    const SmsBalance b = ParseBalance(QStringLiteral("OK,Balance:1234,Sended:56,Totaled:1290"));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.remaining, QStringLiteral("1234"));
    EXPECT_EQ(b.sent, QStringLiteral("56"));
    EXPECT_EQ(b.total, QStringLiteral("1290"));
    // An empty reply, an error code, the fields in another order and a reply without Totaled all
    // parse as failures.
    for (const char* reply : {"", "-3", ",Sended:1,Balance:2,Totaled:3", ",Balance:1,Sended:2"})
        EXPECT_FALSE(ParseBalance(QString::fromLatin1(reply)).ok) << reply;
}

TEST(SmsRules, OperationsPostTheirFieldsInOrder)
{
    // The fake client hands out queued replies in order, one per post, and records each post's URL
    // and fields.
    FakeHttpClient http;
    const SmsAccount account{QStringLiteral("http://gw.example:8180/"), QStringLiteral("9472"), QStringLiteral("shop"),
                             QStringLiteral("pw")};
    // Replies are queued in the order of the four calls below; the keyword reply is in GBK, so its
    // decoding is checked too.
    http.reply(QByteArray("State:1"));
    http.reply(QByteArray(",Balance:1,Sended:2,Totaled:3"));
    http.reply(ToGbk(QStringLiteral("违禁词")));
    http.reply(QByteArray("1"));
    EXPECT_EQ(SmsSendMessage(http, account, QStringLiteral("生日快乐"), QStringLiteral("13800000001,13900000002"),
                             QStringLiteral("0")),
              QStringLiteral("State:1"));
    EXPECT_EQ(SmsGetBalance(http, account), QStringLiteral(",Balance:1,Sended:2,Totaled:3"));
    EXPECT_EQ(SmsCheckKeywords(http, account, QStringLiteral("abc")), QStringLiteral("违禁词"));
    EXPECT_EQ(SmsUpdatePassword(http, account, QStringLiteral("old"), QStringLiteral("new")), QStringLiteral("1"));

    const QList<FakeHttpClient::Post> posts = http.posts();
    ASSERT_EQ(posts.size(), 4);
    // Fields become name=value strings, so their order is compared along with their values.
    const auto names = [](const FakeHttpClient::Post& p) {
        QStringList list;
        for (const FormField& f : p.fields)
            list << f.name + QLatin1Char('=') + f.value;
        return list;
    };
    EXPECT_EQ(posts[0].url, QStringLiteral("http://gw.example:8180/service.asmx/SendMessageStr"));
    EXPECT_EQ(names(posts[0]), (QStringList{"Id=9472", "Name=shop", "Psw=pw", "Message=生日快乐",
                                            "Phone=13800000001,13900000002", "Timestamp=0"}));
    EXPECT_EQ(posts[1].url, QStringLiteral("http://gw.example:8180/service.asmx/GetBalanceStr"));
    EXPECT_EQ(names(posts[1]), (QStringList{"Id=9472", "Name=shop", "Psw=pw"}));
    EXPECT_EQ(posts[2].url, QStringLiteral("http://gw.example:8180/service.asmx/CheckKeywordsStr"));
    EXPECT_EQ(names(posts[2]), (QStringList{"Id=9472", "Name=shop", "Psw=pw", "Keywords=abc"}));
    EXPECT_EQ(posts[3].url, QStringLiteral("http://gw.example:8180/service.asmx/UpdatePswStr"));
    EXPECT_EQ(names(posts[3]), (QStringList{"Id=9472", "Name=shop", "OldPsw=old", "NewPsw=new"}));

    // A gateway address of blanks throws before anything is posted.
    SmsAccount nowhere = account;
    nowhere.baseUrl = QStringLiteral("  ");
    EXPECT_THROW(SmsGetBalance(http, nowhere), SmsError);
    EXPECT_EQ(http.posts().size(), 4) << "no request without a gateway address";
}

TEST(SmsRules, ScrambledPasswordRoundTrip)
{
    const QByteArray key("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    for (const QString& password : {QString(), QStringLiteral("abc"), QStringLiteral("密码12"), QStringLiteral("123456789")}) {
        SCOPED_TRACE(password.toStdString());
        // The stored text holds two upper-case characters per UTF-8 byte: the empty password
        // stores an empty string and "密码12", 3 + 3 + 2 bytes, stores 16.
        const QString stored = ScramblePassword(password, key);
        EXPECT_EQ(stored.size(), 2 * password.toUtf8().size());
        EXPECT_EQ(stored, stored.toUpper());
        EXPECT_EQ(UnscramblePassword(stored, key), password);
        EXPECT_EQ(UnscramblePassword(stored + QLatin1Char('7'), key), password) << "an odd last digit is ignored";
    }
    // A fixed result for a fixed key and password, so any change to the scrambling shows here.
    EXPECT_EQ(ScramblePassword(QStringLiteral("abc"), key), QStringLiteral("704050"));
    // Characters that are not hex digits, or an empty key, give an empty password rather than a
    // partial one.
    EXPECT_TRUE(UnscramblePassword(QStringLiteral("ZZ12"), key).isEmpty());
    EXPECT_TRUE(UnscramblePassword(QStringLiteral("7043"), QByteArray()).isEmpty());
}

TEST(SmsRules, KeyFileIsMadeOnceAndPrivate)
{
    TempProgramDir home;
    EXPECT_TRUE(SmsPasswordKey(false).isEmpty());
    // Asking with creation makes an 8-byte key, and later calls, with or without creation, return
    // that same key.
    const QByteArray key = SmsPasswordKey(true);
    ASSERT_EQ(key.size(), 8);
    EXPECT_EQ(SmsPasswordKey(false), key);
    EXPECT_EQ(SmsPasswordKey(true), key);
    const QFile::Permissions perms = QFile::permissions(SmsKeyFilePath());
    // None of the group or other read and write bits may be set on the key file.
    EXPECT_EQ(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    // Text that is not hex, written to dxqf.key, makes the key read as empty.
    home.write(QStringLiteral("dxqf.key"), "not hex");
    EXPECT_TRUE(SmsPasswordKey(false).isEmpty());
}

TEST(SmsRules, TextFilesInUtf8OrGbk)
{
    TempProgramDir home;
    // CR LF in the UTF-8 file comes back as LF.
    home.write(QStringLiteral("u.txt"), QStringLiteral("生日快乐\r\n13800000001").toUtf8());
    home.write(QStringLiteral("g.txt"), ToGbk(QStringLiteral("生日快乐")));
    QString text;
    ASSERT_TRUE(ReadTextFile(home.file(QStringLiteral("u.txt")), text));
    EXPECT_EQ(text, QStringLiteral("生日快乐\n13800000001"));
    ASSERT_TRUE(ReadTextFile(home.file(QStringLiteral("g.txt")), text));
    EXPECT_EQ(text, QStringLiteral("生日快乐"));
    // A missing file makes the read return false.
    EXPECT_FALSE(ReadTextFile(home.file(QStringLiteral("missing.txt")), text));
}

}  // namespace zq::test

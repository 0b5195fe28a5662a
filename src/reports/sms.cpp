/*
 * Builds the SMS gateway's form posts and reads its replies, and supplies the text helpers the
 * message window uses. Each operation turns the account and its own fields into one form post to
 * baseUrl + "/service.asmx/" + operation, and returns the decoded reply text unparsed;
 * ParseBalance reads a balance reply afterwards. The password helpers depend on the installation
 * key from SmsPasswordKey: scrambling and unscrambling need the same key, and both return an empty
 * text without one.
 */
#include "sms.h"

#include "settings_catalog.h"
#include "shell/program_dir.h"
#include "shell/save_file.h"
#include "text/gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>

namespace zq {

namespace {

const QString kPath = QStringLiteral("/service.asmx/");

FormField field(const char* name, const QString& value)
{
    return {QString::fromLatin1(name), value};
}

}  // namespace

SmsAccount GatewayFromSettings()
{
    // Only the address and identifier come from the settings; the name and password stay empty for
    // the caller to fill.
    SmsAccount account;
    account.baseUrl = ReadSetting(settings::dxqf_GatewayUrl).trimmed();
    account.id = ReadSetting(settings::dxqf_GatewayId).trimmed();
    return account;
}

QString SmsOperationUrl(const QString& baseUrl, const QString& operation)
{
    QString base = baseUrl.trimmed();
    if (base.isEmpty())
        throw SmsError(QStringLiteral("未设置短信网关地址（Default.ini [dxqf] GatewayUrl）！"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + kPath + operation;
}

QString SmsPostForm(HttpClient& client, const QString& url, const QList<FormField>& fields)
{
    return FromUtf8OrGbk(client.postForm(url, fields));
}

QString SmsSendMessage(HttpClient& client, const SmsAccount& account, const QString& message, const QString& phones,
                       const QString& timestamp)
{
    return SmsPostForm(client, SmsOperationUrl(account.baseUrl, QStringLiteral("SendMessageStr")),
                       {field("Id", account.id), field("Name", account.name), field("Psw", account.password),
                        field("Message", message), field("Phone", phones), field("Timestamp", timestamp)});
}

QString SmsGetBalance(HttpClient& client, const SmsAccount& account)
{
    return SmsPostForm(client, SmsOperationUrl(account.baseUrl, QStringLiteral("GetBalanceStr")),
                       {field("Id", account.id), field("Name", account.name), field("Psw", account.password)});
}

QString SmsCheckKeywords(HttpClient& client, const SmsAccount& account, const QString& keywords)
{
    return SmsPostForm(client, SmsOperationUrl(account.baseUrl, QStringLiteral("CheckKeywordsStr")),
                       {field("Id", account.id), field("Name", account.name), field("Psw", account.password),
                        field("Keywords", keywords)});
}

QString SmsUpdatePassword(HttpClient& client, const SmsAccount& account, const QString& oldPassword,
                          const QString& newPassword)
{
    return SmsPostForm(client, SmsOperationUrl(account.baseUrl, QStringLiteral("UpdatePswStr")),
                       {field("Id", account.id), field("Name", account.name), field("OldPsw", oldPassword),
                        field("NewPsw", newPassword)});
}

SmsBalance ParseBalance(const QString& reply)
{
    SmsBalance b;
    const QString balance = QStringLiteral(",Balance:");
    const QString sended = QStringLiteral(",Sended:");
    const QString totaled = QStringLiteral(",Totaled:");
    // Each marker is searched only after the previous one, so they must appear in order. For
    // example, "OK,Balance:100,Sended:20,Totaled:120" gives remaining "100", sent "20" and total
    // "120". Any marker missing or out of order leaves ok false and all three texts empty.
    const qsizetype p1 = reply.indexOf(balance);
    const qsizetype p2 = p1 < 0 ? -1 : reply.indexOf(sended, p1 + balance.size());
    const qsizetype p3 = p2 < 0 ? -1 : reply.indexOf(totaled, p2 + sended.size());
    if (p3 < 0)
        return b;
    b.ok = true;
    b.remaining = reply.mid(p1 + balance.size(), p2 - p1 - balance.size());
    b.sent = reply.mid(p2 + sended.size(), p3 - p2 - sended.size());
    b.total = reply.mid(p3 + totaled.size());
    return b;
}

SmsCount CountSmsMessage(const QString& message, const QString& signature)
{
    // The fixed suffix is counted as if it were part of the message, since it is part of the
    // counted text.
    const QByteArray bytes = ToGbk(message + signature + QStringLiteral("【】退订请回复T"));
    int single = 0;
    int high = 0;
    for (const char c : bytes) {
        const int b = quint8(c);
        // Bytes below 32, such as line breaks, count nothing. Each pair of bytes from 127 up
        // counts one, and an odd last high byte is dropped by the integer division.
        if (b >= 32 && b <= 126)
            ++single;
        else if (b >= 127)
            ++high;
    }
    SmsCount result;
    result.count = single + high / 2;
    // Rounds up: a count of 141 gives (141 + 69) / 70 = 3 parts, and a count of 0 gives 0 parts.
    result.parts = (result.count + kSmsPartLength - 1) / kSmsPartLength;
    result.overLimit = result.count > kSmsMaxLength;
    result.label = QStringLiteral("您已输入了%1个字符。分为%2条发送（70字符/条）字数会加“公司名称”")
                       .arg(result.count)
                       .arg(result.parts);
    return result;
}

QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

bool IsListablePhone(const QString& phone)
{
    return phone.startsWith(QLatin1Char('1')) && phone.size() > 10;
}

bool IsGreetingPhone(const QString& phone)
{
    return phone.startsWith(QLatin1Char('1')) && phone.size() == 11;
}

bool IsMobileNumber(const QString& phone)
{
    // The prefix and length test comes first; the loop then rejects any non-digit, so
    // "1380013800a" fails.
    if (!IsGreetingPhone(phone))
        return false;
    for (const QChar c : phone)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QStringList RecipientLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QStringList RemoveDuplicateLines(const QStringList& lines)
{
    QStringList out;
    // Keeps the first occurrence of each line in its original order. The comparison is exact, so
    // "138" and " 138" both stay.
    for (const QString& line : lines)
        if (!out.contains(line))
            out << line;
    return out;
}

bool ReadTextFile(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // A read error after opening also returns false, and the text argument is then left unchanged.
    if (file.error() != QFileDevice::NoError)
        return false;
    // A leading UTF-8 byte order mark is dropped so it does not end up as a character in the first
    // line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    text = FromUtf8OrGbk(bytes);
    // Only CR LF pairs become LF; a lone CR stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return true;
}

QString ScramblePassword(const QString& password, const QByteArray& key)
{
    if (key.isEmpty())
        return {};
    const QByteArray bytes = password.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out += char(bytes[i] ^ key[i % key.size()]);
    return QString::fromLatin1(out.toHex().toUpper());
}

QString UnscramblePassword(const QString& stored, const QByteArray& key)
{
    if (key.isEmpty())
        return {};
    // Two hex digits a byte; an odd last digit is ignored.
    const QString even = stored.left(stored.size() - stored.size() % 2);
    static const QString hexDigits = QStringLiteral("0123456789ABCDEFabcdef");
    for (const QChar c : even)
        if (!hexDigits.contains(c))
            return {};
    const QByteArray scrambled = QByteArray::fromHex(even.toLatin1());
    QByteArray bytes;
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        bytes += char(scrambled[i] ^ key[i % key.size()]);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString password = utf8.decode(bytes);
    // Bytes that are not valid UTF-8, or that decode to a NUL, yield an empty text rather than a
    // partly decoded password.
    return utf8.hasError() || password.contains(QChar(0)) ? QString() : password;
}

QString SmsKeyFilePath()
{
    return QFileInfo(SettingsPath()).absolutePath() + QStringLiteral("/dxqf.key");
}

QByteArray SmsPasswordKey(bool create)
{
    constexpr int kKeyLength = 8;
    QFile file(SmsKeyFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = QByteArray::fromHex(file.readAll().trimmed());
        // A stored key of any length other than 8 bytes counts as no key. With create, a new key
        // is made and overwrites the file.
        if (key.size() == kKeyLength)
            return key;
        if (!create)
            return {};
    } else if (!create) {
        return {};
    }
    QByteArray key(kKeyLength, '\0');
    for (char& c : key)
        c = char(QRandomGenerator::system()->bounded(1, 256));
    QSaveFile out(SmsKeyFilePath());
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // The file is left readable and writable by its owner only.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key.toHex());
    // The key is returned only after the file has been written and committed; otherwise the result
    // is empty, as if no key existed.
    if (!CommitSaveFile(out))
        return {};
    return key;
}

}  // namespace zq

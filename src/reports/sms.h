#pragma once
// Text messages to members through the SMS provider's web service: the four
// gateway operations, the balance reply, the message counter, the phone rules of
// the recipient list and the scrambled account password. No widgets here.
#include "net/http_client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace zq {

// A refusal before any request is made (no gateway address set).
class SmsError : public std::runtime_error {
public:
    explicit SmsError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// What every request carries: where the gateway is, its identifier, the account.
struct SmsAccount {
    QString baseUrl;  // "http://host:8180"
    QString id;
    QString name;
    QString password;
};
// The gateway address and identifier from [dxqf] GatewayUrl and GatewayId.
SmsAccount GatewayFromSettings();

// baseUrl + "/service.asmx/" + operation. Throws SmsError when no address is set.
QString SmsOperationUrl(const QString& baseUrl, const QString& operation);
// One form post; the reply as text (UTF-8, or GBK from an older gateway).
// Throws HttpError on a failed request.
QString SmsPostForm(HttpClient& client, const QString& url, const QList<FormField>& fields);

QString SmsSendMessage(HttpClient& client, const SmsAccount& account, const QString& message, const QString& phones,
                       const QString& timestamp);
QString SmsGetBalance(HttpClient& client, const SmsAccount& account);
QString SmsCheckKeywords(HttpClient& client, const SmsAccount& account, const QString& keywords);
QString SmsUpdatePassword(HttpClient& client, const SmsAccount& account, const QString& oldPassword,
                          const QString& newPassword);

// The three numbers of a balance reply (",Balance:" remaining ",Sended:" sent ",Totaled:" total).
struct SmsBalance {
    bool ok = false;  // all three markers found, in order
    QString remaining;
    QString sent;
    QString total;
};
SmsBalance ParseBalance(const QString& reply);

// The counter under the message box. The counted text is message + signature +
// "【】退订请回复T" in GBK: each byte 32..126 counts one, each byte from 127 up a
// half (a Chinese character one), line breaks nothing.
struct SmsCount {
    int count = 0;
    int parts = 0;  // 70 characters a part, rounded up
    bool overLimit = false;  // above 300
    QString label;
};
SmsCount CountSmsMessage(const QString& message, const QString& signature);
constexpr int kSmsPartLength = 70;
constexpr int kSmsMaxLength = 300;

// ASCII letters to lower case; everything else (Chinese, full-width letters) unchanged.
QString AsciiLower(const QString& text);

// A member's phone taken by "添加电话…": begins with "1" and is longer than 10 characters.
bool IsListablePhone(const QString& phone);
// A member's phone taken by the greeting run: begins with "1" and is 11 characters long.
bool IsGreetingPhone(const QString& phone);
// A number the gateway can deliver to: 11 digits beginning with "1".
bool IsMobileNumber(const QString& phone);
// The lines of a recipient list with blanks cut at both ends, empty lines left out.
QStringList RecipientLines(const QString& text);
// Equal lines after the first are removed (exact comparison).
QStringList RemoveDuplicateLines(const QStringList& lines);
// A text file's content, UTF-8 or (from older tools) GBK. False when it cannot be read.
bool ReadTextFile(const QString& path, QString& text);

// The account password in the settings file: each byte XOR a key byte (position
// modulo 8), written as two upper-case hex digits. The key is random per
// installation and kept beside Default.ini, readable by its owner only.
QString ScramblePassword(const QString& password, const QByteArray& key);
// The password back; an empty text when the value is not what ScramblePassword wrote.
QString UnscramblePassword(const QString& stored, const QByteArray& key);
QString SmsKeyFilePath();
// The installation's key: read from its file, made and stored on first use when
// `create`. Empty when there is none (or it cannot be made).
QByteArray SmsPasswordKey(bool create);

}  // namespace zq

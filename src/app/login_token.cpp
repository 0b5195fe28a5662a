/*
 * Issues, checks and revokes remembered-login tokens and checks or replaces operator passwords in
 * bm_yg. A token is a prefix followed by 32 random bytes in URL-safe base64. Only its SHA-256 hex
 * is written to bm_yg.DLLP, and LoginTokenMatches hashes the presented token and compares it with
 * that column. IssueLoginToken overwrites DLLP, so an operator row holds at most one live token;
 * SetOperatorPassword and RevokeLoginToken set it to NULL.
 */
#include "login_token.h"

#include "db/database.h"
#include "password_hash.h"
#include "settings/ini_file.h"
#include "settings_catalog.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace zq {

namespace {
const QLatin1String Prefix("zqtk1:");
}

QString NewLoginToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The 32 bytes are filled as 8 words. Base64 without padding turns them into 43 characters, so
    // a token is 49 characters long with its prefix.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return Prefix + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool IsLoginToken(const QString& text)
{
    // More than 16 characters must follow the prefix, so the prefix alone or some other short
    // value from the settings file is never taken for a token.
    return text.startsWith(Prefix) && text.size() > Prefix.size() + 16;
}

QString HashLoginToken(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool LoginTokenMatches(const QString& storedHash, const QString& token)
{
    if (storedHash.isEmpty() || !IsLoginToken(token))
        return false;
    const QByteArray a = HashLoginToken(token).toLatin1();
    const QByteArray b = storedHash.toLatin1();
    if (a.size() != b.size())
        return false;
    // Compared in full, whatever differs first.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString IssueLoginToken(Database& db, const QString& operatorCode)
{
    const QString token = NewLoginToken();
    // The operator's previous token stops matching here, because each row keeps only one hash.
    db.exec(QStringLiteral("UPDATE bm_yg SET DLLP = ? WHERE BM = ?"), {HashLoginToken(token), operatorCode});
    return token;
}

void RevokeLoginToken(Database& db, const QString& operatorCode)
{
    db.exec(QStringLiteral("UPDATE bm_yg SET DLLP = NULL WHERE BM = ?"), {operatorCode});
}

bool CheckOperatorPassword(Database& db, const QString& operatorCode, const QString& typed, QString* loginName)
{
    Statement st = db.prepare(QStringLiteral("SELECT MM, DLMC FROM bm_yg WHERE BM = ?"));
    st.bind(1, operatorCode);
    if (!st.step())
        return false;
    if (loginName)
        *loginName = st.value(1).toString();
    return VerifyPassword(st.value(0).toString(), typed);
}

void SetOperatorPassword(Database& db, const QString& operatorCode, const QString& password)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE bm_yg SET MM = ?, DLLP = NULL WHERE BM = ?"), {HashPassword(password), operatorCode});
    tx.commit();
}

void ForgetRememberedLogin(const QString& loginName)
{
    IniFile ini(SettingsPath());
    const QString section = QString::fromUtf8(settings::dl_mm.section);
    const QString key = QString::fromUtf8(settings::dl_mm.key);
    const QString user = ini.readString(section, QString::fromUtf8(settings::dl_user.key),
                                        QString::fromUtf8(settings::dl_user.defaultValue));
    // Nothing is written when the key is absent or when the remembered user is another login name.
    // The names are compared case-insensitively.
    if (ini.hasKey(section, key) && user.compare(loginName, Qt::CaseInsensitive) == 0)
        ini.writeString(section, key, QString());
}

}  // namespace zq

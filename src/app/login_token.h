#pragma once
// The remembered login. Ticking "记住密码" never puts the password into
// Default.ini: the file keeps a random token and the operator's row keeps only
// the token's hash (bm_yg.DLLP). The next start logs in with the token.
#include <QString>

namespace zq {

class Database;

// A new random token, recognisable by IsLoginToken().
QString NewLoginToken();
bool IsLoginToken(const QString& text);
// The hash stored in bm_yg.DLLP.
QString HashLoginToken(const QString& token);
// True when `token` is a token whose hash is `storedHash` (never for an empty hash).
bool LoginTokenMatches(const QString& storedHash, const QString& token);

// Writes the hash of a new token for the operator (by code) and returns the token.
QString IssueLoginToken(Database& db, const QString& operatorCode);
// Forgets the operator's remembered login.
void RevokeLoginToken(Database& db, const QString& operatorCode);
// Checks an operator's password (by code); the login name of the row is given back.
bool CheckOperatorPassword(Database& db, const QString& operatorCode, const QString& typed, QString* loginName = nullptr);
// Stores a new password as its hash and ends the remembered login made with the old one.
void SetOperatorPassword(Database& db, const QString& operatorCode, const QString& password);
// Empties the remembered token in Default.ini when it belongs to the given login name.
void ForgetRememberedLogin(const QString& loginName);

}  // namespace zq

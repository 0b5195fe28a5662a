#pragma once
// Operator passwords are kept as salted PBKDF2-SHA256 hashes, never in the clear.
#include <QString>

namespace zq {

// A new salted hash of the password: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString HashPassword(const QString& password);

// True when the stored text has the hash format above.
bool IsPasswordHash(const QString& stored);

// Checks a typed password against the stored value. A stored value that is not a
// hash is a password kept in the clear by an older database: it is compared
// exactly (case-sensitive; both empty are equal) and *wasLegacyClear is set, so
// that the caller can replace it by a hash after a successful login.
bool VerifyPassword(const QString& stored, const QString& typed, bool* wasLegacyClear = nullptr);

}  // namespace zq

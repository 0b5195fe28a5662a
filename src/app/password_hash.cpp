/*
 * Hashes operator passwords with PBKDF2-HMAC-SHA256 and checks typed passwords against the stored
 * value. HashPassword draws a fresh 16-byte salt, derives a 32-byte key and writes
 * "pbkdf2-sha256$10000$salt$hash" with both parts in base64. VerifyPassword parses that form and
 * repeats the derivation with the stored salt, count and length. Any stored text that does not
 * parse is compared as a clear password.
 */
#include "password_hash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace zq {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Enough to make guessing slow, few enough that a login stays instant.
constexpr int kIterations = 10000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Caps the count read from a stored hash, so a single check never derives with more than ten
// million rounds.
constexpr int kMaxIterations = 10000000;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations, int length)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(length, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(),
                                     iterations, EVP_sha256(), length,
                                     reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool Parse(const QString& stored, ParsedHash* parsed)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Example: "pbkdf2-sha256$10000$<salt>$<hash>" splits into four parts. An extra '$' or another
    // scheme name fails the parse.
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0 || iterations > kMaxIterations)
        return false;
    // Strict decoding: any character outside base64 fails the parse instead of being skipped.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.isEmpty())
        return false;
    parsed->iterations = iterations;
    parsed->salt = salt.decoded;
    parsed->hash = hash.decoded;
    return true;
}

}  // namespace

QString HashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    const QByteArray hash = Derive(password, salt, kIterations, kHashBytes);
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool IsPasswordHash(const QString& stored)
{
    ParsedHash parsed;
    return Parse(stored, &parsed);
}

bool VerifyPassword(const QString& stored, const QString& typed, bool* wasLegacyClear)
{
    ParsedHash parsed;
    const bool hashed = Parse(stored, &parsed);
    // Tells the caller that the stored value was not in the hashed form, so it can be replaced by
    // the result of HashPassword.
    if (wasLegacyClear)
        *wasLegacyClear = !hashed;
    if (!hashed)
        return stored == typed;  // exact, case included; a null and an empty text are equal
    // Deriving to the stored hash's own length lets hashes of other lengths still be checked.
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    const QByteArray derived = Derive(typed, parsed.salt, parsed.iterations, parsed.hash.size());
    return CRYPTO_memcmp(derived.constData(), parsed.hash.constData(), derived.size()) == 0;
}

}  // namespace zq

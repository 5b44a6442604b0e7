/*
 * Stores access words as salted PBKDF2-HMAC-SHA256 strings and checks typed words against them.
 * MakeSecretHash builds a fresh four-field string, and parse splits any stored string and checks
 * its bounds. VerifySecret recomputes the hash with the stored salt and round count, then compares
 * it with no early exit. The engineering word is upper-cased before hashing, and a registry marker
 * derived from its stored hash can stand in for it.
 */
#include "config/Secrets.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {
constexpr int kIterations = 20000;
// Each key press of the main window checks the access word: a stored hash that asks for
// many more rounds than ours would freeze the window, and is not taken.
constexpr int kMaxIterations = 100'000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QLatin1String kScheme("pbkdf2-sha256");
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// PBKDF2 with HMAC-SHA256, one output block (32 bytes).
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // The salt is followed by the 4-byte big-endian block number 1, which is the PBKDF2 input for
    // the first and only 32-byte block.
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray t = u;
    for (int i = 1; i < iterations; ++i) {
        // reset clears the data but keeps the password key, so each round is HMAC(password,
        // previous round's output), XORed into the total; with iterations 1 the loop is skipped.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < t.size(); ++k)
            t[k] = char(t[k] ^ u[k]);
    }
    return t;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Every byte is visited whatever the first difference, so the time depends only on the length.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, Parsed* out) {
    // Surrounding whitespace is dropped before splitting, and only exactly four $-separated fields
    // are accepted.
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    // Any character outside base64url fails the decode; 16 salt bytes take 22 characters and 32
    // hash bytes take 43.
    const auto salt = QByteArray::fromBase64Encoding(
        parts[2].toLatin1(), kB64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(
        parts[3].toLatin1(), kB64 | QByteArray::AbortOnBase64DecodingErrors);
    // Salts of 8 bytes or more pass, not only the 16 that MakeSecretHash makes, but the hash must
    // be exactly 32 bytes.
    if (!salt || !hash || salt.decoded.size() < 8 || hash.decoded.size() != kHashBytes)
        return false;
    out->iterations = iterations;
    out->salt = salt.decoded;
    out->hash = hash.decoded;
    return true;
}
} // namespace

QString MakeSecretHash(const QString& word) {
    // A new salt is made for each call, so hashing the same word twice gives two different strings
    // that both verify.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = pbkdf2(word.toUtf8(), salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64(kB64)))
        .arg(QString::fromLatin1(hash.toBase64(kB64)));
}

bool VerifySecret(const QString& word, const QString& stored) {
    Parsed p;
    if (!parse(stored, &p))
        return false;
    return constantTimeEqual(pbkdf2(word.toUtf8(), p.salt, p.iterations), p.hash);
}

bool IsSecretHashForm(const QString& stored) {
    Parsed p;
    return parse(stored, &p);
}

QString DefaultEngineeringHash() {
    return QStringLiteral(
        "pbkdf2-sha256$20000$Z2Vq8tbprKHsEehLji38dg$EwGSzLnUe-d_HCP0vKR3ub6wRASzUcmgXjYhY75E0Fk");
}
QString DefaultDownloadPasswordHash() {
    return QStringLiteral(
        "pbkdf2-sha256$20000$5KG10dd58z38e2Zf4BFRMw$bazDkHRH0Ah1Z_P70yK30LCZ7VdOnKy6i060EzbmM88");
}
QString DefaultDepthPasswordHash() {
    return QStringLiteral(
        "pbkdf2-sha256$20000$TWSQSEOIUd6prYegMJMHQg$hi9CrHO69NYWIWQvtxp8EpoWw2b6V0_rc7-lxB1nWB4");
}
QString DefaultCalibrationPasswordHash() {
    return QStringLiteral(
        "pbkdf2-sha256$20000$KxvgQpvXag0bOUThgxQkdw$DQ4K4oQWO91epV8v0gc2ta89y9Vg13vnkbpQdryiOo8");
}

bool IsAccessWord(const QString& candidate, const QString& storedHash) {
    // Because the typed word is upper-cased, abc and ABC both verify against a hash made from ABC,
    // and no input verifies against a hash made from abc.
    return VerifySecret(candidate.toUpper(), storedHash);
}

bool IsDownloadPassword(const QString& candidate, const QString& storedHash) {
    return VerifySecret(candidate, storedHash);
}

bool IsDepthPassword(const QString& candidate, const QString& storedHash) {
    return VerifySecret(candidate, storedHash);
}

bool IsCalibrationPassword(const QString& candidate, const QString& storedHash) {
    return VerifySecret(candidate, storedHash);
}

QString RegistryMarker(const QString& storedHash) {
    const QString stored = storedHash;
    if (!IsSecretHashForm(stored))
        return {};
    // The marker is ENG- plus the first 12 bytes of SHA-256 over a fixed prefix and the stored
    // string, written as 24 hex digits. It therefore changes whenever the stored hash or its salt
    // changes.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("engineering-mode:") + stored.toLatin1(), QCryptographicHash::Sha256);
    return QStringLiteral("ENG-") + QString::fromLatin1(digest.left(12).toHex());
}

bool RegistryValueGrantsEngineering(const QString& value, const QString& storedHash) {
    const QString& text = value;
    if (text.isEmpty())
        return false;
    const QString marker = RegistryMarker(storedHash);
    // The marker is tried first; otherwise the value is tried as the access word itself, which
    // costs a full PBKDF2 run.
    if (!marker.isEmpty() && constantTimeEqual(text.toLatin1(), marker.toLatin1()))
        return true;
    return IsAccessWord(text, storedHash);
}

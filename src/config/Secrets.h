#pragma once

#include <QString>

// Access words are kept as salted PBKDF2-HMAC-SHA256 hashes, never in clear, in the form
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in unpadded base64url).

// Hashes a word with a fresh random 16-byte salt.
QString MakeSecretHash(const QString& word);
// True when word hashes to the stored form (constant-time compare). A malformed stored
// form verifies nothing.
bool VerifySecret(const QString& word, const QString& stored);
// True when stored has the form MakeSecretHash produces.
bool IsSecretHashForm(const QString& stored);

// The built-in words as stored hashes, used when the INI file has no [ACCESS] entry. The
// program holds only these hashes, never the words; a fixed stored form also keeps the
// registry marker of engineering mode stable from one run to the next.
QString DefaultEngineeringHash();
QString DefaultDownloadPasswordHash();
QString DefaultDepthPasswordHash();
QString DefaultCalibrationPasswordHash();

// The checks take the stored hash of the word they compare against.

// The engineering access word, compared upper-cased.
bool IsAccessWord(const QString& candidate, const QString& storedHash);
// The three passwords, compared exactly (letter case matters).
bool IsDownloadPassword(const QString& candidate, const QString& storedHash);
bool IsDepthPassword(const QString& candidate, const QString& storedHash);
bool IsCalibrationPassword(const QString& candidate, const QString& storedHash);

// The text saved in the registry value "Engineering" for engineering mode. It is derived
// from the stored hash and does not reveal the word.
QString RegistryMarker(const QString& storedHash);
// True for the marker, and for an older value holding the access word itself in any case.
bool RegistryValueGrantsEngineering(const QString& value, const QString& storedHash);

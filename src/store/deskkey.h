#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace store {

// A desk's Ed25519 key pair (libsodium), with which it signs what it records. The secret key
// lives only in the desk user's own configuration folder, in a file only that user may read;
// never in the store, never in a backup of it.
struct DeskKey {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes: libsodium's seed followed by the public key
    // The desk's id: the first 8 bytes of the public key's SHA-256, as 16 lower-case hex digits.
    QString id() const;
};

// The desk key file of this user: <configuration folder>/clinic-cashier/desk.key.
QString deskKeyPath();

// The key pair kept in `path`; when there is no file, a new pair is made and written there
// (mode 0600, written whole or not at all) and *made set. A file that is damaged, or that
// others than its owner may read, is refused by name in *error and left as it is: a silent
// new key would start a new chain and hide the old one.
std::optional<DeskKey> loadOrMakeDeskKey(const QString& path, QString* error, bool* made = nullptr);

// SHA-256 of the bytes (libsodium).
QByteArray sha256(const QByteArray& bytes);
// The detached Ed25519 signature (64 bytes) of a message.
QByteArray sign(const DeskKey& key, const QByteArray& message);
// Whether the signature is the public key's over the message.
bool signatureValid(const QByteArray& publicKey, const QByteArray& message,
                    const QByteArray& signature);

// The fingerprint a person compares: the SHA-256 of the public key, its first 16 bytes as
// eight groups of four hex digits ("3f2a 9c01 …").
QString keyFingerprint(const QByteArray& publicKey);

} // namespace store

/*
 * Keeps a desk's Ed25519 key pair in a three-line text file and signs, verifies and hashes with
 * libsodium. loadOrMakeDeskKey either reads an existing file or makes a new pair. It reads only a
 * file whose permissions and content pass, and parse must accept it. A new pair is written through
 * writePrivately, which goes by a temporary file and a rename so the key file appears whole.
 * sodiumReady runs sodium_init once per process; loadOrMakeDeskKey and signatureValid call it
 * first, while sign and sha256 do not call it themselves. id and keyFingerprint both take leading
 * bytes of the public key's SHA-256.
 */
#include "store/deskkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace store {

namespace {

// The first line every key file must carry: parse compares it after trimming, and a new file is
// written with it.
const QByteArray header = QByteArrayLiteral("clinic-cashier desk key 1");

// The function-local static runs sodium_init once, under C++'s thread-safe static initialization,
// and keeps its result, so a failure is never retried; sodium_init's 1 for an already readied
// library also counts as ready.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Writes the file whole with mode 0600 (created so, never widened on the way), or not at all.
QString writePrivately(const QString& path, const QByteArray& content) {
    // encodeName gives the path in the file system's encoding, as the POSIX calls below take it.
    const QByteArray name = QFile::encodeName(path);
    // A .new file left by an interrupted earlier write is removed first; O_EXCL below would
    // otherwise refuse to create it.
    const QByteArray temporary = name + ".new";
    ::unlink(temporary.constData());
    // O_CREAT with O_EXCL makes a new file here with mode 0600 rather than opening one that exists
    // with other rights; the umask can only narrow that mode.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    qsizetype written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped until the
    // whole content is written.
    while (written < content.size()) {
        const ssize_t n =
            ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0) {
            // A write interrupted by a signal is retried rather than taken as a failure.
            if (errno == EINTR)
                continue;
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(temporary.constData());
            return reason;
        }
        written += n;
    }
    // fsync puts the content on disk before rename makes the name point at it, and rename replaces
    // the name in one step, so a reader sees either no key file or the whole new one. Otherwise
    // the temporary is removed and the reason returned; an empty string means success.
    if (::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(temporary.constData(), name.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temporary.constData());
        return reason;
    }
    return {};
}

std::optional<DeskKey> parse(const QByteArray& content) {
    // Trimming the whole content first means a trailing newline or blank edges do not count as
    // lines; exactly three lines must then remain.
    const QList<QByteArray> lines = content.trimmed().split('\n');
    if (lines.size() != 3 || lines[0].trimmed() != header || !lines[1].startsWith("public ") ||
        !lines[2].startsWith("secret "))
        return std::nullopt;
    DeskKey key;
    // mid(7) skips "public " here and "secret " on the next line; the size checks below reject
    // text that does not decode to a key of the right length.
    key.publicKey = QByteArray::fromBase64(lines[1].mid(7).trimmed());
    key.secretKey = QByteArray::fromBase64(lines[2].mid(7).trimmed());
    if (key.publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
        key.secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return std::nullopt;
    // The secret key carries its public key; both must be one pair.
    unsigned char derived[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(derived,
                                 reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    if (std::memcmp(derived, key.publicKey.constData(), sizeof derived) != 0)
        return std::nullopt;
    return key;
}

} // namespace

QString DeskKey::id() const {
    return QString::fromLatin1(sha256(publicKey).left(8).toHex());
}

QString deskKeyPath() {
    // The folder is Qt's per-user configuration location for the platform.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("clinic-cashier/desk.key"));
}

std::optional<DeskKey> loadOrMakeDeskKey(const QString& path, QString* error, bool* made) {
    // error must not be null and is always cleared; made may be null, and when given it is reset,
    // so after any return both describe this call only.
    error->clear();
    if (made)
        *made = false;
    if (!sodiumReady()) {
        *error = QStringLiteral("签名库 libsodium 无法初始化");
        return std::nullopt;
    }
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // An existing file is never replaced: whatever is wrong with it is reported and the file
    // stays, so only a missing file leads to a new pair.
    if (info.exists()) {
        // The owner's own bits are not looked at; any read or write bit for group or others
        // refuses the file before it is read.
        if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                  QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
            *error =
                QStringLiteral("收费台密钥 %1 的权限过宽：只能由本人读写（chmod 600）").arg(shown);
            return std::nullopt;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("收费台密钥 %1 无法读取：%2").arg(shown, file.errorString());
            return std::nullopt;
        }
        // At most 4096 bytes are read. A valid file needs far fewer: the header, a 44-character
        // base64 public key and an 88-character base64 secret key.
        const std::optional<DeskKey> key = parse(file.read(4096));
        if (!key)
            *error = QStringLiteral("收费台密钥 %1 已损坏").arg(shown);
        return key;
    }
    // The pair is made in memory before the folder is made, so a failure below loses only a pair
    // nobody holds yet.
    DeskKey key;
    key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(key.publicKey.data()),
                        reinterpret_cast<unsigned char*>(key.secretKey.data()));
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("收费台密钥的文件夹 %1 无法建立")
                     .arg(QDir::toNativeSeparators(info.absolutePath()));
        return std::nullopt;
    }
    // The layout parse expects: the header, then the "public " and "secret " lines in standard
    // base64, each ended by a newline.
    const QByteArray content = header + "\npublic " + key.publicKey.toBase64() + "\nsecret " +
                               key.secretKey.toBase64() + "\n";
    if (const QString reason = writePrivately(path, content); !reason.isEmpty()) {
        *error = QStringLiteral("收费台密钥 %1 无法写入：%2").arg(shown, reason);
        return std::nullopt;
    }
    // made becomes true only once the file is on disk, so it means the new pair is kept.
    if (made)
        *made = true;
    return key;
}

QByteArray sha256(const QByteArray& bytes) {
    QByteArray hash(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(hash.data()),
                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                       quint64(bytes.size()));
    return hash;
}

QByteArray sign(const DeskKey& key, const QByteArray& message) {
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The length output may be null because a detached signature is always crypto_sign_BYTES long;
    // the key is expected from loadOrMakeDeskKey, whose keys parse or generation gave the right
    // sizes.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    return signature;
}

bool signatureValid(const QByteArray& publicKey, const QByteArray& message,
                    const QByteArray& signature) {
    // Wrong-sized keys or signatures, or an unready library, give false before libsodium reads
    // anything; the message may be of any length, empty included.
    if (!sodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
        signature.size() != crypto_sign_BYTES)
        return false;
    // crypto_sign_verify_detached returns 0 only when the signature was made by that key's secret
    // over exactly these bytes.
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

QString keyFingerprint(const QByteArray& publicKey) {
    // 16 bytes give 32 hex digits; stepping by four makes eight groups, joined by single spaces.
    const QByteArray hex = sha256(publicKey).left(16).toHex();
    QStringList groups;
    for (qsizetype i = 0; i < hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    return groups.join(QLatin1Char(' '));
}

} // namespace store

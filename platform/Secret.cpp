/*
 * Encrypts and decrypts a short text under a 32-byte key that each user keeps in a file of their
 * own. loadKey reads the key through readKey, which accepts only an owner-only regular file of
 * exactly the key's size; when protecting, createKey may first write one, while unprotect never
 * creates a key. A protected text is the prefix followed by Base64 of the nonce, the cipher text
 * and the tag, with a fixed associated text authenticated in each. Key buffers are wiped when
 * moved from or destroyed, and each cipher context is freed by its owning pointer.
 */
#include "platform/Secret.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Sizes in bytes of the AES-256 key, the GCM nonce and the GCM tag; a protected text decodes to
// the nonce, then cipher text as long as the UTF-8 plain text, then the tag.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// Authenticated with every text, so a future format cannot be mistaken for this one.
constexpr unsigned char Aad[] = "mirvtl user secret 1";

// Copying is deleted, so the key bytes live in one object at a time; a move copies them over and
// wipes the source.
struct Key {
    std::array<unsigned char, KeySize> bytes{};
    Key() = default;
    Key(const Key&) = delete;
    Key(Key&& o) noexcept : bytes(o.bytes) { OPENSSL_cleanse(o.bytes.data(), o.bytes.size()); }
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Always returns false, so callers can write `return setError(...), std::nullopt`; a null error
// pointer is skipped.
bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Loops because read may return fewer bytes than asked for; EINTR is retried, while an error or
// end of file (n == 0) before `size` bytes have come makes it false.
bool readAll(int fd, unsigned char* to, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, to, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        size -= size_t(n);
    }
    return true;
}

// The key as its file holds it: a regular file of this user that no one else may
// read or write, of exactly the key's size. A file that fails any of this is never
// used, since another user might know or have planted it.
std::optional<Key> readKey(const QString& path, QString* error, bool* missing)
{
    // O_NOFOLLOW makes a symbolic link in the key's place fail to open instead of being followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Only a file that does not exist counts as missing, so loadKey creates a key only then, never
    // over a file it refused.
    if (fd < 0) {
        *missing = errno == ENOENT;
        return setError(error, QStringLiteral("the key file cannot be opened")), std::nullopt;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    // The checks use fstat on the open descriptor, so they describe the very file that is then
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return setError(error, QStringLiteral("the key file is not a regular file")), std::nullopt;
    if (st.st_uid != ::geteuid())
        return setError(error, QStringLiteral("the key file belongs to another user")), std::nullopt;
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return setError(error, QStringLiteral("the key file is open to other users")), std::nullopt;
    if (st.st_size != KeySize)
        return setError(error, QStringLiteral("the key file has the wrong size")), std::nullopt;
    Key key;
    if (!readAll(fd, key.bytes.data(), key.bytes.size()))
        return setError(error, QStringLiteral("the key file cannot be read")), std::nullopt;
    return key;
}

// Writes a new key whole under a temporary name and links it into place, so that
// two programs making it at once agree on one key and never see half of it.
bool createKey(const QString& path, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return setError(error, QStringLiteral("the key folder cannot be made"));
    // mkstemp replaces the six X with a unique suffix in the key's own folder, so the link below
    // stays within one folder.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // owner-only rights
    if (fd < 0)
        return setError(error, QStringLiteral("the key file cannot be made"));
    // Removes the temporary name on every return; after a successful link the key remains under
    // `path`.
    const auto removeTemp = qScopeGuard([&] { ::unlink(temp.constData()); });
    Key key;
    bool ok = RAND_bytes(key.bytes.data(), KeySize) == 1;
    ok = ok && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::write(fd, key.bytes.data(), KeySize) == KeySize
        && ::fsync(fd) == 0;
    // close runs even when an earlier step failed, and its own failure also counts as a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        return setError(error, QStringLiteral("the key file cannot be written"));
    // EEXIST means another program put its key in place first; returning true lets loadKey read
    // that key instead of this one.
    if (::link(temp.constData(), QFile::encodeName(path).constData()) != 0 && errno != EEXIST)
        return setError(error, QStringLiteral("the key file cannot be put in place"));
    return true;
}

std::optional<Key> loadKey(const QString& path, bool create, QString* error)
{
    bool missing = false;
    if (auto key = readKey(path, error, &missing))
        return key;
    // After creating, the file is read again, so the key used is whatever ended up at `path`,
    // checked like any other.
    if (!missing || !create || !createKey(path, error))
        return std::nullopt;
    return readKey(path, error, &missing);
}

unsigned char* bytes(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }
const unsigned char* bytes(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }

} // namespace

std::optional<QString> UserSecret::protect(const QString& plain, QString* error) const
{
    const auto key = loadKey(FKeyFile, true, error);
    if (!key)
        return std::nullopt;
    const QByteArray in = plain.toUtf8();
    // Example: a 3-byte text gives 12 + 3 + 16 = 31 bytes, which Base64 writes as 44 characters
    // after the prefix.
    QByteArray out(NonceSize + in.size() + TagSize, '\0');
    unsigned char* nonce = bytes(out);
    unsigned char* body = nonce + NonceSize;
    unsigned char* tag = body + in.size();
    const Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0, last = 0;
    // Each text gets a fresh random nonce; the associated text is passed with a null output
    // buffer, so it is authenticated but not written, and GCM adds no padding, so the cipher text
    // fills exactly the room between nonce and tag.
    const bool ok = ctx && RAND_bytes(nonce, NonceSize) == 1
        && EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key->bytes.data(), nonce, nullptr) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, Aad, int(sizeof Aad - 1)) == 1
        && EVP_EncryptUpdate(ctx.get(), body, &len, bytes(in), int(in.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), body + len, &last) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag) == 1;
    if (!ok)
        return setError(error, QStringLiteral("the text cannot be encrypted")), std::nullopt;
    return Prefix.toString() + QString::fromLatin1(out.toBase64());
}

std::optional<QString> UserSecret::unprotect(const QString& text, QString* error) const
{
    if (!isProtected(text))
        return setError(error, QStringLiteral("the text is not protected")), std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(Prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is the least a protected empty text decodes to; anything shorter cannot hold a
    // nonce and a tag.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize)
        return setError(error, QStringLiteral("the protected text is damaged")), std::nullopt;
    const QByteArray& in = decoded.decoded;
    // create is false: a new key could not decrypt a text protected under another one.
    const auto key = loadKey(FKeyFile, false, error);
    if (!key)
        return std::nullopt;
    const qsizetype bodySize = in.size() - NonceSize - TagSize;
    const unsigned char* nonce = bytes(in);
    const unsigned char* body = nonce + NonceSize;
    QByteArray tag = in.right(TagSize);
    QByteArray out(bodySize, '\0');
    const Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0, last = 0;
    // The expected tag is set before the final step, which fails when the cipher text, the
    // associated text or the key differ from those used to protect it.
    const bool ok = ctx && EVP_DecryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), key->bytes.data(), nonce, nullptr) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, Aad, int(sizeof Aad - 1)) == 1
        && EVP_DecryptUpdate(ctx.get(), bytes(out), &len, body, int(bodySize)) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, bytes(tag)) == 1
        && EVP_DecryptFinal_ex(ctx.get(), bytes(out) + len, &last) == 1;
    if (!ok)
        return setError(error, QStringLiteral("the text does not decrypt with this user's key")), std::nullopt;
    return QString::fromUtf8(out);
}

} // namespace platform

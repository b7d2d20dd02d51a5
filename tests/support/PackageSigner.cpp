/*
 * Holds one Ed25519 key per instance, generated by OpenSSL and freed by a privately defined
 * struct. The key signs messages, gives out the raw public key and builds signed packages. A
 * package is the payload followed by a trailer: a header naming the key id, kind, index, version,
 * length and file name, plus a signature over that header and the payload's SHA-512 digest.
 */
#include "tests/support/PackageSigner.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <stdexcept>

struct TestSigningKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

TestSigningKey::TestSigningKey() : FKey(std::make_unique<Key>())
{
    // A failed generation throws here, so every later method can assume pkey is set.
    FKey->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!FKey->pkey)
        throw std::runtime_error("Ed25519 key generation failed");
}

TestSigningKey::~TestSigningKey() = default;

QByteArray TestSigningKey::publicKey() const
{
    QByteArray raw(platform::Ed25519KeySize, '\0');
    size_t len = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(FKey->pkey, reinterpret_cast<unsigned char*>(raw.data()), &len) != 1)
        throw std::runtime_error("no public key");
    return raw.left(qsizetype(len));
}

QByteArray TestSigningKey::sign(const QByteArray& message) const
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QByteArray sig(platform::Ed25519SignatureSize, '\0');
    size_t len = size_t(sig.size());
    // Ed25519 signs the whole message in one call, so the init gets no digest and there is no
    // update step.
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, FKey->pkey) == 1
        && EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
            == 1;
    // The context is freed before the check, so a failure does not leak it.
    EVP_MD_CTX_free(ctx);
    if (!ok)
        throw std::runtime_error("signing failed");
    return sig;
}

bool TestSigningKey::appendToKeyFile(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::Append))
        return false;
    return f.write(publicKey().toBase64() + '\n') > 0;
}

QByteArray TestSigningKey::signedPackage(const QByteArray& payload, platform::PackageKind kind, qint32 index,
                                         const std::array<qint32, 5>& version, const QString& fileName) const
{
    platform::PackageHeader h;
    h.keyId = platform::publicKeyId(publicKey());
    h.kind = kind;
    h.index = index;
    h.version = version;
    h.payloadLength = quint64(payload.size());
    h.fileName = fileName;
    const QByteArray header = platform::encodePackageHeader(h);
    const QByteArray digest = QCryptographicHash::hash(payload, QCryptographicHash::Sha512);
    return payload + platform::encodePackageTrailer(header, sign(platform::packageSignedMessage(header, digest)));
}

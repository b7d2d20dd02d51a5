/*
 * Signs and checks packages that carry their signature at the end: the payload, then a trailer
 * holding the encoded header, the Ed25519 signature, the little-endian size of those two and an
 * end marker. The signer hashes the payload with SHA-512 and signs the context string, the encoded
 * header and that hash. verifyPackage reads the trailer back from the file's end, parses the
 * header, checks the payload length and picks the key by its id. It then hashes the payload and
 * checks the signature, so every header field is covered by it.
 */
#include "platform/PackageSignature.h"

#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <openssl/evp.h>

#include <memory>

namespace platform {
namespace {

constexpr char HeaderMagic[] = "MVSIGHDR";
constexpr char EndMagic[] = "MVSIGEND";
constexpr int MagicSize = 8;
constexpr int KeyIdSize = 8;
// Magic 8, key id 8, kind 1, index 4, five version numbers 20, payload length 8 and name length 2:
// 51 bytes before the name.
constexpr int FixedHeaderSize = MagicSize + KeyIdSize + 1 + 4 + 5 * 4 + 8 + 2;
// The 4-byte body size followed by the end marker: 12 bytes.
constexpr int EndSize = 4 + MagicSize;
// A header carries one short file name; anything longer is not ours.
constexpr quint32 MaxBodySize = FixedHeaderSize + 1024 + Ed25519SignatureSize;

// Part of every signed message, so changing it makes every existing signature fail.
const QByteArray SignedContext = QByteArrayLiteral("mirvtl package signature v1");

template <typename T>
void put(QByteArray& out, T v)
{
    char buf[sizeof(T)];
    qToLittleEndian(v, buf);
    out.append(buf, sizeof(T));
}

// Reads little-endian fields from a buffer whose size was checked beforehand.
class Reader {
public:
    explicit Reader(const QByteArray& data) : FData(data) {}
    template <typename T>
    bool get(T& v)
    {
        // Bounds are checked on each read, so a short or lying body makes get fail rather than
        // read past the end.
        if (FPos + qsizetype(sizeof(T)) > FData.size())
            return false;
        v = qFromLittleEndian<T>(FData.constData() + FPos);
        FPos += sizeof(T);
        return true;
    }
    bool bytes(qsizetype n, QByteArray& out)
    {
        // A negative count is refused as well as one that runs past the end.
        if (n < 0 || FPos + n > FData.size())
            return false;
        out = FData.mid(FPos, n);
        FPos += n;
        return true;
    }
    qsizetype pos() const { return FPos; }

private:
    const QByteArray& FData;
    qsizetype FPos = 0;
};

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool verifyEd25519(const QByteArray& key, const QByteArray& message, const QByteArray& signature)
{
    // Ed25519 keys and signatures have fixed sizes; anything else fails before OpenSSL is called.
    if (key.size() != Ed25519KeySize || signature.size() != Ed25519SignatureSize)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size())));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // No digest is given: Ed25519 takes the whole message in the one-shot EVP_DigestVerify call
    // below.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size()))
        == 1;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QByteArray publicKeyId(const QByteArray& rawPublicKey)
{
    // The key id is the first 8 bytes of the SHA-256 of the raw key.
    return QCryptographicHash::hash(rawPublicKey, QCryptographicHash::Sha256).left(KeyIdSize);
}

// One base64 key per line; blank lines and lines starting with '#' are skipped, and lines that
// fail to decode or have the wrong size are dropped silently. A file that cannot be opened gives
// an empty list.
std::vector<QByteArray> loadPublicKeys(const QString& path)
{
    std::vector<QByteArray> keys;
    QFile file;
    if (!openRegularFile(file, path))
        return keys;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == Ed25519KeySize)
            keys.push_back(decoded.decoded);
    }
    return keys;
}

QByteArray encodePackageHeader(const PackageHeader& h)
{
    QByteArray out(HeaderMagic, MagicSize);
    // Padded with zero bytes or cut so it is exactly 8 bytes long.
    out += h.keyId.leftJustified(KeyIdSize, '\0', true);
    put<quint8>(out, quint8(h.kind));
    put<qint32>(out, h.index);
    for (const qint32 v : h.version)
        put<qint32>(out, v);
    put<quint64>(out, h.payloadLength);
    // At most 1024 bytes of name, the most MaxBodySize allows for.
    const QByteArray name = h.fileName.toUtf8().left(1024);
    put<quint16>(out, quint16(name.size()));
    out += name;
    return out;
}

QByteArray packageSignedMessage(const QByteArray& encodedHeader, const QByteArray& payloadSha512)
{
    return SignedContext + encodedHeader + payloadSha512;
}

QByteArray encodePackageTrailer(const QByteArray& encodedHeader, const QByteArray& signature)
{
    // The size field counts header and signature only, which lets verifyPackage find where the
    // payload ends.
    QByteArray out = encodedHeader + signature;
    put<quint32>(out, quint32(out.size()));
    out.append(EndMagic, MagicSize);
    return out;
}

std::optional<PackageHeader> verifyPackage(const QString& path, const std::vector<QByteArray>& keys, QString* error)
{
    QFile file;
    if (!openRegularFile(file, path)) {
        setError(error, QStringLiteral("%1 is no regular file that can be read").arg(path));
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size < EndSize || !file.seek(size - EndSize)) {
        setError(error, QStringLiteral("no signature"));
        return std::nullopt;
    }
    const QByteArray end = file.read(EndSize);
    if (end.size() != EndSize || end.mid(4) != QByteArray(EndMagic, MagicSize)) {
        setError(error, QStringLiteral("no signature"));
        return std::nullopt;
    }
    // The body must hold at least a fixed header and a signature, at most MaxBodySize, and fit in
    // the file before the end block.
    const quint32 bodySize = qFromLittleEndian<quint32>(end.constData());
    if (bodySize < quint32(FixedHeaderSize + Ed25519SignatureSize) || bodySize > MaxBodySize
        || qint64(bodySize) > size - EndSize) {
        setError(error, QStringLiteral("damaged signature"));
        return std::nullopt;
    }
    // Everything before the trailer: a 1000-byte file with a 120-byte body has an 868-byte
    // payload.
    const qint64 payloadSize = size - EndSize - bodySize;
    if (!file.seek(payloadSize)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    const QByteArray body = file.read(bodySize);
    if (body.size() != qsizetype(bodySize)) {
        setError(error, QStringLiteral("damaged signature"));
        return std::nullopt;
    }

    PackageHeader h;
    Reader r(body);
    QByteArray magic, name;
    quint8 kind = 0;
    quint16 nameSize = 0;
    // Fields are read in the order encodePackageHeader writes them; the two must change together.
    bool ok = r.bytes(MagicSize, magic) && magic == QByteArray(HeaderMagic, MagicSize) && r.bytes(KeyIdSize, h.keyId)
        && r.get(kind) && r.get(h.index);
    for (qint32& v : h.version)
        ok = ok && r.get(v);
    ok = ok && r.get(h.payloadLength) && r.get(nameSize) && r.bytes(nameSize, name)
        && r.pos() + Ed25519SignatureSize == body.size();
    if (!ok || (kind != quint8(PackageKind::Town) && kind != quint8(PackageKind::Programm))) {
        setError(error, QStringLiteral("damaged signature"));
        return std::nullopt;
    }
    h.kind = PackageKind(kind);
    h.fileName = QString::fromUtf8(name);
    if (h.payloadLength != quint64(payloadSize)) {
        setError(error, QStringLiteral("package length does not match its signature"));
        return std::nullopt;
    }
    // The header bytes are used as they were read, not encoded again, so the message matches what
    // was signed byte for byte.
    const QByteArray header = body.left(r.pos());
    const QByteArray signature = body.mid(r.pos());

    const QByteArray* key = nullptr;
    // If several keys share an id, the last one in the list is used.
    for (const QByteArray& k : keys)
        if (publicKeyId(k) == h.keyId)
            key = &k;
    if (!key) {
        setError(error, QStringLiteral("signed with an unknown key"));
        return std::nullopt;
    }

    if (!file.seek(0)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha512);
    qint64 left = payloadSize;
    QByteArray block;
    while (left > 0) {
        block = file.read(std::min<qint64>(left, 64 * 1024));
        // An empty read before the payload is used up means the file shrank or could not be read.
        if (block.isEmpty()) {
            setError(error, file.errorString());
            return std::nullopt;
        }
        hash.addData(block);
        left -= block.size();
    }
    if (!verifyEd25519(*key, packageSignedMessage(header, hash.result()), signature)) {
        setError(error, QStringLiteral("bad signature"));
        return std::nullopt;
    }
    // The header is returned only once its signature has been checked.
    return h;
}

} // namespace platform

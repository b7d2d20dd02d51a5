#pragma once
// Signed update packages. The publisher appends a trailer to every package:
//
//   package = payload | body | u32 body length | "MVSIGEND"
//   body    = header | Ed25519 signature (64 bytes)
//   header  = "MVSIGHDR" | key id (8) | kind (u8) | index (i32) | version (5 x i32)
//             | payload length (u64) | file name length (u16) | file name (UTF-8)
//
// Integers are little-endian. The signature covers the header followed by the
// SHA-512 of the payload, so the whole package is hashed once, block by block.
// The key id is the first 8 bytes of the SHA-256 of the raw public key.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace platform {

enum class PackageKind : quint8 { Town = 1, Programm = 2 };

struct PackageHeader {
    QByteArray keyId;
    PackageKind kind = PackageKind::Town;
    qint32 index = 0;
    // A city: year, month, day, hour, minute. A program file: major, minor,
    // release, build and 0.
    std::array<qint32, 5> version{};
    quint64 payloadLength = 0;
    QString fileName;
};

constexpr int Ed25519KeySize = 32;
constexpr int Ed25519SignatureSize = 64;

QByteArray publicKeyId(const QByteArray& rawPublicKey);

// The public keys in a text file: one base64 raw Ed25519 key a line; blank lines
// and lines starting with '#' are skipped, as is any line that is not a key.
std::vector<QByteArray> loadPublicKeys(const QString& path);

// The bytes the publisher signs for a header and the SHA-512 of the payload.
QByteArray encodePackageHeader(const PackageHeader& header);
QByteArray packageSignedMessage(const QByteArray& encodedHeader, const QByteArray& payloadSha512);
// The trailer appended to the payload.
QByteArray encodePackageTrailer(const QByteArray& encodedHeader, const QByteArray& signature);

// Checks the package at `path` against `keys`; the signed header when the trailer
// is well-formed, names one of the keys, matches the file's length and carries a
// valid signature. The caller still compares the header with what it expects.
std::optional<PackageHeader> verifyPackage(const QString& path, const std::vector<QByteArray>& keys,
                                           QString* error = nullptr);

} // namespace platform

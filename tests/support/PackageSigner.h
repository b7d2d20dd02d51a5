#pragma once
// The publisher's side of package signatures, for tests only: a throw-away
// Ed25519 key pair made per run, and packages signed with it. No private key is
// ever written to disk.
#include "platform/PackageSignature.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    QByteArray publicKey() const; // 32 raw bytes
    QByteArray sign(const QByteArray& message) const;
    // Appends the base64 public key as one line of a key file.
    bool appendToKeyFile(const QString& path) const;

    // `payload` with a signed trailer for the given item.
    QByteArray signedPackage(const QByteArray& payload, platform::PackageKind kind, qint32 index,
                             const std::array<qint32, 5>& version, const QString& fileName) const;

private:
    struct Key;
    std::unique_ptr<Key> FKey;
};

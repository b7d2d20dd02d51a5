/*
 * Tests that verifyPackage accepts a package signed by TestSigningKey only when one of the given
 * public keys matches, and that it returns the header written at signing time. Damaged, truncated,
 * extended or foreign files must be refused with a reason. loadPublicKeys must read keys from a
 * text file and drop lines that are not keys. Each test writes its bytes into the fixture's
 * temporary folder through write() and passes that path, so the file-reading path is exercised
 * too.
 */
#include "platform/PackageSignature.h"
#include "tests/support/PackageSigner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::PackageKind;

namespace {

class PackageSignatureTest : public ::testing::Test {
protected:
    // Asserting here stops a test before write() would silently fail on a missing folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function; with the
    // default name each call overwrites the same pkg.rar.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("pkg.rar"))
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QByteArray package() const
    {
        return key.signedPackage(payload, PackageKind::Town, 12, {2011, 3, 1, 0, 0}, QStringLiteral("town12.rar"));
    }

    QTemporaryDir dir;
    TestSigningKey key;
    TestSigningKey otherKey;
    // Seven leading bytes plus 5000 'd' bytes make a 5007-byte payload; the signed package places
    // it before its trailer.
    QByteArray payload = QByteArray("Rar!\x1a\x07\x00", 7) + QByteArray(5000, 'd');
};

TEST_F(PackageSignatureTest, SignedPackageGivesItsHeader)
{
    // The matching key is second in the list, so verification has to try every key, not only the
    // first.
    const auto h = platform::verifyPackage(write(package()), {otherKey.publicKey(), key.publicKey()});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->kind, PackageKind::Town);
    EXPECT_EQ(h->index, 12);
    EXPECT_EQ(h->version, (std::array<qint32, 5>{2011, 3, 1, 0, 0}));
    EXPECT_EQ(h->fileName, QStringLiteral("town12.rar"));
    EXPECT_EQ(h->payloadLength, quint64(payload.size()));
}

TEST_F(PackageSignatureTest, DamagedOrForeignPackagesAreRefused)
{
    const QByteArray good = package();
    // Everything after the payload counts as trailer, so right(trailer) below yields a file
    // holding the trailer alone.
    const qsizetype trailer = good.size() - payload.size();
    QByteArray flippedPayload = good;
    flippedPayload[100] = char(flippedPayload[100] ^ 1);
    QByteArray flippedHeader = good;
    flippedHeader[payload.size() + 17] = char(flippedHeader[payload.size() + 17] ^ 1); // the kind byte
    QByteArray flippedSignature = good;
    flippedSignature[good.size() - 20] = char(flippedSignature[good.size() - 20] ^ 1);
    QByteArray badLength = good;
    // Byte 12 from the end is overwritten with 0xFF, the case listed as a trailer length out of
    // range.
    badLength[good.size() - 12] = char(0xFF);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"unsigned", payload},
        {"empty", {}},
        {"truncated payload", good.mid(10)},
        {"truncated trailer", good.left(good.size() - 1)},
        {"trailer only", good.right(trailer)},
        {"payload changed", flippedPayload},
        {"header changed", flippedHeader},
        {"signature changed", flippedSignature},
        {"trailer length out of range", badLength},
        {"other key", otherKey.signedPackage(payload, PackageKind::Town, 12, {2011, 3, 1, 0, 0}, "town12.rar")},
        {"data appended", good + "x"},
        {"package twice", good + good},
    };
    // Every case must fail and must also fill `why`, so no refusal is silent.
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(platform::verifyPackage(write(c.bytes), {key.publicKey()}, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
    // With no keys at all, even the good package is refused.
    EXPECT_FALSE(platform::verifyPackage(write(good), {}));
    EXPECT_FALSE(platform::verifyPackage(dir.filePath(QStringLiteral("missing.rar")), {key.publicKey()}));
}

TEST_F(PackageSignatureTest, KeyFileSkipsWhatIsNotAKey)
{
    const QString path = dir.filePath(QStringLiteral("update-keys.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Besides a comment, a blank line and a non-base64 line, the file holds valid base64 of 16
    // bytes, which must be skipped too.
    f.write("# publisher keys\n\nnot base64 at all!\n" + QByteArray(16, 'A').toBase64() + "\n");
    f.close();
    ASSERT_TRUE(key.appendToKeyFile(path));
    ASSERT_TRUE(otherKey.appendToKeyFile(path));
    const auto keys = platform::loadPublicKeys(path);
    // Keys come back in the order they were appended to the file.
    EXPECT_EQ(keys, (std::vector<QByteArray>{key.publicKey(), otherKey.publicKey()}));
    EXPECT_TRUE(platform::loadPublicKeys(dir.filePath(QStringLiteral("none"))).empty());
}

} // namespace

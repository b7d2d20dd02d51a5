/*
 * Tests UserSecret, which seals texts with a key kept in a file under settings and opens them
 * again. Each test has its own temporary directory. The key file appears on the first protect and
 * never on unprotect. The tests check exact round trips, a different sealed text each time,
 * refusal under another key or after damage, and that a key file readable by others, reached
 * through a link or of the wrong size is not used.
 */
#include "platform/Secret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::UserSecret;

class SecretTest : public ::testing::Test {
protected:
    QString keyPath(const QString& name = QStringLiteral("user.key")) const
    {
        return QDir(dir.path()).filePath(QStringLiteral("settings/") + name);
    }
    QTemporaryDir dir;
};

TEST_F(SecretTest, TextsComeBackExactlyAndTheKeyIsPrivate)
{
    const UserSecret secret(keyPath());
    // The cases are empty, Cyrillic, quote, markup and tab characters, and 300 non-ASCII
    // characters.
    for (const QString& plain : {QString(), QStringLiteral("пароль 1"), QStringLiteral("p\"a<s>s&w'o\td"),
                                 QString(300, u'ж')}) {
        QString error;
        const auto sealed = secret.protect(plain, &error);
        ASSERT_TRUE(sealed) << error.toStdString();
        EXPECT_TRUE(UserSecret::isProtected(*sealed));
        EXPECT_FALSE(sealed->contains(plain.isEmpty() ? QStringLiteral("\x01") : plain));
        const auto opened = secret.unprotect(*sealed, &error);
        ASSERT_TRUE(opened) << error.toStdString();
        EXPECT_EQ(*opened, plain);
    }
    // A fresh nonce every time: the same text never looks the same twice.
    EXPECT_NE(*secret.protect(QStringLiteral("x")), *secret.protect(QStringLiteral("x")));
    const QFileInfo key(keyPath());
    EXPECT_EQ(key.size(), 32);
    // Masking out the current-user flags leaves the owner, group and other bits, which must be
    // owner read and write only.
    EXPECT_EQ(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QDir(key.absolutePath()).entryList(QDir::Files).size(), 1) << "no temporary file left";
}

TEST_F(SecretTest, TextsOfAnotherKeyOrDamagedOnesAreRefused)
{
    const UserSecret mine(keyPath()), other(keyPath(QStringLiteral("other.key")));
    const QString sealed = *mine.protect(QStringLiteral("secret"));
    QString error;
    // This protect creates the other key, so the refusal below comes from a wrong key, not a
    // missing one.
    ASSERT_TRUE(other.protect(QStringLiteral("x"))); // the other key exists
    EXPECT_FALSE(other.unprotect(sealed, &error));
    EXPECT_EQ(error, QStringLiteral("the text does not decrypt with this user's key"));

    QString flipped = sealed;
    // The character 20 places past the prefix is changed: A becomes B and anything else A, so it
    // always differs.
    const qsizetype at = UserSecret::Prefix.size() + 20;
    flipped[at] = flipped[at] == u'A' ? u'B' : u'A';
    for (const QString& bad : {flipped, sealed.left(sealed.size() - 4), QStringLiteral("secret"),
                               UserSecret::Prefix.toString() + QStringLiteral("not*base64"),
                               UserSecret::Prefix.toString() + QStringLiteral("AAAA")})
        EXPECT_FALSE(mine.unprotect(bad)) << bad.toStdString();

    // Reading never makes a key: without one nothing can be ours.
    const UserSecret none(keyPath(QStringLiteral("none.key")));
    EXPECT_FALSE(none.unprotect(sealed));
    EXPECT_FALSE(QFileInfo::exists(none.keyFile()));
}

TEST_F(SecretTest, AKeyFileOthersCouldKnowIsNeverUsed)
{
    const UserSecret secret(keyPath());
    const QString sealed = *secret.protect(QStringLiteral("secret"));

    // Adding group and other read makes both protect and unprotect fail, the last of them leaving
    // this error.
    QFile::setPermissions(keyPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QString error;
    EXPECT_FALSE(secret.unprotect(sealed, &error));
    EXPECT_FALSE(secret.protect(QStringLiteral("x")));
    EXPECT_EQ(error, QStringLiteral("the key file is open to other users"));

    // A link in its place is not followed, and a key of the wrong size is not read.
    const UserSecret linked(keyPath(QStringLiteral("link.key")));
    ASSERT_TRUE(QFile::link(keyPath(), linked.keyFile()));
    EXPECT_FALSE(linked.unprotect(sealed));
    const UserSecret shortKey(keyPath(QStringLiteral("short.key")));
    QFile f(shortKey.keyFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();
    // The file is made owner-only so that its size is the one check that fails.
    QFile::setPermissions(shortKey.keyFile(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(shortKey.protect(QStringLiteral("x"), &error));
    EXPECT_EQ(error, QStringLiteral("the key file has the wrong size"));
}

} // namespace

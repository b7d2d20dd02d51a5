/*
 * Tests ArchiveReader on stored RAR archives built in memory by writeStoredRar, plus the helpers
 * archiveEntryPath and crc32. The fixture writes bytes to a temporary folder and readAll drives
 * the reader the way a caller must. It opens the archive, then calls readHeader until End or
 * Error, and answers each Header with extract or skip before asking for the next. The tests check
 * each entry's name, size, kind and encryption flag. They also check that cut or altered archives
 * fail with a message, that entry names are kept inside the target folder, and the CRC values.
 */
#include "platform/Archive.h"
#include "tests/support/RarWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::ArchiveHeader;
using platform::ArchiveReader;
using platform::ArchiveStep;

namespace {

class ArchiveTest : public ::testing::Test {
protected:
    // Truncate makes repeated calls with the default name overwrite a.rar, which the damage cases
    // rely on; the path is returned even when opening failed, the EXPECT having logged it.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("a.rar"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        // A file that cannot be opened reads as the text <missing>, which compares unequal to the
        // expected contents.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Every entry read and, for files, extracted; false at the first failure.
    bool readAll(const QString& archive, std::vector<ArchiveHeader>* headers = nullptr, QString* error = nullptr)
    {
        ArchiveReader reader;
        const auto failed = [&] {
            if (error)
                *error = reader.errorString();
            return false;
        };
        if (!reader.open(archive))
            return failed();
        // i numbers the output files out0, out1 and so on, so extracted entries never overwrite
        // each other.
        for (int i = 0;; ++i) {
            ArchiveHeader h;
            const ArchiveStep step = reader.readHeader(h);
            if (step == ArchiveStep::End)
                return true;
            if (step == ArchiveStep::Error)
                return failed();
            if (headers)
                headers->push_back(h);
            // Only files that are not encrypted are extracted; directories, links, other kinds and
            // encrypted files are skipped, but every entry must still succeed.
            const bool ok = h.kind == ArchiveHeader::Kind::File && !h.encrypted
                ? reader.extract(dir.filePath(QStringLiteral("out%1").arg(i)))
                : reader.skip();
            if (!ok)
                return failed();
        }
    }

    QTemporaryDir dir;
};

// module.txt is UTF-8: six Cyrillic letters of two bytes, a space, two digits and a newline give
// the 16 bytes expected below.
const std::vector<RarEntry> TwoFiles = {{QStringLiteral("ndv.db"), QByteArray(3000, 'n')},
                                        {QStringLiteral("module.txt"), QByteArray("версия 40\n")}};

TEST_F(ArchiveTest, EntriesReadBackWithTheirNamesKindsAndData)
{
    std::vector<RarEntry> entries = TwoFiles;
    entries.push_back({QStringLiteral("afisha"), {}, {}, RarEntry::Kind::Directory});
    entries.push_back({QStringLiteral("afisha/Фон афиши.jpg"), QByteArray("jpeg")});
    entries.push_back({QStringLiteral("link"), QByteArray("/etc/passwd"), {}, RarEntry::Kind::Symlink});
    entries.push_back({QStringLiteral("tty"), {}, {}, RarEntry::Kind::Device});
    entries.push_back({QStringLiteral("secret.db"), QByteArray("plain"), {}, RarEntry::Kind::File, true});
    const QString archive = write(writeStoredRar(entries));

    std::vector<qint64> blocks;
    ArchiveReader reader;
    // The handler receives block sizes during extraction; their sum of exactly 3000 shows only
    // ndv.db's data reached it, not the failed encrypted extraction or skipped entries.
    reader.setDataHandler([&](qint64 n) { blocks.push_back(n); });
    ASSERT_TRUE(reader.open(archive)) << reader.errorString().toStdString();
    struct Want {
        const char* name;
        qint64 size;
        ArchiveHeader::Kind kind;
        bool encrypted;
    };
    const Want want[] = {
        {"ndv.db", 3000, ArchiveHeader::Kind::File, false},
        {"module.txt", 16, ArchiveHeader::Kind::File, false},
        {"afisha", 0, ArchiveHeader::Kind::Directory, false},
        {"afisha/Фон афиши.jpg", 4, ArchiveHeader::Kind::File, false},
        {"link", 0, ArchiveHeader::Kind::Link, false},
        {"tty", 0, ArchiveHeader::Kind::Other, false},
        {"secret.db", 5, ArchiveHeader::Kind::File, true},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.name);
        ArchiveHeader h;
        ASSERT_EQ(reader.readHeader(h), ArchiveStep::Header) << reader.errorString().toStdString();
        EXPECT_EQ(h.name, QString::fromUtf8(w.name));
        EXPECT_EQ(h.size, w.size);
        EXPECT_EQ(h.kind, w.kind);
        EXPECT_EQ(h.encrypted, w.encrypted);
        if (h.name == u"ndv.db") {
            ASSERT_TRUE(reader.extract(dir.filePath("ndv.db"))) << reader.errorString().toStdString();
            EXPECT_EQ(read(dir.filePath("ndv.db")), QByteArray(3000, 'n'));
        } else if (h.encrypted) {
            // libarchive hands out the stored bytes of an encrypted entry as if plain.
            EXPECT_FALSE(reader.extract(dir.filePath("secret.db")));
        } else {
            EXPECT_TRUE(reader.skip());
        }
    }
    ArchiveHeader end;
    // After the last entry has been skipped, the next readHeader reports End rather than another
    // header.
    EXPECT_EQ(reader.readHeader(end), ArchiveStep::End);
    qint64 sum = 0;
    for (const qint64 b : blocks)
        sum += b;
    EXPECT_EQ(sum, 3000);
}

TEST_F(ArchiveTest, DamagedOrCutShortArchivesFail)
{
    const QByteArray good = writeStoredRar(TwoFiles);
    ASSERT_TRUE(readAll(write(good)));
    // Offsets: marker 7, main header 13, first file header 38, its data 3000.
    const qsizetype firstData = 7 + 13 + 38;
    const qsizetype secondHeader = firstData + 3000;
    const auto flipped = [&](qsizetype at) {
        QByteArray b = good;
        // XOR with a nonzero mask always changes the byte.
        b[at] = char(b[at] ^ 0x5A);
        return b;
    };
    // The last seven bytes are the end block, going by the cut cases. Every row must fail
    // somewhere between open and the last entry.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut inside the first file's data", good.left(firstData + 100)},
        {"cut between the two files", good.left(secondHeader)},
        {"cut inside the second header", good.left(secondHeader + 3)},
        {"cut before the end block", good.left(good.size() - 7)},
        {"cut inside the end block", good.left(good.size() - 2)},
        {"a byte of data changed", flipped(firstData + 1500)},
        {"a byte of a file header changed", flipped(7 + 13 + 10)},
        {"the main header changed", flipped(9)},
        {"an error page", QByteArray("<html><body>404 Not Found</body></html>")},
        {"empty", QByteArray()},
        {"only the marker", good.left(7)},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(readAll(write(c.bytes), nullptr, &error)) << c.what;
        // Each failure must also leave a message in errorString.
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST(ArchiveEntryPath, KeepsNamesInsideTheFolder)
{
    // Backslashes become slashes, and "." segments, empty segments and a trailing slash are
    // dropped. Absolute paths, UNC paths, drive letters (even without a slash) and any ".."
    // segment give an empty result. Names such as "..." or "..db" are ordinary names.
    const std::pair<const char*, const char*> cases[] = {
        {"ndv.db", "ndv.db"},
        {"afisha/фон.jpg", "afisha/фон.jpg"},
        {"afisha\\фон.jpg", "afisha/фон.jpg"},
        {"./a//b/./c", "a/b/c"},
        {"a/", "a"},
        {"/etc/passwd", ""},
        {"\\Windows\\win.ini", ""},
        {"\\\\server\\share\\x", ""},
        {"C:\\x.db", ""},
        {"c:x.db", ""},
        {"..", ""},
        {"../ndv.db", ""},
        {"..\\ndv.db", ""},
        {"a/../../ndv.db", ""},
        {"a\\..\\b", ""},
        {"...", "..."},
        {"..db", "..db"},
        {"", ""},
        {"./", ""},
    };
    for (const auto& [name, want] : cases)
        EXPECT_EQ(platform::archiveEntryPath(QString::fromUtf8(name)), QString::fromUtf8(want)) << name;
    // A name with an embedded NUL character also gives an empty path.
    EXPECT_EQ(platform::archiveEntryPath(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QString());
}

TEST(Crc32, IsTheCrcOfZipAndRar)
{
    // 0xCBF43926 is the standard CRC-32 check value for the text 123456789.
    EXPECT_EQ(platform::crc32("123456789"), 0xCBF43926u);
    // The second argument continues a CRC: feeding the CRC of "12345" into the CRC of "6789" gives
    // the same value as one pass.
    EXPECT_EQ(platform::crc32("6789", platform::crc32("12345")), 0xCBF43926u);
    // No bytes with the default start value gives 0.
    EXPECT_EQ(platform::crc32(QByteArray()), 0u);
}

} // namespace

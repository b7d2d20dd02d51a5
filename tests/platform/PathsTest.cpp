/*
 * Tests the path helpers that guard file names and folders. isPlainFileName and childPath must
 * agree on which names are a single plain entry. isInsideFolder judges relative paths against a
 * base folder. findEntryIgnoringCase returns the entry's spelling on disk. privateTempFolder is
 * owner-only and stays the same between calls.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(Paths, PlainNamesOnly)
{
    // Only exactly "." and ".." are refused, so "..x" counts as plain; separators of either kind
    // and an embedded NUL make a name not plain.
    struct Case { QString name; bool plain; } cases[] = {
        {"upd.rar", true}, {"Город.xml", true}, {"", false}, {".", false}, {"..", false},
        {"../x", false}, {"a/b", false}, {"a\\b", false}, {"/etc", false}, {QString("a") + QChar(0), false},
        {"..x", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name.toStdString();
        // childPath gives an empty string exactly when the name is not plain.
        EXPECT_EQ(childPath("/base", c.name).isEmpty(), !c.plain) << c.name.toStdString();
    }
}

TEST(Paths, InsideFolder)
{
    EXPECT_TRUE(isInsideFolder("/a/b", "c/d"));
    EXPECT_TRUE(isInsideFolder("/a/b", "/a/b/c"));
    EXPECT_TRUE(isInsideFolder("/a/b", "."));
    EXPECT_FALSE(isInsideFolder("/a/b", "../c"));
    // "/a/bc" shares the text prefix "/a/b" but is a sibling folder, not a child.
    EXPECT_FALSE(isInsideFolder("/a/b", "/a/bc"));
    // "c/../../x" climbs one level above /a/b, so it is outside.
    EXPECT_FALSE(isInsideFolder("/a/b", "c/../../x"));
}

TEST(Paths, FindsEntriesIgnoringCase)
{
    QTemporaryDir dir;
    QFile(dir.filePath("INFO.DAT")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("skins");
    // The result carries the case found on disk, not the case asked for.
    EXPECT_EQ(findEntryIgnoringCase(dir.path(), "info.dat"), dir.filePath("INFO.DAT"));
    EXPECT_EQ(findEntryIgnoringCase(dir.path(), "Skins"), dir.filePath("skins"));
    EXPECT_TRUE(findEntryIgnoringCase(dir.path(), "Options.xml").isEmpty());
}

TEST(Paths, PrivateTempFolderIsOwnerOnly)
{
    const QString t = privateTempFolder();
    ASSERT_FALSE(t.isEmpty());
    const QFileInfo fi(t);
    EXPECT_TRUE(fi.isDir());
    // No group or other read or write bit may be set on the folder.
    EXPECT_EQ(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_EQ(privateTempFolder(), t);
}

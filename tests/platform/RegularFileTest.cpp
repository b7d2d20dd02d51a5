// Files of the program and city folders that are something else than a
// regular file: a FIFO, a folder, a dangling link. None of them may block or
// be read; a link to a regular file is read.
#include "platform/Db.h"
#include "platform/RegularFile.h"
#include "platform/Xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

TEST(RegularFile, OnlyRegularFilesAreOpenedAndNothingWaits)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Options.xml");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Options><Skin>Зима</Skin></Options>");
    }
    const QString fifo = dir.filePath("pict.lib");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("info.db"));
    ASSERT_TRUE(QFile::link(file, dir.filePath("link.xml")));
    ASSERT_TRUE(QFile::link(dir.filePath("none"), dir.filePath("dangling.xml")));

    struct Case {
        const char* name;
        bool regular;
    };
    for (const Case& c : {Case{"Options.xml", true}, Case{"link.xml", true}, Case{"pict.lib", false},
                          Case{"info.db", false}, Case{"dangling.xml", false}, Case{"missing", false}}) {
        const QString path = dir.filePath(c.name);
        EXPECT_EQ(isRegularFile(path), c.regular) << c.name;
        QFile f;
        EXPECT_EQ(openRegularFile(f, path), c.regular) << c.name;
        EXPECT_EQ(f.isOpen(), c.regular) << c.name;
        EXPECT_EQ(readRegularFile(path).has_value(), c.regular) << c.name;
        EXPECT_EQ(xml::Document::load(path).has_value(), c.regular) << c.name;
    }
    EXPECT_EQ(readRegularFile(file, 9), QByteArray("<Options>"));
    EXPECT_FALSE(isRegularFile(QString()));

    // A database that is a FIFO or a folder is refused before SQLite waits on it.
    for (const char* name : {"pict.lib", "info.db"}) {
        DbConnection db;
        EXPECT_THROW(db.open(dir.filePath(name), DbMode::Read), DbError) << name;
        EXPECT_THROW(db.open(dir.filePath(name), DbMode::Create), DbError) << name;
    }
}

#include "platform/Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace platform;

TEST(Shell, OpenUrlGoesToTheReplaceableHandler)
{
    QList<QUrl> calls;
    const OpenUrlHandler previous = setOpenUrlHandler([&](const QUrl& u) {
        calls << u;
        return true;
    });
    EXPECT_TRUE(openUrl(QUrl("https://example.org/show/?town=a%20b&id=5")));
    EXPECT_TRUE(openUrl(QUrl("mailto:info@example.org")));
    EXPECT_TRUE(openFile("relative/help.chm"));
    EXPECT_FALSE(openUrl(QUrl("example.org/page")));
    EXPECT_FALSE(openUrl(QUrl()));
    EXPECT_FALSE(openFile(QString()));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].toString(QUrl::FullyEncoded), "https://example.org/show/?town=a%20b&id=5");
    EXPECT_EQ(calls[1].scheme(), "mailto");
    EXPECT_TRUE(calls[2].isLocalFile());
    EXPECT_EQ(calls[2].toLocalFile(), QDir::current().absoluteFilePath("relative/help.chm"));

    setOpenUrlHandler([](const QUrl&) { return false; });
    EXPECT_FALSE(openUrl(QUrl("https://example.org")));
    setOpenUrlHandler(previous);
}

TEST(Shell, StartProgramPassesArgumentsWithoutAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("stand-in");
    const QString out = dir.filePath("args.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$PWD/args.tmp\"\n"
                "mv \"$PWD/args.tmp\" \"$PWD/args.txt\"\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList args{"town=Верхний Камень", "; touch injected", "$(touch injected)", "'\""};
    qint64 pid = 0;
    ASSERT_TRUE(startProgram(script, args, dir.path(), &pid));
    EXPECT_GT(pid, 0);
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(out) && wait.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), args.join('\n') + '\n');
    EXPECT_FALSE(QFile::exists(dir.filePath("injected")));

    EXPECT_FALSE(startProgram("sh", {"-c", "true"})) << "no PATH search";
    EXPECT_FALSE(startProgram(dir.filePath("missing")));
    EXPECT_FALSE(startProgram(out)) << "not executable";
}

#pragma once
// Help files written into a folder of the test's own and shown in the
// program's help window, on a desktop that has no viewer for anything.
#include "platform/Cp1251.h"
#include "platform/HelpWindow.h"
#include "tests/support/OpenUrlRecorder.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A page in the Windows code page, which it declares, as help files' pages are.
inline QByteArray helpPage(const QString& title, const QString& body)
{
    return platform::toCp1251(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                             "charset=windows-1251\"><title>%1</title></head><body>%2</body></html>")
                                  .arg(title, body));
}

class HelpFilesFixture : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // The help window of `path`, closed when the test ends.
    platform::HelpWindow* show(const QString& path, const QString& name = QStringLiteral("Справка «Каменск»"))
    {
        platform::HelpWindow* w = platform::showHelpFile(path, name);
        Shown << w;
        return w;
    }
    void TearDown() override
    {
        for (QPointer<platform::HelpWindow> w : Shown)
            delete w.data();
    }

    QTemporaryDir Dir;
    OpenUrlRecorder Desktop{false};
    QList<QPointer<platform::HelpWindow>> Shown;
};

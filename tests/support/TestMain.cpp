// Entry of every test program: a headless application whose HOME, XDG folders,
// locale, time zone and desktop belong to the run, not to the machine.
#include "platform/Shell.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray h = QFile::encodeName(home.path());
    setenv("HOME", h.constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/run").constData(), 1);
    QDir(home.path()).mkpath("run");
    QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("TMPDIR", (h + "/tmp").constData(), 1);
    QDir(home.path()).mkpath("tmp");
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("MIRVTL_DIAGNOSTICS");
    unsetenv("MIRVTL_DATA_SERVERS");
    unsetenv("MIRVTL_UPDATE_SERVERS");
    unsetenv("MIRVTL_MODULE_SERVERS");

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    // A desktop that takes every page and file and shows nothing: no test
    // depends on the viewers this machine has, and none opens a window by the way.
    platform::setOpenUrlHandler([](const QUrl&) { return true; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

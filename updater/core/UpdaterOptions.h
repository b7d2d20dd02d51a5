#pragma once
// The updater's own settings, kept in options.xml in its work folder.
#include <QString>

struct TUpdaterOptions {
    bool AutoCheckUpdate = true;
    quint8 UpdateMode = 0; // 0 install after the countdown, 1 let the user choose
    quint8 ProxyMode = 1;  // 0 direct, 1 and 2 the desktop's settings, 3 the proxy below
    QString ProxyServer;
    int ProxyPort = 8080;
    bool ProxyAuth = false;
    QString ProxyLogin;
    QString ProxyPassword; // plain text in memory only
    QString ProgramName;
};

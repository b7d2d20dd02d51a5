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
    // The protected password as the file held it when it could not be opened
    // (the key file unsafe or gone): written back unchanged while no new password
    // is set, so that mending the key file brings it back.
    QString UnreadPassword;
    QString ProgramName;

    // "<work folder>/options.xml"; empty when there is no work folder.
    QString FileName() const;
    // The user's key that protects the proxy password, in the edition's settings folder.
    QString KeyFile() const;

    // Reads the file when it exists. The elements are read in their order: the
    // first one missing or not convertible ends the reading, and what was read
    // before it replaces the defaults. A password kept in the old scrambled form
    // is written back protected at once. False when the file was not read whole.
    bool Load();
    // Writes every element, the password protected, owner-only; the options in
    // memory stay as they are.
    bool Save() const;
};

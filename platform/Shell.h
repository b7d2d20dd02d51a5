#pragma once
// Handing things to the desktop: a web page, a "mailto:" address or a file goes
// to the desktop's handler for it, and a program is started directly. Nothing
// here builds a shell command line.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace platform {

// Opens `url` with the desktop's handler; false when the address is not a
// complete URL (no scheme) or the handler refused it.
bool openUrl(const QUrl& url);
// A local file, by its path.
bool openFile(const QString& path);

// Who openUrl hands the URL to: the desktop by default (QDesktopServices).
// Tests put a recorder in its place; an empty function puts the desktop back.
// Returns the handler that was in place.
using OpenUrlHandler = std::function<bool(const QUrl&)>;
OpenUrlHandler setOpenUrlHandler(OpenUrlHandler handler);

// Starts `program` (an absolute path to an executable file) with `arguments`
// given to it as they are, detached from this process, no shell and no PATH
// search. `workingFolder` empty keeps the current one. False when it did not
// start; `pid` receives the new process's id when it did.
bool startProgram(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {},
                  qint64* pid = nullptr);

} // namespace platform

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
// complete URL (no scheme), the handler refused it, or (for a local file) the
// desktop has no viewer registered for the file's type.
bool openUrl(const QUrl& url);
// A local file, by its path.
bool openFile(const QString& path);

// A web page or a mail address the user chose: when the desktop does not open
// it, a message names the address and offers to copy it. False then. `shown`
// is the address the user knows it by, named and copied in place of the URL
// (a redirect names the site it leads to); empty, the URL's own.
bool openLink(const QUrl& url, const QString& shown = {});

// A document the program wrote (an article, a help file, a timetable): the
// desktop's viewer for its type when one is registered; else a compiled help
// file shows in the program's own help window, and for any other document the
// user is told that no viewer is there. False when nothing shows it. `name`
// says what the document is to the user ("Справка «Заречный»",
// "Телепрограмма"): the file is a copy the user never named.
bool openDocument(const QString& path, const QString& name);

// Who openUrl hands the URL to: the desktop by default (QDesktopServices).
// Tests put a recorder in its place; an empty function puts the desktop back.
// Returns the handler that was in place.
using OpenUrlHandler = std::function<bool(const QUrl&)>;
OpenUrlHandler setOpenUrlHandler(OpenUrlHandler handler);

} // namespace platform

#pragma once
// A writer of compiled help files (ITSF version 3) whose files are all kept in
// the uncompressed content section, with one directory chunk: enough for the
// sample's small help files, which help viewers then read like any other.
//
// A viewer tells a page by its name: it renders ".html" files as pages and
// shows other names (".htm" among them, on some desktops) as plain text. The
// pages carry their own charset; the file's language and contents are Russian,
// in the Windows code page.
#include <QByteArray>
#include <QString>

#include <vector>

struct ChmFile {
    QString path;    // from the root: "/index.html"
    QByteArray data;
    QString title = {}; // the page's line in the contents; pages without one are not listed
};

// The files, a contents file listing the titled pages (or the home page under
// `title` when none has one) and a "#SYSTEM" file naming the contents, the
// language, the home page, the title and the default font.
// Throws std::length_error when the directory outgrows its one chunk.
QByteArray writeStoredChm(const std::vector<ChmFile>& files, const QString& title, const QString& home);

#pragma once
// Writes a compiled help file (ITSF version 3) whose files all stand in the
// uncompressed content section: enough for a help viewer to show a few HTML
// pages. The programs only hand such files to the viewer; the sample data
// carry them as timetables and help files.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

struct ChmPage {
    QString path;    // "/timetable.htm"
    QByteArray data; // the page as its HTML declares its encoding
};

// `pages` in a file whose default topic is the first page and whose title is
// `title`. At most a few dozen small pages: the directory is one chunk.
QByteArray WriteChm(const QString& title, const std::vector<ChmPage>& pages);

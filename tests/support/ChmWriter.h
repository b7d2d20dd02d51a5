#pragma once
// A writer of compiled help files (ITSF version 3) whose files are all kept in
// the uncompressed content section, with one directory chunk: enough for the
// sample's small help files, which help viewers then read like any other.
#include <QByteArray>
#include <QString>

#include <vector>

struct ChmFile {
    QString path;    // from the root: "/index.htm"
    QByteArray data;
};

// The files with a "#SYSTEM" entry naming the title and the home page.
// Throws std::length_error when the directory outgrows its one chunk.
QByteArray writeStoredChm(const std::vector<ChmFile>& files, const QString& title, const QString& home);

#pragma once
// Reading back a compiled help file whose files are kept uncompressed (as
// ChmWriter makes them): the directory's names and the files' bytes, so that
// tests can look at what a help viewer would be given.
#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

struct ChmContents {
    QMap<QString, QByteArray> files; // by path from the root, "/#SYSTEM" among them
    // The "#SYSTEM" text entry `code` (2 the home page, 3 the title, 0 the
    // contents file), without its ending zero.
    std::optional<QByteArray> systemText(quint16 code) const;
    // The bytes of the home page, when "#SYSTEM" names one that is there and
    // that a viewer renders as a page (a ".html" name).
    std::optional<QByteArray> homePage() const;
};

// Nothing when the bytes are no such file, or a file lies outside them.
std::optional<ChmContents> readStoredChm(const QByteArray& bytes);

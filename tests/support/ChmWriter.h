#pragma once
// A writer of compiled help files (ITSF version 3) with one directory chunk (or
// two): enough for the sample's help files and for the damaged files of tests,
// which help viewers and other readers of the format then read like any other.
//
// The files sit either in the uncompressed content section, or, as help
// compilers lay them out, in the LZX section, written as stored LZX blocks
// (which every LZX reader takes) with the reset table, control data and span
// information that go with it.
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

// How the files are laid out, and the damage a test may ask for.
struct ChmLayout {
    bool compressed = false;  // pages and contents in the LZX section
    bool withSystem = true;   // a "#SYSTEM" file naming the contents, the home page and the title
    bool withResetTable = true; // the LZX section's reset table (the span information still gives its length)
    bool withSpanInfo = true;   // the LZX section's span information
    int listingChunks = 1;     // 1 or 2: the listing over this many chunks, in name order
    bool listingLoops = false; // the last listing chunk names the first as the next one
    // When set (a power of two of 32 KB frames), the LZX section is this long:
    // one letter repeated, coded as long matches of two bits per 257 bytes,
    // then the files at its end, with no reset point between. A file of a
    // megabyte whose section decodes to a gigabyte.
    quint64 stretchedSection = 0;
    // The compressed section's tables as they are written; the stream itself
    // has a 64 KB window reset every 64 KB, unless stretched.
    quint32 windowFrames = 2;     // control data: window size in 32 KB frames
    quint32 resetFrames = 2;      // control data: reset interval in 32 KB frames
    quint32 windowsPerReset = 1;  // control data
    quint32 resetBlockLength = 0x8000; // reset table: the length of the blocks it counts
    quint32 resetTableEntries = 0;     // reset table: this many entries, when set
};

// The files, a contents file listing the titled pages (or the home page under
// `title` when none has one) and a "#SYSTEM" file naming the contents, the
// language, the home page, the title and the default font.
// Throws std::length_error when the directory outgrows its one chunk.
QByteArray writeChm(const std::vector<ChmFile>& files, const QString& title, const QString& home,
                    const ChmLayout& layout = {});

inline QByteArray writeStoredChm(const std::vector<ChmFile>& files, const QString& title, const QString& home)
{
    return writeChm(files, title, home);
}

#pragma once
// The page a compiled help file opens on, read with the program's own reader
// as its help window shows it, so that tests can look at what the user reads.
#include "platform/Chm.h"

#include <QTemporaryFile>

#include <optional>

struct HelpHomePage {
    QByteArray bytes;    // as the file holds them
    QString text;        // in the charset the page declares
    bool listed = false; // the file's contents name the page
};

inline bool listsPage(const std::vector<platform::ChmTopic>& topics, const QString& page)
{
    for (const platform::ChmTopic& t : topics)
        if (t.path.section(u'#', 0, 0) == page || listsPage(t.children, page))
            return true;
    return false;
}

// None when the file is no compiled help file or opens on no page.
inline std::optional<HelpHomePage> helpHomePage(const QString& path)
{
    const std::optional<platform::ChmFile> chm = platform::ChmFile::open(path);
    if (!chm || chm->homePage().isEmpty())
        return std::nullopt;
    const QString page = chm->homePage().section(u'#', 0, 0);
    const std::optional<QByteArray> bytes = chm->read(page);
    if (!bytes)
        return std::nullopt;
    return HelpHomePage{*bytes, platform::ChmFile::decodeText(*bytes), listsPage(chm->contents(), page)};
}

// The same for the bytes of a help file.
inline std::optional<HelpHomePage> helpHomePageOf(const QByteArray& file)
{
    QTemporaryFile f;
    if (!f.open() || f.write(file) != file.size() || !f.flush())
        return std::nullopt;
    return helpHomePage(f.fileName());
}

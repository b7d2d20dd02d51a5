#include "tests/support/ChmWriter.h"

#include "platform/Cp1251.h"
#include "tests/support/LittleEndianBytes.h"


#include <algorithm>
#include <stdexcept>

namespace {

constexpr int ChunkSize = 0x1000;
constexpr int ItsfLength = 0x60;
constexpr int HeaderSection0Length = 0x18;
constexpr int ItspLength = 0x54;
constexpr int PmglHeaderLength = 0x14;
constexpr quint32 LanguageRussian = 0x0419;

void u16(QByteArray& out, quint16 v) { appendLittleEndian(out, v); }
void u32(QByteArray& out, quint32 v) { appendLittleEndian(out, v); }
void u64(QByteArray& out, quint64 v) { appendLittleEndian(out, v); }

// A GUID as the format stores it: the first three fields little-endian.
void guid(QByteArray& out, quint32 a, quint16 b, quint16 c, std::initializer_list<quint8> rest)
{
    u32(out, a);
    u16(out, b);
    u16(out, c);
    for (const quint8 x : rest)
        out.append(char(x));
}

// The directory's variable-length integers: seven bits a byte, most
// significant first, the high bit set on every byte but the last.
void encint(QByteArray& out, quint64 v)
{
    QByteArray bytes;
    bytes.prepend(char(v & 0x7F));
    while ((v >>= 7) != 0)
        bytes.prepend(char(0x80 | (v & 0x7F)));
    out += bytes;
}

// The name as the help file's own texts give it: without the leading slash.
QString relative(const QString& path)
{
    return path.mid(path.startsWith(u'/') ? 1 : 0);
}

// The contents (a site map) in the file's code page.
QByteArray contentsFile(const std::vector<ChmFile>& files, const QString& title, const QString& home)
{
    QString items;
    const auto item = [&items](const QString& name, const QString& path) {
        items += QStringLiteral("<LI> <OBJECT type=\"text/sitemap\">\n<param name=\"Name\" value=\"%1\">\n"
                                "<param name=\"Local\" value=\"%2\">\n</OBJECT>\n")
                     .arg(name.toHtmlEscaped(), relative(path).toHtmlEscaped());
    };
    for (const ChmFile& f : files)
        if (!f.title.isEmpty())
            item(f.title, f.path);
    if (items.isEmpty())
        item(title, home);
    return platform::toCp1251(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML><HEAD><meta http-equiv=\"Content-Type\" "
                       "content=\"text/html; charset=windows-1251\"></HEAD><BODY>\n"
                       "<OBJECT type=\"text/site properties\">\n<param name=\"ImageType\" value=\"Folder\">\n</OBJECT>\n"
                       "<UL>\n%1</UL>\n</BODY></HTML>\n")
            .arg(items));
}

QByteArray systemFile(const QString& contents, const QString& title, const QString& home)
{
    QByteArray out;
    u32(out, 3);
    const auto entry = [&](quint16 code, const QByteArray& data) {
        u16(out, code);
        u16(out, quint16(data.size()));
        out += data;
    };
    const auto text = [&](quint16 code, const QByteArray& value) { entry(code, value + '\0'); };
    // The language block: the language, then no double-byte text, no search,
    // no keyword links and a zero time stamp.
    QByteArray language;
    u32(language, LanguageRussian);
    language.append(28 - language.size(), '\0');
    entry(4, language);
    text(2, platform::toCp1251(relative(home)));
    text(3, platform::toCp1251(title));
    text(16, QByteArrayLiteral("Arial,10,204")); // 204: the Cyrillic character set
    text(0, platform::toCp1251(relative(contents)));
    return out;
}

} // namespace

QByteArray writeStoredChm(const std::vector<ChmFile>& files, const QString& title, const QString& home)
{
    const QString contents = QStringLiteral("/contents.hhc");
    std::vector<ChmFile> all = files;
    all.push_back({contents, contentsFile(files, title, home)});
    all.push_back({QStringLiteral("/#SYSTEM"), systemFile(contents, title, home)});
    std::sort(all.begin(), all.end(), [](const ChmFile& a, const ChmFile& b) {
        return a.path.toLower().toUtf8() < b.path.toLower().toUtf8();
    });

    QByteArray content;
    QByteArray entries;
    encint(entries, 1);
    entries += '/';
    encint(entries, 0);
    encint(entries, 0);
    encint(entries, 0);
    for (const ChmFile& f : all) {
        const QByteArray name = f.path.toUtf8();
        encint(entries, quint64(name.size()));
        entries += name;
        encint(entries, 0); // the uncompressed section
        encint(entries, quint64(content.size()));
        encint(entries, quint64(f.data.size()));
        content += f.data;
    }
    const int room = ChunkSize - PmglHeaderLength - 2;
    if (entries.size() > room)
        throw std::length_error("help file directory outgrows its chunk");

    QByteArray chunk("PMGL");
    u32(chunk, quint32(ChunkSize - PmglHeaderLength - entries.size()));
    u32(chunk, 0);
    u32(chunk, 0xFFFFFFFF); // no previous chunk
    u32(chunk, 0xFFFFFFFF); // no next chunk
    chunk += entries;
    chunk.append(ChunkSize - 2 - chunk.size(), '\0');
    u16(chunk, quint16(all.size() + 1));

    QByteArray directory("ITSP");
    u32(directory, 1);
    u32(directory, ItspLength);
    u32(directory, 0x0A);
    u32(directory, ChunkSize);
    u32(directory, 2);          // quick-reference density
    u32(directory, 1);          // index depth: no index chunks
    u32(directory, 0xFFFFFFFF); // root index chunk: none
    u32(directory, 0);          // first listing chunk
    u32(directory, 0);          // last listing chunk
    u32(directory, 0xFFFFFFFF);
    u32(directory, 1);          // chunks
    u32(directory, LanguageRussian);
    guid(directory, 0x5D02926A, 0x212E, 0x11D0, {0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC});
    u32(directory, ItspLength);
    u32(directory, 0xFFFFFFFF);
    u32(directory, 0xFFFFFFFF);
    u32(directory, 0xFFFFFFFF);
    directory += chunk;

    const quint64 directoryOffset = ItsfLength + HeaderSection0Length;
    const quint64 contentOffset = directoryOffset + quint64(directory.size());
    const quint64 fileSize = contentOffset + quint64(content.size());

    QByteArray out("ITSF");
    u32(out, 3);
    u32(out, ItsfLength);
    u32(out, 1);
    u32(out, 0x12345678); // time stamp
    u32(out, LanguageRussian);
    guid(out, 0x7C01FD10, 0x7BAA, 0x11D0, {0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC});
    guid(out, 0x7C01FD11, 0x7BAA, 0x11D0, {0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC});
    u64(out, ItsfLength);
    u64(out, HeaderSection0Length);
    u64(out, directoryOffset);
    u64(out, quint64(directory.size()));
    u64(out, contentOffset);

    u32(out, 0x01FE);
    u32(out, 0);
    u64(out, fileSize);
    u32(out, 0);
    u32(out, 0);

    out += directory;
    out += content;
    return out;
}

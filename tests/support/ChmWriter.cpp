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
constexpr int FrameSize = 0x8000;
// The stream as written: a window of two frames, reset every two frames.
constexpr int ResetFrames = 2;

const QString ContentName = QStringLiteral("::DataSpace/Storage/MSCompressed/Content");
const QString ControlDataName = QStringLiteral("::DataSpace/Storage/MSCompressed/ControlData");
const QString SpanInfoName = QStringLiteral("::DataSpace/Storage/MSCompressed/SpanInfo");
const QString TransformListName = QStringLiteral("::DataSpace/Storage/MSCompressed/Transform/List");
const QString LzxGuid = QStringLiteral("{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}");
const QString ResetTableName =
    QStringLiteral("::DataSpace/Storage/MSCompressed/Transform/") + LzxGuid + QStringLiteral("/InstanceData/ResetTable");
const QString NameListName = QStringLiteral("::DataSpace/NameList");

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

// Bits as LZX reads them: 16-bit little-endian words, filled from their top bit.
class LzxBits {
public:
    explicit LzxBits(QByteArray& out) : FOut(out) {}
    void put(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            FWord = quint16(FWord << 1 | ((value >> i) & 1));
            if (++FUsed == 16)
                flush();
        }
    }
    // Pads the word begun with zero bits, as a stored block's header ends.
    void align()
    {
        if (FUsed > 0) {
            FWord = quint16(FWord << (16 - FUsed));
            flush();
        }
    }

private:
    void flush()
    {
        appendLittleEndian(FOut, FWord);
        FWord = 0;
        FUsed = 0;
    }
    QByteArray& FOut;
    quint16 FWord = 0;
    int FUsed = 0;
};

struct LzxStream {
    QByteArray bytes;
    std::vector<quint64> frameStarts; // where each 32 KB frame of the data begins in `bytes`
};

// `data` as stored LZX blocks, one a frame. The data is padded with zeros to
// the next reset, as compilers do; readers decode whole reset intervals.
LzxStream lzxStored(QByteArray data)
{
    const qsizetype interval = qsizetype(FrameSize) * ResetFrames;
    data.append((interval - data.size() % interval) % interval, '\0');
    LzxStream stream;
    LzxBits bits(stream.bytes);
    for (qsizetype at = 0, frame = 0; at < data.size(); at += FrameSize, ++frame) {
        stream.frameStarts.push_back(quint64(stream.bytes.size()));
        if (frame % ResetFrames == 0)
            bits.put(0, 1); // no call translation
        bits.put(3, 3);     // a stored block
        bits.put(FrameSize, 24);
        bits.align();
        for (int r = 0; r < 3; ++r)
            u32(stream.bytes, 1); // the repeated offsets
        stream.bytes += data.mid(at, FrameSize);
    }
    return stream;
}

QByteArray utf16Name(const QString& name)
{
    QByteArray out;
    for (const QChar c : name)
        u16(out, c.unicode());
    return out;
}

QByteArray nameList()
{
    QByteArray names;
    u16(names, 2);
    for (const QString& name : {QStringLiteral("Uncompressed"), QStringLiteral("MSCompressed")}) {
        u16(names, quint16(name.size()));
        names += utf16Name(name);
        u16(names, 0);
    }
    QByteArray out;
    u16(out, quint16((names.size() + 2) / 2));
    return out + names;
}

QByteArray controlData(const ChmLayout& layout)
{
    QByteArray out;
    u32(out, 6);
    out += "LZXC";
    u32(out, 2); // sizes in frames
    u32(out, layout.resetFrames);
    u32(out, layout.windowFrames);
    u32(out, layout.windowsPerReset);
    u32(out, 0);
    return out;
}

QByteArray resetTable(const LzxStream& stream, quint64 dataLength, const ChmLayout& layout)
{
    QByteArray out;
    u32(out, 2);
    u32(out, quint32(stream.frameStarts.size()));
    u32(out, 8);    // entry size
    u32(out, 0x28); // where the entries begin
    u64(out, dataLength);
    u64(out, quint64(stream.bytes.size()));
    u64(out, layout.resetBlockLength);
    for (const quint64 start : stream.frameStarts)
        u64(out, start);
    return out;
}

struct DirectoryEntry {
    QString path;
    int section = 0;
    quint64 offset = 0;
    quint64 length = 0;
};

} // namespace

QByteArray writeChm(const std::vector<ChmFile>& files, const QString& title, const QString& home, const ChmLayout& layout)
{
    const QString contents = QStringLiteral("/contents.hhc");
    std::vector<ChmFile> listed = files;
    listed.push_back({contents, contentsFile(files, title, home)});

    std::vector<DirectoryEntry> entries;
    QByteArray content; // section 0, from the end of the directory
    const auto stored = [&](const QString& path, const QByteArray& data) {
        entries.push_back({path, 0, quint64(content.size()), quint64(data.size())});
        content += data;
    };
    if (layout.withSystem)
        stored(QStringLiteral("/#SYSTEM"), systemFile(contents, title, home));
    if (layout.compressed) {
        QByteArray data;
        for (const ChmFile& f : listed) {
            entries.push_back({f.path, 1, quint64(data.size()), quint64(f.data.size())});
            data += f.data;
        }
        const LzxStream stream = lzxStored(data);
        stored(ContentName, stream.bytes);
        stored(ControlDataName, controlData(layout));
        QByteArray span;
        u64(span, quint64(data.size()));
        stored(SpanInfoName, span);
        stored(ResetTableName, resetTable(stream, quint64(data.size()), layout));
        stored(TransformListName, utf16Name(LzxGuid));
        stored(NameListName, nameList());
    } else {
        for (const ChmFile& f : listed)
            stored(f.path, f.data);
    }
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return a.path.toLower().toUtf8() < b.path.toLower().toUtf8();
    });

    QByteArray listing;
    encint(listing, 1);
    listing += '/';
    encint(listing, 0);
    encint(listing, 0);
    encint(listing, 0);
    for (const DirectoryEntry& e : entries) {
        const QByteArray name = e.path.toUtf8();
        encint(listing, quint64(name.size()));
        listing += name;
        encint(listing, quint64(e.section));
        encint(listing, e.offset);
        encint(listing, e.length);
    }
    const int room = ChunkSize - PmglHeaderLength - 2;
    if (listing.size() > room)
        throw std::length_error("help file directory outgrows its chunk");

    QByteArray chunk("PMGL");
    u32(chunk, quint32(ChunkSize - PmglHeaderLength - listing.size()));
    u32(chunk, 0);
    u32(chunk, 0xFFFFFFFF);                          // no previous chunk
    u32(chunk, layout.listingLoops ? 0 : 0xFFFFFFFF); // the next chunk: none, or this one again
    chunk += listing;
    chunk.append(ChunkSize - 2 - chunk.size(), '\0');
    u16(chunk, quint16(entries.size() + 1));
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

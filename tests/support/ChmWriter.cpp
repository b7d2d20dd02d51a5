#include "tests/support/ChmWriter.h"

#include "platform/Cp1251.h"
#include "tests/support/LittleEndianBytes.h"

#include <QStringList>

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
    std::vector<quint64> frameStarts; // where each 32 KB frame begins in `bytes`
    quint64 lead = 0;                 // the repeated letter before the data
    quint32 resetFrames = ResetFrames;
};

// Canonical Huffman codes of `lengths`, as LZX builds them: shorter codes
// first, then in symbol order, most significant bit first.
std::vector<quint32> huffmanCodes(const std::vector<int>& lengths)
{
    std::vector<quint32> codes(lengths.size());
    quint32 code = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1)
        for (std::size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s] == length)
                codes[s] = code++;
    return codes;
}

// The lengths of one LZX tree (from `first` to `last`), told as changes from
// `previous` through a pretree of 20 codes that every change can use.
void putTreeLengths(LzxBits& bits, const std::vector<int>& lengths, const std::vector<int>& previous, int first, int last)
{
    std::vector<int> pretree(20);
    for (int s = 0; s < 20; ++s) {
        pretree[std::size_t(s)] = s < 12 ? 4 : 5; // twelve of 4 bits and eight of 5 fill the code space
        bits.put(quint32(pretree[std::size_t(s)]), 4);
    }
    const std::vector<quint32> codes = huffmanCodes(pretree);
    const auto symbol = [&](int s) { bits.put(codes[std::size_t(s)], pretree[std::size_t(s)]); };
    for (int x = first; x < last;) {
        int zeros = 0;
        while (x + zeros < last && lengths[std::size_t(x + zeros)] == 0 && zeros < 51)
            ++zeros;
        if (zeros >= 20) {
            symbol(18);
            bits.put(quint32(zeros - 20), 5);
            x += zeros;
        } else if (zeros >= 4) {
            symbol(17);
            bits.put(quint32(zeros - 4), 4);
            x += zeros;
        } else {
            symbol((previous[std::size_t(x)] - lengths[std::size_t(x)] + 17) % 17);
            ++x;
        }
    }
}

// Frames of one letter as verbatim LZX blocks: the letter once, then matches
// of the repeated offset 1, 257 bytes each (the last of a frame shorter, as
// matches do not cross frames), each coded in two bits.
void putRepeatedFrames(LzxBits& bits, LzxStream& stream, quint64 frames)
{
    constexpr int Letter = 'A';
    constexpr int Match = 256 + 7;   // position slot 0 (the repeated offset), length told by the length tree
    constexpr int MainSymbols = 512; // the literals and 32 position slots of a 64 KB window
    constexpr int LengthSymbols = 249;
    const auto footer = [](int length) { return length - 9; };
    std::vector<int> main(MainSymbols), length(LengthSymbols);
    main[Letter] = main[Match] = 1;
    length[std::size_t(footer(257))] = 1;
    length[std::size_t(footer(128))] = length[std::size_t(footer(129))] = 2;
    const std::vector<quint32> mainCodes = huffmanCodes(main);
    const std::vector<quint32> lengthCodes = huffmanCodes(length);
    const auto match = [&](int n) {
        bits.put(mainCodes[Match], 1);
        bits.put(lengthCodes[std::size_t(footer(n))], length[std::size_t(footer(n))]);
    };
    // A block's length has 24 bits: 511 frames a block.
    constexpr quint64 BlockFrames = 511;
    std::vector<int> previousMain(MainSymbols), previousLength(LengthSymbols);
    for (quint64 frame = 0; frame < frames; ++frame) {
        stream.frameStarts.push_back(quint64(stream.bytes.size()));
        if (frame == 0)
            bits.put(0, 1); // no call translation
        if (frame % BlockFrames == 0) {
            bits.put(1, 3); // a verbatim block
            bits.put(quint32(std::min(BlockFrames, frames - frame) * FrameSize), 24);
            putTreeLengths(bits, main, previousMain, 0, 256);
            putTreeLengths(bits, main, previousMain, 256, MainSymbols);
            putTreeLengths(bits, length, previousLength, 0, LengthSymbols);
            previousMain = main;
            previousLength = length;
        }
        int left = FrameSize;
        if (frame == 0) {
            bits.put(mainCodes[Letter], 1);
            --left;
        }
        for (; left > 257 + 129; left -= 257)
            match(257);
        if (left > 257) {
            match(257);
            left -= 257;
        }
        match(left);
        bits.align();
    }
}

// `data` as stored LZX blocks, one a frame, after `layout`'s repeated letter.
// The data is padded with zeros to the next reset, as compilers do; readers
// decode whole reset intervals.
LzxStream lzxStream(QByteArray data, const ChmLayout& layout)
{
    LzxStream stream;
    LzxBits bits(stream.bytes);
    qsizetype interval = qsizetype(FrameSize) * ResetFrames;
    if (layout.stretchedSection > 0) {
        data.append((FrameSize - data.size() % FrameSize) % FrameSize, '\0');
        if (layout.stretchedSection < quint64(data.size()) + FrameSize)
            throw std::length_error("help file section too short for its files");
        stream.lead = layout.stretchedSection - quint64(data.size());
        stream.resetFrames = quint32(layout.stretchedSection / FrameSize);
        interval = data.size();
        putRepeatedFrames(bits, stream, stream.lead / FrameSize);
    }
    data.append((interval - data.size() % interval) % interval, '\0');
    for (qsizetype at = 0, frame = 0; at < data.size(); at += FrameSize, ++frame) {
        stream.frameStarts.push_back(quint64(stream.bytes.size()));
        if (stream.lead == 0 && frame % ResetFrames == 0)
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

// The names of the content sections: the uncompressed one, and the LZX one
// when there is one.
QByteArray nameList(bool compressed)
{
    QStringList sections{QStringLiteral("Uncompressed")};
    if (compressed)
        sections << QStringLiteral("MSCompressed");
    QByteArray names;
    u16(names, quint16(sections.size()));
    for (const QString& name : sections) {
        u16(names, quint16(name.size()));
        names += utf16Name(name);
        u16(names, 0);
    }
    QByteArray out;
    u16(out, quint16((names.size() + 2) / 2));
    return out + names;
}

QByteArray controlData(const ChmLayout& layout, const LzxStream& stream)
{
    QByteArray out;
    u32(out, 6);
    out += "LZXC";
    u32(out, 2); // sizes in frames
    u32(out, layout.stretchedSection > 0 ? stream.resetFrames : layout.resetFrames);
    u32(out, layout.windowFrames);
    u32(out, layout.windowsPerReset);
    u32(out, 0);
    return out;
}

QByteArray resetTable(const LzxStream& stream, quint64 dataLength, const ChmLayout& layout)
{
    // An entry for each frame the data reaches into, and for the end of them
    // when the data fills its last frame; the frames that pad the stream to
    // its reset interval are not counted, as readers of the table decode it
    // frame by frame up to the compressed length.
    const std::size_t dataFrames = std::size_t((dataLength + FrameSize - 1) / FrameSize);
    const quint64 dataEnd = dataFrames < stream.frameStarts.size() ? stream.frameStarts[dataFrames] : quint64(stream.bytes.size());
    std::vector<quint64> starts(stream.frameStarts.begin(),
                                stream.frameStarts.begin() + qsizetype(std::min(dataFrames, stream.frameStarts.size())));
    while (starts.size() < (dataLength + FrameSize + 1) / FrameSize)
        starts.push_back(dataEnd);
    if (layout.resetTableEntries > 0)
        starts.resize(std::min<std::size_t>(starts.size(), layout.resetTableEntries));
    QByteArray out;
    u32(out, 2);
    u32(out, quint32(starts.size()));
    u32(out, 8);    // entry size
    u32(out, 0x28); // where the entries begin
    u64(out, dataLength);
    u64(out, dataEnd);
    u64(out, layout.resetBlockLength);
    for (const quint64 start : starts)
        u64(out, start);
    return out;
}

// A listing chunk of these entries, with the chunks before and after it
// (-1 for none).
QByteArray listingChunk(const QByteArray& listing, int entries, qint32 previous, qint32 next)
{
    if (listing.size() > ChunkSize - PmglHeaderLength - 2)
        throw std::length_error("help file directory outgrows its chunks");
    QByteArray chunk("PMGL");
    u32(chunk, quint32(ChunkSize - PmglHeaderLength - listing.size()));
    u32(chunk, 0);
    u32(chunk, quint32(previous));
    u32(chunk, quint32(next));
    chunk += listing;
    chunk.append(ChunkSize - 2 - chunk.size(), '\0');
    u16(chunk, quint16(entries));
    return chunk;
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
        const std::size_t first = entries.size();
        for (const ChmFile& f : listed) {
            entries.push_back({f.path, 1, quint64(data.size()), quint64(f.data.size())});
            data += f.data;
        }
        const LzxStream stream = lzxStream(data, layout);
        for (std::size_t i = first; i < entries.size(); ++i)
            entries[i].offset += stream.lead;
        const quint64 length = stream.lead + quint64(data.size());
        stored(ContentName, stream.bytes);
        stored(ControlDataName, controlData(layout, stream));
        QByteArray span;
        u64(span, length);
        if (layout.withSpanInfo)
            stored(SpanInfoName, span);
        if (layout.withResetTable)
            stored(ResetTableName, resetTable(stream, length, layout));
        stored(TransformListName, utf16Name(LzxGuid));
    } else {
        for (const ChmFile& f : listed)
            stored(f.path, f.data);
    }
    stored(NameListName, nameList(layout.compressed));
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return a.path.toLower().toUtf8() < b.path.toLower().toUtf8();
    });

    const int chunks = std::clamp(layout.listingChunks, 1, 2);
    std::vector<QByteArray> listings(static_cast<std::size_t>(chunks));
    std::vector<int> counts(listings.size());
    const auto entry = [&](std::size_t chunk, const QByteArray& name, const DirectoryEntry& e) {
        QByteArray& listing = listings[chunk];
        encint(listing, quint64(name.size()));
        listing += name;
        encint(listing, quint64(e.section));
        encint(listing, e.offset);
        encint(listing, e.length);
        ++counts[chunk];
    };
    entry(0, QByteArrayLiteral("/"), {});
    for (std::size_t i = 0; i < entries.size(); ++i)
        entry(chunks == 2 && i >= entries.size() / 2 ? 1 : 0, entries[i].path.toUtf8(), entries[i]);
    QByteArray chunkBytes;
    for (int c = 0; c < chunks; ++c) {
        // The last chunk names none after it, or the first again.
        const qint32 next = c + 1 < chunks ? c + 1 : (layout.listingLoops ? 0 : -1);
        chunkBytes += listingChunk(listings[std::size_t(c)], counts[std::size_t(c)], c - 1, next);
    }
    QByteArray directory("ITSP");
    u32(directory, 1);
    u32(directory, ItspLength);
    u32(directory, 0x0A);
    u32(directory, ChunkSize);
    u32(directory, 2);          // quick-reference density
    u32(directory, 1);          // index depth: no index chunks
    u32(directory, 0xFFFFFFFF); // root index chunk: none
    u32(directory, 0);                     // first listing chunk
    u32(directory, quint32(chunks - 1));   // last listing chunk
    u32(directory, 0xFFFFFFFF);
    u32(directory, quint32(chunks));       // chunks
    u32(directory, LanguageRussian);
    guid(directory, 0x5D02926A, 0x212E, 0x11D0, {0x9D, 0xF9, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC});
    u32(directory, ItspLength);
    u32(directory, 0xFFFFFFFF);
    u32(directory, 0xFFFFFFFF);
    u32(directory, 0xFFFFFFFF);
    directory += chunkBytes;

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

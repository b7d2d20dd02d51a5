#include "platform/Chm.h"

#include "platform/Cp1251.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStringList>
#include <QUrl>
#include <QtEndian>

#include <mspack.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {
namespace {

// No help file comes near this; a larger one is not read into memory.
constexpr qint64 MaxHelpFileSize = 256ll << 20;
// No page, picture or contents of a help file comes near this; a larger
// length is damage and is not allocated.
constexpr qint64 MaxObjectSize = 64ll << 20;
// The decompressor's own memory (the listing, the LZX window, the tables it
// reads): a real help file needs a few megabytes, a listing of millions of
// made-up names does not get more.
constexpr std::size_t MaxDecoderMemory = 64u << 20;
// Names past this many in the listing are left out.
constexpr int MaxListedFiles = 100000;
// The compressed section is decoded up to this length at most, which also
// keeps the decoder's frame and reset arithmetic far from overflowing.
constexpr quint64 MaxSectionLength = 1ull << 30;
constexpr quint32 LzxFrame = 0x8000;
// A read decodes at most this much before the object it wants, from the
// nearest reset point at or before it: help compilers put one every few
// frames, so a file that would need more reads as damaged.
constexpr quint64 MaxDecodeLead = 4ull << 20;
// The decompressor passes over a reset table larger than this.
constexpr qsizetype MaxResetTableSize = 1000000;
// Contents nested deeper than this are laid out at this depth.
constexpr std::size_t MaxContentsDepth = 32;
// Of a contents file only this much is read: far more than the lines the
// contents keep take.
constexpr qint64 MaxContentsSize = 8 << 20;
// A line of the contents longer than this is cut short.
constexpr qsizetype MaxTopicName = 500;

// The names under which the decompressor opens the help file and the file an
// extraction writes; it opens nothing else.
constexpr char InputName[] = "help file";
constexpr char OutputName[] = "extracted";

QString lookupKey(const QString& path)
{
    return path.toLower();
}

// A zero-terminated text of the file's own tables, in the Windows code page.
QString tableText(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    return fromCp1251(end < 0 ? data : data.left(end));
}

quint16 u16(const QByteArray& data, qsizetype at)
{
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

QString htmlUnescaped(QString text)
{
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name == QLatin1String("amp"))
            out += u'&';
        else if (name == QLatin1String("lt"))
            out += u'<';
        else if (name == QLatin1String("gt"))
            out += u'>';
        else if (name == QLatin1String("quot"))
            out += u'"';
        else if (name == QLatin1String("apos"))
            out += u'\'';
        else {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x")) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
            const char32_t c = code;
            if (ok && code <= 0x10FFFF && QChar::isPrint(c))
                out += QString::fromUcs4(&c, 1);
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

bool isPage(const QString& path)
{
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

} // namespace

std::vector<ChmTopic> ChmFile::parseContents(const QString& html, bool* cut)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|object|param)\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("([a-zA-Z]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    std::vector<ChmTopic> root;
    std::vector<std::vector<ChmTopic>*> levels{&root};
    std::optional<ChmTopic> open;
    int tooDeep = 0; // lists opened below the deepest level, laid out on it
    int topics = 0;
    if (cut)
        *cut = false;
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("ul")) {
            if (!closing && levels.size() >= MaxContentsDepth) {
                ++tooDeep;
            } else if (!closing) {
                // A list opens under the line before it.
                std::vector<ChmTopic>& level = *levels.back();
                levels.push_back(level.empty() ? &level : &level.back().children);
            } else if (tooDeep > 0) {
                --tooDeep;
            } else if (levels.size() > 1) {
                levels.pop_back();
            }
        } else if (name == QLatin1String("object")) {
            if (!closing && m.captured(3).contains(QLatin1String("text/sitemap"), Qt::CaseInsensitive))
                open = ChmTopic{};
            else if (closing && open) {
                if (!open->name.isEmpty() || !open->path.isEmpty()) {
                    if (topics == MaxContentsTopics) {
                        if (cut)
                            *cut = true;
                        break;
                    }
                    if (open->name.size() > MaxTopicName)
                        open->name = open->name.left(MaxTopicName - 1) + u'…';
                    levels.back()->push_back(std::move(*open));
                    ++topics;
                }
                open.reset();
            }
        } else if (open && !closing) {
            QString key;
            QString value;
            for (QRegularExpressionMatchIterator a = attribute.globalMatch(m.captured(3)); a.hasNext();) {
                const QRegularExpressionMatch am = a.next();
                const QString v = am.captured(2) + am.captured(3) + am.captured(4);
                if (am.captured(1).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
                    key = v.toLower();
                else if (am.captured(1).compare(QLatin1String("value"), Qt::CaseInsensitive) == 0)
                    value = htmlUnescaped(v);
            }
            if (key == QLatin1String("name") && open->name.isEmpty())
                open->name = value;
            else if (key == QLatin1String("local") && open->path.isEmpty())
                open->path = ChmFile::insidePath(value);
        }
    }
    return root;
}

// The help file's bytes as the decompressor sees them: its "file system"
// holds this one input, in memory, and the one output an extraction fills.
class ChmFile::Reader {
public:
    explicit Reader(QByteArray bytes);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool open(const QString& path);
    // The file at `path`, or its first `limit` bytes.
    std::optional<QByteArray> read(const QString& path, ChmReadBudget* budget, qint64 limit = MaxObjectSize);
    bool contains(const QString& path) const { return FFiles.contains(lookupKey(path)); }
    std::optional<ChmSpan> span(const QString& path) const;
    // The files of the listing, in its order.
    const QStringList& paths() const { return FPaths; }

private:
    // Open files of the decompressor's file system.
    struct MemoryFile {
        const QByteArray* input = nullptr;
        qint64 at = 0;
        QByteArray* output = nullptr;
        qint64 room = 0;
    };
    // Each block the decompressor asks for carries its size and its reader
    // in front, so that freeing it (which names no reader) returns the budget.
    struct alignas(std::max_align_t) BlockHeader {
        Reader* reader;
        std::size_t size;
    };

    static mspack_file* openFile(mspack_system* self, const char* name, int mode);
    static void closeFile(mspack_file* file);
    static int readFile(mspack_file* file, void* buffer, int bytes);
    static int writeFile(mspack_file* file, void* buffer, int bytes);
    static int seekFile(mspack_file* file, off_t offset, int mode);
    static off_t tellFile(mspack_file* file);
    static void message(mspack_file* file, const char* format, ...);
    static void* allocate(mspack_system* self, std::size_t bytes);
    static void release(void* block);
    static void copy(void* from, void* to, std::size_t bytes);

    // Whether the listing puts a file of the uncompressed section inside the help file.
    bool isInside(const mschmd_file* file) const;
    // The bytes of such a file, or its first `limit`; none when it is not
    // inside or is too large.
    std::optional<QByteArray> storedBytes(const mschmd_file* file, qint64 limit = MaxObjectSize) const;
    void readCompressedSection();
    // Where the decompressor starts decoding afresh to reach `offset` of the
    // compressed section: the reset point its reset table gives, or the start.
    quint64 freshStart(quint64 offset) const;
    // Lets the decoding state go, so that the next read starts afresh.
    bool restartDecoder();

    // The decompressor copies the file system for its decoders, so the
    // callbacks find the reader they serve here: it is set for the length of
    // each call into the decompressor, all on the one thread.
    static thread_local Reader* tCalling;

    mspack_system FSystem{};
    QByteArray FBytes;
    QByteArray* FOutput = nullptr;
    qint64 FOutputRoom = 0;
    std::size_t FAllocated = 0;
    mschm_decompressor* FDecompressor = nullptr;
    mschmd_header* FHeader = nullptr;
    QHash<QString, mschmd_file*> FFiles;
    QStringList FPaths;
    // How much of the compressed section may be decoded; 0 when its tables
    // do not allow decoding any of it.
    quint64 FCompressedLength = 0;
    quint64 FResetInterval = 0;
    // The reset table as the decompressor takes it; empty when it passes over it.
    QByteArray FResetTable;
    // Where the decompressor's decoding state stands, when it holds one: a
    // read further on goes on from there.
    std::optional<quint64> FDecodedTo;
    // Stands for a reset table the listing lacks: too short to read, so the
    // decompressor takes the span information instead of searching the chunks.
    mschmd_file FNoResetTable{};
};

ChmFile::Reader::Reader(QByteArray bytes) : FBytes(std::move(bytes))
{
    FSystem.open = openFile;
    FSystem.close = closeFile;
    FSystem.read = readFile;
    FSystem.write = writeFile;
    FSystem.seek = seekFile;
    FSystem.tell = tellFile;
    FSystem.message = message;
    FSystem.alloc = allocate;
    FSystem.free = release;
    FSystem.copy = copy;
    FSystem.null_ptr = nullptr;
}

thread_local ChmFile::Reader* ChmFile::Reader::tCalling = nullptr;

ChmFile::Reader::~Reader()
{
    const QScopedValueRollback calling(tCalling, this);
    if (FHeader)
        FDecompressor->close(FDecompressor, FHeader);
    if (FDecompressor)
        mspack_destroy_chm_decompressor(FDecompressor);
}

mspack_file* ChmFile::Reader::openFile(mspack_system*, const char* name, int mode)
{
    Reader* reader = tCalling;
    MemoryFile* file = nullptr;
    if (!reader)
        return nullptr;
    if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(name, InputName) == 0)
        file = new (std::nothrow) MemoryFile{&reader->FBytes, 0, nullptr, 0};
    else if (mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(name, OutputName) == 0 && reader->FOutput)
        file = new (std::nothrow) MemoryFile{nullptr, 0, reader->FOutput, reader->FOutputRoom};
    return reinterpret_cast<mspack_file*>(file);
}

void ChmFile::Reader::closeFile(mspack_file* file)
{
    delete reinterpret_cast<MemoryFile*>(file);
}

int ChmFile::Reader::readFile(mspack_file* handle, void* buffer, int bytes)
{
    MemoryFile* file = reinterpret_cast<MemoryFile*>(handle);
    if (!file->input || bytes < 0)
        return -1;
    const int n = int(std::min<qint64>(bytes, file->input->size() - file->at));
    std::memcpy(buffer, file->input->constData() + file->at, std::size_t(n));
    file->at += n;
    return n;
}

int ChmFile::Reader::writeFile(mspack_file* handle, void* buffer, int bytes)
{
    MemoryFile* file = reinterpret_cast<MemoryFile*>(handle);
    if (!file->output || bytes < 0)
        return -1;
    // What fits is kept: a read of the file's start ends the extraction here.
    const qint64 fits = std::min<qint64>(bytes, file->room - file->output->size());
    file->output->append(static_cast<const char*>(buffer), qsizetype(fits));
    return fits == bytes ? bytes : -1;
}

int ChmFile::Reader::seekFile(mspack_file* handle, off_t offset, int mode)
{
    MemoryFile* file = reinterpret_cast<MemoryFile*>(handle);
    if (!file->input)
        return -1;
    const qint64 size = file->input->size();
    qint64 from = 0;
    if (mode == MSPACK_SYS_SEEK_CUR)
        from = file->at;
    else if (mode == MSPACK_SYS_SEEK_END)
        from = size;
    else if (mode != MSPACK_SYS_SEEK_START)
        return -1;
    // Both lie within [0, size], so neither sum can overflow.
    if (offset < -from || offset > size - from)
        return -1;
    file->at = from + offset;
    return 0;
}

off_t ChmFile::Reader::tellFile(mspack_file* handle)
{
    const MemoryFile* file = reinterpret_cast<const MemoryFile*>(handle);
    return file->output ? off_t(file->output->size()) : off_t(file->at);
}

void ChmFile::Reader::message(mspack_file*, const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qCDebug(lcPlatform) << "help file:" << text;
}

void* ChmFile::Reader::allocate(mspack_system*, std::size_t bytes)
{
    Reader* reader = tCalling;
    if (!reader || bytes > MaxDecoderMemory - reader->FAllocated)
        return nullptr;
    void* block = std::malloc(sizeof(BlockHeader) + bytes);
    if (!block)
        return nullptr;
    new (block) BlockHeader{reader, bytes};
    reader->FAllocated += bytes;
    return static_cast<char*>(block) + sizeof(BlockHeader);
}

void ChmFile::Reader::release(void* memory)
{
    if (!memory)
        return;
    void* block = static_cast<char*>(memory) - sizeof(BlockHeader);
    const BlockHeader* header = static_cast<const BlockHeader*>(block);
    header->reader->FAllocated -= header->size;
    std::free(block);
}

void ChmFile::Reader::copy(void* from, void* to, std::size_t bytes)
{
    std::memmove(to, from, bytes);
}

bool ChmFile::Reader::open(const QString& path)
{
    const QScopedValueRollback calling(tCalling, this);
    FDecompressor = mspack_create_chm_decompressor(&FSystem);
    if (!FDecompressor)
        return false;
    FHeader = FDecompressor->open(FDecompressor, InputName);
    if (!FHeader) {
        qCWarning(lcPlatform) << "no compiled help file:" << path << "error" << FDecompressor->last_error(FDecompressor);
        return false;
    }
    // The listing was read whole, chunk by chunk in file order. The
    // decompressor's own index walk would follow chunk links that may run in
    // a circle, so it is given no chunks: what the listing lacks is not there.
    FHeader->num_chunks = 0;
    if (!FHeader->sec1.rtable) {
        FNoResetTable.section = &FHeader->sec0.base;
        FHeader->sec1.rtable = &FNoResetTable;
    }
    for (mschmd_file* const list : {FHeader->files, FHeader->sysfiles})
        for (mschmd_file* f = list; f; f = f->next) {
            if (FFiles.size() == MaxListedFiles) {
                qCWarning(lcPlatform) << "a help file lists more than" << MaxListedFiles << "files:" << path;
                break;
            }
            const QString name = QString::fromUtf8(f->filename);
            if (!FFiles.contains(lookupKey(name))) {
                FFiles.insert(lookupKey(name), f);
                if (list == FHeader->files)
                    FPaths << name;
            }
        }
    readCompressedSection();
    return true;
}

bool ChmFile::Reader::isInside(const mschmd_file* file) const
{
    const qint64 size = FBytes.size();
    const qint64 start = FHeader->sec0.offset;
    return file && file->section->id == 0 && start >= 0 && start <= size && file->offset >= 0 && file->length >= 0 &&
           file->offset <= size - start && file->length <= size - start - file->offset;
}

std::optional<QByteArray> ChmFile::Reader::storedBytes(const mschmd_file* file, qint64 limit) const
{
    if (!isInside(file) || file->length > MaxObjectSize)
        return std::nullopt;
    return FBytes.mid(FHeader->sec0.offset + file->offset, qsizetype(std::min<qint64>(file->length, limit)));
}

void ChmFile::Reader::readCompressedSection()
{
    // The decompressor takes these tables as they stand; what it cannot take
    // safely (a window it has no decoder for, a reset interval that is no
    // whole number of frames or that overflows its arithmetic) leaves the
    // section unread.
    const mschmd_sec_mscompressed& section = FHeader->sec1;
    if (!isInside(section.content))
        return;
    const std::optional<QByteArray> control = storedBytes(section.control);
    if (!control || control->size() < 0x1C || control->size() > 0x1000 || control->mid(4, 4) != "LZXC")
        return;
    const auto u32 = [](const QByteArray& data, qsizetype at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    const quint32 version = u32(*control, 8);
    if (version != 1 && version != 2)
        return;
    const quint64 unit = version == 2 ? LzxFrame : 1;
    const quint64 resetInterval = u32(*control, 0x0C) * unit;
    const quint64 window = u32(*control, 0x10) * unit;
    if (window < (1u << 15) || window > (1u << 21) || (window & (window - 1)) != 0 || resetInterval == 0 ||
        resetInterval % LzxFrame != 0 || resetInterval > MaxSectionLength)
        return;
    FResetInterval = resetInterval;
    // The decoded length, as the reset table and the span information give
    // it; the decompressor takes either, so the smaller holds.
    std::optional<quint64> length;
    const auto claim = [&length](quint64 claimed) { length = length ? std::min(*length, claimed) : claimed; };
    if (const std::optional<QByteArray> table = storedBytes(section.rtable);
        table && table->size() >= 0x28 && table->size() <= MaxResetTableSize && u32(*table, 0x20) == LzxFrame) {
        claim(qFromLittleEndian<quint64>(table->constData() + 0x10));
        FResetTable = *table;
    }
    if (const std::optional<QByteArray> span = storedBytes(section.spaninfo); span && span->size() == 8)
        claim(qFromLittleEndian<quint64>(span->constData()));
    if (length)
        FCompressedLength = std::min(*length, MaxSectionLength);
}

quint64 ChmFile::Reader::freshStart(quint64 offset) const
{
    // The decompressor's own choice: the entry of the reset interval that
    // holds the offset, counted in frames, when the table has it.
    const quint64 entry = offset / FResetInterval * (FResetInterval / LzxFrame);
    if (FResetTable.isEmpty())
        return 0;
    const auto u32 = [this](qsizetype at) { return qFromLittleEndian<quint32>(FResetTable.constData() + at); };
    const quint32 entries = u32(4);
    const quint32 entrySize = u32(8);
    if ((entrySize != 4 && entrySize != 8) || entry >= entries)
        return 0;
    // In the decompressor's unsigned 32-bit arithmetic, as it looks the entry up.
    const quint32 at = u32(12) + quint32(entry) * entrySize;
    return qint64(at) <= FResetTable.size() - entrySize ? entry * LzxFrame : 0;
}

bool ChmFile::Reader::restartDecoder()
{
    // The header keeps no tie to the decompressor that opened it, so a new
    // one reads it on with no decoding state.
    mschm_decompressor* fresh = mspack_create_chm_decompressor(&FSystem);
    if (!fresh)
        return false;
    mspack_destroy_chm_decompressor(FDecompressor);
    FDecompressor = fresh;
    FDecodedTo.reset();
    return true;
}

std::optional<ChmSpan> ChmFile::Reader::span(const QString& path) const
{
    const mschmd_file* file = FFiles.value(lookupKey(path));
    if (!file)
        return std::nullopt;
    return ChmSpan{int(file->section->id), qint64(file->offset), qint64(file->length)};
}

std::optional<QByteArray> ChmFile::Reader::read(const QString& path, ChmReadBudget* budget, qint64 limit)
{
    mschmd_file* file = FFiles.value(lookupKey(path));
    if (!file)
        return std::nullopt;
    if (file->length < 0 || file->length > MaxObjectSize) {
        qCWarning(lcPlatform) << "a help file claims" << file->length << "bytes for" << path;
        return std::nullopt;
    }
    const auto afford = [budget, &path](quint64 cost) {
        if (!budget)
            return true;
        if (cost > quint64(std::max<qint64>(budget->bytes, 0))) {
            qCDebug(lcPlatform) << "the help file's" << path << "is past what the page may read";
            return false;
        }
        budget->bytes -= qint64(cost);
        return true;
    };
    const qint64 wanted = std::min<qint64>(file->length, limit);
    if (file->section->id == 0) {
        return isInside(file) && afford(quint64(wanted)) ? storedBytes(file, wanted) : std::nullopt;
    }
    if (file->offset < 0 || quint64(file->offset) > FCompressedLength ||
        quint64(file->length) > FCompressedLength - quint64(file->offset)) {
        qCWarning(lcPlatform) << "a help file puts" << path << "outside its compressed section";
        return std::nullopt;
    }
    // An empty file decodes nothing.
    if (file->length == 0)
        return QByteArray();
    const QScopedValueRollback calling(tCalling, this);
    const quint64 offset = quint64(file->offset);
    // The decompressor goes on from where it stands when the object lies
    // ahead, however far; it is made to start from the nearest reset point
    // when that is closer.
    quint64 from = freshStart(offset);
    if (FDecodedTo && offset >= *FDecodedTo) {
        if (*FDecodedTo >= from)
            from = *FDecodedTo;
        else if (!restartDecoder())
            return std::nullopt;
    }
    if (offset - from > MaxDecodeLead) {
        qCWarning(lcPlatform) << "a help file's" << path << "lies" << offset - from
                              << "bytes past its reset point";
        return std::nullopt;
    }
    if (!afford(offset - from + quint64(wanted)))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(wanted));
    FOutput = &bytes;
    FOutputRoom = wanted;
    const int error = FDecompressor->extract(FDecompressor, file, OutputName);
    FOutput = nullptr;
    if (wanted < file->length && bytes.size() == wanted) {
        // The extraction was ended in the middle: the next read starts afresh.
        if (!restartDecoder())
            return std::nullopt;
        return bytes;
    }
    if (error != MSPACK_ERR_OK || bytes.size() != file->length) {
        // A failed extraction drops the decompressor's decoding state.
        FDecodedTo.reset();
        qCWarning(lcPlatform) << "a help file's" << path << "does not decompress, error" << error;
        return std::nullopt;
    }
    FDecodedTo = offset + quint64(file->length);
    return bytes;
}

ChmFile::ChmFile(std::unique_ptr<Reader> reader) : FReader(std::move(reader)) {}
ChmFile::ChmFile(ChmFile&&) noexcept = default;
ChmFile& ChmFile::operator=(ChmFile&&) noexcept = default;
ChmFile::~ChmFile() = default;

std::optional<ChmFile> ChmFile::open(const QString& path)
{
    std::optional<QByteArray> bytes = readRegularFile(path, MaxHelpFileSize + 1);
    if (!bytes)
        return std::nullopt;
    if (bytes->size() > MaxHelpFileSize) {
        qCWarning(lcPlatform) << "a help file is larger than any help file:" << path;
        return std::nullopt;
    }
    auto reader = std::make_unique<Reader>(std::move(*bytes));
    if (!reader->open(path))
        return std::nullopt;
    ChmFile file(std::move(reader));
    file.readSystem();
    if (!file.FHome.isEmpty() && !file.read(file.FHome.section(u'#', 0, 0))) {
        qCWarning(lcPlatform) << "the home page of a help file does not read:" << path;
        return std::nullopt;
    }
    return file;
}

std::optional<QByteArray> ChmFile::read(const QString& path, ChmReadBudget* budget) const
{
    return FReader->read(path, budget);
}

std::optional<ChmSpan> ChmFile::span(const QString& path) const
{
    return FReader->span(path);
}

size_t qHash(const ChmSpan& span, size_t seed)
{
    return qHashMulti(seed, span.section, span.offset, span.length);
}

bool ChmFile::contains(const QString& path) const
{
    return FReader->contains(path);
}

const QStringList& ChmFile::files() const
{
    return FReader->paths();
}

void ChmFile::readSystem()
{
    // "#SYSTEM": a version, then entries of a code, a length and the data:
    // 0 the contents file, 2 the home page, 3 the title.
    QString contents;
    if (const std::optional<QByteArray> system = read(QStringLiteral("/#SYSTEM"))) {
        const QByteArray& s = *system;
        for (qsizetype at = 4; at + 4 <= s.size();) {
            const quint16 code = u16(s, at);
            const qsizetype length = u16(s, at + 2);
            at += 4;
            if (at + length > s.size())
                break;
            const QByteArray data = s.mid(at, length);
            at += length;
            if (code == 0)
                contents = insidePath(tableText(data));
            else if (code == 2)
                FHome = insidePath(tableText(data));
            else if (code == 3)
                // Compilers write letters outside the code page as character references.
                FTitle = htmlUnescaped(tableText(data)).trimmed();
        }
    }
    if (contents.isEmpty() || !contains(contents)) {
        contents.clear();
        for (const QString& p : files())
            if (p.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
                contents = p;
                break;
            }
    }
    if (!contents.isEmpty())
        readContents(contents);
    const QString home = FHome.section(u'#', 0, 0);
    if (home.isEmpty() || !contains(home))
        FHome = firstPage();
}

void ChmFile::readContents(const QString& path)
{
    const std::optional<QByteArray> bytes = FReader->read(path, nullptr, MaxContentsSize);
    if (!bytes)
        return;
    FContents = parseContents(decodeText(*bytes), &FContentsCut);
    const std::optional<ChmSpan> whole = span(path);
    FContentsCut = FContentsCut || (whole && whole->length > bytes->size());
}

QString ChmFile::firstPage() const
{
    for (const char* name : {"/index.html", "/index.htm", "/default.html", "/default.htm"})
        if (contains(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    // The first page the contents name, then any page of the file.
    std::vector<const std::vector<ChmTopic>*> pending{&FContents};
    while (!pending.empty()) {
        const std::vector<ChmTopic>* level = pending.back();
        pending.pop_back();
        for (const ChmTopic& t : *level) {
            if (!t.path.isEmpty() && contains(t.path.section(u'#', 0, 0)))
                return t.path;
            pending.push_back(&t.children);
        }
    }
    for (const QString& p : files())
        if (isPage(p))
            return p;
    return {};
}

QString ChmFile::decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(2048));
    const QString declared = charset.match(head).captured(1).toLower();
    if (declared == QLatin1String("utf-8") || declared == QLatin1String("utf8"))
        return QString::fromUtf8(bytes);
    return fromCp1251(bytes);
}

QString ChmFile::insidePath(const QString& link, const QString& from)
{
    QString path = link.trimmed();
    // "ms-its:file.chm::/page.htm" and "mk:@MSITStore:file.chm::/page.htm"
    // name a page of a help file; it is looked for in this one.
    if (const qsizetype at = path.indexOf(QLatin1String("::")); at >= 0)
        path = path.mid(at + 2);
    path.replace(u'\\', u'/');
    QString fragment;
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
        fragment = path.mid(hash);
        path.truncate(hash);
    }
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.isEmpty())
        return fragment.isEmpty() ? QString() : from.section(u'#', 0, 0) + fragment;
    if (!path.startsWith(u'/'))
        path = from.section(u'#', 0, 0).section(u'/', 0, -2) + u'/' + path;
    // ".." never climbs above the file's root.
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (part != QLatin1String(".")) {
            parts << part;
        }
    }
    return u'/' + parts.join(u'/') + fragment;
}

} // namespace platform

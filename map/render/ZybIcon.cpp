/*
 * Loads icon libraries from bytes, a file or the built-in resource, decodes their BMP entries into
 * images with an optional transparent colour, and keeps a small per-library cache of decoded
 * images. A library byte stream is a fixed header (label, flag, library name, entry count)
 * followed by entries, each a fixed record giving name, transparent colour, transparency flag and
 * picture length, followed by the picture bytes. TZybIconList holds one library; every change to
 * its entries or name clears its cache. TZybIcon owns several lists, finds them by library name,
 * and tells registered clients when the set changes and when it is destroyed.
 */
#include "map/render/ZybIcon.h"

#include "map/ByteReader.h"
#include "platform/Cp1251.h"
#include "platform/RegularFile.h"
#include "platform/TextUtil.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <string_view>

namespace {

// A ShortString inside a fixed part: length byte plus `capacity` bytes; a
// length beyond the capacity is cut to it.
QString shortString(const uint8_t* b, int capacity)
{
    // A length byte of 200 with a capacity of 30 reads only 30 bytes; the bytes are decoded as
    // Windows-1251.
    const int len = std::min<int>(b[0], capacity);
    return platform::fromCp1251(std::string_view(reinterpret_cast<const char*>(b + 1), std::size_t(len)));
}

QString entryName(const QString& name)
{
    // Stored names are trimmed, upper-cased and cut to the name capacity. IndexOfName folds only
    // case, so callers such as GetIcon trim the name themselves.
    return platform::upperText(platform::trimText(name)).left(ZybIconNameCapacity);
}

// The picture as the cache keeps it: the image drawn over its transparent
// colour and, when the entry says so, that colour made fully transparent.
QImage decodeIcon(const TZybIconLibEntry& entry)
{
    QBuffer buffer;
    buffer.setData(entry.Image);
    buffer.open(QIODevice::ReadOnly);
    // The entries hold BMP files; other formats are not accepted. The reader's
    // allocation limit stays in force against damaged headers.
    QImageReader reader(&buffer, "bmp");
    // With content sniffing off, an entry holding anything but a BMP decodes to a null image.
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.isNull())
        return {};

    // The canvas is filled with the key colour before drawing, so transparent source pixels leave
    // the key colour behind and become transparent in the step below.
    const QColor key = ToQColor(entry.TransparentColor);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(key);
    {
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    if (!entry.Transparent)
        return out;

    // key.rgb() carries alpha 0xFF, and each pixel is OR-ed with 0xFF000000 before comparing, so
    // only RGB is compared; matches become 0, fully transparent.
    const QRgb keyRgb = key.rgb();
    out = out.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xFF000000u) == keyRgb)
                line[x] = 0;
    }
    return out;
}

} // namespace

// Resources compiled into a static library are registered only when their
// initialiser is referenced; this must be done outside any namespace.
static void initDefaultIconResource()
{
    // The static local's initialiser runs once, so the resource is registered on the first call
    // only.
    static const bool done = [] {
        Q_INIT_RESOURCE(mapicons);
        return true;
    }();
    (void)done;
}

// Returns an empty array when the resource cannot be opened; LoadFromBytes then reports Damaged
// because no header can be taken.
QByteArray defaultIconLibraryBytes()
{
    initDefaultIconResource();
    QFile f(QString::fromLatin1(ZybIconDefaultResource));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ---------------------------------------------------------------- TZybIconList

TZybIconList::TLoadResult TZybIconList::LoadFromStream(QIODevice& stream)
{
    return LoadFromBytes(stream.readAll());
}

// Starts from an empty list. Returns Damaged on a short header, a truncated record or picture, or
// a negative count, and NotLibrary when the flag is not 1. Entries read before a truncation stay
// in the list.
TZybIconList::TLoadResult TZybIconList::LoadFromBytes(const QByteArray& bytes)
{
    FEntries.clear();
    FCache.clear();
    FHeader.Count = 0;

    TZybByteReader in(bytes);
    const uint8_t* h = in.Take(ZybIconHeaderSize);
    if (!h)
        return TLoadResult::Damaged;
    FHeader.Label = shortString(h, ZybIconLabelCapacity);
    FHeader.Flag = zybI32(h + 71);
    FHeader.LibraryName = shortString(h + 75, ZybIconNameCapacity);
    const qint32 count = zybI32(h + 177);
    if (FHeader.Flag != 1)
        return TLoadResult::NotLibrary;

    // Each entry takes at least its 40-byte record, which bounds a sane count.
    const qint32 announced = std::max<qint32>(count, 0);
    // With 4000 bytes left, at most 100 records fit, so an announced 1000 is not reserved; the
    // loop still runs until Take fails.
    if (announced <= in.Left() / ZybIconEntrySize)
        FEntries.reserve(std::size_t(announced));
    for (qint32 i = 0; i < announced; ++i) {
        const uint8_t* e = in.Take(ZybIconEntrySize);
        if (!e)
            return TLoadResult::Damaged;
        const qint32 length = zybI32(e + 36);
        const uint8_t* image = in.Take(length);
        if (!image)
            return TLoadResult::Damaged;
        TZybIconLibEntry entry;
        entry.Name = shortString(e, ZybIconNameCapacity);
        entry.TransparentColor = zybI32(e + 31);
        // Only a byte of exactly 1 marks the entry transparent.
        entry.Transparent = e[35] == 1;
        entry.Image = QByteArray(reinterpret_cast<const char*>(image), length);
        // AddEntry normalises the name and clears the cache.
        AddEntry(std::move(entry));
    }
    return count < 0 ? TLoadResult::Damaged : TLoadResult::Complete;
}

TZybIconList::TLoadResult TZybIconList::LoadFromFile(const QString& fileName)
{
    // The cache is cleared before opening, so after a throw the cache is empty but the entries are
    // unchanged.
    FCache.clear();
    QFile f;
    if (!platform::openRegularFile(f, fileName))
        throw TZybIconError("cannot open icon library " + fileName.toStdString() + ": no regular file");
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw TZybIconError("cannot read icon library " + fileName.toStdString() + ": "
                            + f.errorString().toStdString());
    return LoadFromBytes(bytes);
}

void TZybIconList::AddEntry(TZybIconLibEntry entry)
{
    entry.Name = entryName(entry.Name);
    FEntries.push_back(std::move(entry));
    // The header count is kept equal to the number of entries.
    FHeader.Count = Count();
    FCache.clear();
}

void TZybIconList::Delete(int index)
{
    // An out-of-range index is ignored.
    if (index < 0 || index >= Count())
        return;
    FEntries.erase(FEntries.begin() + index);
    FHeader.Count = Count();
    FCache.clear();
}

void TZybIconList::Clear()
{
    FEntries.clear();
    FHeader.Count = 0;
    FCache.clear();
}

QString TZybIconList::Name(int index) const
{
    return index >= 0 && index < Count() ? FEntries[std::size_t(index)].Name : QString();
}

int TZybIconList::IndexOfName(const QString& name) const
{
    // Stored names are upper-cased already: one fold of the name suffices.
    const QString upper = platform::upperText(name);
    for (int i = 0; i < Count(); ++i)
        if (FEntries[std::size_t(i)].Name == upper)
            return i;
    return -1;
}

void TZybIconList::SetLibraryName(const QString& name)
{
    // The name is cut to the name capacity but not trimmed or upper-cased.
    FHeader.LibraryName = name.left(ZybIconNameCapacity);
    FCache.clear();
}

QStringList TZybIconList::CachedNames() const
{
    // Names come in cache-slot order, not entry order.
    QStringList out;
    for (const TCacheItem& c : FCache)
        out << c.Name;
    return out;
}

QImage TZybIconList::GetBitmapByName(const QString& name)
{
    // The cache is searched before the image switch is checked, so cached images are still
    // returned while images are disabled.
    const QString upper = platform::upperText(name);
    for (TCacheItem& c : FCache)
        if (c.Name == upper) {
            ++c.Hits;
            return c.Bitmap;
        }
    const int index = IndexOfName(upper);
    if (index < 0 || !FImageEnabled)
        return {};
    return Prepare(index, upper);
}

QImage TZybIconList::GetBitmapByIndex(int index)
{
    // A cache hit is checked before the index range; a miss caches the image under its upper-cased
    // entry name.
    for (TCacheItem& c : FCache)
        if (c.Index == index) {
            ++c.Hits;
            return c.Bitmap;
        }
    if (index < 0 || index >= Count() || !FImageEnabled)
        return {};
    return Prepare(index, platform::upperText(Name(index)));
}

QImage TZybIconList::Prepare(int index, const QString& upperName)
{
    QImage bitmap = decodeIcon(FEntries[std::size_t(index)]);
    // An undecodable picture is not cached: it stays missing, and the painter
    // shows its placeholder.
    if (bitmap.isNull())
        return {};
    TCacheItem* slot = nullptr;
    // When the cache is full, the slot with the fewest hits is reused; with hits {3,0,0},
    // min_element picks slot 1. New slots start at 0 hits, so a new icon is a likely next victim.
    if (int(FCache.size()) >= ZybIconCacheCapacity)
        slot = &*std::min_element(FCache.begin(), FCache.end(),
                                  [](const TCacheItem& a, const TCacheItem& b) { return a.Hits < b.Hits; });
    else
        slot = &FCache.emplace_back();
    slot->Index = index;
    slot->Name = upperName;
    slot->Bitmap = bitmap;
    slot->Hits = 0;
    return bitmap;
}

// -------------------------------------------------------------------- TZybIcon

TZybIcon::TZybIcon(QObject* owner) : QObject(owner) {}

TZybIcon::~TZybIcon()
{
    // Detaching makes a client unregister, which changes the list being walked.
    const std::vector<TZybIconClient*> clients = FClients;
    for (TZybIconClient* c : clients)
        if (std::find(FClients.begin(), FClients.end(), c) != FClients.end())
            c->ZybIconDetached(this);
    FClients.clear();
    FLibraries.clear();
}

TZybIconList& TZybIcon::AddLibrary(const QString& fileName)
{
    auto lib = std::make_unique<TZybIconList>();
    const TZybIconList::TLoadResult result = lib->LoadFromFile(fileName);
    // A damaged library is kept as the last library and views are refreshed before the throw, so
    // the caller gets no reference in that case.
    FLibraries.push_back(std::move(lib));
    RefreshViews();
    // The caller reports a damaged library; its whole icons still serve.
    if (result == TZybIconList::TLoadResult::Damaged)
        throw TZybIconError("damaged icon library " + fileName.toStdString());
    return *FLibraries.back();
}

TZybIconList& TZybIcon::AddEmptyLibrary(const QString& name)
{
    auto lib = std::make_unique<TZybIconList>();
    lib->SetLibraryName(name);
    FLibraries.push_back(std::move(lib));
    RefreshViews();
    return *FLibraries.back();
}

TZybIconList& TZybIcon::AddDefaultLibrary()
{
    // LoadFromBytes replaces the library name with the one in the resource header, so the default
    // name survives only when no header is read. The load result is not checked.
    TZybIconList& lib = AddEmptyLibrary(QString::fromLatin1(ZybIconDefaultLibrary));
    lib.LoadFromBytes(defaultIconLibraryBytes());
    // The second refresh lets clients see the entries loaded after AddEmptyLibrary already
    // refreshed.
    RefreshViews();
    return lib;
}

void TZybIcon::Clear()
{
    FLibraries.clear();
    RefreshViews();
}

// With duplicate names, the first library added wins.
TZybIconList* TZybIcon::Find(const QString& libraryName) const
{
    for (const auto& lib : FLibraries)
        if (platform::sameText(lib->GetLibraryName(), libraryName))
            return lib.get();
    return nullptr;
}

TZybIconList* TZybIcon::Library(int index)
{
    return index >= 0 && index < LibraryCount() ? FLibraries[std::size_t(index)].get() : nullptr;
}

QImage TZybIcon::GetIcon(const QString& libraryName, const QString& iconName)
{
    // Both names are trimmed here. IconCount, IconName and IconIndex pass the library name
    // untrimmed.
    TZybIconList* lib = Find(platform::trimText(libraryName));
    return lib ? lib->GetBitmapByName(platform::upperText(platform::trimText(iconName))) : QImage();
}

QImage TZybIcon::GetIconByIndex(const QString& libraryName, int index)
{
    TZybIconList* lib = Find(platform::trimText(libraryName));
    return lib ? lib->GetBitmapByIndex(index) : QImage();
}

int TZybIcon::IconCount(const QString& libraryName) const
{
    const TZybIconList* lib = Find(libraryName);
    return lib ? lib->Count() : 0;
}

int TZybIcon::LibraryIndex(const QString& libraryName) const
{
    for (int i = 0; i < LibraryCount(); ++i)
        if (platform::sameText(FLibraries[std::size_t(i)]->GetLibraryName(), libraryName))
            return i;
    return -1;
}

QString TZybIcon::LibraryName(int index) const
{
    return index >= 0 && index < LibraryCount() ? FLibraries[std::size_t(index)]->GetLibraryName() : QString();
}

QString TZybIcon::IconName(const QString& libraryName, int index) const
{
    const TZybIconList* lib = Find(libraryName);
    return lib ? lib->Name(index) : QString();
}

int TZybIcon::IconIndex(const QString& libraryName, const QString& iconName) const
{
    const TZybIconList* lib = Find(libraryName);
    return lib ? lib->IndexOfName(iconName) : -1;
}

void TZybIcon::Register(TZybIconClient* client)
{
    // Null pointers and repeated registrations are ignored.
    if (client && std::find(FClients.begin(), FClients.end(), client) == FClients.end())
        FClients.push_back(client);
}

void TZybIcon::Unregister(TZybIconClient* client)
{
    // Removes every occurrence; an unregistered client is a no-op.
    FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

void TZybIcon::RefreshViews()
{
    // A client may unregister while being notified, so a copy is walked and each client is checked
    // to be still registered before it is called.
    const std::vector<TZybIconClient*> clients = FClients;
    for (TZybIconClient* c : clients)
        if (std::find(FClients.begin(), FClients.end(), c) != FClients.end())
            c->ZybIconChanged();
}

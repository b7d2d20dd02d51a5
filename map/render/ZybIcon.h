#pragma once
// Icon libraries: named collections of small BMP pictures that notes and point
// objects are drawn with. TZybIconList is one library read from an icon library
// stream (a city's "pict.lib" or the built-in library); TZybIcon holds several
// libraries and serves pictures by library and icon name or number.
#include "map/MapColor.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
class TZybIcon;

// A library file that cannot be opened or read.
class TZybIconError : public platform::Error {
public:
    using platform::Error::Error;
};

// Sizes of the stream's records and the capacities of its strings.
inline constexpr int ZybIconHeaderSize = 181;
inline constexpr int ZybIconEntrySize = 40;
inline constexpr int ZybIconLabelCapacity = 70;
inline constexpr int ZybIconNameCapacity = 30;
// Ready pictures kept per library.
inline constexpr int ZybIconCacheCapacity = 31;

// The resource the built-in library is compiled into, and its library name.
inline constexpr const char* ZybIconDefaultResource = ":/ICONLIB/ICON";
inline constexpr const char* ZybIconDefaultLibrary = "Default";

struct TZybIconLibHeader {
    QString Label;
    qint32 Flag = 1;     // 1 = a library; anything else leaves it empty
    QString LibraryName;
    qint32 Count = 0;
};

struct TZybIconLibEntry {
    QString Name;
    TColor TransparentColor = 0;
    bool Transparent = false;
    QByteArray Image;             // a complete BMP file
};

class TZybIconList {
public:
    enum class TLoadResult {
        Complete,  // every entry the header announced was read
        NotLibrary,// the header's format flag is not 1: the library stays empty
        Damaged    // the stream ends early, or a count or length does not fit
                   // what is left; the entries read whole are kept
    };

    TZybIconList() = default;
    TZybIconList(const TZybIconList&) = delete;
    TZybIconList& operator=(const TZybIconList&) = delete;

    TLoadResult LoadFromStream(QIODevice& stream);
    TLoadResult LoadFromBytes(const QByteArray& bytes);
    // Throws TZybIconError when the file cannot be opened or read.
    TLoadResult LoadFromFile(const QString& fileName);

    // The name is trimmed, upper-cased and cut to 30 characters.
    void AddEntry(TZybIconLibEntry entry);
    void Delete(int index);
    void Clear();

    int Count() const { return int(FEntries.size()); }
    const TZybIconLibEntry& Entry(int index) const { return FEntries.at(std::size_t(index)); }
    // Empty beyond the last.
    QString Name(int index) const;
    // First entry with that name, ignoring case; -1 when none.
    int IndexOfName(const QString& name) const;

    // The picture ready to draw (the transparent colour already turned into
    // alpha when the entry asks for it); a null image when the library has no
    // such icon, images are disabled or the picture cannot be decoded.
    QImage GetBitmapByName(const QString& name);
    QImage GetBitmapByIndex(int index);

    QString GetLibraryName() const { return FHeader.LibraryName; }
    void SetLibraryName(const QString& name);
    const TZybIconLibHeader& Header() const { return FHeader; }

    bool ImageEnabled() const { return FImageEnabled; }
    void SetImageEnabled(bool enabled) { FImageEnabled = enabled; }

    void ClearCache() { FCache.clear(); }
    // Names of the cached pictures, in cache order.
    QStringList CachedNames() const;

private:
    struct TCacheItem {
        int Index = -1;
        QString Name;
        QImage Bitmap;
        int Hits = 0;
    };

    QImage Prepare(int index, const QString& upperName);

    TZybIconLibHeader FHeader;
    std::vector<TZybIconLibEntry> FEntries;
    std::vector<TCacheItem> FCache;
    bool FImageEnabled = true;
};

// A control that shows pictures of a TZybIcon: told when the libraries change
// and when the component goes away.
class TZybIconClient {
public:
    virtual ~TZybIconClient() = default;
    // The component is being destroyed; the client drops its link to it.
    virtual void ZybIconDetached(TZybIcon* icon) = 0;
    // The libraries changed; thumbnail grids redraw, maps need nothing.
    virtual void ZybIconChanged() {}
};

class TZybIcon : public QObject {
    Q_OBJECT
public:
    explicit TZybIcon(QObject* owner = nullptr);
    ~TZybIcon() override;

    // Throws TZybIconError when the file cannot be opened (nothing is added)
    // or is damaged (the library is added with the icons read whole).
    TZybIconList& AddLibrary(const QString& fileName);
    TZybIconList& AddEmptyLibrary(const QString& name);
    // An empty library named "Default" loaded from the built-in resource.
    TZybIconList& AddDefaultLibrary();
    void Clear();

    QImage GetIcon(const QString& libraryName, const QString& iconName);
    QImage GetIconByIndex(const QString& libraryName, int index);

    int LibraryCount() const { return int(FLibraries.size()); }
    TZybIconList* Library(int index);
    int IconCount(const QString& libraryName) const;
    int LibraryIndex(const QString& libraryName) const;
    QString LibraryName(int index) const;
    QString IconName(const QString& libraryName, int index) const;
    int IconIndex(const QString& libraryName, const QString& iconName) const;

    void Register(TZybIconClient* client);
    void Unregister(TZybIconClient* client);
    void RefreshViews();

private:
    TZybIconList* Find(const QString& libraryName) const;

    std::vector<std::unique_ptr<TZybIconList>> FLibraries;
    std::vector<TZybIconClient*> FClients;
};

// The built-in library's stream as compiled into the program.
QByteArray defaultIconLibraryBytes();

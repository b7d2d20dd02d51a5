#pragma once
// The in-memory map object record, its shape blocks, the address record, the
// street and town dictionaries and the record helpers.
//
// A record's variable parts live in blocks held by std::shared_ptr: a shallow
// copy (AddObjectCopy, PutObjectAt, handing a record to the edit buffer) shares
// the blocks, a deep copy clones them. Releasing one holder never invalidates
// another, so no block is freed twice or read after it was freed.
#include "map/Geometry.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The kind byte of a record. The byte may hold any value; 0..9 are drawn.
enum TZybObjectKind : quint8 {
    cPolygon = 0,
    cLine = 1,
    cPixel = 2,
    cText = 3,
    cBitmap = 4,
    cBezier = 5,
    cEllipse = 6,
    cZametka = 7,
    cGroup = 8,
    cBezierFill = 9,
};

// "cPolygon" ... "cBezierFill"; the decimal value for kinds above 9.
QString ObjectKindName(quint8 kind);
// Kinds whose shape is a list of points.
bool IsPointKind(quint8 kind);

// A point of a shape in map units: X then Y, Y growing downwards.
using TZybMapPoint = TSinglePoint;
using TZybPoints = std::vector<TZybMapPoint>;

// A length-prefixed single-byte string of fixed capacity N, kept as its
// Windows-1251 bytes.
template <int N>
struct TZybShortString {
    quint8 Length = 0;
    std::array<char, N> Chars{};

    QString Text() const;
    // Characters beyond the capacity are cut off.
    static TZybShortString FromText(const QString& text);
    static TZybShortString FromBytes(const char* bytes, int length);
    bool operator==(const TZybShortString& o) const
    {
        return Length == o.Length && std::equal(Chars.begin(), Chars.begin() + Length, o.Chars.begin());
    }
};

struct TZYBMapPen {
    qint32 Color = 0;
    quint8 Style = 0;
    float Width = 0;
    qint32 Flags = 0;
    bool operator==(const TZYBMapPen&) const = default;
};

struct TZYBMapBrush {
    qint32 Color = 0;
    quint8 Style = 0;
    bool operator==(const TZYBMapBrush&) const = default;
};

// Text block (kind 3). Its stored size is the text's byte length + 22.
struct TZYBMapText {
    float X = 0;
    float Y = 0;
    qint32 Angle = 0; // tenths of a degree, counter-clockwise
    quint8 FontChoice = 0; // 1 = FontSystem1, anything else FontSystem
    float FontSize = 0;
    QString Text;
    bool operator==(const TZYBMapText&) const = default;
};

// Note block (kind 7). Its stored size is the text's byte length + 75.
struct TZYBMapZametka {
    float X = 0;
    float Y = 0;
    QString LibName; // up to 30 characters
    QString IconName; // up to 30 characters
    QString Text;
    bool operator==(const TZYBMapZametka&) const = default;
};

// Raster block (kind 4): the placed image's corners and the encoded image.
struct TZybMapRaster {
    std::array<TZybMapPoint, 4> Corners{};
    quint8 Format = 0; // 0 BMP, 1 JPEG
    quint8 Transparent = 0;
    qint32 TransparentColor = 0;
    QByteArray Image;
    bool operator==(const TZybMapRaster&) const = default;
};

struct TZybMapAddress {
    qint16 TownId = -1;
    qint16 StreetId = -1;
    TZybShortString<12> House;
    qint16 Street1Id = -1;
    TZybShortString<12> House1;
    bool operator==(const TZybMapAddress&) const = default;
};

constexpr int ZybExtraSize = 51;
using TZybMapExtra = std::array<quint8, ZybExtraSize>;

struct TZYBMapObjectMem;
using TZybMapList = std::vector<TZYBMapObjectMem>;

struct TZYBMapObjectMem {
    qint32 ID = 0;
    qint32 Reserve1 = 0;
    quint8 Reserve2 = 0;
    std::array<TZybMapPoint, 4> Frame{}; // P1 (min, min), P2, P3 (max, max), P4
    float CenterX = 0;
    float CenterY = 0;
    qint32 Plane = 0;
    qint32 TypeCode = 0;
    quint8 Locked = 0;
    quint8 Kind = cPolygon;
    qint32 Size = 0; // points, block bytes of a text or note, or children of a group
    TZYBMapPen Pen;
    TZYBMapBrush Brush;
    quint8 HasAddress = 0;
    quint8 HasExtra = 0;
    float Height = 0;
    quint8 Alpha = 255;

    // At most one shape block is set, the one of the kind.
    std::shared_ptr<TZybPoints> Points;
    std::shared_ptr<TZYBMapText> Text;
    std::shared_ptr<TZYBMapZametka> Note;
    std::shared_ptr<TZybMapRaster> Raster;
    std::shared_ptr<TZybMapList> Children;
    std::shared_ptr<TZybMapAddress> Address; // set when HasAddress is 1
    std::shared_ptr<TZybMapExtra> Extra; // set when HasExtra is 1
};

// The address as texts.
struct TAdres {
    QString Town;
    QString Street;
    QString House;
    QString Street1;
    QString House1;
};

// Bytes of the shape data: kinds 3, 7 and 8 -> Size; 4 -> 42; above 9 -> 0;
// the point kinds -> Size x 8. Wide enough for any Size.
qint64 ShapeDataSize(const TZYBMapObjectMem& object);

// Appends a shallow copy (blocks shared) and returns its index.
int AddObjectCopy(TZybMapList& list, const TZYBMapObjectMem& object);
int AddObjectCopy(TZybMapList& list, TZYBMapObjectMem&& object);
// Overwrites the record at index with a shallow copy, or appends when index is
// at or past the end; a negative index is ignored.
void PutObjectAt(TZybMapList& list, int index, const TZYBMapObjectMem& object);
// Removes the record at index and releases its blocks; invalid indexes are ignored.
void DeleteObjectAt(TZybMapList& list, int index);
// Releases the record's blocks and leaves it empty.
void FreeObject(TZYBMapObjectMem& object);
// Dest becomes a deep copy of Source without the extra block.
void CopyObjectDeep(const TZYBMapObjectMem& source, TZYBMapObjectMem& dest);
// Dest becomes a deep copy of Source with every block, the extra ones too:
// what an undo record keeps, so that the object can be given back whole.
void CopyObjectWhole(const TZYBMapObjectMem& source, TZYBMapObjectMem& dest);
// As CopyObjectDeep; every record of the copy takes nextId (then incremented,
// the group before its children) and every coordinate of a non-group record
// moves by (dx, dy) with its centre.
void CloneObjectDeep(const TZYBMapObjectMem& source, qint32& nextId, float dx, float dy,
                     TZYBMapObjectMem& dest);

// Measures texts for their frames with the fonts the drawing back end uses:
// faces from the options FontSystem and FontSystem1, heights as cell heights in
// pixels, on an image device so that no window is needed.
class TZybTextMeasure {
public:
    void SetFaces(const QString& fontSystem, const QString& fontSystem1);
    // Extent of text in a font of choice (0/other FontSystem, 1 FontSystem1)
    // whose cell height is `height` pixels.
    QSizeF Extent(quint8 choice, int height, const QString& text);

private:
    const QFont& Font(quint8 choice, int height);

    QString FFace = QStringLiteral("Arial Cyr");
    QString FFace1 = QStringLiteral("Times New Roman Cyr");
    std::map<std::pair<quint8, int>, QFont> FFonts;
    // Street names repeat all over a map: widths are kept per font and text.
    QHash<QString, qreal> FWidths[2];
    int FWidthsHeight[2] = {-1, -1};
    QImage FDevice;
};

// Recomputes the record's frame (groups: the children's frames first).
void CalcObjectFrame(TZYBMapObjectMem& object, TZybTextMeasure& measure);

struct TZybDictEntry {
    QString Name;
    qint16 Id = 0;
    bool operator==(const TZybDictEntry&) const = default;
};

// Names sorted ignoring letter case (Cyrillic included, Ё after Е), one id per
// name, and every id that was offered mapped back to its name.
class TZybMapDictionary {
public:
    void Clear();
    void Reserve(qsizetype n);
    // Adds the name with its id unless the name is there already (then the
    // first id stays). Returns whether the name was added. Either way the id
    // maps back to the name unless it already maps to another.
    bool Add(const QString& name, qint16 id);
    std::optional<qint16> IdOf(const QString& name) const;
    // Empty for an unknown or negative id.
    QString NameOf(qint16 id) const;
    int Count() const { return static_cast<int>(FSorted.size()); }
    const std::vector<TZybDictEntry>& Entries() const { return FSorted; }

private:
    qsizetype LowerBound(const QString& name) const;

    std::vector<TZybDictEntry> FSorted;
    QHash<qint16, QString> FNames;
};

// The address texts of an object through the given dictionaries; empty texts for
// an object without an address.
TAdres AddressOf(const TZYBMapObjectMem& object, const TZybMapDictionary& towns, const TZybMapDictionary& streets);

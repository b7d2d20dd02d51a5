/*
 * Implements the record helpers: shallow copies that share blocks, deep copies that clone them
 * (optionally renumbering and shifting), frames per kind, text measuring with cached fonts and
 * widths, and the name dictionaries that turn address ids into texts. CalcObjectFrame asks
 * TZybTextMeasure for text extents and recurses into groups, as deepCopy recurses into children
 * through AddObjectCopy. Dictionary lookups rely on FSorted staying ordered by
 * platform::compareText, which Add keeps by inserting at the lower bound.
 */
#include "map/MapObject.h"

#include "map/render/Canvas.h"
#include "map/MapRound.h"

#include "platform/Cp1251.h"
#include "platform/TextUtil.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// Corners in the Frame field's order: P1 (min, min), P2 (max, min), P3 (max, max), P4 (min, max).
void setBox(TZYBMapObjectMem& o, float minX, float minY, float maxX, float maxY)
{
    o.Frame = {TZybMapPoint{minX, minY}, TZybMapPoint{maxX, minY}, TZybMapPoint{maxX, maxY},
               TZybMapPoint{minX, maxY}};
}

// A group returns untouched because deepCopy moves each child in its own recursion; the frame of
// no kind is shifted here.
void moveAll(TZYBMapObjectMem& o, float dx, float dy)
{
    if (o.Kind == cGroup)
        return;
    o.CenterX += dx;
    o.CenterY += dy;
    if (o.Points)
        for (auto& p : *o.Points) {
            p.X += dx;
            p.Y += dy;
        }
    if (o.Text) {
        o.Text->X += dx;
        o.Text->Y += dy;
    }
    if (o.Note) {
        o.Note->X += dx;
        o.Note->Y += dy;
    }
    if (o.Raster)
        for (auto& p : o.Raster->Corners) {
            p.X += dx;
            p.Y += dy;
        }
}

// A null block stays null; any other block is copied into a new shared_ptr that the source no
// longer shares.
template <class T>
std::shared_ptr<T> cloneBlock(const std::shared_ptr<T>& p)
{
    return p ? std::make_shared<T>(*p) : nullptr;
}

// The deep copy shared by CopyObjectDeep, CopyObjectWhole and CloneObjectDeep;
// nextId is null for a plain copy.
void deepCopy(const TZYBMapObjectMem& source, TZYBMapObjectMem& dest, qint32* nextId, float dx, float dy,
              bool withExtra)
{
    // A shallow copy first carries every plain field over, then each shared block is replaced by
    // its own clone.
    TZYBMapObjectMem copy = source;
    copy.Points = cloneBlock(source.Points);
    copy.Text = cloneBlock(source.Text);
    copy.Note = cloneBlock(source.Note);
    copy.Raster = cloneBlock(source.Raster);
    if (copy.Raster)
        copy.Raster->Image.detach();
    copy.Address = cloneBlock(source.Address);
    if (withExtra) {
        copy.Extra = cloneBlock(source.Extra);
    } else {
        copy.Extra.reset();
        copy.HasExtra = 0;
    }
    // The parent takes its id before its children, so ids run in pre-order: a group of two cloned
    // with nextId 10 gets 10, its children 11 and 12.
    if (nextId)
        copy.ID = (*nextId)++;
    if (source.Children) {
        copy.Children = std::make_shared<TZybMapList>();
        copy.Children->reserve(source.Children->size());
        for (const auto& child : *source.Children) {
            TZYBMapObjectMem c;
            deepCopy(child, c, nextId, dx, dy, withExtra);
            AddObjectCopy(*copy.Children, std::move(c));
        }
    }
    // Only clones move; since moveAll skips groups, every child is shifted exactly once.
    if (nextId)
        moveAll(copy, dx, dy);
    // Building in a local and moving at the end keeps dest intact until the copy is done, even
    // when source and dest are the same record.
    dest = std::move(copy);
}

} // namespace

template <int N>
QString TZybShortString<N>::Text() const
{
    // The length is clamped to N, so a damaged length byte never reads past Chars.
    return platform::fromCp1251(std::string_view(Chars.data(), std::min<int>(Length, N)));
}

template <int N>
TZybShortString<N> TZybShortString<N>::FromBytes(const char* bytes, int length)
{
    TZybShortString s;
    // A negative length gives an empty string and one above N is cut: FromBytes(p, 20) with N 12
    // copies 12 bytes.
    s.Length = quint8(std::clamp(length, 0, N));
    std::copy(bytes, bytes + s.Length, s.Chars.begin());
    return s;
}

template <int N>
TZybShortString<N> TZybShortString<N>::FromText(const QString& text)
{
    const QByteArray b = platform::toCp1251(text);
    // Text is converted before it is cut, so the cut falls at N bytes of Windows-1251, one byte
    // per character.
    return FromBytes(b.constData(), int(std::min<qsizetype>(b.size(), N)));
}

template struct TZybShortString<12>;

QString ObjectKindName(quint8 kind)
{
    static const char* const names[] = {"cPolygon", "cLine",    "cPixel",   "cText",  "cBitmap",
                                        "cBezier",  "cEllipse", "cZametka", "cGroup", "cBezierFill"};
    // The bound check keeps the index inside names: 8 gives "cGroup", 42 gives "42".
    return kind <= cBezierFill ? QString::fromLatin1(names[kind]) : QString::number(kind);
}

bool IsPointKind(quint8 kind)
{
    return kind == cPolygon || kind == cLine || kind == cPixel || kind == cBezier || kind == cEllipse
           || kind == cBezierFill;
}

qint64 ShapeDataSize(const TZYBMapObjectMem& object)
{
    switch (object.Kind) {
    case cText:
    case cZametka:
    case cGroup:
        return object.Size;
    case cBitmap:
        return 42;
    default:
        // Eight bytes per point, two floats; in 64 bits a Size of 300000000 yields 2400000000
        // without overflow.
        return object.Kind > cBezierFill ? 0 : qint64(object.Size) * 8;
    }
}

int AddObjectCopy(TZybMapList& list, const TZYBMapObjectMem& object)
{
    list.push_back(object);
    return int(list.size()) - 1;
}

int AddObjectCopy(TZybMapList& list, TZYBMapObjectMem&& object)
{
    list.push_back(std::move(object));
    return int(list.size()) - 1;
}

// An index at or past the end appends: index 7 on a three-record list puts the record at 3.
void PutObjectAt(TZybMapList& list, int index, const TZYBMapObjectMem& object)
{
    if (index < 0)
        return;
    if (size_t(index) < list.size())
        list[size_t(index)] = object;
    else
        list.push_back(object);
}

void DeleteObjectAt(TZybMapList& list, int index)
{
    if (index < 0 || size_t(index) >= list.size())
        return;
    list.erase(list.begin() + index);
}

// Assigning a default record drops every shared_ptr; a block is freed only when this was its last
// holder.
void FreeObject(TZYBMapObjectMem& object) { object = TZYBMapObjectMem{}; }

void CopyObjectDeep(const TZYBMapObjectMem& source, TZYBMapObjectMem& dest)
{
    deepCopy(source, dest, nullptr, 0, 0, false);
}

void CopyObjectWhole(const TZYBMapObjectMem& source, TZYBMapObjectMem& dest)
{
    deepCopy(source, dest, nullptr, 0, 0, true);
}

void CloneObjectDeep(const TZYBMapObjectMem& source, qint32& nextId, float dx, float dy, TZYBMapObjectMem& dest)
{
    deepCopy(source, dest, &nextId, dx, dy, false);
}

void TZybTextMeasure::SetFaces(const QString& fontSystem, const QString& fontSystem1)
{
    // The same faces keep the caches; new faces clear both fonts and widths, which were measured
    // with the old ones.
    if (fontSystem == FFace && fontSystem1 == FFace1)
        return;
    FFace = fontSystem;
    FFace1 = fontSystem1;
    FFonts.clear();
    for (auto& w : FWidths)
        w.clear();
}

const QFont& TZybTextMeasure::Font(quint8 choice, int height)
{
    // Any choice other than 1 maps to key 0, so only two faces are cached.
    const quint8 key = choice == 1 ? 1 : 0;
    auto it = FFonts.find({key, height});
    if (it != FFonts.end())
        return it->second;
    // The 1x1 image is created on first use as the device QFontMetricsF measures against.
    if (FDevice.isNull())
        FDevice = QImage(1, 1, QImage::Format_RGB32);
    // Past 64 fonts the whole cache is dropped rather than one entry evicted.
    if (FFonts.size() > 64)
        FFonts.clear();
    QFont f = MakeCellFont(key == 1 ? FFace1 : FFace, height, 0, true);
    return FFonts.emplace(std::make_pair(key, height), std::move(f)).first->second;
}

QSizeF TZybTextMeasure::Extent(quint8 choice, int height, const QString& text)
{
    if (height <= 0)
        return {};
    // Widths grow with the height; very large fonts are measured at a size
    // the font engine handles well and scaled up.
    constexpr int largest = 2048;
    if (height > largest) {
        const QSizeF e = Extent(choice, largest, text);
        // Height 4096 is measured at 2048 and the width doubled; the height returned is 4096.
        return {e.width() * height / largest, double(height)};
    }
    const int key = choice == 1 ? 1 : 0;
    // One height per face is remembered: maps use few sizes, often one.
    QHash<QString, qreal>& widths = FWidths[key];
    // Only one height per face is cached, so alternating heights re-measure every time.
    if (FWidthsHeight[key] != height) {
        widths.clear();
        FWidthsHeight[key] = height;
    }
    auto it = widths.constFind(text);
    if (it == widths.constEnd()) {
        const QFont& f = Font(choice, height);
        // Cleared wholesale past 4096 texts to bound its size.
        if (widths.size() > 4096)
            widths.clear();
        it = widths.insert(text, QFontMetricsF(f, &FDevice).horizontalAdvance(text));
    }
    // The height reported is the requested cell height, not a measured one.
    return {*it, double(height)};
}

void CalcObjectFrame(TZYBMapObjectMem& o, TZybTextMeasure& measure)
{
    if (o.Kind > cBezierFill)
        return;
    // Half the pen width pads the boxes of point shapes and groups, so a thick outline stays
    // inside the frame.
    const float h = o.Pen.Width / 2;
    switch (o.Kind) {
    case cText: {
        if (!o.Text) {
            o.Frame = {};
            return;
        }
        const TZYBMapText& t = *o.Text;
        const TZybMapPoint p1{t.X, t.Y};
        const double s = t.FontSize;
        // A size of zero or less has no font; such a text takes no room.
        if (!(s > 0) || !std::isfinite(s)) {
            o.Frame = {p1, p1, p1, p1};
            return;
        }
        // Sizes under 10 are measured at 100 times and the extent divided back: size 2.5 measures
        // at height 250, and a width of 400 becomes 4 map units.
        const double f = s >= 10 ? 1 : 100;
        const double hv = MapRoundValue(s * f);
        // Heights above 1e9 are capped, so the int conversion cannot overflow.
        const int height = hv > 1e9 ? 1000000000 : int(hv);
        const QSizeF ext = measure.Extent(t.FontChoice, height, t.Text);
        const float w = float(ext.width() / f), hgt = float(ext.height() / f);
        // Tenths of a degree: 900 turns the box by 90 degrees about the anchor p1.
        const double a = t.Angle / 10.0;
        o.Frame = {p1, RotatePoint({t.X + w, t.Y}, p1, a), RotatePoint({t.X + w, t.Y + hgt}, p1, a),
                   RotatePoint({t.X, t.Y + hgt}, p1, a)};
        return;
    }
    case cBitmap: {
        if (!o.Raster) {
            o.Frame = {};
            return;
        }
        const auto& c = o.Raster->Corners;
        // The box is seeded from the first corner, not zero, and gets no pen padding.
        float minX = c[0].X, maxX = c[0].X, minY = c[0].Y, maxY = c[0].Y;
        for (const auto& p : c) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        setBox(o, minX, minY, maxX, maxY);
        return;
    }
    case cZametka:
        // A note is a single point, so its frame collapses onto it.
        if (o.Note)
            setBox(o, o.Note->X, o.Note->Y, o.Note->X, o.Note->Y);
        else
            o.Frame = {};
        return;
    case cGroup: {
        if (!o.Children || o.Children->empty()) {
            o.Frame = {};
            return;
        }
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        // Seeding from the first child point keeps the origin out of the box of a group lying
        // entirely away from it.
        bool first = true;
        for (auto& child : *o.Children) {
            // Each child's frame is recomputed before it is read.
            CalcObjectFrame(child, measure);
            for (const auto& p : child.Frame) {
                if (first) {
                    minX = maxX = p.X;
                    minY = maxY = p.Y;
                    first = false;
                }
                minX = std::min(minX, p.X);
                maxX = std::max(maxX, p.X);
                minY = std::min(minY, p.Y);
                maxY = std::max(maxY, p.Y);
            }
        }
        // The group's own pen half-width is added around child frames that already carry theirs.
        setBox(o, minX - h, minY - h, maxX + h, maxY + h);
        return;
    }
    default: {
        // Without a point there is nothing to start the box from.
        if (!o.Points || o.Points->empty()) {
            o.Frame = {};
            return;
        }
        const TZybPoints& pts = *o.Points;
        float minX = pts[0].X, maxX = pts[0].X, minY = pts[0].Y, maxY = pts[0].Y;
        for (const auto& p : pts) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        setBox(o, minX - h, minY - h, maxX + h, maxY + h);
        return;
    }
    }
}

void TZybMapDictionary::Clear()
{
    FSorted.clear();
    FNames.clear();
}

void TZybMapDictionary::Reserve(qsizetype n)
{
    if (n > 0) {
        FSorted.reserve(size_t(n));
        FNames.reserve(n);
    }
}

qsizetype TZybMapDictionary::LowerBound(const QString& name) const
{
    // Names arrive mostly in order: try the end first.
    if (FSorted.empty() || platform::compareText(FSorted.back().Name, name) < 0)
        return qsizetype(FSorted.size());
    // The binary search relies on FSorted being ordered by the same compareText that Add inserts
    // by.
    auto it = std::lower_bound(FSorted.begin(), FSorted.end(), name, [](const TZybDictEntry& e, const QString& n) {
        return platform::compareText(e.Name, n) < 0;
    });
    return it - FSorted.begin();
}

bool TZybMapDictionary::Add(const QString& name, qint16 id)
{
    // An id keeps the first name offered for it, even when that name is rejected as a duplicate
    // below.
    if (!FNames.contains(id))
        FNames.insert(id, name);
    const qsizetype i = LowerBound(name);
    // Names equal apart from letter case are duplicates: adding "MAIN" after "Main" returns false,
    // and the first id stays.
    if (i < qsizetype(FSorted.size()) && platform::compareText(FSorted[size_t(i)].Name, name) == 0)
        return false;
    FSorted.insert(FSorted.begin() + i, TZybDictEntry{name, id});
    return true;
}

std::optional<qint16> TZybMapDictionary::IdOf(const QString& name) const
{
    const qsizetype i = LowerBound(name);
    if (i < qsizetype(FSorted.size()) && platform::compareText(FSorted[size_t(i)].Name, name) == 0)
        return FSorted[size_t(i)].Id;
    return std::nullopt;
}

QString TZybMapDictionary::NameOf(qint16 id) const
{
    // -1 is the default of every address id, so an unset field yields empty text.
    if (id < 0)
        return {};
    return FNames.value(id);
}

TAdres AddressOf(const TZYBMapObjectMem& object, const TZybMapDictionary& towns, const TZybMapDictionary& streets)
{
    TAdres address;
    // Only HasAddress exactly 1 with a block present gives texts; any other value leaves all five
    // empty.
    if (object.HasAddress != 1 || !object.Address)
        return address;
    const TZybMapAddress& a = *object.Address;
    address.Town = towns.NameOf(a.TownId);
    address.Street = streets.NameOf(a.StreetId);
    address.House = a.House.Text();
    address.Street1 = streets.NameOf(a.Street1Id);
    address.House1 = a.House1.Text();
    return address;
}

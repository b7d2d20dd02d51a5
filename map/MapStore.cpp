/*
 * Loads a binary map stream into TZybMapData and checks the loaded objects. The stream holds a
 * header whose size depends on the version, then the street and town dictionaries, then object
 * records. Each record has a fixed part, an optional address block, an optional extra block and a
 * payload chosen by kind, and the layout of every part changes between versions.
 * TZybMapStreamReader walks one TZybByteReader: it puts address, extra and point blocks in the
 * map's arena and reads groups recursively through ReadList, with a bound on the depth.
 * LoadFromStream clears the map and switches the index off for the read; a scope guard puts the
 * count, index and lock option back on every exit. CheckObjects then logs each undrawable object
 * to errors.log and deletes it.
 */
#include "map/MapStore.h"

#include "map/ByteReader.h"
#include "map/MapArena.h"
#include "map/MapRound.h"
#include "platform/Cp1251.h"
#include "platform/DateUtil.h"
#include "platform/TextUtil.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QScopeGuard>
#include <QTime>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

QString shortString(const uint8_t* b, int capacity)
{
    // The field is a length byte followed by text; clamping the length to the field's capacity
    // keeps a bad length byte inside the field. For example, b[0] = 200 with capacity 40 decodes
    // only 40 bytes.
    const int n = std::min<int>(b[0], capacity);
    return platform::fromCp1251(std::string_view(reinterpret_cast<const char*>(b + 1), size_t(n)));
}

TZybShortString<12> house(const uint8_t* b, int capacity)
{
    // Same length-prefixed layout as shortString, but the bytes are kept raw in a 12-character
    // short string instead of being decoded from code page 1251.
    return TZybShortString<12>::FromBytes(reinterpret_cast<const char*>(b + 1), std::min<int>(b[0], capacity));
}

int recordSize(int v)
{
    // Fixed record size per version; each size is one past the last byte parseRecord reads for
    // that version. For versions 12 and up, the height float at offset 52 ends at 56.
    if (v >= 12)
        return 56;
    if (v == 11)
        return 55;
    if (v >= 8)
        return 51;
    if (v >= 4)
        return 83;
    return 70;
}

int addressSize(int v)
{
    // Address block size per version, matching parseAddress. For versions 14 and up, House1 starts
    // at 19 and holds 1 + 12 bytes, which gives 32.
    if (v >= 14)
        return 32;
    if (v >= 9)
        return 20;
    if (v >= 7)
        return 18;
    if (v >= 4)
        return 9;
    return 7;
}

void readPen(const uint8_t* b, bool floatWidth, TZYBMapPen& pen)
{
    // A pen takes 13 bytes: colour, style byte, width at offset 5 (float or integer) and flags at
    // offset 9.
    pen.Color = zybI32(b);
    pen.Style = b[4];
    pen.Width = floatWidth ? zybF32(b + 5) : float(zybI32(b + 5));
    pen.Flags = zybI32(b + 9);
}

void readBrush(const uint8_t* b, TZYBMapBrush& brush)
{
    // A brush takes 5 bytes: a 32-bit colour and a style byte.
    brush.Color = zybI32(b);
    brush.Style = b[4];
}

void readFrame(const uint8_t* b, TZYBMapObjectMem& o)
{
    // Four corner points in 32 bytes, each stored as X then Y in float32.
    for (int i = 0; i < 4; ++i)
        o.Frame[size_t(i)] = {zybF32(b + i * 8), zybF32(b + i * 8 + 4)};
}

// The fixed part of a record of version v.
void parseRecord(const uint8_t* b, int v, TZYBMapObjectMem& o)
{
    // Versions 1 to 3 have no Reserve fields and no centre; ReadObject later derives the centre
    // from the frame.
    if (v <= 3) {
        o.ID = zybI32(b);
        readFrame(b + 4, o);
        o.Plane = zybI32(b + 36);
        o.TypeCode = zybI32(b + 40);
        o.Locked = b[44];
        o.Kind = b[45];
        o.Size = zybI32(b + 46);
        readPen(b + 50, false, o.Pen);
        readBrush(b + 63, o.Brush);
        o.HasAddress = b[68];
        o.HasExtra = b[69];
        o.Reserve1 = -1;
        o.Reserve2 = 0;
        return;
    }
    // From version 4 on, every layout starts with ID, Reserve1 and Reserve2 in the first 9 bytes.
    o.ID = zybI32(b);
    o.Reserve1 = zybI32(b + 4);
    o.Reserve2 = b[8];
    if (v <= 7) {
        readFrame(b + 9, o);
        o.CenterX = zybF32(b + 41);
        o.CenterY = zybF32(b + 45);
        o.Plane = zybI32(b + 49);
        o.TypeCode = zybI32(b + 53);
        o.Locked = b[57];
        o.Kind = b[58];
        o.Size = zybI32(b + 59);
        readPen(b + 63, false, o.Pen);
        readBrush(b + 76, o.Brush);
        o.HasAddress = b[81];
        o.HasExtra = b[82];
        return;
    }
    // From version 8 on the frame is no longer stored; ReadObject rebuilds it through
    // CalcObjectFrame once the shape is read.
    o.CenterX = zybF32(b + 9);
    o.CenterY = zybF32(b + 13);
    o.Plane = zybI32(b + 17);
    o.TypeCode = zybI32(b + 21);
    o.Locked = b[25];
    o.Kind = b[26];
    o.Size = zybI32(b + 27);
    // Version 12 adds an alpha byte at offset 31, which moves the pen and everything after it one
    // byte on. From version 13 the pen width is stored as a float.
    if (v >= 12) {
        o.Alpha = b[31];
        readPen(b + 32, v >= 13, o.Pen);
        readBrush(b + 45, o.Brush);
        o.HasAddress = b[50];
        o.HasExtra = b[51];
        o.Height = zybF32(b + 52);
        return;
    }
    readPen(b + 31, false, o.Pen);
    readBrush(b + 44, o.Brush);
    o.HasAddress = b[49];
    o.HasExtra = b[50];
    // Only version 11 stores a height in this layout; versions 8 to 10 get 0.
    o.Height = v == 11 ? zybF32(b + 51) : 0.0f;
}

TZybMapAddress parseAddress(const uint8_t* b, int v)
{
    TZybMapAddress a;
    // A town id exists only from version 9, a second street and house only from version 7. House
    // fields hold 12 bytes from version 14, 6 from version 4, and 4 before that.
    if (v >= 14) {
        a.TownId = zybI16(b);
        a.StreetId = zybI16(b + 2);
        a.House = house(b + 4, 12);
        a.Street1Id = zybI16(b + 17);
        a.House1 = house(b + 19, 12);
    } else if (v >= 9) {
        a.TownId = zybI16(b);
        a.StreetId = zybI16(b + 2);
        a.House = house(b + 4, 6);
        a.Street1Id = zybI16(b + 11);
        a.House1 = house(b + 13, 6);
    } else if (v >= 7) {
        a.StreetId = zybI16(b);
        a.House = house(b + 2, 6);
        a.Street1Id = zybI16(b + 9);
        a.House1 = house(b + 11, 6);
    } else if (v >= 4) {
        a.StreetId = zybI16(b);
        a.House = house(b + 2, 6);
    } else {
        a.StreetId = zybI16(b);
        a.House = house(b + 2, 4);
    }
    return a;
}

// Texts decoded from code page 1251 hold one character per byte.
qsizetype cp1251Size(const QString& s) { return s.size(); }

// Truncated means the stream ran out; Broken means the record's content is unusable; Skipped means
// the record was consumed but is not kept.
enum class ReadStatus { Ok, Truncated, Broken, Skipped };

} // namespace

// Reads the dictionaries and object records of one stream version.
class TZybMapStreamReader {
public:
    TZybMapStreamReader(TZybMapData& map, TZybByteReader& reader, int version)
        : M(map), R(reader), V(version), FRecordSize(recordSize(version))
    {
    }

    // False when the stream ended inside the dictionaries.
    bool ReadDictionary(TZybMapDictionary& dict, qint32 count)
    {
        // A zero or negative count from the header reads nothing.
        if (count <= 0)
            return true;
        // The reservation is bounded by how many 43-byte entries the rest of the stream can hold.
        // A count of 1,000,000 with 430 bytes left reserves only 10.
        dict.Reserve(std::min<qsizetype>(count, R.Left() / 43));
        for (qint32 i = 0; i < count; ++i) {
            // Each entry is a 16-bit id, then a length byte and up to 40 name bytes starting at
            // offset 2.
            const uint8_t* e = R.Take(43);
            if (!e)
                return false;
            dict.Add(shortString(e + 2, 40), zybI16(e));
        }
        return true;
    }

    // Reads count records (versions 1 to 3: until the end) into list.
    ReadStatus ReadList(TZybMapList& list, qint64 count, int depth, int maxObjects)
    {
        // Versions 1 to 3 have no record count to follow, so count is ignored and reading stops
        // only at the end of the stream.
        const bool untilEnd = V <= 3;
        for (qint64 i = 0; untilEnd ? !R.AtEnd() : i < count; ++i) {
            // The cap applies only at the top level and counts the objects kept; a maxObjects of 0
            // or less means no cap.
            if (depth == 0 && maxObjects > 0 && qint64(list.size()) >= maxObjects)
                break;
            // Read in place at the end of the list; a record that does not
            // make it is taken off again.
            TZYBMapObjectMem& o = list.emplace_back();
            ReadStatus s;
            try {
                // A bad_alloc from the arena or a make_shared becomes Broken, so a huge size in
                // one record cannot abort the whole load.
                s = ReadObject(o, depth);
            } catch (const std::bad_alloc&) {
                s = ReadStatus::Broken;
            }
            // Any status other than Ok removes the placeholder, so the list holds only complete
            // objects.
            if (s != ReadStatus::Ok)
                list.pop_back();
            // Truncated ends every level of the read. LoadFromStream counts only Broken as a
            // failure.
            if (s == ReadStatus::Truncated)
                return s;
            if (s == ReadStatus::Broken) {
                // Versions 13 and 14 drop the broken record and read on.
                if (V >= 13)
                    continue;
                // Before version 13, one broken record ends the whole read.
                return s;
            }
            if (s == ReadStatus::Skipped)
                continue;
            // Progress counts top-level objects, and in versions up to 4 nested ones as well;
            // every 100th object triggers a progress report.
            if (depth == 0 || V <= 4) {
                ++M.FObjectsRead;
                if (M.FObjectsRead % 100 == 0)
                    M.DoProgress();
            }
        }
        return ReadStatus::Ok;
    }

private:
    // A handle on a block in the map's arena: it keeps the whole arena alive.
    template <class T>
    std::shared_ptr<T> Share(T* block) const
    {
        // The aliasing constructor shares ownership of the whole arena while pointing at one
        // block. A block therefore lives as long as any object holding it, even after Clear resets
        // FBlocks.
        return std::shared_ptr<T>(M.FBlocks, block);
    }

    ReadStatus ReadObject(TZYBMapObjectMem& o, int depth)
    {
        // The fixed part comes first; if the stream is too short for it, nothing else is read.
        const uint8_t* b = R.Take(FRecordSize);
        if (!b)
            return ReadStatus::Truncated;
        parseRecord(b, V, o);
        // Only the value 1 is followed by an address block; any other value reads none.
        if (o.HasAddress == 1) {
            const uint8_t* a = R.Take(addressSize(V));
            if (!a)
                return ReadStatus::Truncated;
            o.Address = Share(M.FBlocks->New<TZybMapAddress>(parseAddress(a, V)));
        }
        if (o.HasExtra == 1) {
            // The extra block is copied raw, ZybExtraSize bytes, into an arena block.
            const uint8_t* e = R.Take(ZybExtraSize);
            if (!e)
                return ReadStatus::Truncated;
            auto* extra = M.FBlocks->New<TZybMapExtra>();
            std::copy(e, e + ZybExtraSize, extra->begin());
            o.Extra = Share(extra);
        }
        const ReadStatus s = ReadShape(o, depth);
        if (s != ReadStatus::Ok)
            return s;
        // Up to version 11, an ellipse is stored as two opposite corners and is widened to four.
        // For example, p0 = (0,0) and p1 = (4,2) become (0,0), (4,0), (4,2), (0,2).
        if (V <= 11 && o.Kind == cEllipse && o.Size == 2 && o.Points) {
            const TZybMapPoint p0 = (*o.Points)[0], p1 = (*o.Points)[1];
            *o.Points = {p0, {p1.X, p0.Y}, p1, {p0.X, p1.Y}};
            o.Size = 4;
        }
        if (V <= 3) {
            // Versions 1 to 3 store no centre. A text is anchored at Frame[0]; any other kind
            // takes the middle of Frame[0] and Frame[2]. For example, (10,20) and (30,60) give
            // (20,40).
            if (o.Kind == cText) {
                o.CenterX = o.Frame[0].X;
                o.CenterY = o.Frame[0].Y;
            } else {
                o.CenterX = o.Frame[0].X + std::abs(o.Frame[0].X - o.Frame[2].X) / 2;
                o.CenterY = o.Frame[0].Y + std::abs(o.Frame[0].Y - o.Frame[2].Y) / 2;
            }
        }
        // Versions 8 and up stored no frame, so it is computed from the shape that was just read,
        // using the text measure for texts.
        if (V >= 8)
            M.CalcObjectFrame(o);
        return ReadStatus::Ok;
    }

    ReadStatus ReadShape(TZYBMapObjectMem& o, int depth)
    {
        // Versions up to 7 use fixed-size text and note records, so these two kinds bypass the
        // switch below.
        if (V <= 7 && o.Kind == cText)
            return ReadOldText(o);
        if (V <= 7 && o.Kind == cZametka)
            return ReadOldNote(o);
        switch (o.Kind) {
        case cGroup:
            return ReadGroup(o, depth);
        case cBitmap:
            return ReadRaster(o);
        case cText:
            return ReadText(o);
        case cZametka:
            return ReadNote(o);
        default:
            break;
        }
        // Kinds that are neither handled above nor point kinds carry no payload.
        if (!IsPointKind(o.Kind))
            return ReadStatus::Ok;
        // For point kinds, Size is the number of points. Zero leaves Points empty, while negative
        // is unusable.
        if (o.Size < 0)
            return ReadStatus::Broken;
        if (o.Size == 0)
            return ReadStatus::Ok;
        // The multiplication is done in 64 bits so a large Size cannot overflow; each point takes
        // 8 bytes, so Size 3 takes 24.
        const uint8_t* p = R.Take(qint64(o.Size) * 8);
        if (!p)
            return ReadStatus::Truncated;
        // Points are allocated only after Take succeeds, so the arena grows only for points the
        // stream really holds.
        TZybPoints* pts = TZybPoints::InArena(*M.FBlocks, size_t(o.Size));
        for (qint32 i = 0; i < o.Size; ++i)
            (*pts)[size_t(i)] = {zybF32(p + i * 8), zybF32(p + i * 8 + 4)};
        o.Points = Share(pts);
        return ReadStatus::Ok;
    }

    ReadStatus ReadGroup(TZYBMapObjectMem& o, int depth)
    {
        // No nesting is defined for the oldest versions.
        if (V <= 3)
            return ReadStatus::Skipped;
        // For groups, Size is the number of children.
        if (o.Size < 0)
            return ReadStatus::Broken;
        // The depth limit applies only to groups with children; empty groups are accepted at any
        // depth.
        if (o.Size > 0 && depth >= ZybMapMaxNesting)
            return ReadStatus::Broken;
        auto children = std::make_shared<TZybMapList>();
        // Reserve little: every level of a deep nesting could claim the rest
        // of the stream, and the list grows as children really arrive.
        children->reserve(size_t(std::min<qint64>({qint64(o.Size), R.Left() / FRecordSize, 256})));
        // Children are read one level deeper with no cap. A child that is truncated, or broken
        // before version 13, makes the whole group fail.
        const ReadStatus s = ReadList(*children, o.Size, depth + 1, 0);
        if (s != ReadStatus::Ok)
            return s;
        // Dropped children are gone: the count follows the list.
        o.Size = qint32(children->size());
        o.Children = std::move(children);
        return ReadStatus::Ok;
    }

    ReadStatus ReadRaster(TZYBMapObjectMem& o)
    {
        // No raster header is defined before version 12.
        if (V < 12)
            return ReadStatus::Skipped;
        // The raster header is 37 bytes in version 12 (corners, format, length) and 42 from
        // version 13, which adds a transparency flag and colour.
        const uint8_t* h = R.Take(V == 12 ? 37 : 42);
        if (!h)
            return ReadStatus::Truncated;
        auto r = std::make_shared<TZybMapRaster>();
        for (int i = 0; i < 4; ++i)
            r->Corners[size_t(i)] = {zybF32(h + i * 8), zybF32(h + i * 8 + 4)};
        r->Format = h[32];
        qint32 length;
        if (V == 12) {
            r->Transparent = 0;
            // Version 12 stores no transparency, so it is off and the colour defaults to 0xFFFFFF.
            r->TransparentColor = 0xFFFFFF;
            length = zybI32(h + 33);
        } else {
            r->Transparent = h[33];
            r->TransparentColor = zybI32(h + 34);
            length = zybI32(h + 38);
        }
        if (length < 0)
            return ReadStatus::Broken;
        const uint8_t* img = R.Take(length);
        if (!img) {
            // An image longer than the stream consumes the rest of it, so the next record read
            // sees the end and does not parse image bytes.
            R.SkipToEnd();
            return ReadStatus::Broken;
        }
        r->Image = QByteArray(reinterpret_cast<const char*>(img), length);
        o.Raster = std::move(r);
        return ReadStatus::Ok;
    }

    ReadStatus ReadText(TZYBMapObjectMem& o)
    {
        // The payload has a 21-byte head: position, angle, font choice and font size, with the
        // text length at offset 17, followed by the text.
        if (o.Size < 21)
            return ReadStatus::Broken;
        const uint8_t* b = R.Take(o.Size);
        if (!b)
            return ReadStatus::Truncated;
        auto t = std::make_shared<TZYBMapText>();
        t->X = zybF32(b);
        t->Y = zybF32(b + 4);
        t->Angle = zybI32(b + 8);
        t->FontChoice = b[12];
        t->FontSize = zybF32(b + 13);
        // The stored length is clamped to the bytes actually present. With Size 30 and a stored
        // length of 50, only 9 characters are decoded.
        const qint32 n = std::clamp<qint32>(zybI32(b + 17), 0, o.Size - 21);
        t->Text = platform::fromCp1251(std::string_view(reinterpret_cast<const char*>(b + 21), size_t(n)));
        o.Text = std::move(t);
        return ReadStatus::Ok;
    }

    ReadStatus ReadNote(TZYBMapObjectMem& o)
    {
        // The payload has a 74-byte head: position, two 31-byte length-prefixed names at 8 and 39,
        // and the text length at 70. With Size 74 the text is empty.
        if (o.Size < 74)
            return ReadStatus::Broken;
        const uint8_t* b = R.Take(o.Size);
        if (!b)
            return ReadStatus::Truncated;
        auto z = std::make_shared<TZYBMapZametka>();
        z->X = zybF32(b);
        z->Y = zybF32(b + 4);
        z->LibName = shortString(b + 8, 30);
        z->IconName = shortString(b + 39, 30);
        const qint32 n = std::clamp<qint32>(zybI32(b + 70), 0, o.Size - 74);
        z->Text = platform::fromCp1251(std::string_view(reinterpret_cast<const char*>(b + 74), size_t(n)));
        o.Note = std::move(z);
        return ReadStatus::Ok;
    }

    // Versions 1 to 7 keep texts in a fixed record of 88 bytes.
    ReadStatus ReadOldText(TZYBMapObjectMem& o)
    {
        // The old record is always 88 bytes, whatever Size holds.
        const uint8_t* b = R.Take(88);
        if (!b)
            return ReadStatus::Truncated;
        auto t = std::make_shared<TZYBMapText>();
        t->X = zybF32(b);
        t->Y = zybF32(b + 4);
        const qint32 angle = zybI32(b + 8);
        // Degrees up to version 5; the multiplication wraps as 32-bit arithmetic.
        t->Angle = V <= 5 ? qint32(uint32_t(angle) * 10u) : angle;
        t->FontChoice = b[12];
        t->FontSize = float(zybI32(b + 13));
        t->Text = shortString(b + 17, 70);
        // Only versions 5 and 6 keep the text untrimmed.
        if (V != 5 && V != 6)
            t->Text = platform::trimText(t->Text);
        // Size is recomputed from the decoded text at one byte per character, so a 10-character
        // text gives 32.
        o.Size = qint32(cp1251Size(t->Text) + 22);
        o.Text = std::move(t);
        return ReadStatus::Ok;
    }

    ReadStatus ReadOldNote(TZYBMapObjectMem& o)
    {
        auto z = std::make_shared<TZYBMapZametka>();
        // Versions up to 4 use 272 bytes: the icon is stored as a number under the library
        // DEFAULT, and up to 255 text bytes start at offset 16. Versions 5 to 7 use 330 bytes,
        // with two names and up to 251 text bytes at offset 78.
        if (V <= 4) {
            const uint8_t* b = R.Take(272);
            if (!b)
                return ReadStatus::Truncated;
            z->X = zybF32(b);
            z->Y = zybF32(b + 4);
            z->LibName = QStringLiteral("DEFAULT");
            z->IconName = QString::number(zybI32(b + 8));
            z->Text = shortString(b + 16, 255);
        } else {
            const uint8_t* b = R.Take(330);
            if (!b)
                return ReadStatus::Truncated;
            z->X = zybF32(b);
            z->Y = zybF32(b + 4);
            z->LibName = shortString(b + 8, 30);
            z->IconName = shortString(b + 39, 30);
            z->Text = shortString(b + 78, 251);
        }
        // Size becomes the text length plus 75, so a 5-character note gives 80.
        o.Size = qint32(cp1251Size(z->Text) + 75);
        o.Note = std::move(z);
        return ReadStatus::Ok;
    }

    TZybMapData& M;
    TZybByteReader& R;
    const int V;
    const int FRecordSize;
};

namespace {

bool readHeader(TZybByteReader& r, int version, TZybMapHeader& h)
{
    // The header is 602 bytes up to version 8, 610 in version 9 and 615 afterwards.
    const qsizetype size = version <= 8 ? 602 : version == 9 ? 610 : 615;
    const uint8_t* b = r.Take(size);
    if (!b)
        return false;
    h.Label = shortString(b, 40);
    h.Version = zybI32(b + 41);
    h.NameMap = shortString(b + 45, 255);
    h.CreatedBy = shortString(b + 301, 255);
    h.Reserved557 = zybI32(b + 557);
    h.Mashtab = zybI32(b + 562);
    h.Date = zybF64(b + 566);
    h.ObjectCount = zybI32(b + 574);
    h.NextObjectId = zybI32(b + 578);
    // Scale keeps the 100 the caller set; version 8 and older have no town fields, so both are 0.
    if (version <= 9) {
        // The old header keeps no scale.
        h.XWind = zybF32(b + 586);
        h.YWind = zybF32(b + 590);
        h.StreetCount = zybI32(b + 594);
        h.NextStreetId = zybI32(b + 598);
        h.TownCount = version == 9 ? zybI32(b + 602) : 0;
        h.NextTownId = version == 9 ? zybI32(b + 606) : 0;
        return true;
    }
    h.Reserved561 = b[561];
    h.Scale = zybF64(b + 582);
    // A scale the view cannot divide by would break every transform.
    if (!(h.Scale > 0) || !std::isfinite(h.Scale))
        h.Scale = 100.0;
    h.XWind = zybF32(b + 590);
    h.YWind = zybF32(b + 594);
    h.StreetCount = zybI32(b + 598);
    h.NextStreetId = zybI32(b + 602);
    h.TownCount = zybI32(b + 606);
    h.NextTownId = zybI32(b + 610);
    h.Reserved614 = b[614];
    return true;
}

bool finite(float v) { return std::isfinite(v); }
bool finite(TZybMapPoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

} // namespace

TZybMapData::TZybMapData()
{
    // Room for 10000 objects is reserved up front, and the scale starts at 100.
    Objects.reserve(10000);
    Header.Scale = 100.0;
}

void TZybMapData::SetIndexActive(bool on)
{
    // The hook fires on every call, even when the state does not change.
    FIndexActive = on;
    if (Hooks.IndexSwitched)
        Hooks.IndexSwitched(on);
}

void TZybMapData::DoProgress()
{
    if (!OnProgress)
        return;
    // The result is the percentage of objects read against the header count, rounded half to even
    // and clamped to 0..100. For example, 125 of 1000 reports 12; a header count of 0 or less
    // reports 100.
    int position = 100;
    if (Header.ObjectCount > 0)
        position = int(std::clamp(MapRoundValue(double(FObjectsRead) / Header.ObjectCount * 100), 0.0, 100.0));
    OnProgress(position);
}

void TZybMapData::Clear()
{
    if (Hooks.ClearStarted)
        Hooks.ClearStarted();
    // Objects are released before the arena handle, so the arena goes as soon as the last block
    // holder is gone.
    Objects.clear();
    FBlocks.reset();
    if (Hooks.DropUndo)
        Hooks.DropUndo();
    Streets.Clear();
    Towns.Clear();
    Header = TZybMapHeader{};
    // The view centre is taken at 99 before 100 is applied; the origin keeps
    // the small shift that gives.
    Header.Scale = 99.0;
    if (Hooks.ResetView)
        Hooks.ResetView();
    // The bound SetScale moves the scale from 99 to 100; without it the header is set directly.
    if (Hooks.SetScale)
        Hooks.SetScale(100.0);
    else
        Header.Scale = 100.0;
    if (Hooks.Redraw)
        Hooks.Redraw();
}

bool TZybMapData::LoadFromStream(QByteArrayView stream, bool check, int maxObjects)
{
    // Undo is dropped before anything changes.
    if (Hooks.DropUndo)
        Hooks.DropUndo();
    const bool lockWas = FLockOption;
    // The lock option stays off for the whole load, so the default DeleteObject used by
    // CheckObjects also removes locked objects.
    FLockOption = false;
    if (OnBeforeLoad)
        OnBeforeLoad();
    Clear();
    const bool indexWas = FIndexActive;
    // The index stays off while objects arrive; switching it back on lets the hook rebuild it once
    // from the full list.
    SetIndexActive(false);

    // Whatever happens below, the count follows the list and the lock and the
    // index get their state back.
    bool indexDone = false;
    // It runs at most once. The success path calls it before the show and load hooks, and the
    // guard's later call then does nothing.
    const auto restoreIndex = [this, indexWas, &indexDone] {
        if (!indexDone) {
            indexDone = true;
            SetIndexActive(indexWas);
        }
    };
    const auto restore = qScopeGuard([this, lockWas, &restoreIndex] {
        Header.ObjectCount = qint32(Objects.size());
        restoreIndex();
        FLockOption = lockWas;
    });

    Streets.Clear();
    Towns.Clear();
    MapMinX = MapMinY = MapMaxX = MapMaxY = 0;
    // The header is reset again here, so the load starts at scale 100 whatever Clear's SetScale
    // hook left.
    Header = TZybMapHeader{};
    Header.Scale = 100.0;
    FObjectsRead = 0;

    TZybByteReader r(stream);
    // Peek reads the version at offset 41 without consuming anything. A stream shorter than 45
    // bytes gives version 0 and an empty map.
    const uint8_t* start = r.Peek(45);
    const int version = start ? zybI32(start + 41) : 0;
    bool ok = true;
    if (version >= 1 && version <= ZybMapLastVersion && readHeader(r, version, Header)) {
        // The count plus 100 is clamped to the number of records the rest of the stream could
        // hold, plus one. A header count of 1e9 with 5600 bytes left at version 14 reserves 101.
        const qint64 room = r.Left() / recordSize(version) + 1;
        Objects.reserve(size_t(std::clamp<qint64>(qint64(Header.ObjectCount) + 100, 0, room)));
        AdviseHugePages(Objects.data(), Objects.capacity() * sizeof(TZYBMapObjectMem));
        // With a header count of 0, neither the dictionaries nor any objects are read, even for
        // versions that read until the end.
        if (Header.ObjectCount != 0) {
            // What is left of the stream bounds what its blocks need.
            FBlocks = std::make_shared<TZybMapArena>(size_t(r.Left()));
            TZybMapStreamReader reader(*this, r, version);
            // A stream that ends inside the dictionaries leaves ok true and no objects. maxObjects
            // is honoured only for version 14.
            if (reader.ReadDictionary(Streets, Header.StreetCount) && reader.ReadDictionary(Towns, Header.TownCount))
                ok = reader.ReadList(Objects, Header.ObjectCount, 0, version == 14 ? maxObjects : 0)
                     != ReadStatus::Broken;
        } else {
            FObjectsRead = 100;
        }
    } else {
        // Unknown version or no whole header: an empty map with scale 100.
        Header = TZybMapHeader{};
        Header.Scale = 100.0;
    }
    Header.ObjectCount = qint32(Objects.size());
    // On failure the extent still covers the objects kept, but the check and the after-load hooks
    // are left out.
    if (!ok) {
        ComputeExtent();
        return false;
    }

    DoProgress();
    if (check)
        CheckObjects();
    // The extent is computed after the check, so deleted objects do not widen it.
    ComputeExtent();
    restoreIndex();
    if (Hooks.ShowLoadedMap)
        Hooks.ShowLoadedMap();
    if (OnAfterLoad)
        OnAfterLoad();
    if (Hooks.LoadFinished)
        Hooks.LoadFinished();
    return true;
}

void TZybMapData::ComputeExtentOf(const TZybMapList& list)
{
    // An empty list gives an extent of all zeros.
    MapMinX = MapMinY = MapMaxX = MapMaxY = 0;
    if (list.empty())
        return;
    // The extent is seeded from the first object, so it does not have to include the origin.
    // Frame[0] is taken as the minimum corner and Frame[2] as the maximum.
    MapMinX = MapMaxX = list[0].Frame[0].X;
    MapMinY = MapMaxY = list[0].Frame[0].Y;
    for (const auto& o : list) {
        MapMinX = std::min<double>(MapMinX, o.Frame[0].X);
        MapMinY = std::min<double>(MapMinY, o.Frame[0].Y);
        MapMaxX = std::max<double>(MapMaxX, o.Frame[2].X);
        MapMaxY = std::max<double>(MapMaxY, o.Frame[2].Y);
    }
}

void TZybMapData::GetAddress(const TZYBMapObjectMem& object, TAdres& address) const
{
    address = AddressOf(object, Towns, Streets);
}

bool TZybMapData::DeleteObject(int index)
{
    // An out-of-range index is refused instead of touched.
    if (index < 0 || size_t(index) >= Objects.size())
        return false;
    if (FLockOption && Objects[size_t(index)].Locked)
        return false;
    DeleteObjectAt(Objects, index);
    // The header count follows the list after every deletion.
    Header.ObjectCount = qint32(Objects.size());
    return true;
}

bool TZybMapData::ObjectDrawable(const TZYBMapObjectMem& o)
{
    // Any NaN or infinite value in the centre, pen width, height or frame makes the object
    // undrawable.
    if (!finite(o.CenterX) || !finite(o.CenterY) || !finite(o.Pen.Width) || !finite(o.Height))
        return false;
    for (const auto& p : o.Frame)
        if (!finite(p))
            return false;
    if (IsPointKind(o.Kind)) {
        // A positive Size needs a points block holding at least that many points.
        if (o.Size < 0 || (o.Size > 0 && (!o.Points || o.Points->size() < size_t(o.Size))))
            return false;
        if (o.Points)
            for (const auto& p : *o.Points)
                if (!finite(p))
                    return false;
        return true;
    }
    switch (o.Kind) {
    case cText:
        return o.Text && finite(o.Text->X) && finite(o.Text->Y) && finite(o.Text->FontSize);
    case cZametka:
        return o.Note && finite(o.Note->X) && finite(o.Note->Y);
    case cBitmap: {
        if (!o.Raster)
            return false;
        for (const auto& p : o.Raster->Corners)
            if (!finite(p))
                return false;
        // The image is fully decoded from memory: canRead checks that the format is known, and
        // read checks that the bytes really decode.
        QBuffer buffer;
        buffer.setData(o.Raster->Image);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return reader.canRead() && !reader.read().isNull();
    }
    // A group is drawable only when every child is, checked recursively; a positive Size with no
    // child list fails.
    case cGroup:
        if (o.Size > 0 && !o.Children)
            return false;
        if (o.Children)
            for (const auto& child : *o.Children)
                if (!ObjectDrawable(child))
                    return false;
        return true;
    default:
        return true;
    }
}

namespace {

// errors.log in the current directory, opened without following a planted link.
std::unique_ptr<QFile> openReport()
{
    const QByteArray path = QFile::encodeName(QDir::current().filePath(QStringLiteral("errors.log")));
    // O_TRUNC replaces the report of any earlier run. When the file cannot be opened, the check
    // runs without a report.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    // If QFile cannot adopt the descriptor, it is closed here; on success AutoCloseHandle leaves
    // the closing to QFile.
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

} // namespace

void TZybMapData::CheckObjects()
{
    const std::unique_ptr<QFile> report = openReport();
    // A scratch image is passed to the draw hook for each test; ObjectDrawable does not use it.
    QImage scratch(500, 500, QImage::Format_RGB32);
    const QLocale locale;
    size_t i = 0;
    // i advances only past kept objects or refused deletions; a successful deletion moves the next
    // object into place i.
    while (i < Objects.size()) {
        const TZYBMapObjectMem& o = Objects[i];
        const bool drawn = Hooks.DrawForCheck ? Hooks.DrawForCheck(o, scratch) : ObjectDrawable(o);
        if (drawn) {
            ++i;
            continue;
        }
        QStringList lines;
        // The logged position is the object's index in the list at that moment, which already
        // reflects earlier deletions.
        lines << QStringLiteral("ДАТА КОРРЕКЦИИ:") + platform::dateText(QDate::currentDate(), locale)
                     + QLatin1Char(' ') + locale.toString(QTime::currentTime(), QLocale::ShortFormat)
              << QStringLiteral("========================")
              << QStringLiteral("порядковый # объекта:") + QString::number(i)
              << QStringLiteral("ID объекта:") + QString::number(o.ID)
              << QStringLiteral("Размер информации о форме объекта:") + QString::number(o.Size)
              << QStringLiteral("Наличие адреса:") + (o.HasAddress ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        if (o.HasAddress) {
            TAdres a;
            GetAddress(o, a);
            lines << QStringLiteral("Town=") + quoted(a.Town) + QStringLiteral(" Street=") + quoted(a.Street)
                         + QStringLiteral(" House=") + quoted(a.House)
                  << QStringLiteral("Street1=") + quoted(a.Street1) + QStringLiteral(" House1=") + quoted(a.House1);
        }
        lines << QStringLiteral("Тип объекта:") + ObjectKindName(o.Kind);
        if (IsPointKind(o.Kind)) {
            lines << QStringLiteral("-> Координаты объекта <-");
            if (o.Points)
                for (const auto& p : *o.Points)
                    lines << QStringLiteral("X=") + locale.toString(double(p.X), 'f', 12) + QStringLiteral(" Y=")
                                 + locale.toString(double(p.Y), 'f', 12);
        }
        lines << QStringLiteral("------------------------------") << QString() << QString();
        // Each bad object is written as one UTF-8 block, and only when the report file opened.
        if (report)
            report->write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // During LoadFromStream the lock option is off, so the default DeleteObject is not refused
        // for locked objects.
        const bool deleted = Hooks.DeleteObject ? Hooks.DeleteObject(int(i)) : DeleteObject(int(i));
        // A refused deletion leaves the object where it is: go past it.
        if (!deleted)
            ++i;
    }
}

/*
 * Serializes map content into the little-endian binary map stream, with one layout per version.
 * WriteMapStream writes the header, the street and town dictionaries, then each object through
 * AppendMapObject. That writes the fixed record, an optional address block, an optional extra
 * block and a shape that depends on the kind, recursing into group children. The version decides
 * which fields appear and how wide they are. The public Put and Patch helpers let tests assemble
 * or damage streams by hand.
 */
#include "tests/support/MapStreamWriter.h"

#include "platform/Cp1251.h"

#include <bit>
#include <cmath>

void PutI32(QByteArray& out, qint32 v)
{
    const quint32 u = quint32(v);
    for (int i = 0; i < 4; ++i)
        out.append(char((u >> (8 * i)) & 0xFF));
}

void PutI16(QByteArray& out, qint16 v)
{
    const quint16 u = quint16(v);
    out.append(char(u & 0xFF));
    out.append(char(u >> 8));
}

void PutF32(QByteArray& out, float v) { PutI32(out, std::bit_cast<qint32>(v)); }

// Low word first, then high, giving the full eight-byte little-endian double.
void PutF64(QByteArray& out, double v)
{
    const quint64 u = std::bit_cast<quint64>(v);
    PutI32(out, qint32(quint32(u)));
    PutI32(out, qint32(quint32(u >> 32)));
}

// Converted text longer than capacity is cut, so the field always takes 1 + capacity bytes: a
// 5-byte name at capacity 40 is 1 + 5 + 35 = 41 bytes.
void PutShortString(QByteArray& out, const QString& text, int capacity)
{
    const QByteArray b = platform::toCp1251(text).left(capacity);
    out.append(char(b.size()));
    out.append(b);
    out.append(QByteArray(capacity - b.size(), '\0'));
}

void PatchI32(QByteArray& data, qsizetype offset, qint32 v)
{
    QByteArray b;
    PutI32(b, v);
    data.replace(offset, 4, b);
}

namespace {

// Copies the stored characters without code page conversion and clamps the length to the field: a
// house of 9 characters in a 6-character field keeps its first 6.
void putHouse(QByteArray& out, const TZybShortString<12>& s, int capacity)
{
    const int n = std::min<int>(s.Length, capacity);
    out.append(char(n));
    out.append(s.Chars.data(), n);
    out.append(QByteArray(capacity - n, '\0'));
}

void putPen(QByteArray& out, const TZYBMapPen& pen, bool floatWidth)
{
    PutI32(out, pen.Color);
    out.append(char(pen.Style));
    // From version 13 the width is a float; earlier it is rounded to an integer, so 1.5 is written
    // as 2.
    if (floatWidth)
        PutF32(out, pen.Width);
    else
        PutI32(out, qint32(std::lround(pen.Width)));
    PutI32(out, pen.Flags);
}

void putBrush(QByteArray& out, const TZYBMapBrush& brush)
{
    PutI32(out, brush.Color);
    out.append(char(brush.Style));
}

void putFrame(QByteArray& out, const TZYBMapObjectMem& o)
{
    for (const auto& p : o.Frame) {
        PutF32(out, p.X);
        PutF32(out, p.Y);
    }
}

// Groups give their child count, texts and notes the length of their converted text plus 22 or 75,
// and point kinds their point count. Otherwise, or when the payload pointer is null, the stored
// Size is used. A 10-byte text gives 32.
qint32 sizeOf(const TZYBMapObjectMem& o, int v)
{
    if (o.Kind == cGroup && o.Children)
        return qint32(o.Children->size());
    if (o.Kind == cText && o.Text)
        return qint32(platform::toCp1251(o.Text->Text).size() + 22);
    if (o.Kind == cZametka && o.Note)
        return qint32(platform::toCp1251(o.Note->Text).size() + 75);
    if (IsPointKind(o.Kind) && o.Points)
        return qint32(o.Points->size());
    (void)v;
    return o.Size;
}

void putRecord(QByteArray& out, const TZYBMapObjectMem& o, int v)
{
    const qint32 size = sizeOf(o, v);
    // Up to version 3 the frame follows the ID. Versions 4 to 7 add two reserve fields and put the
    // centre after the frame. From 8 the frame is gone; Height comes in at 11, Alpha at 12 and a
    // float pen width at 13.
    if (v <= 3) {
        PutI32(out, o.ID);
        putFrame(out, o);
        PutI32(out, o.Plane);
        PutI32(out, o.TypeCode);
        out.append(char(o.Locked));
        out.append(char(o.Kind));
        PutI32(out, size);
        putPen(out, o.Pen, false);
        putBrush(out, o.Brush);
        out.append(char(o.HasAddress));
        out.append(char(o.HasExtra));
        return;
    }
    PutI32(out, o.ID);
    PutI32(out, o.Reserve1);
    out.append(char(o.Reserve2));
    if (v <= 7) {
        putFrame(out, o);
        PutF32(out, o.CenterX);
        PutF32(out, o.CenterY);
        PutI32(out, o.Plane);
        PutI32(out, o.TypeCode);
        out.append(char(o.Locked));
        out.append(char(o.Kind));
        PutI32(out, size);
        putPen(out, o.Pen, false);
        putBrush(out, o.Brush);
        out.append(char(o.HasAddress));
        out.append(char(o.HasExtra));
        return;
    }
    PutF32(out, o.CenterX);
    PutF32(out, o.CenterY);
    PutI32(out, o.Plane);
    PutI32(out, o.TypeCode);
    out.append(char(o.Locked));
    out.append(char(o.Kind));
    PutI32(out, size);
    if (v >= 12)
        out.append(char(o.Alpha));
    putPen(out, o.Pen, v >= 13);
    putBrush(out, o.Brush);
    out.append(char(o.HasAddress));
    out.append(char(o.HasExtra));
    if (v >= 11)
        PutF32(out, o.Height);
}

// House fields take 4 characters before version 4, 6 from version 4 and 12 from version 14; a
// second street and house appear from 7 and a town from 9.
void putAddress(QByteArray& out, const TZybMapAddress& a, int v)
{
    if (v >= 14) {
        PutI16(out, a.TownId);
        PutI16(out, a.StreetId);
        putHouse(out, a.House, 12);
        PutI16(out, a.Street1Id);
        putHouse(out, a.House1, 12);
    } else if (v >= 9) {
        PutI16(out, a.TownId);
        PutI16(out, a.StreetId);
        putHouse(out, a.House, 6);
        PutI16(out, a.Street1Id);
        putHouse(out, a.House1, 6);
    } else if (v >= 7) {
        PutI16(out, a.StreetId);
        putHouse(out, a.House, 6);
        PutI16(out, a.Street1Id);
        putHouse(out, a.House1, 6);
    } else if (v >= 4) {
        PutI16(out, a.StreetId);
        putHouse(out, a.House, 6);
    } else {
        PutI16(out, a.StreetId);
        putHouse(out, a.House, 4);
    }
}

void putShape(QByteArray& out, const TZYBMapObjectMem& o, int v)
{
    if (o.Kind == cText && o.Text) {
        const TZYBMapText& t = *o.Text;
        PutF32(out, t.X);
        PutF32(out, t.Y);
        if (v <= 7) {
            // Up to version 5 the angle is divided by ten with integer division, so 455 is written
            // as 45.
            PutI32(out, v <= 5 ? t.Angle / 10 : t.Angle);
            out.append(char(t.FontChoice));
            PutI32(out, qint32(std::lround(t.FontSize)));
            PutShortString(out, t.Text, 70);
            return;
        }
        // From version 8 the text is a 32-bit length, the bytes and a trailing zero that the
        // length does not count, instead of a fixed 70-character field.
        const QByteArray b = platform::toCp1251(t.Text);
        PutI32(out, t.Angle);
        out.append(char(t.FontChoice));
        PutF32(out, t.FontSize);
        PutI32(out, qint32(b.size()));
        out.append(b);
        out.append('\0');
        return;
    }
    if (o.Kind == cZametka && o.Note) {
        const TZYBMapZametka& z = *o.Note;
        PutF32(out, z.X);
        PutF32(out, z.Y);
        // Up to version 4 the icon name goes out as a number, then a zero word and a 255-character
        // text. Versions 5 to 7 write library and icon names, 8 zero bytes and a 251-character
        // text. From 8 the text is length-prefixed.
        if (v <= 4) {
            PutI32(out, z.IconName.toInt());
            PutI32(out, 0);
            PutShortString(out, z.Text, 255);
            return;
        }
        PutShortString(out, z.LibName, 30);
        PutShortString(out, z.IconName, 30);
        if (v <= 7) {
            out.append(QByteArray(8, '\0'));
            PutShortString(out, z.Text, 251);
            return;
        }
        const QByteArray b = platform::toCp1251(z.Text);
        PutI32(out, qint32(b.size()));
        out.append(b);
        out.append('\0');
        return;
    }
    // Versions 1 to 3 define no nesting and versions before 12 no raster
    // layout: such records go out without a shape.
    if (o.Kind == cGroup) {
        // Each child follows in full, with its own address, extra block and shape, right after the
        // group's record.
        if (o.Children && v >= 4)
            for (const auto& child : *o.Children)
                AppendMapObject(out, child, v);
        return;
    }
    if (o.Kind == cBitmap && o.Raster && v >= 12) {
        const TZybMapRaster& r = *o.Raster;
        for (const auto& p : r.Corners) {
            PutF32(out, p.X);
            PutF32(out, p.Y);
        }
        out.append(char(r.Format));
        if (v >= 13) {
            out.append(char(r.Transparent));
            PutI32(out, r.TransparentColor);
        }
        PutI32(out, qint32(r.Image.size()));
        out.append(r.Image);
        return;
    }
    if (IsPointKind(o.Kind) && o.Points)
        for (const auto& p : *o.Points) {
            PutF32(out, p.X);
            PutF32(out, p.Y);
        }
}

} // namespace

// Up to version 9 a zero float sits where later versions put the double Scale, and only version 9
// itself carries the town count and next town id. From version 10 these are always written,
// followed by one reserved byte.
QByteArray WriteMapHeader(const TZybMapHeader& h, int version, qint32 objectCount, qint32 streetCount,
                          qint32 townCount)
{
    QByteArray out;
    PutShortString(out, h.Label, 40);
    PutI32(out, version);
    PutShortString(out, h.NameMap, 255);
    PutShortString(out, h.CreatedBy, 255);
    PutI32(out, h.Reserved557);
    out.append(char(h.Reserved561));
    PutI32(out, h.Mashtab);
    PutF64(out, h.Date);
    PutI32(out, objectCount);
    PutI32(out, h.NextObjectId);
    if (version <= 9) {
        PutF32(out, 0);
        PutF32(out, h.XWind);
        PutF32(out, h.YWind);
        PutI32(out, streetCount);
        PutI32(out, h.NextStreetId);
        if (version == 9) {
            PutI32(out, townCount);
            PutI32(out, h.NextTownId);
        }
        return out;
    }
    PutF64(out, h.Scale);
    PutF32(out, h.XWind);
    PutF32(out, h.YWind);
    PutI32(out, streetCount);
    PutI32(out, h.NextStreetId);
    PutI32(out, townCount);
    PutI32(out, h.NextTownId);
    out.append(char(h.Reserved614));
    return out;
}

void AppendMapObject(QByteArray& out, const TZYBMapObjectMem& o, int v)
{
    putRecord(out, o, v);
    // The block is written only when the flag is exactly 1; a null address or extra then writes
    // default or zero bytes, so the stream still holds what the flag announces.
    if (o.HasAddress == 1)
        putAddress(out, o.Address ? *o.Address : TZybMapAddress{}, v);
    if (o.HasExtra == 1) {
        if (o.Extra)
            out.append(reinterpret_cast<const char*>(o.Extra->data()), ZybExtraSize);
        else
            out.append(QByteArray(ZybExtraSize, '\0'));
    }
    putShape(out, o, v);
}

QByteArray WriteMapStream(const TZybMapContent& map, int version)
{
    // Below version 9 the town count passed on is 0 and no town entries follow; each dictionary
    // entry is a 16-bit id and a 40-character short string, 43 bytes.
    const bool towns = version >= 9;
    QByteArray out = WriteMapHeader(map.Header, version, qint32(map.Objects.size()), qint32(map.Streets.size()),
                                    towns ? qint32(map.Towns.size()) : 0);
    for (const auto& e : map.Streets) {
        PutI16(out, e.Id);
        PutShortString(out, e.Name, 40);
    }
    if (towns)
        for (const auto& e : map.Towns) {
            PutI16(out, e.Id);
            PutShortString(out, e.Name, 40);
        }
    for (const auto& o : map.Objects)
        AppendMapObject(out, o, version);
    return out;
}

/*
 * Changes one map object record in place: it reads and writes the point list, text, note and
 * raster blocks, keeps the record's Size in step with each block it writes, and applies the move,
 * resize and rotate instruments. Move and resize both go through transformRecord, which passes
 * each point to forEachPoint, recurses into group children, and then updates the local centre and
 * the frame. Rotation has its own walk because a text also needs a new angle. Rasters get their
 * format from the file name or the first bytes, are checked by decoding, and take their corners
 * from the size that bmpSize or jpegSize reads.
 */
#include "map/ObjectEdit.h"

#include "map/ByteReader.h"
#include "map/MapRound.h"
#include "platform/Cp1251.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

// The point setters need both a point kind and a record that is not locked under the option; the
// getter checks only the kind.
bool pointsEditable(const TZYBMapObjectMem& o, bool lockOption)
{
    return IsPointKind(o.Kind) && !LockedForEdit(o, lockOption);
}

// Names of a note hold at most 30 bytes of code page 1251.
QString cutName(const QString& name)
{
    // Cutting the encoded bytes, not the QString, bounds the stored length. Code page 1251 is one
    // byte per character, so this is also 30 characters.
    return platform::fromCp1251(platform::toCp1251(name).left(30));
}

// Hands f each stored position of the record's own block by reference and writes the result back.
// Text and note positions are separate X/Y fields, so they are copied into a temporary point and
// stored again after f. Groups have no block of their own, and a missing block is skipped.
template <class F>
void forEachPoint(TZYBMapObjectMem& o, const F& f)
{
    switch (o.Kind) {
    case cText:
        if (o.Text) {
            TZybMapPoint p{o.Text->X, o.Text->Y};
            f(p);
            o.Text->X = p.X;
            o.Text->Y = p.Y;
        }
        return;
    case cZametka:
        if (o.Note) {
            TZybMapPoint p{o.Note->X, o.Note->Y};
            f(p);
            o.Note->X = p.X;
            o.Note->Y = p.Y;
        }
        return;
    case cBitmap:
        if (o.Raster)
            for (TZybMapPoint& p : o.Raster->Corners)
                f(p);
        return;
    case cGroup:
        return;
    default:
        if (o.Points)
            for (TZybMapPoint& p : *o.Points)
                f(p);
        return;
    }
}

// Applies f to every point of the record (groups: of every child, recursively),
// then to its local centre and frame corners.
template <class F>
void transformRecord(TZYBMapObjectMem& o, const F& f)
{
    // Children are done first; the group's own centre and frame follow at the end, like any other
    // record.
    if (o.Kind == cGroup && o.Children)
        for (TZYBMapObjectMem& child : *o.Children)
            transformRecord(child, f);
    forEachPoint(o, f);
    TZybMapPoint centre{o.CenterX, o.CenterY};
    f(centre);
    o.CenterX = centre.X;
    o.CenterY = centre.Y;
    for (TZybMapPoint& p : o.Frame)
        f(p);
}

// Unlike transformRecord, this leaves the frame unturned. A text's second frame corner is turned
// only on a local copy, to measure the new angle.
bool rotateRecord(TZYBMapObjectMem& o, float A, TZybMapPoint c)
{
    const auto turn = [&](TZybMapPoint& p) { p = RotatePoint(p, c, A); };
    switch (o.Kind) {
    case cText: {
        // A turn under 0.1 in magnitude returns before the centre moves, so the whole record stays
        // as it was.
        if (!o.Text || std::abs(A) < 0.1f)
            return false;
        TZybMapPoint p{o.Text->X, o.Text->Y};
        TZybMapPoint corner = o.Frame[1];
        turn(p);
        turn(corner);
        o.Text->X = p.X;
        o.Text->Y = p.Y;
        // Stores ten times the angle of the vector from the turned text point to the turned
        // corner, rounded by MapRound.
        o.Text->Angle = MapRound(double(VectorAngle(p, corner)) * 10);
        break;
    }
    case cGroup:
        // The children's own results are ignored, so a group always reports true, even when it has
        // no children.
        if (o.Children)
            for (TZYBMapObjectMem& child : *o.Children)
                rotateRecord(child, A, c);
        break;
    default:
        forEachPoint(o, turn);
        break;
    }
    TZybMapPoint centre{o.CenterX, o.CenterY};
    turn(centre);
    o.CenterX = centre.X;
    o.CenterY = centre.Y;
    return true;
}

// The BMP's size in millimetres at its own resolution, read from the headers.
bool bmpSize(const QByteArray& image, double& width, double& height)
{
    // The file header and the info header together take 54 bytes. Offsets 18 and 22 hold the width
    // and height, and 38 and 42 the horizontal and vertical pixels per metre.
    constexpr qsizetype headers = 54;
    if (image.size() < headers || image[0] != 'B' || image[1] != 'M')
        return false;
    const auto* b = reinterpret_cast<const uint8_t*>(image.constData());
    const qint32 w = zybI32(b + 18);
    // The height is negative for a top-down bitmap, so its magnitude is used. Widening to 64 bits
    // first keeps the absolute value of the lowest 32-bit value from overflowing.
    const qint64 h = std::abs(qint64(zybI32(b + 22)));
    if (w <= 0 || h == 0)
        return false;
    // For example, 3780 pixels per metre gives 3.78 per millimetre, so a width of 378 pixels
    // becomes 100 mm.
    const auto perMillimetre = [](qint32 perMetre) { return perMetre > 0 ? perMetre / 1000.0 : 1.0; };
    width = w / perMillimetre(zybI32(b + 38));
    height = double(h) / perMillimetre(zybI32(b + 42));
    return true;
}

bool jpegSize(const QByteArray& image, double& width, double& height)
{
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // size() comes from the header without decoding the pixels; canRead rejects bytes that are not
    // JPEG at all.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return false;
    width = size.width();
    height = size.height();
    return true;
}

} // namespace

// ---- Points ------------------------------------------------------------------------------

bool GetObjectPoint(const TZYBMapObjectMem& o, int index, float& X, float& Y)
{
    if (!IsPointKind(o.Kind) || !o.Points || index < 0 || size_t(index) >= o.Points->size())
        return false;
    X = (*o.Points)[size_t(index)].X;
    Y = (*o.Points)[size_t(index)].Y;
    return true;
}

void SetObjectPoint(TZYBMapObjectMem& o, int index, float X, float Y, bool lockOption)
{
    if (!pointsEditable(o, lockOption))
        return;
    if (!o.Points) {
        // With no block, the first point starts one whatever the index, even a negative one.
        o.Points = std::make_shared<TZybPoints>(TZybPoints{{X, Y}});
    } else if (index >= 0 && size_t(index) >= o.Points->size()) {
        o.Points->push_back({X, Y});
    } else if (index >= 0) {
        (*o.Points)[size_t(index)] = {X, Y};
    } else {
        // With a block, a negative index changes nothing, and Size is left alone.
        return;
    }
    o.Size = qint32(o.Points->size());
}

void InsertObjectPoint(TZYBMapObjectMem& o, int index, float X, float Y, bool lockOption)
{
    if (!pointsEditable(o, lockOption))
        return;
    if (!o.Points)
        o.Points = std::make_shared<TZybPoints>();
    TZybPoints& p = *o.Points;
    // Clamping to 0..size lets any int through: for a block of 4 points, -3 inserts at 0 and 10
    // appends at 4.
    const size_t at = size_t(std::clamp<qint64>(index, 0, qint64(p.size())));
    p.insert(p.begin() + qptrdiff(at), TZybMapPoint{X, Y});
    o.Size = qint32(p.size());
}

void DeleteObjectPoint(TZYBMapObjectMem& o, int index, bool lockOption)
{
    if (!pointsEditable(o, lockOption) || !o.Points || index < 0 || size_t(index) >= o.Points->size())
        return;
    o.Points->erase(o.Points->begin() + index);
    o.Size = qint32(o.Points->size());
    // Size has already dropped to 0; releasing the block makes it read as having none.
    if (o.Points->empty())
        o.Points.reset();
}

// ---- Text and note -------------------------------------------------------------------------

qint32 TextBlockSize(const QString& text)
{
    return qint32(platform::toCp1251(text).size() + 22);
}

qint32 NoteBlockSize(const QString& text)
{
    return qint32(platform::toCp1251(text).size() + 75);
}

bool GetObjectText(const TZYBMapObjectMem& o, TZYBMapText& text)
{
    if (o.Kind != cText || !o.Text)
        return false;
    text = *o.Text;
    return true;
}

void SetObjectText(TZYBMapObjectMem& o, const TZYBMapText& text, bool lockOption)
{
    if (o.Kind != cText || LockedForEdit(o, lockOption))
        return;
    // An existing block is overwritten in place, so every record that shares it sees the new text.
    if (!o.Text)
        o.Text = std::make_shared<TZYBMapText>();
    *o.Text = text;
    o.Size = TextBlockSize(text.Text);
}

bool GetObjectZametka(const TZYBMapObjectMem& o, TZYBMapZametka& note)
{
    if (o.Kind != cZametka || !o.Note)
        return false;
    note = *o.Note;
    return true;
}

void SetObjectZametka(TZYBMapObjectMem& o, const TZYBMapZametka& note, bool lockOption)
{
    if (o.Kind != cZametka || LockedForEdit(o, lockOption))
        return;
    if (!o.Note)
        o.Note = std::make_shared<TZYBMapZametka>();
    *o.Note = note;
    // Cut after the copy, so the caller's note keeps its full names.
    o.Note->LibName = cutName(note.LibName);
    o.Note->IconName = cutName(note.IconName);
    o.Size = NoteBlockSize(note.Text);
}

// ---- Rasters -------------------------------------------------------------------------------

bool GetObjectRaster(const TZYBMapObjectMem& o, TZybMapRaster& raster)
{
    // Any record that has a raster block answers, whatever its kind.
    if (!o.Raster)
        return false;
    raster = *o.Raster;
    return true;
}

void SetObjectRaster(TZYBMapObjectMem& o, const TZybMapRaster& raster, bool lockOption)
{
    if (o.Kind != cBitmap || LockedForEdit(o, lockOption))
        return;
    if (!o.Raster)
        o.Raster = std::make_shared<TZybMapRaster>();
    *o.Raster = raster;
    o.Size = 42;
}

bool FitRasterToImage(TZybMapRaster& raster)
{
    double width = 0, height = 0;
    // Format 0 is BMP and 1 is JPEG; any other format has no size and fails here.
    const bool sized = raster.Format == 0   ? bmpSize(raster.Image, width, height)
                       : raster.Format == 1 ? jpegSize(raster.Image, width, height)
                                            : false;
    if (!sized)
        return false;
    const TZybMapPoint p1 = raster.Corners[0];
    // P1 stays fixed, and P3 is P1 plus the size, rounded by MapRoundValue. For example, P1 (10,
    // 20) with a 100 by 50 image gives the corners (10, 20), (110, 20), (110, 70), (10, 70).
    const TZybMapPoint p3{float(MapRoundValue(p1.X + width)), float(MapRoundValue(p1.Y + height))};
    raster.Corners = {p1, TZybMapPoint{p3.X, p1.Y}, p3, TZybMapPoint{p1.X, p3.Y}};
    return true;
}

bool RasterFromFileBytes(const QString& fileName, const QByteArray& bytes, float X, float Y, TZybMapRaster& raster)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    // 2 marks an unknown format. An extension that is present decides before the bytes are looked
    // at.
    quint8 format = 2;
    if (extension == QLatin1String("BMP"))
        format = 0;
    else if (extension == QLatin1String("JPG") || extension == QLatin1String("JPEG"))
        format = 1;
    // A name of another kind: the first bytes tell.
    else if (bytes.startsWith("BM"))
        format = 0;
    else if (bytes.startsWith("\xFF\xD8"))
        format = 1;
    if (format > 1)
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format == 0 ? "bmp" : "jpeg");
    // The whole image is decoded once only to prove that the bytes are valid; the decoded pixels
    // are discarded.
    if (!reader.canRead() || reader.read().isNull())
        return false;
    // Built in a local, so `raster` is untouched when decoding or sizing fails.
    TZybMapRaster r;
    r.Format = format;
    r.Transparent = 0;
    r.TransparentColor = 0xFFFFFF;
    r.Image = bytes;
    r.Corners[0] = {X, Y};
    if (!FitRasterToImage(r))
        return false;
    raster = std::move(r);
    return true;
}

// ---- Geometry ------------------------------------------------------------------------------

void MoveObjectBy(TZYBMapObjectMem& o, float DX, float DY)
{
    transformRecord(o, [DX, DY](TZybMapPoint& p) {
        p.X += DX;
        p.Y += DY;
    });
}

bool RotateObjectBy(TZYBMapObjectMem& o, float A, float CX, float CY)
{
    return rotateRecord(o, A, {CX, CY});
}

TZybMapPoint FrameHandlePoint(const TZybFrameCorners& frame, int handle)
{
    // Any int is folded into 0..7, negative ones included: -1 becomes 7, and 11 becomes 3. Handle
    // 3 is the middle of frame[1] and frame[2].
    const int h = ((handle % 8) + 8) % 8;
    const TZybMapPoint a = frame[size_t(h / 2)];
    if (h % 2 == 0)
        return a;
    const TZybMapPoint b = frame[size_t((h / 2 + 1) % 4)];
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

void ResizeObjectTo(const TZybFrameCorners& frame, TZYBMapObjectMem& o, bool keepRatio, int handle,
                    TZybMapPoint pointer)
{
    if (handle < 0 || handle > 7)
        return;
    // Adding 4 to a handle gives the one across the frame, so the anchor stays fixed while the
    // dragged handle follows the pointer.
    const TZybMapPoint anchor = FrameHandlePoint(frame, handle + 4);
    const TZybMapPoint dragged = FrameHandlePoint(frame, handle);
    const bool corner = handle % 2 == 0;
    const bool moveX = corner || handle == 3 || handle == 7;
    const bool moveY = corner || handle == 1 || handle == 5;
    // The absolute value means a pointer dragged past the anchor scales the record without
    // mirroring it. For example, anchor x 0, handle x 10 and pointer x 20 give a factor of 2.
    const auto factor = [](double anchorValue, double pointerValue, double draggedValue) {
        const double d = std::abs(anchorValue - draggedValue);
        return std::abs(anchorValue - pointerValue) / (d == 0 ? 1.0 : d);
    };
    double fx = factor(anchor.X, pointer.X, dragged.X);
    double fy = factor(anchor.Y, pointer.Y, dragged.Y);
    // An edge handle moves one axis: the ratio has nothing to keep there.
    if (keepRatio && corner)
        fx = fy = std::min(fx, fy);
    transformRecord(o, [&](TZybMapPoint& p) {
        if (moveX)
            p.X = float(anchor.X + (double(p.X) - anchor.X) * fx);
        if (moveY)
            p.Y = float(anchor.Y + (double(p.Y) - anchor.Y) * fy);
    });
}

void ReinitObjectCentre(TZYBMapObjectMem& o)
{
    if (o.Kind == cText || o.Kind == cZametka) {
        o.CenterX = o.Frame[0].X;
        o.CenterY = o.Frame[0].Y;
        return;
    }
    // The centre is Frame[0] plus half of the distance to Frame[2] on each axis: (10, 20) and (30,
    // 60) give (20, 40).
    o.CenterX = o.Frame[0].X + std::abs(o.Frame[0].X - o.Frame[2].X) / 2;
    o.CenterY = o.Frame[0].Y + std::abs(o.Frame[0].Y - o.Frame[2].Y) / 2;
}

#include "directory/mapmarks/MapLogos.h"

#include "directory/Base.h"
#include "directory/DataModule.h"
#include "map/control/Geovant.h"
#include "platform/TextUtil.h"

#include <QBuffer>
#include <QImage>
#include <QSet>

namespace {

using platform::DbDataset;

constexpr TColor LogoKeyColour = 0xFF00FF; // magenta, the same in 0x00BBGGRR
constexpr int PicturePlane = 49;
constexpr int CalloutPlane = 48; // also the plane of the permanent notes
constexpr int NoteCalloutPlane = 47;
constexpr int ResultLogoPlane = 56;

int intField(const DbDataset& set, int row, const char* name)
{
    return set.row(row).field(QLatin1String(name)).asInt();
}

double realField(const DbDataset& set, int row, const char* name)
{
    return set.row(row).field(QLatin1String(name)).asReal();
}

// A logo picture of the map is a BMP (format 0); a picture stored in another
// format the image readers know is turned into one.
QByteArray logoBitmap(const QByteArray& stored)
{
    if (stored.startsWith("BM"))
        return stored;
    const QImage image = QImage::fromData(stored);
    if (image.isNull())
        return stored;
    QByteArray bmp;
    QBuffer out(&bmp);
    out.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&out, "BMP");
    return bmp;
}

// A new black object of the callout in the buffer: pen width 0, opaque.
void appendCalloutPart(TGeovant& map, quint8 kind, int plane, int typeCode)
{
    map.AppendObject();
    map.Buffer.Kind = kind;
    map.Buffer.Plane = plane;
    map.Buffer.TypeCode = typeCode;
    map.Buffer.Pen.Color = 0;
    map.Buffer.Pen.Width = 0;
    map.Buffer.Brush = {0, 0};
    map.Buffer.Alpha = 255;
}

// A callout: a line from the anchor to the other point and a dot of one unit
// at the anchor.
void addCallout(TGeovant& map, float anchorX, float anchorY, float otherX, float otherY, int plane, int typeCode)
{
    appendCalloutPart(map, cLine, plane, typeCode);
    map.SetBufferPoint(0, anchorX, anchorY);
    map.SetBufferPoint(1, otherX, otherY);
    map.PostObject();

    appendCalloutPart(map, cEllipse, plane, typeCode);
    map.SetBufferPoint(0, anchorX - 0.5f, anchorY - 0.5f);
    map.SetBufferPoint(1, anchorX + 0.5f, anchorY - 0.5f);
    map.SetBufferPoint(2, anchorX + 0.5f, anchorY + 0.5f);
    map.SetBufferPoint(3, anchorX - 0.5f, anchorY + 0.5f);
    map.PostObject();
}

// A note of the program's library; returns the index it is posted at.
int addNote(TGeovant& map, double X, double Y, const QString& icon, const QString& text, int plane, int typeCode)
{
    map.AppendObject();
    // The kind first: the note block is kept for notes only.
    map.Buffer.Kind = cZametka;
    map.Buffer.Plane = plane;
    map.Buffer.TypeCode = typeCode;
    TZYBMapZametka note;
    note.X = float(X);
    note.Y = float(Y);
    note.LibName = QString::fromLatin1(MarksLibrary);
    note.IconName = icon.left(30);
    note.Text = text;
    map.SetObjectZametka(map.Buffer, note);
    const int index = map.GetObjectCount();
    map.PostObject();
    return index;
}

} // namespace

void LoadFixedLogos(TDataModule1& dm, TBase& base, TGeovant& map)
{
    DbDataset& q = dm.QAdr;
    q.open(QStringLiteral("Select * From logo_kord"));
    // Read first: each picture asks its own query.
    std::vector<TLogoPicturePlace> pictures;
    for (int r = 0; r < q.recordCount(); ++r)
        pictures.push_back({intField(q, r, "x1"), intField(q, r, "y1"), intField(q, r, "x2"), intField(q, r, "y2"),
                            intField(q, r, "x0"), intField(q, r, "y0"), intField(q, r, "x4"), intField(q, r, "y4"),
                            intField(q, r, "id_logo")});
    for (const TLogoPicturePlace& p : pictures)
        AddLogoPicture(dm, base, map, p);

    q.open(QStringLiteral("Select * From logo_p"));
    for (int r = 0; r < q.recordCount(); ++r)
        AddLogoNote(base, map, intField(q, r, "x1"), intField(q, r, "y1"), intField(q, r, "x0"), intField(q, r, "y0"),
                    intField(q, r, "icon"));

    q.open(QStringLiteral("Select * From logo_r"));
    base.LogoIds.clear();
    for (int r = 0; r < q.recordCount(); ++r)
        base.LogoIds += QString::number(intField(q, r, "icon")) + u';';
}

void AddLogoPicture(TDataModule1& dm, TBase& base, TGeovant& map, const TLogoPicturePlace& p)
{
    DbDataset& q = dm.QPhones;
    q.open(QStringLiteral("Select * from logo where id=") + QString::number(p.LogoId));
    if (q.isEmpty())
        return;
    const int idMain = q.field(QStringLiteral("id_main")).asInt();
    TZybMapRaster raster;
    const float x1 = float(p.X1), y1 = float(p.Y1), x2 = float(p.X2), y2 = float(p.Y2);
    raster.Corners = {TZybMapPoint{x1, y1}, TZybMapPoint{x2, y1}, TZybMapPoint{x2, y2}, TZybMapPoint{x1, y2}};
    raster.Format = 0;
    raster.Transparent = 1;
    raster.TransparentColor = LogoKeyColour;
    raster.Image = logoBitmap(BlobToStream(q.field(QStringLiteral("file"))).value_or(QByteArray()));

    map.AppendObject();
    map.Buffer.Kind = cBitmap;
    map.Buffer.Plane = PicturePlane;
    map.Buffer.TypeCode = LogoPictureType;
    map.SetRaster(raster);
    base.FixedLogos.emplace_back(TMapObjectIndex(map.GetObjectCount()), idMain);
    map.PostObject();
    addCallout(map, float(p.X0), float(p.Y0), float(p.X4), float(p.Y4), CalloutPlane, LogoPictureType);
}

void AddLogoNote(TBase& base, TGeovant& map, int X1, int Y1, int X0, int Y0, int icon)
{
    const QString id = QString::number(icon);
    const int index = addNote(map, X1, Y1, QStringLiteral("logo_") + id, id + u';', CalloutPlane, LogoNoteType);
    base.FixedLogos.emplace_back(TMapObjectIndex(index), icon);
    addCallout(map, float(X0), float(Y0), float(X1), float(Y1), NoteCalloutPlane, 0);
}

QString FilterLogoIds(const QString& ids, const QString& logoIds)
{
    if (logoIds.isEmpty())
        return {};
    // The ids of `logoIds` that stand between two ";" (the text after the
    // last is none), each of `ids` looked up among them rather than searched
    // for in the whole text: a list of a whole city has 50,000 ids.
    const QString all = u';' + logoIds;
    const QList<QStringView> listed = QStringView(all).split(u';');
    const QSet<QStringView> logos(listed.begin() + 1, listed.end() - 1);
    QString kept;
    const QList<QStringView> pieces = QStringView(ids).split(u';');
    // The last piece follows the last ";": it is no id.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        if (logos.contains(pieces[i])) {
            kept += pieces[i];
            kept += u';';
        }
    return kept;
}

void ShowResultLogos(TDataModule1& dm, TBase& base, TGeovant& map)
{
    if (base.Results.empty())
        return;
    QString ids;
    ids.reserve(static_cast<qsizetype>(base.Results.size()) * 7);
    for (const TResultPtr& r : base.Results)
        if (r) {
            ids += QString::number(r->Main->Id);
            ids += u';';
        }
    const QStringList kept = FilterLogoIds(ids, base.LogoIds).split(u';', Qt::SkipEmptyParts);
    DbDataset& q = dm.QAdr;
    for (const QString& text : kept) {
        const auto id = platform::parseInt32(text);
        if (!id)
            continue;
        q.open(QStringLiteral("Select * From logo_r where icon=") + QString::number(*id));
        for (int r = 0; r < q.recordCount(); ++r)
            AddResultLogo(base, map, *id, realField(q, r, "x1"), realField(q, r, "y1"));
    }
}

void AddResultLogo(TBase& base, TGeovant& map, int id, double X, double Y)
{
    const QString text = QString::number(id);
    const int index = addNote(map, X, Y, QStringLiteral("logo_") + text, text + u';', ResultLogoPlane, ResultLogoType);
    base.ResultLogos.emplace_back(TMapObjectIndex(index), id);
}

void ClearLogos(TBase& base, TGeovant& map)
{
    // Newest first, so that the indexes still to delete stay valid; the
    // plane lists are left to the next redraw.
    for (auto it = base.ResultLogos.rbegin(); it != base.ResultLogos.rend(); ++it)
        map.DeleteObject(it->first.Value, false);
    base.ResultLogos.clear();
}

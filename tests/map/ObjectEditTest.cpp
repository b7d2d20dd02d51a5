// Edits of one record: points, text and note blocks, rasters fitted to their
// images, and the moves, turns and resizes of the editing instruments.
#include "map/ObjectEdit.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TZYBMapObjectMem withPoints(quint8 kind, TZybPoints points)
{
    TZYBMapObjectMem o;
    o.Kind = kind;
    o.Size = qint32(points.size());
    if (!points.empty())
        o.Points = std::make_shared<TZybPoints>(std::move(points));
    return o;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A BMP of w x h pixels whose header gives these pixels per metre.
QByteArray bmp(int w, int h, qint32 xPerMetre, qint32 yPerMetre)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes = encoded(image, "BMP");
    // In the BMP layout a 14-byte file header comes before the info header, whose horizontal and
    // vertical pixels-per-metre fields sit at file offsets 38 and 42; each value is copied in host
    // byte order.
    std::memcpy(bytes.data() + 38, &xPerMetre, 4);
    std::memcpy(bytes.data() + 42, &yPerMetre, 4);
    return bytes;
}

// All four corners start on one point, so any extent the raster gets comes from the fit; the cases
// below expect corners 1 and 3 to keep this point's Y or X.
TZybMapRaster rasterAt(float x, float y, quint8 format, QByteArray image)
{
    TZybMapRaster r;
    r.Corners = {TZybMapPoint{x, y}, TZybMapPoint{x, y}, TZybMapPoint{x, y}, TZybMapPoint{x, y}};
    r.Format = format;
    r.Image = std::move(image);
    return r;
}

} // namespace

TEST(ObjectEdit, PointsOfAShape)
{
    // Trace: appending past the end gives (0,0) (10,0) (10,10) (5,5), setting index 1 puts (11,1)
    // there, and inserting at 1 shifts it right, giving the five points checked below.
    TZYBMapObjectMem o = withPoints(cLine, {{0, 0}, {10, 0}, {10, 10}});
    // The pointer is kept to show that the edits change the shared block rather than putting a new
    // one in its place.
    const auto shared = o.Points;
    SetObjectPoint(o, 7, 5, 5, false); // past the end: appended
    SetObjectPoint(o, 1, 11, 1, false);
    InsertObjectPoint(o, 1, 3, 3, false);
    EXPECT_EQ(*o.Points, (TZybPoints{{0, 0}, {3, 3}, {11, 1}, {10, 10}, {5, 5}}));
    EXPECT_EQ(o.Size, 5);
    EXPECT_EQ(o.Points, shared) << "edited in place, as the listed object shares the block";
    // Deleting index 0 leaves (3,3) (11,1) (10,10) (5,5); index 9 is out of range and changes
    // nothing, so index 3 reads (5,5) and index 4 fails.
    DeleteObjectPoint(o, 0, false);
    DeleteObjectPoint(o, 9, false); // no such point
    float x = 0, y = 0;
    ASSERT_TRUE(GetObjectPoint(o, 3, x, y));
    EXPECT_EQ(TZybMapPoint(x, y), (TZybMapPoint{5, 5}));
    EXPECT_FALSE(GetObjectPoint(o, 4, x, y));
    EXPECT_EQ(o.Size, 4);
    for (int i = 0; i < 4; ++i)
        DeleteObjectPoint(o, 0, false);
    EXPECT_EQ(o.Size, 0);
    EXPECT_FALSE(o.Points) << "a block of no points is released";

    // Without a block one point is made, whatever the index.
    TZYBMapObjectMem fresh = withPoints(cPolygon, {});
    SetObjectPoint(fresh, 5, 1, 2, false);
    EXPECT_EQ(*fresh.Points, (TZybPoints{{1, 2}}));
    EXPECT_EQ(fresh.Size, 1);
}

TEST(ObjectEdit, PointEditsAreRefusedWhereTheyDoNotBelong)
{
    struct Case {
        quint8 kind;
        quint8 locked;
        bool lockOption;
        bool changes;
    };
    // A locked record is left alone only with the lock option on; groups, notes, bitmaps, texts
    // and the unknown kind 42 refuse point edits, while a Bezier fill takes them.
    const Case cases[] = {
        {cPolygon, 1, true, false}, {cPolygon, 1, false, true}, {cGroup, 0, false, false},
        {cZametka, 0, false, false}, {cBitmap, 0, false, false}, {cText, 0, false, false},
        {cBezierFill, 0, false, true}, {42, 0, false, false},
    };
    for (const Case& c : cases) {
        TZYBMapObjectMem o = withPoints(c.kind, {{1, 1}, {2, 2}});
        o.Locked = c.locked;
        SetObjectPoint(o, 0, 9, 9, c.lockOption);
        InsertObjectPoint(o, 0, 8, 8, c.lockOption);
        DeleteObjectPoint(o, 2, c.lockOption);
        // When allowed, set at 0 gives (9,9) (2,2), insert at 0 gives (8,8) (9,9) (2,2), and
        // deleting index 2 ends on two points; when refused, the start stays, so Size is 2 either
        // way.
        const TZybPoints want = c.changes ? TZybPoints{{8, 8}, {9, 9}} : TZybPoints{{1, 1}, {2, 2}};
        EXPECT_EQ(*o.Points, want) << int(c.kind) << " locked " << int(c.locked);
        EXPECT_EQ(o.Size, 2);
    }
}

TEST(ObjectEdit, TextAndNoteBlocksCountTheirBytes)
{
    TZYBMapObjectMem text;
    text.Kind = cText;
    SetObjectText(text, {5, 6, 450, 1, 12, QStringLiteral("ул. Ленина")}, false);
    ASSERT_TRUE(text.Text);
    // Here Size counts the bytes of the text block, not points.
    EXPECT_EQ(text.Size, 10 + 22);
    TZYBMapText back;
    ASSERT_TRUE(GetObjectText(text, back));
    EXPECT_EQ(back, (TZYBMapText{5, 6, 450, 1, 12, QStringLiteral("ул. Ленина")}));
    // With the record locked and the lock option on, the new text is refused and the old string
    // survives.
    text.Locked = 1;
    SetObjectText(text, {0, 0, 0, 0, 10, QStringLiteral("другой")}, true);
    EXPECT_EQ(text.Text->Text, QStringLiteral("ул. Ленина"));

    // A polygon gets no text block from SetObjectText, and reading one back fails.
    TZYBMapObjectMem polygon = withPoints(cPolygon, {{0, 0}});
    SetObjectText(polygon, {0, 0, 0, 0, 10, QStringLiteral("текст")}, false);
    EXPECT_FALSE(polygon.Text);
    EXPECT_FALSE(GetObjectText(polygon, back));

    TZYBMapObjectMem note;
    note.Kind = cZametka;
    const QString longName = QStringLiteral("Библиотека значков городских служб");
    SetObjectZametka(note, {1, 2, longName, QStringLiteral("аптека"), QStringLiteral("Круглосуточно")}, false);
    TZYBMapZametka z;
    ASSERT_TRUE(GetObjectZametka(note, z));
    // A library name longer than 30 characters is cut to its first 30.
    EXPECT_EQ(z.LibName, longName.left(30));
    EXPECT_EQ(z.IconName, QStringLiteral("аптека"));
    EXPECT_EQ(note.Size, 13 + 75);
}

TEST(ObjectEdit, RastersFitTheirImages)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Offset 22 holds the BMP height; -100 marks the same 200 x 100 image as stored top-down, and
    // it must fit to the same size.
    QByteArray topDown = bmp(200, 100, 2835, 2835);
    const qint32 negative = -100;
    std::memcpy(topDown.data() + 22, &negative, 4);
    struct Case {
        const char* name;
        quint8 format;
        QByteArray image;
        bool fits;
        TZybMapPoint p3;
    };
    const Case cases[] = {
        // 2835 pixels per metre are 2.835 per millimetre: 200 px are 70.5 mm.
        {"bmp at 72 dpi", 0, bmp(200, 100, 2835, 2835), true, {81, 55}},
        {"bmp without resolution", 0, bmp(200, 100, 0, 0), true, {210, 120}},
        {"top-down bmp", 0, topDown, true, {81, 55}},
        {"bmp cut short", 0, bmp(200, 100, 2835, 2835).left(40), false, {}},
        {"not a bmp", 0, QByteArray(100, 'x'), false, {}},
        {"jpeg", 1, encoded(picture, "JPG"), true, {74, 68}},
        {"not a jpeg", 1, QByteArray(100, 'x'), false, {}},
        {"unknown format", 7, encoded(picture, "JPG"), false, {}},
    };
    // Corner 2 is checked against the expected far point, and corners 1 and 3 share its X or Y
    // with the start (10, 20). Without a resolution, and for the JPEG, the size is added in
    // pixels: 200 x 100 gives (210, 120) and 64 x 48 gives (74, 68). At 72 dpi, 100 px are 35.3
    // mm, so Y 20 becomes 55.
    for (const Case& c : cases) {
        TZybMapRaster r = rasterAt(10, 20, c.format, c.image);
        const TZybMapRaster before = r;
        ASSERT_EQ(FitRasterToImage(r), c.fits) << c.name;
        // A failed fit, whether from a short or foreign byte block or from an unknown format code,
        // must leave every field of the raster as it was.
        if (!c.fits) {
            EXPECT_EQ(r, before) << c.name;
            continue;
        }
        EXPECT_EQ(r.Corners[2], c.p3) << c.name;
        EXPECT_EQ(r.Corners[1], (TZybMapPoint{c.p3.X, 20})) << c.name;
        EXPECT_EQ(r.Corners[3], (TZybMapPoint{10, c.p3.Y})) << c.name;
    }

    TZybMapRaster r;
    // The last two numbers place corner 0, since the far corner (65, 50) lies 64 x 48 from (1, 2);
    // the raster also gets white as its transparent colour.
    EXPECT_TRUE(RasterFromFileBytes(QStringLiteral("/tmp/plan.jpg"), encoded(picture, "JPG"), 1, 2, r));
    EXPECT_EQ(r.Format, 1);
    EXPECT_EQ(r.TransparentColor, 0xFFFFFF);
    EXPECT_EQ(r.Corners[2], (TZybMapPoint{65, 50}));
    EXPECT_TRUE(RasterFromFileBytes(QStringLiteral("PLAN.BMP"), bmp(10, 10, 0, 0), 0, 0, r));
    EXPECT_EQ(r.Format, 0);
    // A hand-typed ".jpeg", or a name without the usual extension: the bytes tell.
    EXPECT_TRUE(RasterFromFileBytes(QStringLiteral("plan.jpeg"), encoded(picture, "JPG"), 0, 0, r));
    EXPECT_EQ(r.Format, 1);
    EXPECT_TRUE(RasterFromFileBytes(QStringLiteral("scan"), bmp(10, 10, 0, 0), 0, 0, r));
    EXPECT_EQ(r.Format, 0);
    EXPECT_TRUE(RasterFromFileBytes(QStringLiteral("scan.dat"), encoded(picture, "JPG"), 0, 0, r));
    EXPECT_EQ(r.Format, 1);
    // A name whose extension does not match the bytes is refused, and so are PNG and a JPEG name
    // over bytes that do not read as a JPEG.
    EXPECT_FALSE(RasterFromFileBytes(QStringLiteral("plan.bmp"), encoded(picture, "JPG"), 0, 0, r));
    EXPECT_FALSE(RasterFromFileBytes(QStringLiteral("plan.png"), encoded(picture, "PNG"), 0, 0, r));
    EXPECT_FALSE(RasterFromFileBytes(QStringLiteral("plan.jpg"), QByteArray(300, '\xff'), 0, 0, r));

    TZYBMapObjectMem o;
    o.Kind = cBitmap;
    // On a bitmap record SetObjectRaster gives a Size of 42, and GetObjectRaster hands back an
    // image sharing the record's data.
    SetObjectRaster(o, rasterAt(0, 0, 1, encoded(picture, "JPG")), false);
    EXPECT_EQ(o.Size, 42);
    TZybMapRaster given;
    ASSERT_TRUE(GetObjectRaster(o, given));
    EXPECT_EQ(given.Image.constData(), o.Raster->Image.constData()) << "the object's own image, not a copy";
}

TEST(ObjectEdit, MoveTurnAndResize)
{
    // A group moves its children, and every record its centre and frame.
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.Children = std::make_shared<TZybMapList>();
    group.Children->push_back(withPoints(cLine, {{0, 0}, {10, 0}}));
    TZYBMapObjectMem text;
    text.Kind = cText;
    text.Text = std::make_shared<TZYBMapText>(TZYBMapText{5, 5, 0, 0, 10, QStringLiteral("Дом")});
    text.Frame = {TZybMapPoint{5, 5}, TZybMapPoint{25, 5}, TZybMapPoint{25, 15}, TZybMapPoint{5, 15}};
    group.Children->push_back(text);
    group.Frame = {TZybMapPoint{0, 0}, TZybMapPoint{25, 0}, TZybMapPoint{25, 15}, TZybMapPoint{0, 15}};
    group.CenterX = 12;
    // The shift is (3, -2): the child line's (10, 0) goes to (13, -2), the text's X goes from 5 to
    // 8, the child frame corner goes from (25, 15) to (28, 13), and the group's frame moves with
    // CenterX going from 12 to 15.
    MoveObjectBy(group, 3, -2);
    EXPECT_EQ((*(*group.Children)[0].Points)[1], (TZybMapPoint{13, -2}));
    EXPECT_EQ((*group.Children)[1].Text->X, 8);
    EXPECT_EQ((*group.Children)[1].Frame[2], (TZybMapPoint{28, 13}));
    EXPECT_EQ(group.Frame[0], (TZybMapPoint{3, -2}));
    EXPECT_EQ(group.CenterX, 15);

    // A text turns a quarter to the left about its point: its angle follows;
    // a turn under a tenth of a degree leaves it as it is.
    text.Text = std::make_shared<TZYBMapText>(TZYBMapText{5, 5, 0, 0, 10, QStringLiteral("Дом")});
    // The text needed a new block above because the copy pushed into the group shares the old one,
    // whose X the move set to 8. Angle counts ten per degree, so the quarter turn reads 900.
    EXPECT_FALSE(RotateObjectBy(text, 0.05f, 5, 5));
    EXPECT_EQ(text.Text->Angle, 0);
    EXPECT_TRUE(RotateObjectBy(text, 90, 5, 5));
    EXPECT_EQ(text.Text->Angle, 900);
    TZYBMapObjectMem square = withPoints(cPolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    square.CenterX = square.CenterY = 5;
    // Turning about the origin by a quarter takes (10, 0) to (0, -10) and the centre (5, 5) to (5,
    // -5); with Y growing downward, that is a turn to the left.
    EXPECT_TRUE(RotateObjectBy(square, 90, 0, 0));
    EXPECT_NEAR((*square.Points)[1].X, 0, 1e-4);
    EXPECT_NEAR((*square.Points)[1].Y, -10, 1e-4) << "counter-clockwise on the screen";
    EXPECT_NEAR(square.CenterY, -5, 1e-4);

    // Corner 2 (max X, min Y) dragged out: the anchor is corner 4.
    TZYBMapObjectMem box = withPoints(cPolygon, {{0, 0}, {10, 0}, {10, 20}, {0, 20}});
    box.Frame = {TZybMapPoint{0, 0}, TZybMapPoint{10, 0}, TZybMapPoint{10, 20}, TZybMapPoint{0, 20}};
    // The frame is anchored at (0, 20), and the drag turns 10 x 20 into 20 x 40. Every point
    // therefore scales by 2 from the anchor, so (10, 0) goes to (20, -20) and (0, 0) goes to (0,
    // -20).
    ResizeObjectTo(box.Frame, box, false, 2, {20, -20});
    EXPECT_EQ(*box.Points, (TZybPoints{{0, -20}, {20, -20}, {20, 20}, {0, 20}}));
    EXPECT_EQ(box.Frame[1], (TZybMapPoint{20, -20}));
    // Keeping the ratio takes the smaller factor: X 1.5 against Y 1.25.
    ResizeObjectTo(box.Frame, box, true, 4, {30, 30});
    EXPECT_EQ(box.Frame[2], (TZybMapPoint{25, 30}));
    // An edge middle moves one axis only.
    ResizeObjectTo(box.Frame, box, true, 7, {-25, 99});
    EXPECT_EQ(box.Frame[0], (TZybMapPoint{-25, -20}));
    EXPECT_EQ(box.Frame[2], (TZybMapPoint{25, 30}));

    // The box's centre becomes the middle of its frame: -25..25 by -20..30 gives (0, 5). A text's
    // centre is put on its first frame corner instead.
    ReinitObjectCentre(box);
    EXPECT_EQ(TZybMapPoint(box.CenterX, box.CenterY), (TZybMapPoint{0, 5}));
    ReinitObjectCentre(text);
    EXPECT_EQ(TZybMapPoint(text.CenterX, text.CenterY), text.Frame[0]);
}

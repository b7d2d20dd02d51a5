/*
 * Tests the icon library reader and the icon registry built on it. IconLibraryWriter produces
 * library bytes or files, and TZybIconList::LoadFromBytes reads them. The TZybIconList tests check
 * the load result, the header and entry fields, and that names come back trimmed, upper-cased and
 * cut. They also cover pictures decoded with the transparent colour keyed to alpha 0, the picture
 * cache and what empties it. The TZybIcon tests check case-blind lookup of libraries and icons,
 * TZybIconError for missing or damaged files while whole icons stay served, the built-in 62-icon
 * library, and the change and detach notices sent to registered clients.
 */
#include "map/render/ZybIcon.h"
#include "tests/support/IconLibraryWriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <set>

namespace {

// A 32 x 32 picture: the transparent colour all round a square of `c`.
QImage square(QColor c, QColor background = QColor(0, 255, 255))
{
    // RGB32 has no alpha, so any transparency in a loaded picture comes from the reader keying out
    // the entry's colour. The default background is the colour entries added with 0x00FFFF00 key
    // out, so pixel (0, 0) turns alpha 0 and the 16 x 16 middle (8..23) stays drawn.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(background);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            img.setPixelColor(x, y, c);
    return img;
}

IconLibraryWriter sampleWriter(int icons)
{
    IconLibraryWriter w;
    w.label = "sample";
    w.libraryName = "City";
    for (int i = 0; i < icons; ++i)
        w.addImage(QString::number(i), square(QColor(i * 4, 100, 200)));
    return w;
}

QByteArray sampleBytes(int icons) { return sampleWriter(icons).toBytes(); }

// Offset of entry `i`'s 40-byte record in a stream of equal entries.
qsizetype entryOffset(const IconLibraryWriter& w, int i)
{
    // Each earlier entry adds its fixed record plus its image bytes. For example, entryOffset(w,
    // 2) = ZybIconHeaderSize + 2 * ZybIconEntrySize + size of image 0 + size of image 1.
    qsizetype off = ZybIconHeaderSize;
    for (int k = 0; k < i; ++k)
        off += ZybIconEntrySize + w.entries[std::size_t(k)].image.size();
    return off;
}

class Client : public TZybIconClient {
public:
    // Registration happens in the constructor, so each Client is linked for its whole life unless
    // unregistered.
    explicit Client(TZybIcon* icon) { icon->Register(this); }
    void ZybIconDetached(TZybIcon* icon) override
    {
        ++detached;
        // As a map or grid does: dropping the link unregisters it.
        icon->Unregister(this);
    }
    void ZybIconChanged() override { ++changed; }
    int detached = 0;
    int changed = 0;
};

} // namespace

TEST(ZybIconList, RoundTripKeepsEveryFieldAndKeysOutTheTransparentColour)
{
    IconLibraryWriter w;
    w.label = QString::fromUtf8("Значки города");
    w.libraryName = QString::fromUtf8("Город");
    w.addImage(QString::fromUtf8("  аптека "), square(Qt::red), 0x00FFFF00, true);
    // Opaque entry: its transparent colour (here 0x000000FF, red) stays visible.
    w.addImage("shop", square(Qt::green, Qt::red), 0x000000FF, false);
    w.addImage(QString(40, QChar('x')), square(Qt::blue), 0x00FFFF00, true);

    TZybIconList lib;
    ASSERT_EQ(lib.LoadFromBytes(w.toBytes()), TZybIconList::TLoadResult::Complete);
    EXPECT_EQ(lib.Header().Label, QString::fromUtf8("Значки города"));
    EXPECT_EQ(lib.GetLibraryName(), QString::fromUtf8("Город"));
    ASSERT_EQ(lib.Count(), 3);
    EXPECT_EQ(lib.Header().Count, 3);
    EXPECT_EQ(lib.Name(0), QString::fromUtf8("АПТЕКА"));
    EXPECT_EQ(lib.Name(1), "SHOP");
    EXPECT_EQ(lib.Name(2), QString(30, QChar('X')));
    // An index past the last entry gives an empty name, not an error.
    EXPECT_EQ(lib.Name(3), QString());
    EXPECT_EQ(lib.Entry(0).TransparentColor, clAqua);
    EXPECT_TRUE(lib.Entry(0).Transparent);
    EXPECT_EQ(lib.Entry(1).TransparentColor, clRed);
    EXPECT_FALSE(lib.Entry(1).Transparent);

    // The lookup uses the lower-case name, so name matching ignores case.
    const QImage a = lib.GetBitmapByName(QString::fromUtf8("аптека"));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), QSize(32, 32));
    // The entry is marked Transparent, so its border, drawn in the keyed colour, reads as alpha 0.
    EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0);
    EXPECT_EQ(a.pixelColor(16, 16), QColor(Qt::red));

    const QImage s = lib.GetBitmapByIndex(1);
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(s.pixelColor(16, 16), QColor(Qt::green));
}

TEST(ZybIconList, HeaderFlagOtherThanOneLeavesTheLibraryEmpty)
{
    IconLibraryWriter w = sampleWriter(3);
    w.flag = 2;
    // The header count disagrees with the three entries written. The result is still NotLibrary
    // and nothing is kept.
    w.countOverride = 62;
    TZybIconList lib;
    EXPECT_EQ(lib.LoadFromBytes(w.toBytes()), TZybIconList::TLoadResult::NotLibrary);
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_TRUE(lib.GetBitmapByName("0").isNull());
}

TEST(ZybIconList, DamagedStreamsKeepWhatWasReadWhole)
{
    const IconLibraryWriter w = sampleWriter(3);
    const QByteArray good = w.toBytes();
    const qsizetype second = entryOffset(w, 1), third = entryOffset(w, 2);

    // Returns a copy of the good stream with a little-endian 32-bit value written at byte `at`.
    // The cases below use this to corrupt single fields. Offset 177 is where they put the header's
    // entry count, and offset 36 into a record is where they put its image length.
    auto withInt32 = [&](qsizetype at, qint32 v) {
        QByteArray b = good;
        qToLittleEndian(v, b.data() + at);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        int icons;
    };
    // Every case must report Damaged, even the empty stream, and keep exactly `icons` entries that
    // still decode. For example, "negative image length" breaks the third record, so the two
    // entries before it survive. "Huge entry count" reads all three real entries before the stream
    // ends.
    const Case cases[] = {
        {"empty stream", QByteArray(), 0},
        {"header cut short", good.left(120), 0},
        {"header only", good.left(ZybIconHeaderSize), 0},
        {"second record cut short", good.left(second + 20), 1},
        {"second image cut short", good.left(third - 5), 1},
        {"huge entry count", withInt32(177, 0x7FFFFFFF), 3},
        {"negative entry count", withInt32(177, -5), 0},
        {"image length past the end", withInt32(second + 36, 0x7FFFFFF0), 1},
        {"negative image length", withInt32(third + 36, -1), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TZybIconList lib;
        EXPECT_EQ(lib.LoadFromBytes(c.bytes), TZybIconList::TLoadResult::Damaged);
        ASSERT_EQ(lib.Count(), c.icons);
        for (int i = 0; i < c.icons; ++i)
            EXPECT_FALSE(lib.GetBitmapByIndex(i).isNull());
    }
}

TEST(ZybIconList, ShortStringLengthsBeyondTheCapacityAreCut)
{
    QByteArray b = sampleBytes(1);
    // These lengths sit in the length byte before each string's characters. The label says 255 but
    // is cut to 70. The library name says 200 and the icon name 31, and both are cut to 30.
    b[0] = char(255);                        // label
    b[75] = char(200);                       // library name
    b[ZybIconHeaderSize] = char(31);         // icon name
    // Thirty known characters follow each of the two length bytes, so the cut names can be
    // compared exactly.
    for (int i = 1; i <= 30; ++i) {
        b[75 + i] = 'n';
        b[ZybIconHeaderSize + i] = 'i';
    }
    TZybIconList lib;
    ASSERT_EQ(lib.LoadFromBytes(b), TZybIconList::TLoadResult::Complete);
    EXPECT_EQ(lib.Header().Label.size(), 70);
    EXPECT_EQ(lib.GetLibraryName(), QString(30, QChar('n')));
    ASSERT_EQ(lib.Count(), 1);
    EXPECT_EQ(lib.Name(0), QString(30, QChar('I')));
    EXPECT_FALSE(lib.GetBitmapByIndex(0).isNull());
}

TEST(ZybIconList, UndecodablePicturesGiveNoImage)
{
    IconLibraryWriter w;
    w.libraryName = "Bad";
    // Raw bytes go straight into the entry, skipping addImage's encoding, so the reader sees data
    // that only looks like a bitmap.
    w.entries.push_back({"junk", 0x00FFFF00, true, QByteArray("BM this is not a bitmap")});
    // A BMP header announcing 60000 x 60000 pixels: the reader's allocation
    // limit refuses it.
    QByteArray huge = IconLibraryWriter::encodeBmp(square(Qt::red));
    // Offsets 18 and 22 are the BMP info header's width and height fields.
    qToLittleEndian<qint32>(60000, huge.data() + 18);
    qToLittleEndian<qint32>(60000, huge.data() + 22);
    w.entries.push_back({"huge", 0x00FFFF00, true, huge});
    // Another format is not a bitmap of this library.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // Qt itself can decode PNG, so a null image here shows that the reader accepts only bitmaps.
    square(Qt::red).save(&buf, "PNG");
    w.entries.push_back({"png", 0x00FFFF00, true, png});
    w.addImage("good", square(Qt::red));

    TZybIconList lib;
    // Loading still reports Complete, because decoding happens per lookup. A bad picture gives a
    // null image without failing the library.
    ASSERT_EQ(lib.LoadFromBytes(w.toBytes()), TZybIconList::TLoadResult::Complete);
    ASSERT_EQ(lib.Count(), 4);
    EXPECT_TRUE(lib.GetBitmapByName("junk").isNull());
    EXPECT_TRUE(lib.GetBitmapByName("huge").isNull());
    EXPECT_TRUE(lib.GetBitmapByName("png").isNull());
    EXPECT_FALSE(lib.GetBitmapByName("good").isNull());
    // Only pictures that decoded enter the cache, under their upper-case names.
    EXPECT_EQ(lib.CachedNames(), QStringList{"GOOD"});
}

TEST(ZybIconList, CacheReplacesTheLeastUsedPictureAndEarlierResultsStay)
{
    TZybIconList lib;
    ASSERT_EQ(lib.LoadFromBytes(sampleBytes(40)), TZybIconList::TLoadResult::Complete);
    const QImage first = lib.GetBitmapByName("0");
    // Fills every cache slot in order, with one miss per picture and no hits yet.
    for (int i = 1; i < ZybIconCacheCapacity; ++i)
        lib.GetBitmapByName(QString::number(i));
    // Every cached picture but "3" and "5" gets a hit; those two tie at 0.
    for (int i = 0; i < ZybIconCacheCapacity; ++i)
        if (i != 3 && i != 5)
            lib.GetBitmapByIndex(i);
    ASSERT_EQ(lib.CachedNames().size(), ZybIconCacheCapacity);

    // On a miss with the cache full, the slot with the fewest hits is reused. Of the tied "3" and
    // "5", slot 3 is taken, and CachedNames lists names in slot order.
    lib.GetBitmapByName("31");
    QStringList names = lib.CachedNames();
    EXPECT_EQ(names.size(), ZybIconCacheCapacity);
    EXPECT_EQ(names[3], "31");
    EXPECT_TRUE(names.contains("5"));
    EXPECT_FALSE(names.contains("3"));
    // The new picture starts at 0 hits, below "5": it goes next.
    lib.GetBitmapByName("32");
    names = lib.CachedNames();
    EXPECT_EQ(names[3], "32");
    EXPECT_TRUE(names.contains("5"));

    // A picture handed out earlier is not changed by the reuse of its slot.
    EXPECT_EQ(first.pixelColor(16, 16), QColor(0, 100, 200));
    // ClearCache empties the list, yet the earlier result keeps its pixels.
    lib.ClearCache();
    EXPECT_TRUE(lib.CachedNames().isEmpty());
    EXPECT_EQ(first.pixelColor(16, 16), QColor(0, 100, 200));
}

TEST(ZybIconList, EditingTheListEmptiesTheCache)
{
    TZybIconList lib;
    lib.LoadFromBytes(sampleBytes(3));
    lib.GetBitmapByName("1");
    // Deleting entry 0 shifts the rest down, so "1" is found at index 0 and the header count
    // follows.
    lib.Delete(0);
    EXPECT_TRUE(lib.CachedNames().isEmpty());
    EXPECT_EQ(lib.Count(), 2);
    EXPECT_EQ(lib.Header().Count, 2);
    EXPECT_EQ(lib.IndexOfName("1"), 0);
    lib.GetBitmapByName("1");
    // Renaming cuts the name to 30 characters and also empties the cache.
    lib.SetLibraryName(QString(40, QChar('L')));
    EXPECT_EQ(lib.GetLibraryName().size(), 30);
    EXPECT_TRUE(lib.CachedNames().isEmpty());
    // With images disabled, every lookup returns a null image.
    lib.SetImageEnabled(false);
    EXPECT_TRUE(lib.GetBitmapByName("1").isNull());
    lib.Clear();
    EXPECT_EQ(lib.Count(), 0);
}

TEST(ZybIcon, FindsLibrariesAndIconsIgnoringCase)
{
    QTemporaryDir dir;
    IconLibraryWriter city;
    city.libraryName = QString::fromUtf8("Город");
    city.addImage(QString::fromUtf8("Ёлка"), square(Qt::green));
    city.addImage("Bus", square(Qt::blue));
    const QString path = dir.filePath("pict.lib");
    ASSERT_TRUE(city.writeFile(path));

    TZybIcon icons;
    // The built-in library is named "Default" and holds 62 icons named "0" to "61".
    icons.AddDefaultLibrary();
    icons.AddLibrary(path);
    ASSERT_EQ(icons.LibraryCount(), 2);

    EXPECT_FALSE(icons.GetIcon(" default ", "5").isNull());
    // Case folding covers Cyrillic, including Ё and ё, and the icon name is trimmed too.
    EXPECT_FALSE(icons.GetIcon(QString::fromUtf8("гОРОД"), QString::fromUtf8(" ёлка ")).isNull());
    EXPECT_FALSE(icons.GetIcon(QString::fromUtf8("город"), "bus").isNull());
    EXPECT_FALSE(icons.GetIconByIndex(" DEFAULT", 61).isNull());
    // 62 is one past the built-in library's last index, so the result is null.
    EXPECT_TRUE(icons.GetIconByIndex("Default", 62).isNull());
    EXPECT_TRUE(icons.GetIcon("Default", "62").isNull());
    EXPECT_TRUE(icons.GetIcon("mirv-tl", "0").isNull());

    EXPECT_EQ(icons.LibraryIndex(QString::fromUtf8("ГОРОД")), 1);
    EXPECT_EQ(icons.LibraryIndex("nothing"), -1);
    EXPECT_EQ(icons.LibraryName(0), "Default");
    EXPECT_EQ(icons.LibraryName(2), QString());
    EXPECT_EQ(icons.IconCount("default"), 62);
    EXPECT_EQ(icons.IconCount("nothing"), 0);
    EXPECT_EQ(icons.IconName(QString::fromUtf8("город"), 0), QString::fromUtf8("ЁЛКА"));
    EXPECT_EQ(icons.IconName(QString::fromUtf8("город"), 2), QString());
    EXPECT_EQ(icons.IconIndex(QString::fromUtf8("город"), "bUS"), 1);
    EXPECT_EQ(icons.IconIndex(QString::fromUtf8("город"), "tram"), -1);
    EXPECT_EQ(icons.IconIndex("nothing", "bus"), -1);

    // A library added by name alone answers too, by the same rules.
    icons.AddEmptyLibrary("mirv-tl").AddEntry({"pin", 0x00FFFF00, true,
                                                IconLibraryWriter::encodeBmp(square(Qt::red))});
    EXPECT_FALSE(icons.GetIcon("MIRV-TL", "PIN").isNull());
}

TEST(ZybIcon, MissingOrDamagedFilesRaise)
{
    TZybIcon icons;
    // A file that can't be opened throws, and no library is added.
    EXPECT_THROW(icons.AddLibrary("/nonexistent/pict.lib"), TZybIconError);
    EXPECT_EQ(icons.LibraryCount(), 0);

    // A damaged file is reported, and the icons read whole are still served.
    QTemporaryDir dir;
    const IconLibraryWriter w = sampleWriter(3);
    QFile f(dir.filePath("pict.lib"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is cut 10 bytes into the third record, so two entries are whole.
    f.write(w.toBytes().left(entryOffset(w, 2) + 10));
    f.close();
    // The error is thrown after the library is added, so the library keeps its two whole icons.
    EXPECT_THROW(icons.AddLibrary(f.fileName()), TZybIconError);
    ASSERT_EQ(icons.LibraryCount(), 1);
    EXPECT_EQ(icons.IconCount("city"), 2);
    EXPECT_FALSE(icons.GetIcon("city", "1").isNull());

    // A file that is not a library is no error: the library is just empty.
    IconLibraryWriter other = sampleWriter(3);
    // A flag other than 1 gives NotLibrary, which adds an empty library without throwing.
    other.flag = 0;
    ASSERT_TRUE(other.writeFile(dir.filePath("other.lib")));
    EXPECT_EQ(icons.AddLibrary(dir.filePath("other.lib")).Count(), 0);
}

TEST(ZybIcon, BuiltInLibraryHoldsSixtyTwoDistinctIcons)
{
    TZybIcon icons;
    TZybIconList& lib = icons.AddDefaultLibrary();
    EXPECT_EQ(lib.GetLibraryName(), "Default");
    ASSERT_EQ(lib.Count(), 62);
    std::set<QByteArray> seen;
    for (int i = 0; i < lib.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lib.Name(i), QString::number(i));
        EXPECT_EQ(lib.Entry(i).TransparentColor, clAqua);
        EXPECT_TRUE(lib.Entry(i).Transparent);
        // Converting to ARGB32 gives every icon the same pixel layout, so alpha and raw bytes can
        // be compared.
        const QImage img = lib.GetBitmapByIndex(i).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(32, 32));
        // Corners are keyed out, the middle is drawn.
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(31, 31)), 0);
        EXPECT_EQ(qAlpha(img.pixel(16, 16)), 255);
        // The raw pixel bytes go into a set, so 62 distinct entries prove that no two icons are
        // the same.
        seen.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), 62u);
}

TEST(ZybIcon, LinkedControlsAreToldOfChangesAndOfTheEnd)
{
    auto icons = std::make_unique<TZybIcon>();
    Client c1(icons.get()), c2(icons.get());
    // Registering c1 again adds nothing, so c1 is told of the next change once.
    icons->Register(&c1); // no duplicates
    icons->AddEmptyLibrary("x");
    EXPECT_EQ(c1.changed, 1);
    EXPECT_EQ(c2.changed, 1);
    icons->Unregister(&c2);
    // c2 is unregistered, so only c1 hears of Clear.
    icons->Clear();
    EXPECT_EQ(c1.changed, 2);
    EXPECT_EQ(c2.changed, 1);
    // c2 is registered again so that both clients take part in the detach walk.
    icons->Register(&c2);
    // Each client unregisters while the list is walked; both are still told.
    icons.reset();
    EXPECT_EQ(c1.detached, 1);
    EXPECT_EQ(c2.detached, 1);
}

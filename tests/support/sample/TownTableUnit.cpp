/*
 * Writes the single Town row of a city's info.db: its settings, module flags and versions, an
 * optional timetable and the sample map. The map is built from the region's map options, written
 * as a stream and passed through ScrambleMapBlob, which cuts it into blocks, shuffles their stored
 * order, XORs each block with a table and puts a header and a block index in front. P1 and P2 come
 * from the map's bounding box. Every random value comes from one generator seeded by the region
 * seed and the unit name plus city folder, so a city gets the same row on every run.
 */
#include "tests/support/sample/TownTableUnit.h"

#include "directory/MapBlob.h"
#include "platform/Db.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleDb.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"
#include "tests/support/sample/TranspDbUnit.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <numeric>
#include <vector>

namespace sample {
namespace {

// The DROP lets a rerun replace the table. The INSERT below names no columns, so its values must
// follow this column order, 52 columns in all.
const char* Schema = R"(
DROP TABLE IF EXISTS Town;
CREATE TABLE Town (Town TEXT, P1 REAL, P2 REAL, M1 REAL, CC INTEGER, CC2 INTEGER, CE INTEGER, CEV INTEGER,
                   CO INTEGER, CM INTEGER, CS INTEGER, SprPosition INTEGER, MapMove INTEGER, "3d" INTEGER,
                   AntiAliasing INTEGER, idtown INTEGER, Name TEXT, Year INTEGER, Month INTEGER, WWW TEXT,
                   email TEXT, font INTEGER, PhoneKode TEXT, Mas INTEGER, kmap INTEGER, minscale REAL,
                   maxscale REAL, ScaleMA INTEGER, ScaleFNT INTEGER, ScaleSCND INTEGER, min_3 INTEGER,
                   min_adr INTEGER, MinScaleIcon REAL, ObjectView INTEGER, help INTEGER, tips INTEGER, afs INTEGER, afsurl INTEGER, verafs INTEGER,
                   ndv INTEGER, verndv INTEGER, Discont INTEGER, dtop INTEGER, trnsp INTEGER, VerTrnsp INTEGER,
                   rasp INTEGER, tvshow INTEGER, vertv INTEGER, PhoneS TEXT, PhoneM TEXT, raspB BLOB, file BLOB);
)";

// Stores v as four little-endian bytes at `at`; the count, size and position fields of the blob
// are stored this way.
void putI32(char* at, qint32 v) { qToLittleEndian(v, at); }

// The stored data write a true Boolean as -1.
constexpr int JetTrue = -1;

} // namespace

QString sampleTownKey(const SampleCity& city) { return city.folder.toLower(); }

QByteArray ScrambleMapBlob(QByteArrayView stream, int blockSize, std::uint64_t seed, const QByteArray& table)
{
    SampleRandom random(seed, QStringLiteral("map blob"));
    qint64 size = std::max(1, blockSize);
    const qint64 length = stream.size();
    // This caps the block count at 999. A 100000-byte stream with blockSize 32768 keeps size 32768
    // and n = 4. A 40000000-byte stream raises size to (40000000 + 998) / 999 = 40041, giving n =
    // 999. An empty stream gives n = 0 and an 18-byte blob.
    size = std::max<qint64>(size, (length + 998) / 999);
    const qint64 n = (length + size - 1) / size;

    // stored[p] is the output block kept at stored position p.
    std::vector<qint64> stored(static_cast<size_t>(n));
    // A Fisher–Yates shuffle makes stored a permutation of the block numbers, and position is its
    // inverse. With stored = {2, 0, 1}, block 0 sits at position 1, block 1 at 2 and block 2 at 0.
    std::iota(stored.begin(), stored.end(), 0);
    for (qint64 i = n - 1; i > 0; --i)
        std::swap(stored[size_t(i)], stored[size_t(random.next() % std::uint64_t(i + 1))]);
    std::vector<qint64> position(static_cast<size_t>(n));
    for (qint64 p = 0; p < n; ++p)
        position[size_t(stored[size_t(p)])] = p;

    // The layout is an 18-byte header of random bytes, with the block count at offset 5 and the
    // block size at offset 14, then n five-byte index entries, then the n blocks in stored order.
    QByteArray blob(qsizetype(18 + 5 * n + n * size), '\0');
    char* out = blob.data();
    for (int i = 0; i < 18; ++i)
        out[i] = char(random.next());
    putI32(out + 5, qint32(n));
    putI32(out + 14, qint32(size));
    for (qint64 i = 0; i < n; ++i) {
        char* entry = out + 18 + 5 * i;
        entry[0] = char(random.next());
        // Entry i holds a random byte, then block i's stored position counted from 1 plus 1000
        // times random.between(0, 2). Block 0 stored at position 1 may therefore read 2 or 1002.
        putI32(entry + 1, qint32(position[size_t(i)] + 1 + 1000 * random.between(0, 2)));
    }
    for (qint64 i = 0; i < n; ++i) {
        char* block = out + 18 + 5 * n + position[size_t(i)] * size;
        for (qint64 j = 0; j < size; ++j) {
            const qint64 at = i * size + j;
            // Bytes past the stream's end pad the last block as zeros before the XOR. The table
            // index restarts at every block because it uses j, not the stream offset.
            const char plain = at < length ? stream[qsizetype(at)] : '\0';
            block[j] = char(plain ^ table[qsizetype(j % table.size())]);
        }
    }
    return blob;
}

bool TownTableUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder,
                              QString* error)
{
    // The scramble seed is drawn first, and the row's between calls are evaluated left to right in
    // the braced list, so moving or adding a draw changes every later value.
    SampleRandom random(region.seed, name() + city.folder);
    const TZybMapContent map = MakeSampleMap(sampleMapOptions(region, city));
    const QByteArray stream = WriteMapStream(map, 14);
    const QByteArray blob = ScrambleMapBlob(stream, 32 * 1024, random.next(), MapBlobTable());

    // The first view puts the middle of the town in the middle of the map
    // area beside the panels, at a scale where names and numbers show.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Frame[0] is taken as each object's low corner and Frame[2] as its high corner. With no
    // objects the box stays all zero.
    for (size_t i = 0; i < map.Objects.size(); ++i) {
        const auto& frame = map.Objects[i].Frame;
        minX = i == 0 ? frame[0].X : std::min<double>(minX, frame[0].X);
        minY = i == 0 ? frame[0].Y : std::min<double>(minY, frame[0].Y);
        maxX = i == 0 ? frame[2].X : std::max<double>(maxX, frame[2].X);
        maxY = i == 0 ? frame[2].Y : std::max<double>(maxY, frame[2].Y);
    }
    const double scale = SampleStartScale;
    const QPointF middle = QRectF(SampleMapArea).center();
    // Pixels convert at 100/scale map units. At scale 125 the area's centre (773, 515) becomes
    // 618.4 and 412, which are subtracted from the box centre.
    const double p1 = (minX + maxX) / 2.0 - middle.x() * 100.0 / scale;
    const double p2 = (minY + maxY) / 2.0 - middle.y() * 100.0 / scale;

    // The region base gets none of the afs, ndv, Discont or tvshow modules. Only transport variant
    // 2 sets rasp and stores the timetable in raspB; otherwise raspB is null.
    const bool modules = !city.region;
    const int transport = sampleTransportVariant(region, city);
    const QString key = sampleTownKey(city);
    const QString phoneCode = samplePhoneCode(region, city);
    return addToInfoDb(cityFolder, city.name, QStringLiteral("the Town table"), error, [&](platform::DbConnection& db) {
        db.execScript(QString::fromUtf8(Schema));
        platform::DbParams row{
            key, p1, p2, scale,
            16444375, 15790320, 16777215, 15987699, 16119285, 12632256, 255, // CC CC2 CE CEV CO CM CS
            0, 0, JetTrue, 4,                                                // SprPosition MapMove 3d AntiAliasing
            city.index, city.name, city.year, city.month,
            QStringLiteral("www.%1-spravka.ru").arg(key), QStringLiteral("info@%1-spravka.ru").arg(key),
            SampleFontDivisor, phoneCode, map.Header.Mashtab, 1,            // font PhoneKode Mas kmap
            2.0, 400.0, 8, SampleDetailScale, SampleDetailScale,              // minscale maxscale ScaleMA/FNT/SCND
            100, SampleHouseNumberScale,                                      // min_3 min_adr
            SampleIconScale, SampleObjectView,                                // MinScaleIcon ObjectView
            1, JetTrue,                                                       // help tips
            modules ? JetTrue : 0, 0, modules ? random.between(10, 40) : 0,   // afs afsurl verafs
            modules ? JetTrue : 0, modules ? random.between(5, 30) : 0,       // ndv verndv
            modules ? 1 : 0, modules ? SampleDiscountRubricId : 0,            // Discont dtop
            transport ? JetTrue : 0, transport, transport == 2 ? JetTrue : 0, // trnsp VerTrnsp rasp
            modules ? JetTrue : 0, modules ? random.between(100, 400) : 0,    // tvshow vertv
            QStringLiteral("Справочная служба: %1-20-30").arg(random.between(20, 79)),
            QStringLiteral("Реклама в справочнике: %1-40-50").arg(random.between(20, 79)),
            transport == 2 ? platform::DbValue(sampleTimetable(region, city)) : platform::DbValue(),
            blob,
        };
        QStringList marks;
        // One "?" per bound value keeps the statement in step with the row, which must still hold
        // one value per Schema column.
        for (size_t i = 0; i < row.positional().size(); ++i)
            marks.push_back(QStringLiteral("?"));
        db.exec(QStringLiteral("INSERT INTO Town VALUES (%1)").arg(marks.join(u',')), row);
    });
}

} // namespace sample

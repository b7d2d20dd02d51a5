/*
 * Reads a city's Town row into its settings, city record and map values, and fetches the row's map
 * blob on its own. The per-city settings file is tried first; only when it fails do the view,
 * colours, panel position, map moving, 3D and smoothing come from the row, while every other
 * column is read from the row either way. Version numbers already held in the settings, for the
 * events guide and real estate, win over the row's. TownRowStatement leaves the blob column out of
 * the row query, and ReadTownMapBlob then reads that blob for a given rowid through SQLite's
 * incremental blob API.
 */
#include "directory/TownTable.h"

#include "directory/ErrorMessages.h"
#include "directory/Town.h"
#include "directory/TownOptions.h"
#include "platform/DateUtil.h"
#include "platform/Log.h"

#include <QStringList>

#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using platform::DbDataset;
using platform::DbError;

namespace {

// Each helper looks its column up by name on every call and converts it, so a wrong name fails
// there, at that point of the read.
int integer(const DbDataset& t, const char16_t* column) { return t.field(QString::fromUtf16(column)).asInt(); }
double real(const DbDataset& t, const char16_t* column) { return t.field(QString::fromUtf16(column)).asReal(); }
bool boolean(const DbDataset& t, const char16_t* column) { return t.field(QString::fromUtf16(column)).asBool(); }
QString text(const DbDataset& t, const char16_t* column) { return t.field(QString::fromUtf16(column)).asText(); }
// Byte fields keep the low byte of what the table holds.
quint8 byte(const DbDataset& t, const char16_t* column) { return static_cast<quint8>(integer(t, column)); }

// The negated test also catches NaN, which fails every comparison: a scale of 0, -3 or NaN becomes
// 10.
void settleScale(TOptions& o)
{
    if (!(o.M1 > 0))
        o.M1 = 10.0;
}

} // namespace

void ReadTownDefaults(const DbDataset& t, TOptions& o)
{
    o.P1 = real(t, u"P1");
    o.P2 = real(t, u"P2");
    o.M1 = real(t, u"M1");
    o.CC = integer(t, u"CC");
    o.CC2 = integer(t, u"CC2");
    o.CE = integer(t, u"CE");
    o.CEV = integer(t, u"CEV");
    o.CO = integer(t, u"CO");
    o.CM = integer(t, u"CM");
    o.CS = integer(t, u"CS");
    o.SprPosition = integer(t, u"SprPosition");
    o.View3D = boolean(t, u"3d");
    o.AntiAliasing = byte(t, u"AntiAliasing");
}

namespace {

// The row's settings used when the settings file fails: the dialog's defaults plus the map moving,
// which the dialog does not restore.
void readTableSettings(const DbDataset& t, TOptions& o)
{
    ReadTownDefaults(t, o);
    o.MapMove = integer(t, u"MapMove");
}

} // namespace

// Example: month 14 gives 14 % 13 = 1 and shows as month 1, while month 13 gives 0 and an empty
// name.
QString TownDataDate(int year, int month)
{
    // The names are looked up by the month mod 13, whose 0 has no name.
    return platform::monthName(month % 13) + QStringLiteral(" ' ") + QString::number(year);
}

TTownMapValues ReadTownRow(const DbDataset& t, const QString& settingsFolder, TTown& city, TOptions& o)
{
    // A Town table without its row is broken data, like a missing column.
    if (t.eof())
        throw DbError(0, QStringLiteral("the Town table has no row"));
    TTownMapValues map;
    o.Town = text(t, u"Town");
    // When the file fails part-way, only the fields readTableSettings writes are overwritten; any
    // other value converted from the file before the failure stays.
    if (!ReadTownOptionsFile(TownOptionsFile(settingsFolder, o.Town), o))
        readTableSettings(t, o);

    // Set after the settings file, so a colour stored there never takes effect.
    o.FixedColor = 15915452;
    // An absent or non-integer idtown gives 0 instead of throwing.
    city.IdTown = t.field(QStringLiteral("idtown")).toInt().value_or(0);
    o.TownName = text(t, u"Name");
    o.DataDate = TownDataDate(integer(t, u"Year"), integer(t, u"Month"));
    o.WWW = text(t, u"WWW");
    o.Email = text(t, u"email");
    o.Font = integer(t, u"font");
    // A failure inside this step does not end the read; it only clears PhoneKodeRead.
    map.PhoneKodeRead = RunStep(4, [&] { o.PhoneKode = text(t, u"PhoneKode"); });
    // Runs after both the file and the row had their chance, so whichever source gave M1 gets the
    // fallback.
    settleScale(o);

    map.Mashtab = integer(t, u"Mas");
    o.KMap = integer(t, u"kmap");
    o.MinScale = real(t, u"minscale");
    o.MaxScale = real(t, u"maxscale");
    o.ScaleMA = integer(t, u"ScaleMA");
    o.ScaleFNT = integer(t, u"ScaleFNT");
    o.ScaleSCND = integer(t, u"ScaleSCND");
    o.Min3D = integer(t, u"min_3");
    o.MinAdr = integer(t, u"min_adr");
    // Optional: data without them keep the map's defaults.
    if (const auto v = t.field(QStringLiteral("MinScaleIcon")).toReal(); v && std::isfinite(*v) && *v >= 0)
        o.MinScaleIcon = *v;
    // Out-of-range values keep the defaults: a MinScaleIcon of -1, NaN or infinity stays 1.0, and
    // an ObjectView of -2 stays 5.
    if (const auto v = t.field(QStringLiteral("ObjectView")).toInt(); v && *v >= 0)
        o.ObjectView = *v;
    o.Help = integer(t, u"help");
    o.Tips = boolean(t, u"tips");
    o.Afisha = boolean(t, u"afs");
    if (o.Afisha) {
        // A missing or non-integer afsurl leaves AfsUrl as it was.
        if (const auto url = t.field(QStringLiteral("afsurl")).toInt())
            o.AfsUrl = *url;
        // VerAfs is still 0 only when the settings file held no version or was not read, so the
        // shipped version is taken.
        if (o.VerAfs == 0)
            o.VerAfs = integer(t, u"verafs");
    }
    o.Nedv = boolean(t, u"ndv");
    // Like the events guide: an installed real-estate update kept in the
    // settings file wins over the version the data shipped with.
    if (o.Nedv && o.VerNdv == 0)
        o.VerNdv = integer(t, u"verndv");
    o.Discont = integer(t, u"Discont");
    // Any other Discont value leaves DTop as it was.
    if (o.Discont == 1)
        o.DTop = integer(t, u"dtop");
    o.Transp = boolean(t, u"trnsp");
    if (o.Transp)
        o.VerTrnsp = byte(t, u"VerTrnsp");
    o.Rasp = boolean(t, u"rasp");
    // Any failure in the pair, even after tvshow read true, turns the module off; VerTV may keep a
    // value read before the failure.
    if (!RunStep("reading the TV programme module", [&] {
            o.TVShow = boolean(t, u"tvshow");
            if (o.TVShow)
                o.VerTV = integer(t, u"vertv");
        }))
        o.TVShow = false;
    return map;
}

void ReadTownView(const DbDataset& t, TOptions& o)
{
    o.P1 = real(t, u"P1");
    o.P2 = real(t, u"P2");
    o.M1 = real(t, u"M1");
    settleScale(o);
}

// The bounds are inclusive: with the extent 0..100, a centre at exactly x = 100 is inside.
bool ViewOutsideMap(const QPointF& centre, double minX, double minY, double maxX, double maxY)
{
    return centre.x() < minX || centre.x() > maxX || centre.y() < minY || centre.y() > maxY;
}

QString TownRowStatement(platform::DbConnection& db)
{
    QStringList columns;
    // The file column is skipped whatever its letter case; inner quotes are doubled, so a column
    // named a"b is selected as "a""b".
    for (QString name : db.columnNames(QStringLiteral("Town")))
        if (name.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            columns << QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    // No columns means the table is missing or has only the file column.
    if (columns.isEmpty())
        return QStringLiteral("SELECT * FROM Town ORDER BY rowid");
    return QStringLiteral("SELECT rowid AS \"~rowid\", ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM Town ORDER BY rowid");
}

namespace {

// A map blob runs to tens of megabytes; in large pages the first touch of its
// fresh buffer costs a tenth of what it costs in small ones. Advice only.
void adviseLargePages(QByteArray& buffer)
{
#ifdef MADV_HUGEPAGE
    // One large page of 2 MiB; begin rounds the start up and end rounds the buffer's end down, so
    // only whole large pages inside the buffer are advised. Example: a buffer at 1 MiB of 5 MiB
    // gives begin 2 MiB and end 6 MiB, 4 MiB advised; a buffer under 2 MiB may get none.
    constexpr std::uintptr_t page = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + std::uintptr_t(buffer.size())) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
#endif
}

} // namespace

std::optional<QByteArray> ReadTownMapBlob(platform::DbConnection& db, qint64 rowid)
{
    sqlite3* handle = db.handle();
    if (!handle)
        return std::nullopt;
    try {
        // Only a blob is a map; text or NULL in its place is none.
        const platform::DbValue type =
            db.scalar(QStringLiteral("SELECT typeof(file) FROM Town WHERE rowid = ?"), {rowid});
        // A missing column or row makes the query throw, which is caught below and gives none.
        if (type != platform::DbValue(QStringLiteral("blob")))
            return std::nullopt;
    } catch (const DbError& e) {
        qCWarning(lcDirectory) << "the map blob cannot be looked up:" << e.what();
        return std::nullopt;
    }
    sqlite3_blob* blob = nullptr;
    // Flags 0 open the blob read-only; on failure SQLite leaves the handle null, and closing a
    // null handle does nothing.
    if (sqlite3_blob_open(handle, "main", "Town", "file", rowid, 0, &blob) != SQLITE_OK) {
        qCWarning(lcDirectory) << "the map blob cannot be opened:" << sqlite3_errmsg(handle);
        sqlite3_blob_close(blob);
        return std::nullopt;
    }
    // A negative size is clamped to an empty buffer, and a size of 0 needs no read, so an empty
    // blob yields an empty array.
    const int size = sqlite3_blob_bytes(blob);
    QByteArray bytes(qsizetype(std::max(size, 0)), Qt::Uninitialized);
    adviseLargePages(bytes);
    const bool read = size <= 0 || sqlite3_blob_read(blob, bytes.data(), size, 0) == SQLITE_OK;
    if (!read)
        qCWarning(lcDirectory) << "the map blob cannot be read:" << sqlite3_errmsg(handle);
    // Closed on both paths before the result is returned.
    sqlite3_blob_close(blob);
    if (!read)
        return std::nullopt;
    return bytes;
}

/*
 * Reads the events guide from a city's afisha.db through one read-only connection, which Connect
 * must open before any query. LoadFilms binds the whole days of a period and runs one joined
 * query. It then folds the flat rows, one per run and show time, into events, venues and runs
 * through addRow, placeOf and datesOf. Pictures are decoded with BlobToJpeg and show times with
 * AfishaShowTime. LoadTypes runs one count query per type, CurrentVersion and TvProgramme read the
 * first row of their tables, and WriteTvProgramme puts the programme bytes into a temporary file.
 */
#include "directory/events/AfishaDb.h"

#include "platform/Log.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <cmath>

using platform::DbDataset;
using platform::DbParams;

namespace {

// The columns of the period query, in its order; measure and place share
// column names, so the rows are read by position.
enum Column {
    // Each value is its column's position in the SELECT list of PeriodQuery, so the two must
    // change together.
    MeasureId,
    MeasureName,
    MeasureDesc,
    MeasureIdPict,
    MeasureType,
    MeasureFile,
    PlaceId,
    PlaceIdMain,
    PlaceTitle,
    PlaceDescr,
    PlaceLogo,
    PlaceFile,
    DateStart,
    DateEnd,
    TimeStart,
};

// A run overlaps the period unless it starts after the period's last day or
// ends before its first. The days are bound as day numbers: the last day's
// bound is the next midnight, so a run that starts later that day still counts.
const QString PeriodQuery = QStringLiteral(
    "SELECT measure.id, measure.Name, measure.\"desc\", measure.id_pict, measure.type, measure.file, "
    "place.Id, place.Id_main, place.title, place.descr, place.logo, place.file, "
    "measure_place.DateStart, measure_place.DateEnd, seans.timeStart "
    "FROM sprav INNER JOIN ((place INNER JOIN (measure INNER JOIN measure_place ON measure.id = "
    "measure_place.ID_measure) ON place.Id = measure_place.ID_place) LEFT JOIN seans ON measure_place.id = "
    "seans.ID_measure) ON sprav.id = measure.type "
    "WHERE (NOT ((measure_place.DateStart >= :afterEnd) OR (measure_place.DateEnd < :start))) "
    "ORDER BY measure_place.DateStart DESC, measure_place.id, seans.timeStart");

// One run from the current row with at most one show time. timeStart comes from the LEFT JOINed
// seans table and may be null, so it is read with toDayNumber; a null or midnight time adds
// nothing to Times.
TDates datesOf(const DbDataset& q, const QLocale& locale)
{
    TDates d;
    d.DateStart = q.field(DateStart).asDayNumber();
    d.DateEnd = q.field(DateEnd).asDayNumber();
    if (const QString t = AfishaShowTime(q.field(TimeStart).toDayNumber(), locale); !t.isEmpty())
        d.Times << t;
    return d;
}

// A venue that takes the current row's run as its first run. The logo blob is decoded only when
// logo is non-zero, and id_main and logo fall back to 0 when they cannot be read as numbers.
TPlace placeOf(const DbDataset& q, const QLocale& locale)
{
    TPlace p;
    p.Id = q.field(PlaceId).asInt();
    p.title = q.field(PlaceTitle).asText();
    p.id_main = q.field(PlaceIdMain).toInt().value_or(0);
    p.logo = q.field(PlaceLogo).toInt().value_or(0);
    p.descr = q.field(PlaceDescr).asText();
    if (p.logo != 0)
        p.Picture = BlobToJpeg(q.field(PlaceFile));
    p.Dates.push_back(datesOf(q, locale));
    return p;
}

// Adds one row of the period query to the events.
void addRow(TMeasureList& measures, const DbDataset& q, const QLocale& locale)
{
    // Groups by linear search on three levels: a new event id takes the row's venue and run, and a
    // new venue id under a known event takes its run. A run whose start and end equal a known one
    // only adds its show time. Example: rows (event 5, venue 2, days 100-110, 19:00) and (5, 2,
    // 100-110, 21:00) give one event with one venue, whose run has the times 19:00 and 21:00.
    const int id = q.field(MeasureId).asInt();
    const auto measure = std::find_if(measures.begin(), measures.end(), [&](const auto& m) { return m->id == id; });
    if (measure == measures.end()) {
        auto m = std::make_shared<TMeasure>();
        m->id = id;
        m->id_pict = q.field(MeasureIdPict).toInt().value_or(0);
        m->Name = q.field(MeasureName).asText();
        m->desc = q.field(MeasureDesc).asText();
        m->type = q.field(MeasureType).asInt();
        if (m->id_pict != 0)
            m->Picture = BlobToJpeg(q.field(MeasureFile));
        m->Places.push_back(placeOf(q, locale));
        // Events keep the order of their first row; with the query's DateStart DESC, the event
        // with the latest run start comes first.
        measures.push_back(std::move(m));
        return;
    }
    std::vector<TPlace>& places = (*measure)->Places;
    const int placeId = q.field(PlaceId).asInt();
    const auto place = std::find_if(places.begin(), places.end(), [&](const TPlace& p) { return p.Id == placeId; });
    if (place == places.end()) {
        places.push_back(placeOf(q, locale));
        return;
    }
    TDates row = datesOf(q, locale);
    const auto run = std::find_if(place->Dates.begin(), place->Dates.end(), [&](const TDates& d) {
        // Days are compared exactly, as the stored doubles.
        return d.DateStart == row.DateStart && d.DateEnd == row.DateEnd;
    });
    if (run == place->Dates.end())
        place->Dates.push_back(std::move(row));
    else
        run->Times += row.Times;
}

// Example: a long format "HH:mm:ss t" gives "HH:mm:ss". A t inside quotes is literal text and is
// kept, and the quote marks themselves stay in the output.
QString longTimeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace

// A null or empty blob is not decoded, and data that fails to load as JPEG also leaves the image
// null.
QImage BlobToJpeg(const platform::DbField& field)
{
    QImage image;
    if (const auto bytes = field.toBlob(); bytes && !bytes->isEmpty())
        image.loadFromData(*bytes, "JPEG");
    return image;
}

QString TAfishaDb::DatabasePath(const QString& cityFolder)
{
    return QDir(cityFolder).filePath(QStringLiteral("afisha.db"));
}

void TAfishaDb::Connect(const QString& cityFolder, const QString& password)
{
    // Closing first means a failed open leaves no connection to the earlier city. FCityFolder is
    // set before the open, so it names the new folder even when the open throws.
    ADOAfishaConnect.close();
    FCityFolder = cityFolder;
    ADOAfishaConnect.open(DatabasePath(cityFolder), platform::DbMode::Read, {password});
}

TMeasureList TAfishaDb::LoadFilms(double periodStart, double periodEnd, const QLocale& locale)
{
    DbParams params;
    // Example: periodStart 44990.5 and periodEnd 45000.75 bind start 44990 and afterEnd 45001, so
    // a run starting at 45000.9 still overlaps.
    params.set(QStringLiteral("afterEnd"), std::floor(periodEnd) + 1);
    params.set(QStringLiteral("start"), std::floor(periodStart));
    DbDataset q = ADOAfishaConnect.query(PeriodQuery, params);
    TMeasureList measures;
    // A row without an id or with a damaged date is left out.
    platform::SkippedRows skipped(lcDirectory(), "measure_place");
    // A DbError from one row goes to skipped and the loop goes on; any other exception passes to
    // the caller.
    for (q.first(); !q.eof(); q.next()) {
        try {
            addRow(measures, q, locale);
        } catch (const platform::DbError& e) {
            skipped.add(e);
        }
    }
    return measures;
}

std::vector<TTypeMeasure> TAfishaDb::LoadTypes(const std::function<void(const platform::DbError&)>& countFailed)
{
    // The pseudo-type is always shown and is never counted.
    std::vector<TTypeMeasure> types{{kAllTypesId, QStringLiteral("Все"), true}};
    const DbDataset sprav = ADOAfishaConnect.query(QStringLiteral("SELECT * FROM Sprav ORDER BY rowid"));
    for (int i = 0; i < sprav.recordCount(); ++i) {
        const auto id = sprav.row(i).field(QStringLiteral("id")).toInt();
        // Only a row whose id cannot be read is dropped; id 0 is kept.
        if (id)
            types.push_back({*id, sprav.row(i).field(QStringLiteral("name")).toText().value_or(QString()), false});
    }
    for (TTypeMeasure& t : types) {
        if (t.id == kAllTypesId)
            continue;
        try {
            DbParams params;
            params.set(QStringLiteral("idtype"), t.id);
            const platform::DbValue count = ADOAfishaConnect.scalar(
                QStringLiteral("SELECT count(*) as Count1 FROM measure WHERE measure.type=:idtype"), params);
            // Any result that is not a positive integer leaves the type hidden.
            t.Shown = count.type() == platform::DbValue::Type::Integer && std::get<qint64>(count.data()) > 0;
        } catch (const platform::DbError& e) {
            // Without a callback, a failed count is dropped silently and the type stays hidden.
            if (countFailed)
                countFailed(e);
        }
    }
    return types;
}

int TAfishaDb::CurrentVersion()
{
    try {
        if (!IsConnected())
            return -1;
        // Only the first Options row by rowid is read. A DbError is logged and gives -1, the same
        // as an empty table or a Version that is not a number.
        const DbDataset q = ADOAfishaConnect.query(QStringLiteral("SELECT * FROM Options ORDER BY rowid LIMIT 1"));
        if (q.isEmpty())
            return -1;
        return q.field(QStringLiteral("Version")).toInt().value_or(-1);
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "the events guide's version cannot be read:" << e.what();
        return -1;
    }
}

QByteArray TAfishaDb::TvProgramme()
{
    // Unlike CurrentVersion, this does not catch DbError; a null blob gives an empty array.
    const DbDataset q = ADOAfishaConnect.query(QStringLiteral("SELECT * FROM tv ORDER BY rowid LIMIT 1"));
    return q.isEmpty() ? QByteArray() : q.field(QStringLiteral("file")).toBlob().value_or(QByteArray());
}

QString AfishaShowTime(std::optional<double> timeStart, const QLocale& locale)
{
    if (!timeStart || !std::isfinite(*timeStart))
        return {};
    // The time of day is the fraction, also for a time stored with a date.
    const double fraction = *timeStart - std::floor(*timeStart);
    // Example: 45000.8125 has the fraction 0.8125, which is 70200 seconds, or 19:30:00. The modulo
    // turns a fraction that rounds up to a full day into 0, which counts as no time.
    const qint64 seconds = std::llround(fraction * 86400.0) % 86400;
    if (seconds == 0)
        return {};
    const QString text = locale.toString(QTime(0, 0).addSecs(int(seconds)), longTimeFormatWithoutZone(locale));
    // An eight-character text such as "19:30:00" becomes "19:30"; texts of other lengths stay
    // whole.
    return text.size() == 8 ? text.left(5) : text;
}

QString WriteTvProgramme(const QByteArray& programme)
{
    const QString folder = platform::privateTempFolder();
    if (programme.isEmpty() || folder.isEmpty())
        return {};
    const QString path = platform::childPath(folder, QStringLiteral("tv.chm"));
    // Created anew and exclusively: whatever stands under the name goes first.
    QFile::remove(path);
    QFile out(path);
    // NewOnly fails if a file appears under the name again after the removal. A failed open or a
    // short write removes whatever was created and returns empty.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(programme) != programme.size()) {
        out.remove();
        return {};
    }
    return path;
}

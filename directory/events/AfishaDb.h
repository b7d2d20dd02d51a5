#pragma once
// The events guide's own connection to the city's afisha.db and what it reads
// there: the runs of a period grouped into events, venues and runs, the event
// types with whether any event has them, the installed guide version and the
// TV programme. Every failing statement throws platform::DbError; the guide
// window decides what the user sees.
#include "directory/events/Afisha.h"
#include "platform/Db.h"

#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

class TAfishaDb {
public:
    // The guide's file in a city folder.
    static QString DatabasePath(const QString& cityFolder);

    // Closes the connection and opens the city's afisha.db read-only; throws
    // DbError when it is missing or no database (closed then).
    void Connect(const QString& cityFolder, const QString& password);
    void Close() { ADOAfishaConnect.close(); }
    bool IsConnected() const { return ADOAfishaConnect.isOpen(); }
    const QString& CityFolder() const { return FCityFolder; }

    // The runs overlapping the days of [periodStart, periodEnd] (day numbers,
    // the time of day ignored), newest start first, grouped by event, then
    // venue, then run with the same dates; show times written for `locale`.
    // A row that cannot be read is left out.
    TMeasureList LoadFilms(double periodStart, double periodEnd, const QLocale& locale);
    // "Все" first, then the types of the sprav table in their stored order,
    // each shown when some event of the whole guide has it. A count that
    // fails goes to `countFailed` and leaves its type hidden.
    std::vector<TTypeMeasure> LoadTypes(const std::function<void(const platform::DbError&)>& countFailed);
    // The installed version; -1 when it cannot be read.
    int CurrentVersion();
    // The TV programme's compiled help file; empty when there is none.
    QByteArray TvProgramme();

    platform::DbConnection ADOAfishaConnect;

private:
    QString FCityFolder;
};

// A picture blob read as JPEG; a null image for none or for data that is no
// readable JPEG.
QImage BlobToJpeg(const platform::DbField& field);

// A show time as the guide writes it: the time of day of `timeStart` in the
// locale's long time format without its time zone, cut to hours and minutes
// when that text is eight characters long; empty for no time (none, or
// midnight).
QString AfishaShowTime(std::optional<double> timeStart, const QLocale& locale);

// Writes the TV programme to "tv.chm" in the private temporary folder,
// replacing an earlier one; the file's path, or empty when it cannot be
// written.
QString WriteTvProgramme(const QByteArray& programme);

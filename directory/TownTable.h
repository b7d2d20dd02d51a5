#pragma once
// The city's row of the Town table of info.db: its key, display texts, map view,
// colours, scale limits and thresholds, and which modules its data carry.
#include "platform/Db.h"

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <optional>

class TTown;
struct TOptions;

// The month name and year as the city's data date is shown: "Март ' 2009".
// Month 0 (or any multiple of 13) has an empty name.
QString TownDataDate(int year, int month);

// What the row gives the city's map besides its settings.
struct TTownMapValues {
    int Mashtab = 0; // the print scale 1:N (column Mas)
    bool PhoneKodeRead = true; // false: reading the telephone code reported diagnostic 4
};

// Reads the current row of `town` (the Town table opened as "SELECT *") into the
// city and its settings, in the order city opening needs: the city key, then the
// per-city settings file of `settingsFolder` (when it cannot be read, the view,
// colours, panel position, map moving, 3D and smoothing come from the row), then
// the remaining columns. `idtown`, `PhoneKode` (diagnostic 4), `afsurl` and the
// TV programme pair may be missing; any other missing column (or no row at all)
// throws platform::DbError at that point, the values read before it staying set.
TTownMapValues ReadTownRow(const platform::DbDataset& town, const QString& settingsFolder, TTown& city,
                           TOptions& options);

// The defaults the options dialog restores from the row: the view (P1, P2,
// M1), the seven card colours, the panel position, 3D and smoothing; not the
// map moving. Throws platform::DbError when a column is missing.
void ReadTownDefaults(const platform::DbDataset& town, TOptions& options);

// The view stored in the row again (P1, P2, M1; a scale that is not positive
// becomes 10), for a view that lies outside the loaded map. Throws
// platform::DbError when a column is missing.
void ReadTownView(const platform::DbDataset& town, TOptions& options);

// The statement that reads the Town table as "SELECT *" would, without the map
// blob (read on its own, straight into its buffer, by ReadTownMapBlob) and
// with the row's id as the column "~rowid"; the columns are the table's own,
// so that fields are looked up by name as ever. A database without the table
// gets the plain statement, which fails as it always did.
QString TownRowStatement(platform::DbConnection& db);

// The map blob of the Town row `rowid`, read into one buffer of its own; none
// when the column is missing, the value is not a blob or the read fails.
std::optional<QByteArray> ReadTownMapBlob(platform::DbConnection& db, qint64 rowid);

// Does the view centre lie outside the map's extent (minimum and maximum x, y)?
bool ViewOutsideMap(const QPointF& centre, double minX, double minY, double maxX, double maxY);

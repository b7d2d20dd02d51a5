#pragma once
// A city's transport at opening: transp.db connected and the model loaded;
// and the transport timetable that the Town row of info.db carries.
#include <QByteArray>

#include <functional>
#include <optional>

class TDataModule1;
class TTown;

namespace platform {
class DbConnection;
}

// Connects the data module's transport connection to the city's transp.db
// and loads types, routes and stops into a new TTown::Transport, once the
// file's verdict is whole (waited for); `progress` hears 103 after the types.
// A file that is not whole, does not open or whose loader fails leaves the
// city without a model and TTown::TransportFailure saying why. Nothing throws.
void OpenTownTransport(TTown& town, TDataModule1& dm, const std::function<void(int)>& progress);
// The same for a city made current again: the model (or the failure) read
// before stays while transp.db is the version it was read from, the file
// only connected again; another version is checked and read anew.
void ReopenTownTransport(TTown& town, TDataModule1& dm);

// The compiled help file of the "raspB" column; none when the column is
// missing or empty. Throws platform::DbError when the table does not read.
std::optional<QByteArray> ReadTimetable(platform::DbConnection& info);

#pragma once
// The user's own data of a city, "user.db" in the city folder: comments on
// organisations, the user's rubrics and their organisations, the date of the
// last synchronisation and the map bookmarks. Made by the program when missing.
#include <QString>

namespace platform {
class DbError;
}

// The tables of a new user.db and its five user rubrics, as one script.
QString UserDatabaseScript();

// The last copy of the city's user.db found whole, beside it ("user.db.bak"),
// and where a damaged user.db is set aside when another file takes its place
// ("user.db.damaged"): the module update replaces neither.
QString UserCopyPath(const QString& cityFolder);
QString DamagedUserPath(const QString& cityFolder);

// A copy of the copy takes the place of the city's damaged user.db, which is
// set aside (DamagedUserPath, replacing one set aside before); with no copy
// given, a new user.db does. False, with what failed in `error` (Russian,
// the end of a message) and the damaged file back in place, when a step fails.
bool ReplaceDamagedUserDatabase(const QString& cityFolder, bool fromCopy, QString* error);

// Makes "user.db" in `cityFolder` when it is missing. The file is built in a
// temporary file of the folder in one transaction and renamed into place, so a
// failure leaves no user.db and no temporary file behind. True when user.db
// exists afterwards (made now or already there); never replaces an existing one.
bool EnsureUserDatabase(const QString& cityFolder);

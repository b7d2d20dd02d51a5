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

// Makes "user.db" in `cityFolder` when it is missing. The file is built in a
// temporary file of the folder in one transaction and renamed into place, so a
// failure leaves no user.db and no temporary file behind. True when user.db
// exists afterwards (made now or already there); never replaces an existing one.
bool EnsureUserDatabase(const QString& cityFolder);

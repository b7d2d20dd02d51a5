#pragma once
// What the user is told when one of a city's databases fails. The database's
// own words (English, about tables and statements) are no message for the
// user: they go to the log, and the user reads what happened to which file.
#include <QString>

namespace platform {
class DbError;
}

// The end of a message ("Комментарий не сохранён: " + this), for `fileName`
// ("user.db", "afisha.db"): the file is busy, cannot be reached, has no room,
// the disk or the memory failed, or it is damaged (a file the program ships is
// to be installed again); only what the database found damaged is called so.
// Writes `e` to the log, mirvtl.directory.
QString DatabaseFailureText(const platform::DbError& e, const QString& fileName);

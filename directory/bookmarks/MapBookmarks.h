#pragma once
// The city's map bookmarks in user.db (table mapbookmarks).
#include <QDate>
#include <QLocale>
#include <QString>

namespace platform {
class DbConnection;
}

// "Закладка " and the day in the user's short date format, month names Russian.
QString DefaultBookmarkName(const QDate& day, const QLocale& locale);

// Each in one transaction; a refusal of user.db (a lock another copy of the
// program held past the wait among them) throws DbError and changes nothing.
void InsertBookmark(platform::DbConnection& user, const QString& name, double scale, double xwind, double ywind);
void RenameBookmark(platform::DbConnection& user, int id, const QString& name);
void DeleteBookmark(platform::DbConnection& user, int id);

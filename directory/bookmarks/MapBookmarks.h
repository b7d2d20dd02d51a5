#pragma once
// The city's map bookmarks in user.db (table mapbookmarks). The writes swallow
// their errors, logged: the list then shows what the table holds.
#include <QDate>
#include <QLocale>
#include <QString>

namespace platform {
class DbConnection;
}

// "Закладка " and the day in the locale's short date format.
QString DefaultBookmarkName(const QDate& day, const QLocale& locale);

// Each in one transaction; false when user.db refused it.
bool InsertBookmark(platform::DbConnection& user, const QString& name, double scale, double xwind, double ywind);
bool RenameBookmark(platform::DbConnection& user, int id, const QString& name);
bool DeleteBookmark(platform::DbConnection& user, int id);

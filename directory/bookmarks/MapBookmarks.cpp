/*
 * Adds, renames and deletes rows of the mapbookmarks table in user.db, each statement run through
 * write() in its own transaction. It also builds the default bookmark name from a day.
 */
#include "directory/bookmarks/MapBookmarks.h"

#include "platform/DateUtil.h"
#include "platform/Db.h"

namespace {

void write(platform::DbConnection& user, const QString& sql, const platform::DbParams& params)
{
    // The commit follows exec, so a statement that throws leaves the transaction uncommitted.
    platform::DbTransaction t(user);
    user.exec(sql, params);
    t.commit();
}

} // namespace

QString DefaultBookmarkName(const QDate& day, const QLocale& locale)
{
    return QStringLiteral("Закладка ") + platform::dateText(day, locale);
}

void InsertBookmark(platform::DbConnection& user, const QString& name, double scale, double xwind, double ywind)
{
    write(user, QStringLiteral("INSERT INTO mapbookmarks (name, scale, xwind, ywind) VALUES (?, ?, ?, ?)"),
          {name, scale, xwind, ywind});
}

void RenameBookmark(platform::DbConnection& user, int id, const QString& name)
{
    write(user, QStringLiteral("UPDATE mapbookmarks SET name = ? WHERE id = ?"), {name, id});
}

void DeleteBookmark(platform::DbConnection& user, int id)
{
    write(user, QStringLiteral("DELETE FROM mapbookmarks WHERE id = ?"), {id});
}

#include "directory/bookmarks/MapBookmarks.h"

#include "platform/Db.h"
#include "platform/Log.h"

namespace {

bool write(platform::DbConnection& user, const QString& sql, const platform::DbParams& params)
{
    try {
        platform::DbTransaction t(user);
        user.exec(sql, params);
        t.commit();
        return true;
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "a map bookmark cannot be stored:" << e.what();
        return false;
    }
}

} // namespace

QString DefaultBookmarkName(const QDate& day, const QLocale& locale)
{
    return QStringLiteral("Закладка ") + locale.toString(day, QLocale::ShortFormat);
}

bool InsertBookmark(platform::DbConnection& user, const QString& name, double scale, double xwind, double ywind)
{
    return write(user, QStringLiteral("INSERT INTO mapbookmarks (name, scale, xwind, ywind) VALUES (?, ?, ?, ?)"),
                 {name, scale, xwind, ywind});
}

bool RenameBookmark(platform::DbConnection& user, int id, const QString& name)
{
    return write(user, QStringLiteral("UPDATE mapbookmarks SET name = ? WHERE id = ?"), {name, id});
}

bool DeleteBookmark(platform::DbConnection& user, int id)
{
    return write(user, QStringLiteral("DELETE FROM mapbookmarks WHERE id = ?"), {id});
}

#include "directory/UserDatabase.h"

#include "platform/Db.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Dates are stored as days since 1899-12-30 (REAL), as everywhere in the data.
const char16_t* const Script = uR"(
CREATE TABLE additional (id INTEGER PRIMARY KEY AUTOINCREMENT, id_main INTEGER NOT NULL, comment TEXT NOT NULL);
CREATE TABLE uJumps (id INTEGER PRIMARY KEY AUTOINCREMENT, id_main INTEGER NOT NULL, id_utopic INTEGER NOT NULL,
                     UNIQUE (id_main, id_utopic));
CREATE TABLE usertopics (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, id_icon INTEGER NOT NULL);
CREATE TABLE synk (id INTEGER PRIMARY KEY AUTOINCREMENT, synk_date REAL NOT NULL);
CREATE TABLE mapbookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, scale REAL NOT NULL,
                           xwind REAL NOT NULL, ywind REAL NOT NULL);
INSERT INTO usertopics (name, id_icon) VALUES ('Партнеры', 104);
INSERT INTO usertopics (name, id_icon) VALUES ('Коллеги', 101);
INSERT INTO usertopics (name, id_icon) VALUES ('Поставщики', 100);
INSERT INTO usertopics (name, id_icon) VALUES ('Должники', 102);
INSERT INTO usertopics (name, id_icon) VALUES ('Избранное', 103);
)";

void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QString UserDatabaseScript() { return QString::fromUtf16(Script); }

bool EnsureUserDatabase(const QString& cityFolder)
{
    const QString target = QDir(cityFolder).filePath(QStringLiteral("user.db"));
    if (QFileInfo::exists(target))
        return true;

    QString path;
    {
        // Only the unique name is wanted: SQLite opens the file by its name,
        // and no other descriptor of it may stay open beside SQLite's.
        QTemporaryFile temp(QDir(cityFolder).filePath(QStringLiteral("user.db.XXXXXX")));
        if (!temp.open())
            return false;
        temp.setAutoRemove(false);
        path = temp.fileName();
    }

    bool made = false;
    try {
        platform::DbConnection db;
        db.open(path, platform::DbMode::ReadWrite);
        db.execScript(QStringLiteral("PRAGMA journal_mode=DELETE;"));
        {
            platform::DbTransaction transaction(db);
            db.execScript(UserDatabaseScript());
            transaction.commit();
        }
        db.close();
        // QFile::rename never replaces a user.db that appeared meanwhile.
        made = QFile::rename(path, target);
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "user.db cannot be made:" << e.what();
        made = false;
    }
    if (!made)
        removeDatabaseFiles(path);
    return QFileInfo::exists(target);
}

#include "directory/UserDatabase.h"

#include "platform/Db.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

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

QString UserCopyPath(const QString& cityFolder) { return QDir(cityFolder).filePath(QStringLiteral("user.db.bak")); }

QString DamagedUserPath(const QString& cityFolder)
{
    return QDir(cityFolder).filePath(QStringLiteral("user.db.damaged"));
}

namespace {

// rename() replaces what stands under the new name in one step.
bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The copy under a new name beside the target, byte for byte.
QString copyBeside(const QString& copy, const QString& target)
{
    QString path;
    {
        QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
        if (!temp.open())
            return {};
        path = temp.fileName();
    }
    if (!QFile::copy(copy, path)) {
        QFile::remove(path);
        return {};
    }
    return path;
}

} // namespace

bool ReplaceDamagedUserDatabase(const QString& cityFolder, bool fromCopy, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString target = QDir(cityFolder).filePath(QStringLiteral("user.db"));
    const QString damaged = DamagedUserPath(cityFolder);
    // The copy is made beside it first: a copy that cannot be read leaves
    // the damaged file where it is.
    QString replacement;
    if (fromCopy) {
        replacement = copyBeside(UserCopyPath(cityFolder), target);
        if (replacement.isEmpty())
            return fail(QStringLiteral("копия файла user.db не читается."));
    }
    // A journal left beside the damaged file belongs to it.
    const QString journal = target + QStringLiteral("-journal");
    const QString damagedJournal = damaged + QStringLiteral("-journal");
    const bool journalled = QFileInfo::exists(journal);
    // The journal of a file set aside before is not this file's.
    QFile::remove(damagedJournal);
    const auto notRenamed = [&] {
        if (!replacement.isEmpty())
            QFile::remove(replacement);
        return fail(QStringLiteral("не удалось переименовать файл user.db."));
    };
    if (!renameOver(target, damaged))
        return notRenamed();
    // A journal left beside the new file would be played back into it.
    if (journalled && !renameOver(journal, damagedJournal)) {
        renameOver(damaged, target);
        return notRenamed();
    }
    const bool placed = fromCopy ? renameOver(replacement, target) : EnsureUserDatabase(cityFolder);
    if (placed)
        return true;
    if (!replacement.isEmpty())
        QFile::remove(replacement);
    renameOver(damaged, target);
    if (journalled)
        renameOver(damagedJournal, journal);
    return fail(fromCopy ? QStringLiteral("не удалось записать файл user.db.")
                         : QStringLiteral("не удалось создать файл user.db."));
}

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

#include "directory/DatabaseFailure.h"

#include "platform/Db.h"
#include "platform/Log.h"

#include <sqlite3.h>

QString DatabaseFailureText(const platform::DbError& e, const QString& fileName)
{
    qCWarning(lcDirectory).noquote() << fileName << "failed:" << e.what();
    if (e.busy())
        return QStringLiteral("файл %1 занят другой запущенной копией программы. Попробуйте ещё раз.").arg(fileName);
    switch (e.code() & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("нет доступа к файлу %1.").arg(fileName);
    case SQLITE_FULL:
        return QStringLiteral("на диске не хватает места для файла %1.").arg(fileName);
    case SQLITE_IOERR:
        return QStringLiteral("ошибка ввода-вывода при работе с файлом %1.").arg(fileName);
    case SQLITE_NOMEM:
        return QStringLiteral("не хватает памяти для работы с файлом %1.").arg(fileName);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        // user.db is the user's own, made by the program; the others come with it.
        if (fileName.compare(QLatin1String("user.db"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("файл %1 повреждён.").arg(fileName);
        return QStringLiteral("файл %1 повреждён. Переустановите программу.").arg(fileName);
    default:
        // A statement the file does not answer (a table or column it lacks,
        // a limit of the database reached): no sign of damage.
        return QStringLiteral("ошибка при работе с файлом %1.").arg(fileName);
    }
}

/*
 * Reads one organisation's row from Main by id and returns its fileB blob when its file name is
 * longer than three characters.
 */
#include "directory/splash/SplashHelp.h"

#include "platform/Db.h"

std::optional<QByteArray> ReadHelpFile(platform::DbDataset& q, int mainId)
{
    q.open(QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id=") + QString::number(mainId));
    if (q.eof() || q.field(QStringLiteral("file")).asText().size() <= 3)
        return std::nullopt;
    return q.field(QStringLiteral("fileB")).asBlob();
}

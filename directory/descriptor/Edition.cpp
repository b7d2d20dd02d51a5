/*
 * Maps the product name, compared with sameText, to its edition's folder; any other name falls
 * through to "mirv-tl".
 */
#include "directory/descriptor/Edition.h"

#include "platform/TextUtil.h"

QString EditionFolderName(const QString& programName)
{
    using platform::sameText;
    if (sameText(programName, QStringLiteral("вексаЛОТА")))
        return QStringLiteral("veksaLOTA");
    if (sameText(programName, QStringLiteral("КвилоБУР")))
        return QStringLiteral("KviloBUR");
    return QStringLiteral("mirv-tl");
}

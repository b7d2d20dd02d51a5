/*
 * Splits the environment value, or the built one when the variable is unset or empty, at ";",
 * trims each entry and pads with empty ones: "x; y" with count 3 gives "x", "y", "".
 */
#include "platform/ServerList.h"

namespace platform {

QStringList serverList(const char* variable, const char* built, int count)
{
    const QByteArray override = qgetenv(variable);
    QStringList servers = QString::fromUtf8(override.isEmpty() ? QByteArray(built) : override).split(u';');
    for (QString& s : servers)
        s = s.trimmed();
    while (servers.size() < count)
        servers.push_back(QString());
    return servers;
}

} // namespace platform

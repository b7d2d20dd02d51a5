/*
 * Resolves the program's own folder, the per-user data, cache and temporary folders, and checks
 * names and paths built from data. An override kept in a function-local static replaces the
 * executable's folder while it is non-empty. privateTempFolder relies on privateFolder's owner and
 * rights checks, childPath relies on isPlainFileName, and findEntryIgnoringCase scans the folder
 * only when the exact name is missing.
 */
#include "platform/Paths.h"

#include "platform/TextUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { programFolderOverride() = folder; }

QString appDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString privateTempFolder()
{
    // The user id in the name keeps each user's folder apart, but the name is predictable, so
    // privateFolder still checks whatever already stands there.
    return privateFolder(QDir(QDir::tempPath()).filePath(QStringLiteral("mirvtl-%1").arg(::getuid())));
}

QString privateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because an existing entry is examined next rather than trusted.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat does not follow links, so a symbolic link in the folder's place shows as a link and is
    // refused.
    struct stat st {};
    // Someone else's folder, or a link planted in its place, is not ours to use.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    // A folder of ours with group or other bits set, e.g. 0755, is tightened to 0700; when chmod
    // fails it is not used.
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return path;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(0));
}

QString childPath(const QString& folder, const QString& name)
{
    if (!isPlainFileName(name))
        return {};
    return QDir(folder).filePath(name);
}

bool isInsideFolder(const QString& folder, const QString& path)
{
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString p = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    // The added '/' keeps a sibling such as /data/town2 from counting as inside /data/town; only
    // the root already ends in '/'.
    return p == base || p.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

QString findEntryIgnoringCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (sameText(e, name))
            return dir.filePath(e);
    return {};
}

} // namespace platform

/*
 * Records every entry under a folder, recursively and hidden ones included, in a map keyed by
 * relative path. Two snapshots compare equal only when the tree and its bytes match, and the
 * sorted map keeps that comparison independent of listing order.
 */
#include "tests/support/FolderSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QMap<QString, QByteArray> folderSnapshot(const QString& folder, const QStringList& except)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (except.contains(info.fileName()))
            continue;
        const QString rel = root.relativeFilePath(info.filePath());
        // Links are checked before folders, so a link to a folder is recorded as its target text.
        if (info.isSymLink()) {
            files.insert(rel, "-> " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            files.insert(rel + u'/', QByteArray());
        } else {
            QFile f(info.filePath());
            files.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        }
    }
    return files;
}

#include "directory/modules/RarExtract.h"

#include "platform/Archive.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace {

// The names in the destination's folders, each folder listed once: an archive
// of thousands of files would otherwise list its folder again for each.
class TFolderNames {
public:
    // Where `rel` lands in `root`: parts that exist there in another letter
    // case keep the spelling they have (archives made on Windows do not mind
    // case), as do parts an earlier file of the archive brought.
    QString target(const QString& root, const QString& rel)
    {
        QString path = root;
        for (const QString& part : rel.split(u'/')) {
            const QString name = landing(path, part);
            if (name == part)
                folder(path).add(part);
            path += u'/' + name;
        }
        return path;
    }
    // The name `part` lands under in the folder `path`, as `target` finds it,
    // without bringing it.
    QString landing(const QString& path, const QString& part)
    {
        const Folder& f = folder(path);
        if (f.names.contains(part))
            return part;
        const auto it = f.folded.constFind(key(part));
        return it != f.folded.cend() ? *it : part;
    }

private:
    using Key = std::pair<qsizetype, QString>;
    static Key key(const QString& name) { return {name.size(), name.toUpper()}; }
    struct Folder {
        QSet<QString> names;
        QHash<Key, QString> folded; // the first name in name order of each spelling
        void add(const QString& name)
        {
            names.insert(name);
            const Key k = key(name);
            if (!folded.contains(k))
                folded.insert(k, name);
        }
    };
    Folder& folder(const QString& path)
    {
        auto it = folders_.find(path);
        if (it == folders_.end()) {
            it = folders_.emplace(path, Folder{});
            const QStringList entries = QDir(path).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& e : entries)
                it->add(e);
        }
        return *it;
    }
    QHash<QString, Folder> folders_;
};

// A file of the archive: its path inside the archive, which is also its path in
// the staging folder, and the path it is written to.
struct TStagedFile {
    QString rel;
    QString target;
};

// Moves the staged files over the ones they replace, all or none: each old file
// is moved aside first, and on a failure everything moved goes back.
bool installFiles(const QString& staged, const QString& aside, const std::vector<TStagedFile>& files, QString& error)
{
    struct Move {
        QString target;
        QString old; // empty when nothing was replaced
    };
    std::vector<Move> done;
    const auto undo = [&] {
        for (auto m = done.rbegin(); m != done.rend(); ++m) {
            QFile::remove(m->target);
            if (!m->old.isEmpty() && !QFile::rename(m->old, m->target))
                qCWarning(lcDirectory) << "cannot put back" << m->target << "from" << m->old;
        }
    };
    for (const TStagedFile& file : files) {
        Move m{file.target, {}};
        const QFileInfo target(m.target);
        if (target.isDir() && !target.isSymLink()) {
            error = QStringLiteral("%1 is a folder").arg(m.target);
            undo();
            return false;
        }
        if (!QDir().mkpath(target.absolutePath())) {
            error = QStringLiteral("cannot make the folder of %1").arg(m.target);
            undo();
            return false;
        }
        if (target.exists() || target.isSymLink()) {
            m.old = aside + u'/' + file.rel;
            if (!QDir().mkpath(QFileInfo(m.old).absolutePath()) || !QFile::rename(m.target, m.old)) {
                error = QStringLiteral("cannot move %1 aside").arg(m.target);
                undo();
                return false;
            }
        }
        if (!QFile::rename(staged + u'/' + file.rel, m.target)) {
            error = QStringLiteral("cannot move the new %1 into place").arg(m.target);
            if (!m.old.isEmpty())
                QFile::rename(m.old, m.target);
            undo();
            return false;
        }
        done.push_back(m);
    }
    return true;
}

} // namespace

void RarLog(const QString& text) { qCDebug(lcDirectory).noquote() << text; }

TRarExtractResult RarExtract(const QString& archiveName, const QString& destination, const TRarLog& log,
                             const QStringList& kept)
{
    const auto say = [&log](const QString& text) {
        if (log)
            log(text);
    };
    TRarExtractResult result;
    const QFileInfo archiveInfo(archiveName);
    const QString archive = archiveInfo.absoluteFilePath();
    const QString folder = destination.isEmpty()
        ? QDir(archiveInfo.absolutePath()).filePath(archiveInfo.completeBaseName())
        : QFileInfo(destination).absoluteFilePath();
    say(QStringLiteral("Распаковываю архив \"%1\" в папку \"%2\"...").arg(archive, folder));

    platform::ArchiveReader reader;
    reader.setDataHandler([&](qint64 bytes) { say(QStringLiteral("Распаковал %1 байт").arg(bytes)); });
    if (!QDir().mkpath(folder)) {
        result.Error = QStringLiteral("cannot make the folder %1").arg(folder);
        return result;
    }
    if (!reader.open(archive)) {
        result.Error = reader.errorString();
        return result;
    }
    const QTemporaryDir staging(QDir(folder).filePath(QStringLiteral(".upd-XXXXXX")));
    if (!staging.isValid()) {
        result.Error = staging.errorString();
        return result;
    }
    const QString staged = staging.filePath(QStringLiteral("new"));
    std::vector<TStagedFile> files;
    QSet<QString> listed;
    // Decides where each file lands before it is staged, so that the user's own
    // files are judged by the name that would be written.
    TFolderNames names;
    for (bool more = true; more;) {
        platform::ArchiveHeader header;
        switch (reader.readHeader(header)) {
        case platform::ArchiveStep::End:
            more = false;
            continue;
        case platform::ArchiveStep::Error:
            result.Error = reader.errorString();
            more = false;
            continue;
        case platform::ArchiveStep::Header:
            break;
        }
        say(QStringLiteral("Распаковываю файл \"%1\"... %2 байт.").arg(header.name).arg(std::max<qint64>(0, header.size)));
        const QString rel = platform::archiveEntryPath(header.name);
        // An update brings the city's data; the user's own files are never its to replace.
        const bool userFile =
            !rel.isEmpty() && kept.contains(names.landing(folder, rel.section(u'/', 0, 0)), Qt::CaseInsensitive);
        const bool refused = rel.isEmpty() || userFile || header.kind == platform::ArchiveHeader::Kind::Link
            || header.kind == platform::ArchiveHeader::Kind::Other;
        if (refused || header.kind == platform::ArchiveHeader::Kind::Directory) {
            if (userFile) {
                qCWarning(lcDirectory) << "archive" << archive << "entry" << header.name
                                       << "would replace the user's own file; skipped";
                say(QStringLiteral("Пропускаю \"%1\": это файл пользователя.").arg(header.name));
            } else if (refused) {
                say(QStringLiteral("Пропускаю \"%1\": это не файл внутри папки.").arg(header.name));
            }
            if (refused)
                ++result.Skipped;
            if (!reader.skip()) {
                result.Error = reader.errorString();
                more = false;
            }
            continue;
        }
        const QString path = staged + u'/' + rel;
        if (header.encrypted) {
            result.Error = QStringLiteral("%1 is encrypted").arg(header.name);
            more = false;
        } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            result.Error = QStringLiteral("cannot make the folder of %1").arg(rel);
            more = false;
        } else if (!reader.extract(path)) {
            result.Error = QStringLiteral("%1: %2").arg(header.name, reader.errorString());
            more = false;
        } else if (!listed.contains(rel)) {
            listed.insert(rel);
            files.push_back({rel, names.target(folder, rel)});
        }
    }
    say(QStringLiteral("Всё распаковано, закрываю архив."));
    reader.close();
    if (!result.Error.isEmpty())
        return result;
    if (files.empty()) {
        result.Error = QStringLiteral("the archive holds no file to install");
        return result;
    }
    if (!installFiles(staged, staging.filePath(QStringLiteral("old")), files, result.Error))
        return result;
    result.Installed = int(files.size());
    result.Ok = true;
    return result;
}

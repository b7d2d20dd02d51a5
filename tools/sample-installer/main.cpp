// installer <program folder> <install list>
// The sample's stand-in for the publisher's installer, which is no part of the
// programs: it installs the packages of the list the updater hands it as that one
// would. Each package is checked against the program folder's update-keys.txt and
// its archive unpacked: a city's into the folder of the installed city with its
// index, or, for a city not installed yet, into the folder its parameters name
// ("town <index> <folder>"); a program file's into the program folder. The user's
// own files are never replaced. Installed packages leave the list, and what was
// done is appended to installer.log in the program folder. Exit code 0 when every
// package was installed.
#include "directory/modules/ModuleUpdate.h"
#include "directory/modules/RarExtract.h"
#include "platform/PackageSignature.h"
#include "platform/Paths.h"
#include "platform/Xml.h"
#include "updater/core/Updater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {

struct Installer {
    QString programFolder;
    std::vector<QByteArray> keys;
    std::vector<TUpdatedTown> installed;
    QStringList log;

    // Where the package's files go; empty when it names no place.
    QString destination(const platform::PackageHeader& header, const QString& params) const
    {
        if (header.kind == platform::PackageKind::Programm)
            return programFolder;
        const auto town = std::find_if(installed.begin(), installed.end(),
                                       [&](const TUpdatedTown& t) { return t.index == header.index; });
        if (town != installed.end())
            return town->Folder;
        const QStringList words = params.split(u' ', Qt::SkipEmptyParts);
        if (words.size() != 3 || words[0] != u"town" || !platform::isPlainFileName(words[2]))
            return {};
        return QDir(programFolder).filePath(words[2]);
    }

    // Installs one package; the reason when it was not.
    std::optional<QString> install(const QString& path, const QString& params)
    {
        QString why;
        const auto header = platform::verifyPackage(path, keys, &why);
        if (!header)
            return why;
        const QString folder = destination(*header, params);
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return QStringLiteral("no folder to install into");
        QFile package(path);
        QTemporaryDir scratch;
        const QString archive = scratch.filePath(QStringLiteral("payload.rar"));
        QFile payload(archive);
        if (!scratch.isValid() || !package.open(QIODevice::ReadOnly) || !payload.open(QIODevice::WriteOnly)
            || payload.write(package.read(qint64(header->payloadLength))) != qint64(header->payloadLength))
            return QStringLiteral("the package cannot be read");
        payload.close();
        const TRarExtractResult unpacked = RarExtract(archive, folder, {}, CityUserFiles({}));
        if (!unpacked.Ok)
            return unpacked.Error;
        log << QStringLiteral("  %1 файлов в %2").arg(unpacked.Installed).arg(folder);
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: installer <program folder> <install list>\n";
        return 2;
    }
    Installer installer;
    installer.programFolder = QDir(args[1]).absolutePath();
    installer.keys = platform::loadPublicKeys(QDir(installer.programFolder).filePath(QStringLiteral("update-keys.txt")));
    platform::setProgramFolder(installer.programFolder);
    TUpdater scan(QStringLiteral("Мирв-ТЛ"));
    scan.ScanInstalledTowns();
    installer.installed = scan.InstalledTowns;

    const QString listFile = args[2];
    installer.log << QDateTime::currentDateTime().toString(Qt::ISODate)
                  << QStringLiteral("папка программы: %1, список: %2").arg(installer.programFolder, listFile);
    QString why;
    auto list = platform::xml::Document::load(listFile, &why);
    bool whole = list && list->root.name == u"InstallList";
    if (!whole)
        installer.log << QStringLiteral("список не читается: %1").arg(why);
    if (list && whole) {
        auto& packages = list->root.children;
        for (auto p = packages.begin(); p != packages.end();) {
            const QString name = p->attribute(u"name").value_or(QString());
            const auto failed = installer.install(p->attribute(u"path").value_or(QString()),
                                                  p->attribute(u"params").value_or(QString()));
            installer.log << (failed ? QStringLiteral("не установлено: %1 (%2)").arg(name, *failed)
                                     : QStringLiteral("установлено: %1").arg(name));
            whole = whole && !failed;
            p = failed ? p + 1 : packages.erase(p);
        }
        if (!list->save(listFile, &why)) {
            installer.log << QStringLiteral("список не записывается: %1").arg(why);
            whole = false;
        }
    }

    QFile log(QDir(installer.programFolder).filePath(QStringLiteral("installer.log")));
    if (log.open(QIODevice::Append))
        log.write((installer.log.join(u'\n') + u'\n').toUtf8());
    return whole ? 0 : 1;
}

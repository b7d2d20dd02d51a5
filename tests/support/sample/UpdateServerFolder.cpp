/*
 * Builds the folder an update server answers from, then serves it through a LoopbackHttpServer.
 * writeUpdateServerFolder reads the installed cities under programFolder and writes signed
 * packages under files/: each city's next month, two new cities and a program release. It also
 * writes module archives with a <key>.upd description per city, the upd/update.php offer list and
 * a dates file, and rewrites the program's update-keys.txt with the test key.
 * serveUpdateServerFolder registers every file as a route, puts the server's base URL into .php
 * files in place of ServerAddressMark, and answers data-version queries from the dates file. The
 * program folder must already hold each installed city's info.db and module databases.
 */
#include "tests/support/sample/UpdateServerFolder.h"

#include "platform/DateUtil.h"
#include "platform/Db.h"
#include "platform/Xml.h"
#include "directory/modules/ModuleUpdate.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/PackageSigner.h"
#include "tests/support/RarWriter.h"
#include "tests/support/sample/InfoDatUnit.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/TownTableUnit.h"

#include "tests/support/LoopbackHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstring>
#include <functional>
#include <optional>

namespace sample {
namespace {

// Stores text in error when one is given and returns false, so callers can report and return in
// one line.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Creates the parent folders first. A short write counts as failure, and an existing file is
// truncated.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(error, QStringLiteral("cannot make the folder of %1").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    return true;
}

struct NewCity {
    int index;
    const char* folder;
    const char* name;
};
// Not among the cities a sample region installs.
constexpr NewCity NewCities[] = {{1001, "Lesogorsk", "Лесогорск"}, {1002, "Pribrezhny", "Прибрежный"}};

// Bundles the offer's entry in update.php, its name under files/ and the signed bytes written
// there.
struct Offer {
    platform::xml::Element element;
    QString filename;
    QByteArray package;
};

QString n(int v) { return QString::number(v); }

// The file attribute holds ServerAddressMark rather than an address; serveUpdateServerFolder
// replaces it in every .php file with the server's base URL. filesize is the size of the signed
// package.
platform::xml::Element item(const char* tag, int index, const QString& name, const QString& mnem,
                            const QString& filename, qsizetype size, bool isDefault, const QString& text)
{
    platform::xml::Element e(QString::fromLatin1(tag));
    e.setAttribute(QStringLiteral("index"), n(index));
    e.setAttribute(QStringLiteral("tname"), name);
    e.setAttribute(QStringLiteral("mnem"), mnem);
    e.setAttribute(QStringLiteral("file"), QString::fromLatin1(ServerAddressMark) + QStringLiteral("files/") + filename);
    e.setAttribute(QStringLiteral("filename"), filename);
    e.setAttribute(QStringLiteral("filesize"), QString::number(size));
    e.setAttribute(QStringLiteral("isDefault"), isDefault ? QStringLiteral("True") : QStringLiteral("False"));
    e.setAttribute(QStringLiteral("text"), text);
    e.setAttribute(QStringLiteral("action"), QStringLiteral("0"));
    return e;
}

// A city's new descriptor (the offered month).
bool addTownNews(const SampleCity& city, std::vector<RarEntry>& files, QString* error)
{
    // Adds the info.dat that infoDatFile makes for the advanced month. An empty result is reported
    // as a failure naming the city and month.
    const QByteArray info = infoDatFile(infoDatLine(city));
    if (info.isEmpty())
        return fail(error, QStringLiteral("the descriptor of %1 for %2.%3 scrambles to a line break")
                               .arg(city.name)
                               .arg(city.month)
                               .arg(city.year));
    files.push_back({QStringLiteral("info.dat"), info});
    return true;
}

Offer townOffer(const TestSigningKey& key, const SampleCity& city, const std::vector<RarEntry>& files, bool isDefault)
{
    const QDate month(city.year, city.month, 1);
    // The name is the lower-case folder, "-yyyy-MM" and ".rar"; folder Lesogorsk in month 3 of
    // year Y gives "lesogorsk-Y-03.rar".
    const QString filename = city.folder.toLower() + month.toString(QStringLiteral("-yyyy-MM")) + QStringLiteral(".rar");
    Offer o;
    o.filename = filename;
    // The files are stored uncompressed in a RAR and signed as a Town package under the city's
    // index, stamped with midnight on the month's first day. The element's year to minute
    // attributes repeat that stamp.
    o.package = key.signedPackage(writeStoredRar(files), platform::PackageKind::Town, city.index,
                                  {month.year(), month.month(), 1, 0, 0}, filename);
    o.element = item("town", city.index, city.name, city.folder.toLower(), filename, o.package.size(), isDefault,
                     QStringLiteral("Данные города"));
    o.element.setAttribute(QStringLiteral("year"), n(month.year()));
    o.element.setAttribute(QStringLiteral("month"), n(month.month()));
    o.element.setAttribute(QStringLiteral("day"), QStringLiteral("1"));
    o.element.setAttribute(QStringLiteral("hour"), QStringLiteral("0"));
    o.element.setAttribute(QStringLiteral("minute"), QStringLiteral("0"));
    // The installer finds an installed city by its index, a new one's folder by its name.
    o.element.setAttribute(QStringLiteral("params"), QStringLiteral("town %1 %2").arg(city.index).arg(city.folder));
    return o;
}

Offer programOffer(const TestSigningKey& key)
{
    const QString filename = QStringLiteral("mirvtl-1.1.0.0.rar");
    const QByteArray payload =
        writeStoredRar({{QStringLiteral("mirvtl.version"), QByteArray("1.1.0.0\n")}});
    Offer o;
    o.filename = filename;
    o.package = key.signedPackage(payload, platform::PackageKind::Programm, 1, {1, 1, 0, 0, 0}, filename);
    o.element = item("prog", 1, QStringLiteral("Справочник Мирв-ТЛ"), QStringLiteral("mirvtl"), filename,
                     o.package.size(), false, QStringLiteral("Новый выпуск справочника"));
    for (const auto& [attr, value] : {std::pair{"major", "1"}, {"minor", "1"}, {"release", "0"}, {"build", "0"}})
        o.element.setAttribute(QString::fromLatin1(attr), QString::fromLatin1(value));
    o.element.setAttribute(QStringLiteral("params"), QString());
    o.element.setAttribute(QStringLiteral("localFile"), QStringLiteral("mirvtl.exe"));
    return o;
}

// A database of the publisher's next version: a copy of the installed one with
// `change` made to it.
std::optional<QByteArray> changedDatabase(const QString& installed,
                                          const std::function<void(platform::DbConnection&)>& change)
{
    // Only a copy in a temporary folder is changed, so the installed file stays as it is. The
    // folder is removed when the function returns.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("next.db"));
    if (!QFile::copy(installed, copy))
        return std::nullopt;
    try {
        platform::DbConnection db;
        db.open(copy, platform::DbMode::ReadWrite);
        change(db);
        // The connection is closed before the copy is read, so the bytes include the change. A
        // failed copy, database error or failed read all give nullopt.
        db.close();
    } catch (const platform::DbError&) {
        return std::nullopt;
    }
    QFile f(copy);
    return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
}

// The module database of the new version: the events guide's own version table
// tells the new number, as the server's would.
std::optional<QByteArray> newModuleDatabase(const QString& installed, int version)
{
    return changedDatabase(installed, [version](platform::DbConnection& db) {
        // A database without an Options table is offered unchanged.
        if (db.tableExists(QStringLiteral("Options")))
            db.exec(QStringLiteral("UPDATE Options SET Version = ?"), {version});
    });
}

// A module description and the archives of the modules the city has, each
// holding the module's database of the new version.
bool writeModules(const SampleCity& city, const QString& programFolder, const QString& serverFolder, QString* error)
{
    const QString key = sampleTownKey(city);
    QByteArray ini;
    // Afisha is offered as version 50 from afisha.db, and Nedv as version 40 from ndv.db.
    for (const auto& [section, version, database] :
         {std::tuple{"Afisha", 50, "afisha.db"}, std::tuple{"Nedv", 40, "ndv.db"}}) {
        const QString archive = QStringLiteral("modules/%1-%2.rar").arg(key, QString::fromLatin1(section).toLower());
        const QString installed = QDir(QDir(programFolder).filePath(city.folder)).filePath(QString::fromLatin1(database));
        // A module the city does not have is not offered.
        const auto data = QFile::exists(installed) ? newModuleDatabase(installed, version) : std::nullopt;
        // A module is also skipped when its changed copy cannot be made.
        if (!data)
            continue;
        const QByteArray bytes = writeStoredRar({{QString::fromLatin1(database), *data}});
        if (!writeFile(QDir(serverFolder).filePath(archive), bytes, error))
            return false;
        // Adds a section such as "[Afisha]", Ver=50, Size, File and FileNew, each line ending in
        // CRLF. Size is the archive's byte count, and File and FileNew both point to the same
        // archive.
        ini += "[" + QByteArray(section) + "]\r\nVer=" + QByteArray::number(version)
            + "\r\nSize=" + QByteArray::number(bytes.size()) + "\r\nFile=" + archive.toUtf8()
            + "\r\nFileNew=" + archive.toUtf8() + "\r\n";
    }
    // The .upd file is written even when the city has no modules, and is then empty.
    return writeFile(QDir(serverFolder).filePath(key + QStringLiteral(".upd")), ini, error);
}

// A city not installed yet comes whole, but for the user's own files, which the
// program makes; its modules are on the server as every other city's.
std::optional<std::vector<RarEntry>> newCityFiles(const SampleRegion& region, const SampleCity& city,
                                                  const QString& serverFolder, QString* error)
{
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(city.folder);
    if (!scratch.isValid() || !QDir().mkpath(folder)) {
        fail(error, QStringLiteral("cannot make a folder for %1").arg(city.name));
        return std::nullopt;
    }
    // Every sample unit writes into the temporary city folder in sampleUnits() order. The first
    // failure stops the whole city and keeps that unit's error.
    for (const auto& unit : sampleUnits())
        if (!unit->writeCity(region, city, folder, error))
            return std::nullopt;
    // The temporary folder stands in as the program folder here, so the module databases the units
    // just wrote become the offered modules.
    if (!writeModules(city, scratch.path(), serverFolder, error))
        return std::nullopt;
    const QStringList own = CityUserFiles(sampleTownKey(city));
    std::vector<RarEntry> files;
    // The snapshot leaves out info.dat because addTownNews adds the new month's one.
    const auto all = folderSnapshot(folder, {QStringLiteral("info.dat")});
    // An entry is dropped when its first path segment is one of the city's user files, compared
    // without case.
    for (auto it = all.begin(); it != all.end(); ++it)
        if (!own.contains(it.key().section(u'/', 0, 0), Qt::CaseInsensitive))
            files.push_back({it.key(), it.value()});
    return files;
}

// "<update key> <day number>" a line.
QHash<QString, qint64> dataDates(const QByteArray& text)
{
    QHash<QString, qint64> table;
    // Lines are trimmed, so CRLF endings parse too. Lines without exactly a key and a numeric day
    // are skipped, and a repeated key keeps its last day.
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok = false;
        const qint64 day = parts.value(1).toLongLong(&ok);
        if (parts.size() == 2 && ok)
            table.insert(QString::fromUtf8(parts[0]), day);
    }
    return table;
}

// The data-version request "upd/?town=<key>&userid=..&ver=<day number>": the
// city's newest data date while the version asked about is older, else nothing.
QByteArray dataVersionAnswer(const QHash<QString, qint64>& table, const LoopbackHttpServer::Request& request)
{
    const QUrlQuery query(QUrl::fromEncoded(request.target).query());
    const auto date = table.constFind(query.queryItemValue(QStringLiteral("town")));
    if (date == table.constEnd())
        return {};
    bool ok = false;
    // A comma is read as a decimal point, so "738950,0" parses as 738950. An unparsable ver counts
    // as older and gets the date.
    const double asked = query.queryItemValue(QStringLiteral("ver")).replace(u',', u'.').toDouble(&ok);
    // With table {"lesogorsk": 738950}, ver=738950 gets an empty answer, while ver=738900 gets
    // "738950".
    return ok && asked >= double(*date) ? QByteArray() : QByteArray::number(*date);
}

} // namespace

bool writeUpdateServerFolder(const SampleRegion& region, const QString& programFolder, const QString& serverFolder,
                             QString* error)
{
    const TestSigningKey key;
    const QString keys = QDir(programFolder).filePath(QStringLiteral("update-keys.txt"));
    // The key file is removed first, so afterwards it holds only this run's key.
    QFile::remove(keys);
    if (!key.appendToKeyFile(keys))
        return fail(error, QStringLiteral("cannot write %1").arg(keys));

    std::vector<Offer> towns;
    QByteArray dates;
    // Records the city's offer together with its line in the dates file, "<key> <day number of the
    // first of its month>".
    const auto offer = [&](const SampleCity& city, const std::vector<RarEntry>& files, bool isDefault) {
        towns.push_back(townOffer(key, city, files, isDefault));
        dates += sampleTownKey(city).toUtf8() + ' '
            + QByteArray::number(qint64(platform::toDayNumber(QDate(city.year, city.month, 1)))) + '\n';
    };
    QDate newest;
    for (const SampleCity& installed : region.cities) {
        if (!writeModules(installed, programFolder, serverFolder, error))
            return false;
        SampleCity city = installed;
        // addMonths carries over the year, so month 12 of year Y becomes month 1 of Y + 1.
        const QDate month = QDate(city.year, city.month, 1).addMonths(1);
        city.year = month.year();
        city.month = month.month();
        // newest ends as the latest advanced month, and the new cities below are dated to it.
        newest = std::max(newest, month);
        // The directory of the new month, whose Town row tells its date.
        const auto directory = changedDatabase(
            QDir(QDir(programFolder).filePath(city.folder)).filePath(QStringLiteral("info.db")),
            [&](platform::DbConnection& db) {
                // Only the Town row's Year and Month change in the offered directory.
                db.exec(QStringLiteral("UPDATE Town SET Year = ?, Month = ?"), {city.year, city.month});
            });
        if (!directory)
            return fail(error, QStringLiteral("cannot make the new directory of %1").arg(city.name));
        std::vector<RarEntry> files{{QStringLiteral("info.db"), *directory}};
        if (!addTownNews(city, files, error))
            return false;
        offer(city, files, false);
    }
    // The new cities take their text and a position offset from the region base's coordinates.
    // Without a base, latitude 57 and longitude 60 are used.
    const SampleCity* base = region.regionBase();
    for (const NewCity& c : NewCities) {
        SampleCity city;
        city.folder = QString::fromLatin1(c.folder);
        city.name = QString::fromUtf8(c.name);
        city.year = newest.year();
        city.month = newest.month();
        city.text = base ? base->name : QString();
        city.index = c.index;
        city.latitude = (base ? base->latitude : 57.0) + (&c == &NewCities[0] ? 0.8 : -0.9);
        city.longitude = (base ? base->longitude : 60.0) + (&c == &NewCities[0] ? -1.2 : 1.4);
        auto files = newCityFiles(region, city, serverFolder, error);
        if (!files || !addTownNews(city, *files, error))
            return false;
        // Only the first new city is offered as the default.
        offer(city, *files, &c == &NewCities[0]);
    }
    const Offer program = programOffer(key);

    platform::xml::Document list;
    list.root = platform::xml::Element(QStringLiteral("MIRVTL"));
    auto& townList = list.root.addChild(QStringLiteral("UPDATE_TOWN"));
    for (const Offer& o : towns)
        townList.children.push_back(o.element);
    // The program is added to towns only after the list is built, so it is listed under
    // UPDATE_PROGRAMM alone but its package is still written under files/.
    list.root.addChild(QStringLiteral("UPDATE_PROGRAMM")).children.push_back(program.element);

    const QDir server(serverFolder);
    towns.push_back(program);
    for (const Offer& o : towns)
        if (!writeFile(server.filePath(QStringLiteral("files/") + o.filename), o.package, error))
            return false;
    // update.php is written after every package it lists, and the dates file is written last.
    return writeFile(server.filePath(QStringLiteral("upd/update.php")), list.serialize(), error)
        && writeFile(server.filePath(QString::fromLatin1(DataDatesFile)), dates, error);
}

int serveUpdateServerFolder(LoopbackHttpServer& server, const QString& serverFolder, int paceMs)
{
    // Absolute, so that the iterator's paths and the folder share their form.
    const QDir folder(QFileInfo(serverFolder).absoluteFilePath());
    int files = 0;
    // Subfolders are included, so files/, modules/ and upd/ all become routes.
    for (QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        // An unreadable file gets no route and is not counted.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray body = f.readAll();
        const QString rel = folder.relativeFilePath(path);
        // Only .php bodies carry ServerAddressMark, and each occurrence becomes the server's base
        // URL.
        if (rel.endsWith(QStringLiteral(".php")))
            body.replace(ServerAddressMark, server.baseUrl().toUtf8());
        // The route is the path relative to the folder, percent-encoded except for its slashes.
        const QByteArray route = '/' + QUrl::toPercentEncoding(rel, "/");
        LoopbackHttpServer::Route answer{200, body};
        // With a positive pace, archives are sent in 1024-byte chunks with paceMs between them;
        // other files are sent at once.
        if (paceMs > 0 && rel.endsWith(QStringLiteral(".rar"))) {
            answer.chunkSize = 1024;
            answer.chunkDelayMs = paceMs;
        }
        server.setRoute(route, answer);
        // index.php is also served at its folder's path with the trailing slash kept, so
        // "/upd/index.php" is also "/upd/".
        if (QFileInfo(rel).fileName() == u"index.php")
            server.setRoute(route.left(route.size() - qsizetype(std::strlen("index.php"))), body);
        // Besides its own static route, the dates file makes "/upd/" and "/upd/index.php" answer
        // data-version queries. The table is parsed once when the route is set.
        if (rel == QLatin1String(DataDatesFile)) {
            LoopbackHttpServer::Route dates;
            dates.makeBody = [table = dataDates(body)](const LoopbackHttpServer::Request& r) {
                return dataVersionAnswer(table, r);
            };
            server.setRoute("/upd/", dates);
            server.setRoute("/upd/index.php", dates);
        }
        ++files;
    }
    // Returns the number of files that got a route.
    return files;
}

} // namespace sample

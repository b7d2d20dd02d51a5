#include "tests/support/sample/UpdateServerFolder.h"

#include "platform/DateUtil.h"
#include "platform/Db.h"
#include "platform/Xml.h"
#include "tests/support/PackageSigner.h"
#include "tests/support/RarWriter.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/TownTableUnit.h"

#include "tests/support/LoopbackHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <optional>

namespace sample {
namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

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

struct Offer {
    platform::xml::Element element;
    QString filename;
    QByteArray package;
};

QString n(int v) { return QString::number(v); }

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

Offer townOffer(const TestSigningKey& key, int index, const QString& folder, const QString& name, QDate month,
                bool isDefault)
{
    const QString filename = folder.toLower() + month.toString(QStringLiteral("-yyyy-MM")) + QStringLiteral(".rar");
    // The installer's part, which the sample stands in for: a note and some bulk.
    QByteArray bulk;
    for (int i = 0; bulk.size() < 20000 + 97 * (index % 400); ++i)
        bulk += QStringLiteral("%1;%2;квартал %3\n").arg(index).arg(i).arg(i % 40).toUtf8();
    const QByteArray payload = writeStoredRar(
        {{QStringLiteral("readme.txt"),
          QStringLiteral("Данные города %1 за %2.\n").arg(name, month.toString(QStringLiteral("MM.yyyy"))).toUtf8()},
         {QStringLiteral("data/houses.csv"), bulk}});
    Offer o;
    o.filename = filename;
    o.package = key.signedPackage(payload, platform::PackageKind::Town, index, {month.year(), month.month(), 1, 0, 0},
                                  filename);
    o.element = item("town", index, name, folder.toLower(), filename, o.package.size(), isDefault,
                     QStringLiteral("Данные города"));
    o.element.setAttribute(QStringLiteral("year"), n(month.year()));
    o.element.setAttribute(QStringLiteral("month"), n(month.month()));
    o.element.setAttribute(QStringLiteral("day"), QStringLiteral("1"));
    o.element.setAttribute(QStringLiteral("hour"), QStringLiteral("0"));
    o.element.setAttribute(QStringLiteral("minute"), QStringLiteral("0"));
    o.element.setAttribute(QStringLiteral("params"), QStringLiteral("town ") + n(index));
    return o;
}

Offer programOffer(const TestSigningKey& key)
{
    const QString filename = QStringLiteral("mirvtl-1.1.0.0.rar");
    const QByteArray payload =
        writeStoredRar({{QStringLiteral("mirvtl.version"), QByteArray("1.1.0.0\n")},
                        {QStringLiteral("readme.txt"), QStringLiteral("Справочник, выпуск 1.1.\n").toUtf8()}});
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

// What the new version of a module brings, as its archive's note tells it.
QByteArray moduleNote(const SampleCity& city, const QString& section, int version)
{
    SampleRandom random(city.index, QStringLiteral("module note ") + section);
    static const char* const flats[] = {"1-комнатная квартира", "2-комнатная квартира", "3-комнатная квартира",
                                        "комната в общежитии", "дом с участком", "гараж"};
    static const char* const events[] = {"концерт камерного оркестра", "спектакль «Ревизор»", "выставка акварели",
                                         "кинопремьера", "детский утренник", "вечер бардовской песни"};
    QString note = QStringLiteral("Модуль %1 города %2, версия %3.\nЧто нового:\n").arg(section, city.name).arg(version);
    for (int i = 1; i <= 120; ++i) {
        if (section == u"Nedv")
            note += QStringLiteral("%1. %2, %3 м², %4 тыс. руб.\n")
                        .arg(i)
                        .arg(QString::fromUtf8(flats[random.between(0, 5)]))
                        .arg(random.between(18, 140))
                        .arg(random.between(300, 9000));
        else
            note += QStringLiteral("%1. %2, %3 число, начало в %4:00\n")
                        .arg(i)
                        .arg(QString::fromUtf8(events[random.between(0, 5)]))
                        .arg(random.between(1, 28))
                        .arg(random.between(10, 20));
    }
    return note.toUtf8();
}

// The module database of the new version: the installed one, and the events
// guide's own version table telling the new number, as the server's would.
std::optional<QByteArray> newModuleDatabase(const QString& installed, int version)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("module.db"));
    if (!QFile::copy(installed, copy))
        return std::nullopt;
    try {
        platform::DbConnection db;
        db.open(copy, platform::DbMode::ReadWrite);
        if (db.tableExists(QStringLiteral("Options")))
            db.exec(QStringLiteral("UPDATE Options SET Version = ?"), {version});
        db.close();
    } catch (const platform::DbError&) {
        return std::nullopt;
    }
    QFile f(copy);
    return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
}

// A module description and its archive, holding the city's module database when
// the program folder has one.
bool writeModules(const SampleCity& city, const QString& programFolder, const QString& serverFolder, QString* error)
{
    const QString key = sampleTownKey(city);
    QByteArray ini;
    for (const auto& [section, version, database] :
         {std::tuple{"Afisha", 50, "afisha.db"}, std::tuple{"Nedv", 40, "ndv.db"}}) {
        const QString archive = QStringLiteral("modules/%1-%2.rar").arg(key, QString::fromLatin1(section).toLower());
        const QString installed = QDir(QDir(programFolder).filePath(city.folder)).filePath(QString::fromLatin1(database));
        std::vector<RarEntry> entries;
        if (const auto data = QFile::exists(installed) ? newModuleDatabase(installed, version) : std::nullopt)
            entries.push_back({QString::fromLatin1(database), *data});
        entries.push_back({QStringLiteral("module.txt"), moduleNote(city, QString::fromLatin1(section), version)});
        const QByteArray bytes = writeStoredRar(entries);
        if (!writeFile(QDir(serverFolder).filePath(archive), bytes, error))
            return false;
        ini += "[" + QByteArray(section) + "]\r\nVer=" + QByteArray::number(version)
            + "\r\nSize=" + QByteArray::number(bytes.size()) + "\r\nFile=" + archive.toUtf8()
            + "\r\nFileNew=" + archive.toUtf8() + "\r\n";
    }
    return writeFile(QDir(serverFolder).filePath(key + QStringLiteral(".upd")), ini, error);
}

} // namespace

bool writeUpdateServerFolder(const SampleRegion& region, const QString& programFolder, const QString& serverFolder,
                             QString* error)
{
    const TestSigningKey key;
    const QString keys = QDir(programFolder).filePath(QStringLiteral("update-keys.txt"));
    QFile::remove(keys);
    if (!key.appendToKeyFile(keys))
        return fail(error, QStringLiteral("cannot write %1").arg(keys));

    // The installer is a program of its own, outside the sample: this one records
    // what it was given, so that an install run of the sample can end well.
    const QString installer = QDir(programFolder).filePath(QStringLiteral("installer"));
    if (!writeFile(installer,
                   "#!/bin/sh\n"
                   "# The sample's installer: it records the install list it got and installs nothing.\n"
                   "{ date; printf 'program folder: %s\\nlist: %s\\n' \"$1\" \"$2\"; cat \"$2\"; } "
                   ">> \"$(dirname \"$0\")/installer.log\"\n",
                   error)
        || !QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                 | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        return fail(error, QStringLiteral("cannot write %1").arg(installer));

    std::vector<Offer> towns;
    QDate newest;
    for (const SampleCity& city : region.cities) {
        if (!writeModules(city, programFolder, serverFolder, error))
            return false;
        if (city.region)
            continue;
        const QDate month = QDate(city.year, city.month, 1).addMonths(1);
        newest = std::max(newest, month);
        towns.push_back(townOffer(key, city.index, city.folder, city.name, month, false));
    }
    for (const NewCity& c : NewCities)
        towns.push_back(townOffer(key, c.index, QString::fromLatin1(c.folder), QString::fromUtf8(c.name), newest,
                                  &c == &NewCities[0]));
    const Offer program = programOffer(key);

    platform::xml::Document list;
    list.root = platform::xml::Element(QStringLiteral("MIRVTL"));
    auto& townList = list.root.addChild(QStringLiteral("UPDATE_TOWN"));
    for (const Offer& o : towns)
        townList.children.push_back(o.element);
    list.root.addChild(QStringLiteral("UPDATE_PROGRAMM")).children.push_back(program.element);

    const QDir server(serverFolder);
    towns.push_back(program);
    for (const Offer& o : towns)
        if (!writeFile(server.filePath(QStringLiteral("files/") + o.filename), o.package, error))
            return false;
    // The data date the main program compares with its last update: the newest offered month.
    return writeFile(server.filePath(QStringLiteral("upd/update.php")), list.serialize(), error)
        && writeFile(server.filePath(QStringLiteral("upd/index.php")),
                     QByteArray::number(qint64(platform::toDayNumber(newest))), error);
}

int serveUpdateServerFolder(LoopbackHttpServer& server, const QString& serverFolder, int paceMs)
{
    // Absolute, so that the iterator's paths and the folder share their form.
    const QDir folder(QFileInfo(serverFolder).absoluteFilePath());
    int files = 0;
    for (QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray body = f.readAll();
        const QString rel = folder.relativeFilePath(path);
        if (rel.endsWith(QStringLiteral(".php")))
            body.replace(ServerAddressMark, server.baseUrl().toUtf8());
        const QByteArray route = '/' + QUrl::toPercentEncoding(rel, "/");
        LoopbackHttpServer::Route answer{200, body};
        if (paceMs > 0 && rel.endsWith(QStringLiteral(".rar"))) {
            answer.chunkSize = 1024;
            answer.chunkDelayMs = paceMs;
        }
        server.setRoute(route, answer);
        if (QFileInfo(rel).fileName() == u"index.php")
            server.setRoute(route.left(route.size() - qsizetype(std::strlen("index.php"))), body);
        ++files;
    }
    return files;
}

} // namespace sample

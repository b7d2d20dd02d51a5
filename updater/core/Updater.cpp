/*
 * Implements the update check. The constructor builds the server addresses and the HTTP client.
 * Check then applies the options to HTTP, scans the program folder's city descriptors into
 * InstalledTowns, fetches and parses the server's update list into ServerTowns and
 * ServerProgramms, and compares versions to set the HasUpdate flags. RefreshInstalled repeats the
 * scan and the comparison after an install run without asking the server again. Both server lists
 * are cleared before each query and filled only when the whole reply parses, so a failed check
 * leaves them empty.
 */
#include "updater/core/Updater.h"

#include "directory/descriptor/CityInfo.h"
#include "directory/descriptor/Edition.h"
#include "platform/Cp1251.h"
#include "platform/Paths.h"
#include "platform/Proc.h"
#include "platform/RegularFile.h"
#include "platform/ServerList.h"
#include "platform/TextUtil.h"
#include "updater/core/UpdateDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <tuple>

#ifndef MIRVTL_UPDATE_SERVERS
#define MIRVTL_UPDATE_SERVERS ""
#endif
#ifndef MIRVTL_MAX_PACKAGE_MB
// The cap is in megabytes. The constructor multiplies it into bytes in 64 bits, so 2048 gives
// 2147483648, a value that would not fit in an int.
#define MIRVTL_MAX_PACKAGE_MB 2048
#endif

namespace {

// Longest silence while a reply or a package is read; the check must not hang for ever.
constexpr int TransferTimeoutMs = 60000;
// This bounds only how long making the connection may take, and is kept apart from the transfer
// timeout above.
constexpr int ConnectTimeoutMs = 1000;

// The build's addresses, or those of the environment variable of the same name.
std::array<QString, 6> buildServerUrls()
{
    // Slot 0 is the default server and slots 1..5 are the edition servers, matching the indices
    // GetServerUrl accepts.
    std::array<QString, 6> urls;
    const QStringList list = platform::serverList("MIRVTL_UPDATE_SERVERS", MIRVTL_UPDATE_SERVERS, int(urls.size()));
    std::copy_n(list.begin(), urls.size(), urls.begin());
    return urls;
}

// One dotted part as a strict integer; 0 when it is not one.
int versionPart(const QString& s) { return platform::parseInt32(s).value_or(0); }

} // namespace

void TProgrammVersion::Parse(const QString& Text)
{
    QString rest = Text;
    for (int* part : {&major, &minor, &release}) {
        const qsizetype dot = rest.indexOf(u'.');
        *part = versionPart(dot < 0 ? QString() : rest.left(dot));
        if (dot >= 0)
            rest.remove(0, dot + 1);
    }
    build = versionPart(rest);
}

QString TProgrammVersion::Text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString TItemRef::Tag() const
{
    // Example: a city with index 7 gives "town7" and a program file with index 7 gives "prog7".
    return (Kind == TKind::Town ? QStringLiteral("town") : QStringLiteral("prog")) + QString::number(Index);
}

TUpdater::TUpdater(const QString& ProgramName)
    : ServerUrls(buildServerUrls()), SelfPath(QCoreApplication::applicationFilePath()),
      MaxPackageSize(qint64(MIRVTL_MAX_PACKAGE_MB) * 1024 * 1024), FProgramName(ProgramName)
{
    Options.ProgramName = ProgramName;
    ExeBaseName = GetExeBaseName(ProgramName);
    // Every progress report of the client is routed to DownloadProgress.
    Http.setProgressHandler([this](qint64 read, qint64 total) { DownloadProgress(read, total); });
}

QString TUpdater::GetExeBaseName(const QString& Edition)
{
    // The edition is matched lower-cased, so its letter case does not matter. Any other edition,
    // an empty one included, gets "mirvtl". ParseUpdateList requires the upper-cased base name as
    // the reply's root element.
    const QString e = Edition.toLower();
    if (e == QStringLiteral("вексалота"))
        return QStringLiteral("veksaLOTA");
    if (e == QStringLiteral("квилобур"))
        return QStringLiteral("KviloBUR");
    return QStringLiteral("mirvtl");
}

QString TUpdater::GetEditionFolder(const QString& Edition) { return EditionFolderName(Edition); }

QString TUpdater::GetWorkFolder(const QString& Edition)
{
    const QString base = platform::appDataFolder();
    if (base.isEmpty())
        return {};
    const QString edition = QDir(base).filePath(GetEditionFolder(Edition));
    const QString work = QDir(edition).filePath(QStringLiteral("updater"));
    // Empty is returned when there is no application data folder or when the updater folder cannot
    // be created or written to. QueryUpdates stores that empty result, and
    // TUpdaterOptions::FileName treats it as no file.
    if (!QDir().mkpath(work) || !QFileInfo(work).isDir() || !QFileInfo(work).isWritable())
        return {};
    return QDir::cleanPath(work);
}

QString TUpdater::GetServerUrl(int Index) const
{
    // Indices 1..5 pick an edition server. Index 0 and any index out of that range fall back to
    // slot 0, so a stored index of 9 still reaches the default server.
    if (Index >= 1 && Index <= 5)
        return ServerUrls[size_t(Index)];
    return ServerUrls[0];
}

QString TUpdater::PublicKeysFile()
{
    return QDir(platform::programFolder()).filePath(QStringLiteral("update-keys.txt"));
}

void TUpdater::ConfigureHttp()
{
    // This runs at the start of each Check, so options changed since the last check take effect at
    // the next one.
    Http.setConnectTimeout(ConnectTimeoutMs);
    Http.setTransferTimeout(TransferTimeoutMs);
    Http.setDeadline(ListDeadlineMs);
    Http.setMaxDownloadSize(MaxPackageSize);
    Http.setMinThroughput(PackageMinBytes, PackageWindowMs);
    platform::ProxySettings proxy;
    proxy.mode = Options.ProxyMode;
    proxy.host = Options.ProxyServer;
    // The settings keep any number the user typed; the network takes 16 bits.
    proxy.port = Options.ProxyPort >= 1 && Options.ProxyPort <= 65535 ? quint16(Options.ProxyPort) : quint16(8080);
    proxy.authenticate = Options.ProxyAuth;
    proxy.user = Options.ProxyLogin;
    proxy.password = Options.ProxyPassword;
    Http.setProxy(proxy);
}

QByteArray TUpdater::HttpGet(const QString& Url)
{
    const platform::HttpResult r = Http.get(QUrl(Url));
    if (!r.ok)
        qWarning("updater: request failed: %s", qPrintable(r.error));
    // A failure is logged and becomes an empty body, which ParseUpdateList rejects at once. A
    // successful but empty reply looks the same to the caller.
    return r.ok ? r.body : QByteArray();
}

void TUpdater::ScanInstalledTowns()
{
    InstalledTowns.clear();
    const QString folder = platform::programFolder();
    // The subfolders are visited in name order, and each one counts as a city when it holds an
    // info.dat under any letter case.
    const QStringList subs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subs) {
        const QString cityFolder = QDir(folder).filePath(sub);
        const QString infoPath = platform::findEntryIgnoringCase(cityFolder, QStringLiteral("info.dat"));
        if (infoPath.isEmpty() || !QFileInfo(infoPath).isFile())
            continue;
        const auto info = ReadCityInfoFull(infoPath);
        if (!info) {
            // One damaged descriptor must not keep every other city from its update.
            qWarning("updater: %s cannot be read, the city is skipped", qPrintable(infoPath));
            continue;
        }
        TUpdatedTown town;
        town.index = info->Index;
        town.tname = info->Name;
        town.Folder = cityFolder;
        // Only the year and month come from the descriptor, with day 1 and time 0:00. A server
        // version of the same month is therefore newer only when its day is after the 1st or its
        // time after midnight.
        town.Version = {info->Year, info->Month, 1, 0, 0};
        // A city already listed is kept once, by index when the new one's index is positive and
        // otherwise by name, so the first folder in name order wins.
        const bool listed = std::any_of(InstalledTowns.begin(), InstalledTowns.end(), [&](const TUpdatedTown& t) {
            return town.index > 0 ? t.index == town.index : t.tname == town.tname;
        });
        if (!listed)
            InstalledTowns.push_back(std::move(town));
    }
}

namespace {

// The text of a reply; a declared windows-1251 is decoded with our own table,
// everything else is left to the reader, which honours the declaration.
std::unique_ptr<QXmlStreamReader> replyReader(const QByteArray& reply)
{
    static const QRegularExpression decl(QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([^"']*)["'])"));
    const auto m = decl.match(QString::fromLatin1(reply.left(200)));
    if (m.hasMatch()) {
        // The declared value is lower-cased, so "Windows-1251" also takes the code page table.
        // Only the first 200 bytes, read as Latin-1, are searched for the declaration.
        const QString enc = m.captured(1).toLower();
        if (enc == u"windows-1251" || enc == u"cp1251" || enc == u"cp-1251")
            return std::make_unique<QXmlStreamReader>(platform::fromCp1251(reply));
    }
    return std::make_unique<QXmlStreamReader>(reply);
}

// Any attribute that is missing or does not convert clears ok. The read still returns an empty
// string, 0 or false, so the caller can fill the whole item and test ok once at the end.
struct ItemReader {
    const QXmlStreamAttributes& attrs;
    bool ok = true;

    QString text(const char* name)
    {
        const QString n = QString::fromLatin1(name);
        if (!attrs.hasAttribute(n))
            ok = false;
        return attrs.value(n).toString();
    }
    int integer(const char* name)
    {
        const auto v = platform::parseInt32(text(name));
        if (!v)
            ok = false;
        return v.value_or(0);
    }
    bool boolean(const char* name)
    {
        const auto v = platform::parseBoolText(text(name));
        if (!v)
            ok = false;
        return v.value_or(false);
    }
};

template <typename Item>
void readCommon(ItemReader& r, Item& item)
{
    // Every attribute read here is required, and ok stays false once any of them fails.
    item.index = r.integer("index");
    item.tname = r.text("tname");
    item.mnem = r.text("mnem");
    item.file = r.text("file");
    item.filename = r.text("filename");
    item.filesize = r.integer("filesize");
    item.isDefault = r.boolean("isDefault");
    item.text = r.text("text");
    // Only the low eight bits are kept, so 257 becomes 1.
    item.action = quint8(r.integer("action") & 0xFF);
    item.params = r.text("params");
}

std::optional<TUpdatedTown> readTown(const QXmlStreamAttributes& attrs)
{
    ItemReader r{attrs};
    TUpdatedTown t;
    readCommon(r, t);
    // All five date parts are required, so a city item that lacks "minute" makes readTown fail.
    t.Version = {r.integer("year"), r.integer("month"), r.integer("day"), r.integer("hour"), r.integer("minute")};
    return r.ok ? std::optional(t) : std::nullopt;
}

std::optional<TUpdatedProgramm> readProgramm(const QXmlStreamAttributes& attrs)
{
    ItemReader r{attrs};
    TUpdatedProgramm p;
    readCommon(r, p);
    p.Version = {r.integer("major"), r.integer("minor"), r.integer("release"), r.integer("build")};
    p.localFile = r.text("localFile");
    return r.ok ? std::optional(p) : std::nullopt;
}

} // namespace

bool TUpdater::ParseUpdateList(const QByteArray& Reply)
{
    // Clearing first means every false return leaves both lists empty. The items are collected in
    // locals and moved in only after a clean parse.
    ServerTowns.clear();
    ServerProgramms.clear();
    if (Reply.isEmpty())
        return false;
    std::vector<TUpdatedTown> towns;
    std::vector<TUpdatedProgramm> programms;
    const auto xml = replyReader(Reply);

    enum class Section { None, Towns, Programms };
    bool rootSeen = false, townsSeen = false, programmsSeen = false;
    Section section = Section::None;
    bool sectionEnded = false;
    // depth counts the open elements. Depth 1 is the root, depth 2 holds the sections and depth 3
    // the items, and anything deeper is ignored.
    int depth = 0;
    while (!xml->atEnd()) {
        const auto token = xml->readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                // A root with any other name rejects the whole reply.
                if (xml->name() != platform::upperText(ExeBaseName))
                    return false;
                rootSeen = true;
            } else if (depth == 2) {
                // Only the first UPDATE_TOWN and the first UPDATE_PROGRAMM section are read. A
                // repeated or unknown section gets None, and its items are skipped.
                section = Section::None;
                sectionEnded = false;
                if (xml->name() == u"UPDATE_TOWN" && !townsSeen) {
                    townsSeen = true;
                    section = Section::Towns;
                } else if (xml->name() == u"UPDATE_PROGRAMM" && !programmsSeen) {
                    programmsSeen = true;
                    section = Section::Programms;
                }
            } else if (depth == 3 && section != Section::None && !sectionEnded) {
                // A faulty item ends its section; the items before it stay.
                if (section == Section::Towns) {
                    if (auto t = readTown(xml->attributes()))
                        towns.push_back(std::move(*t));
                    else
                        sectionEnded = true;
                } else if (auto p = readProgramm(xml->attributes())) {
                    programms.push_back(std::move(*p));
                } else {
                    sectionEnded = true;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Leaving a section element closes the section before depth drops back to 1.
            if (depth == 2)
                section = Section::None;
            --depth;
        }
    }
    // A reader error anywhere, even after all the items, discards everything. A valid root with no
    // sections succeeds with empty lists.
    if (xml->hasError() || !rootSeen)
        return false;
    ServerTowns = std::move(towns);
    ServerProgramms = std::move(programms);
    return true;
}

bool TUpdater::QueryUpdates(int Index)
{
    ServerTowns.clear();
    ServerProgramms.clear();
    BaseUrl = GetServerUrl(Index);
    // The work folder is recomputed on every query.
    WorkFolder = GetWorkFolder(FProgramName);
    // An empty server address fails without a request. Otherwise the list comes from
    // upd/update.php under the chosen web root.
    const bool ok = !BaseUrl.isEmpty() && ParseUpdateList(HttpGet(BaseUrl + QStringLiteral("upd/update.php")));
    // This runs even after a failure, over the emptied list, so the Installed flags always match
    // what ServerTowns holds.
    MarkInstalledTowns();
    return ok;
}

void TUpdater::MarkInstalledTowns()
{
    for (TUpdatedTown& s : ServerTowns)
        s.Installed = InstalledTown(s) != nullptr;
}

bool TUpdater::SameTown(const TUpdatedTown& A, const TUpdatedTown& B)
{
    // Example: indices 5 and 5 match whatever the names are. An index of 0 or -1 on either side
    // falls back to an exact, case-sensitive comparison of the names.
    if (A.index > 0 && B.index > 0)
        return A.index == B.index;
    return A.tname == B.tname;
}

const TUpdatedTown* TUpdater::InstalledTown(const TUpdatedTown& Server) const
{
    for (const TUpdatedTown& i : InstalledTowns)
        if (SameTown(i, Server))
            return &i;
    return nullptr;
}

void TUpdater::CompareVersions()
{
    // These flags are only ever set here and never cleared, which is why RefreshInstalled resets
    // the server flags first. The installed entries start false because each scan rebuilds them. A
    // server city with index -1 is never compared. Every matching server entry is flagged, so an
    // item listed twice gets both of its rows.
    for (TUpdatedTown& i : InstalledTowns)
        for (TUpdatedTown& s : ServerTowns) {
            if (s.index == -1 || !SameTown(i, s))
                continue;
            if (TownVersionLess(i.Version, s.Version)) {
                i.HasUpdate = true;
                s.HasUpdate = true;
            }
        }
    for (TUpdatedProgramm& p : ServerProgramms) {
        // A name that is not a plain file name points at no program file of ours.
        if (!platform::isPlainFileName(p.localFile))
            continue;
        TProgrammVersion installed;
        installed.Parse(GetFileVersion(p.localFile));
        if (ProgrammVersionLess(installed, p.Version))
            p.HasUpdate = true;
    }
}

TCheckResult TUpdater::Check()
{
    // The request runs an event loop, so a button or a timer may ask again meanwhile.
    if (Busy || FChecking)
        return TCheckResult::Busy;
    // The flag is cleared again on both outcomes before Check returns.
    FChecking = true;
    ConfigureHttp();
    ScanInstalledTowns();
    const bool ok = QueryUpdates(ServerIndex);
    // Versions are compared only after a successful query. On failure both server lists are
    // already empty.
    if (ok)
        CompareVersions();
    FChecking = false;
    return ok ? TCheckResult::Ok : TCheckResult::Failed;
}

void TUpdater::RefreshInstalled()
{
    ScanInstalledTowns();
    MarkInstalledTowns();
    for (TUpdatedTown& s : ServerTowns)
        s.HasUpdate = false;
    for (TUpdatedProgramm& p : ServerProgramms)
        p.HasUpdate = false;
    CompareVersions();
}

bool TUpdater::TownVersionLess(const TTownVersion& A, const TTownVersion& B)
{
    // The comparison is lexicographic, from year down to minute, so 2023-12 is older than 2024-1.
    return std::tie(A.year, A.month, A.day, A.hour, A.minute) < std::tie(B.year, B.month, B.day, B.hour, B.minute);
}

bool TUpdater::ProgrammVersionLess(const TProgrammVersion& A, const TProgrammVersion& B)
{
    return std::tie(A.major, A.minor, A.release, A.build) < std::tie(B.major, B.minor, B.release, B.build);
}

std::vector<std::pair<TItemRef, bool>> TUpdater::OfferedRows() const
{
    std::vector<std::pair<TItemRef, bool>> rows;
    // The rows point into the document: it must outlive the loop.
    const TUpdateDocument document = BuildUpdateDocument(*this, TDocType::Offers);
    for (const TUpdateRow* row : document.Rows())
        rows.emplace_back(row->Ref, row->Checked);
    return rows;
}

QString GetFileVersion(const QString& FileName)
{
    const QString name = platform::nativeProgramName(FileName);
    if (!platform::isPlainFileName(name))
        return QStringLiteral("0.0.0.0");
    QFile file;
    // Example: a program file "x" is read from "x.version" in the program folder, after
    // nativeProgramName has adjusted the name. Only its first line is used.
    if (!platform::openRegularFile(file, QDir(platform::programFolder()).filePath(name + QStringLiteral(".version"))))
        return QStringLiteral("0.0.0.0");
    const QString text = platform::trimText(QString::fromUtf8(file.readLine(256)));
    // Trimmed text shorter than two characters, such as "5", counts as no version.
    return text.size() < 2 ? QStringLiteral("0.0.0.0") : text;
}

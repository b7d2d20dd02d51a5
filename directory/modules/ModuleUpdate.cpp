/*
 * Checks the update server for a newer module of a city and downloads its archive. Server
 * addresses come from a list of up to five entries indexed by the city's AfsUrl option. Each
 * address built from that base is dropped when it points at another server. CheckUpdate fetches
 * the description into temp.upd, compares its version with the installed one and returns an offer
 * with everything the download needs. DownloadFile then fetches the archive with block-counted
 * progress, taking the size from the response itself, from a separate header request, or from the
 * description's text. All requests share one HTTP client that refuses to start while busy, and
 * Stop can break off both the size query and the transfer.
 */
#include "directory/modules/ModuleUpdate.h"

#include "directory/Town.h"
#include "platform/Cp1251.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/ServerList.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <cmath>

#ifndef MIRVTL_MODULE_SERVERS
#define MIRVTL_MODULE_SERVERS ""
#endif

namespace {

// Bounds both the length of the server list and the AfsUrl values accepted as an index.
constexpr int ServerCount = 5;
// A description is a few lines; anything longer is not one.
constexpr qint64 MaxDescriptionSize = 64 * 1024;
// The progress unit: both the announced size and the running count are in 1024-byte blocks.
constexpr qint64 BlockSize = 1024;

// Only scheme, host and port are compared (names ignoring case), so any path on the base's server
// passes and anything joined onto a base that lands elsewhere fails.
bool sameServer(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

} // namespace

QStringList ModuleServerUrls() { return platform::serverList("MIRVTL_MODULE_SERVERS", MIRVTL_MODULE_SERVERS, ServerCount); }

QString ModuleServerUrl(int afsurl, const QStringList& servers)
{
    // An out-of-range AfsUrl such as 7 falls back to the first server. A list shorter than the
    // index yields an empty base.
    const int index = afsurl >= 0 && afsurl < ServerCount ? afsurl : 0;
    QString base = servers.value(index).trimmed();
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    return base;
}

QUrl ModuleInfoUrl(const QString& base, const QString& townKey)
{
    const QUrl root(base, QUrl::StrictMode);
    if (!platform::isWebUrl(root) || townKey.isEmpty())
        return {};
    // The key is converted to Windows-1251 bytes and percent-encoded, so spaces, "/", "?" and
    // Cyrillic stay inside one path segment: a key "a b" becomes "a%20b.upd".
    const QUrl url = QUrl::fromEncoded(root.toEncoded() + platform::toCp1251(townKey).toPercentEncoding() + ".upd",
                                       QUrl::StrictMode);
    return platform::isWebUrl(url) && sameServer(root, url) ? url : QUrl();
}

QUrl ModuleFileUrl(const QString& base, const QString& path)
{
    const QUrl root(base, QUrl::StrictMode);
    if (!platform::isWebUrl(root) || path.isEmpty())
        return {};
    // The described path is joined as raw text and may hold subdirectories; the result is kept
    // only while it stays on the base's server.
    const QUrl url(base + path, QUrl::TolerantMode);
    return platform::isWebUrl(url) && sameServer(root, url) ? url : QUrl();
}

QStringList CityUserFiles(const QString& townKey)
{
    // With the last copy found whole and a damaged file set aside (UserDatabase.h).
    QStringList files;
    // Three base names times four suffixes, plus the city's XML file when a key is given.
    for (const char* name : {"user.db", "user.db.bak", "user.db.damaged"})
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            files << QLatin1String(name) + QLatin1String(suffix);
    if (!townKey.isEmpty())
        files << townKey + QStringLiteral(".xml");
    return files;
}

QString ModuleCaption(TModuleKind kind)
{
    switch (kind) {
    case TModuleKind::Afisha:
        return QStringLiteral("Обновление Афиши");
    case TModuleKind::Nedv:
        return QStringLiteral("Обновление базы недвижимости");
    case TModuleKind::AfishaTV:
        return QStringLiteral("Обновление телепрограммы и афиши");
    }
    // Reached only for a value outside the enum.
    return {};
}

TModuleUpdate::TModuleUpdate()
{
    // Every redirect stays on the server that was asked.
    FHttp.setSameServerRedirects(true);
}

// Every call sets the whole configuration again, so the block size and progress handler of an
// earlier archive download never carry over into a description or size request.
void TModuleUpdate::configure(const char* agent)
{
    platform::ProxySettings system;
    system.mode = int(platform::ProxyMode::System);
    FHttp.setProxy(system);
    FHttp.setUserAgent(agent);
    FHttp.setConnectTimeout(ConnectTimeoutMs);
    FHttp.setTransferTimeout(TransferTimeoutMs);
    FHttp.setDeadline(DescriptionDeadlineMs);
    FHttp.setMaxBodySize(MaxDescriptionSize);
    FHttp.setMaxDownloadSize(MaxArchiveSize);
    FHttp.setBlockSize(0);
    FHttp.setProgressHandler({});
}

TModuleCheck TModuleUpdate::CheckUpdate(const TTown& town, TModuleKind kind)
{
    TModuleCheck check;
    // Without a city name nothing is asked, and the check keeps its default result.
    if (!town.Options || platform::trimText(town.Options->Town).isEmpty())
        return check;
    const TOptions& o = *town.Options;
    int installed = 0;
    switch (kind) {
    case TModuleKind::Afisha:
    case TModuleKind::AfishaTV:
        installed = o.VerAfs;
        break;
    case TModuleKind::Nedv:
        installed = o.VerNdv;
        break;
    default:
        return check;
    }
    const QString base = ModuleServerUrl(o.AfsUrl, Servers);
    // A build without module servers has nobody to ask: nothing is offered and
    // nothing is reported, as with the data-version request.
    if (base.isEmpty())
        return check;
    const QUrl url = ModuleInfoUrl(base, o.Town);
    // The scope guard below removes this file on every later return, whether the check fails or
    // succeeds.
    const QString file = QDir(town.Folder).filePath(QStringLiteral("temp.upd"));
    if (!url.isValid()) {
        check.Result = TModuleCheck::Status::Failed;
        check.Error = QStringLiteral("the module server %1 is no web address").arg(base);
        qCWarning(lcDirectory) << "module check of" << o.Town << "failed:" << check.Error;
        return check;
    }
    // Read once, here: the offer keeps what a later step needs.
    const auto removeDescription = qScopeGuard([&file] { QFile::remove(file); });
    if (!DownloadINIFile(url, file, &check.Error)) {
        check.Result = TModuleCheck::Status::Failed;
        qCWarning(lcDirectory) << "module description" << url.toDisplayString() << "failed:" << check.Error;
        return check;
    }
    // An unreadable or oversized file parses as empty, giving Ver -1 and therefore no offer.
    const TIniText ini = TIniText::parse(platform::readRegularFile(file, MaxDescriptionSize).value_or(QByteArray()));
    const TModuleUpdateInfo info = ReadModuleUpdateInfo(ini, kind);
    // An installed version equal to or newer than the offered one yields no offer, and the default
    // result stands.
    if (info.Ver == -1 || installed >= info.Ver)
        return check;

    check.Result = TModuleCheck::Status::Offer;
    TModuleOffer& offer = check.Offer;
    offer.Kind = kind;
    offer.Installed = installed;
    offer.Offered = info.Ver;
    offer.SizeKb = ModuleSizeKb(info.Size);
    offer.SizeText = ModuleSizeText(info.Size);
    offer.UpdateFile = info.File;
    offer.UpdateFileNew = info.FileNew;
    // The base travels with the offer so that File and FileNew later resolve against the same
    // server.
    offer.UpdateBaseUrl = base;
    return check;
}

bool TModuleUpdate::DownloadINIFile(const QUrl& url, const QString& fileName, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The one client serves all fetches; a second request while one runs is refused, not queued.
    if (FHttp.busy())
        return fail(QStringLiteral("a download is running"));
    // Emptied first: a failed fetch leaves no old description to be read.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());
    configure("MirvTL-Update");
    const platform::HttpResult r = FHttp.get(url);
    if (!r.ok)
        return fail(r.error);
    // A short write or a failed flush counts as a failed download.
    if (file.write(r.body) != r.body.size() || !file.flush())
        return fail(file.errorString());
    return true;
}

std::optional<qint64> TModuleUpdate::GetUrlInfo(const QUrl& url)
{
    if (FHttp.busy())
        return std::nullopt;
    configure("KORVALD Download");
    const platform::HttpResult r = FHttp.headers(url);
    // A response without a known length (negative) counts as no size.
    if (!r.ok || r.length < 0)
        return std::nullopt;
    return r.length;
}

TModuleDownload TModuleUpdate::DownloadFile(const QUrl& url, const QUrl& sizeUrl, const QString& fileName,
                                            const QString& sizeText, const TProgress& progress)
{
    TModuleDownload d;
    if (FHttp.busy()) {
        d.Error = QStringLiteral("a download is running");
        return d;
    }
    // Always from the beginning.
    QFile::remove(fileName);
    if (!url.isValid()) {
        d.Error = QStringLiteral("no archive address");
        return d;
    }
    // Set before the size query so that a Stop during that query is seen just below. A Stop made
    // before this call is forgotten.
    FGoOn = true;
    // The size address is mostly the archive's own: asked apart, the server
    // would send the archive twice. Its answer to the download gives the size.
    const bool sizeFromArchive = sizeUrl.isValid() && sizeUrl.matches(url, QUrl::NormalizePathSegments);
    std::optional<qint64> size = sizeUrl.isValid() && !sizeFromArchive ? GetUrlInfo(sizeUrl) : std::nullopt;
    if (!FGoOn) {
        d.Stopped = true;
        d.Error = QStringLiteral("stopped");
        return d;
    }
    if (!size || *size <= 0) {
        const auto described = ReadModuleSize(sizeText);
        // The description's text is the last source of the size. It is capped to fit qint64 and
        // truncated: "1536,5" gives 1536.
        size = described && *described > 0 ? std::optional<qint64>(qint64(std::min(*described, 9e18))) : std::nullopt;
    }
    const auto sizeKnown = [&progress](double bytes) {
        if (progress.SizeKnown)
            progress.SizeKnown(int(std::clamp<double>(std::nearbyint(bytes / BlockSize), 1, INT_MAX)));
    };
    if (size)
        sizeKnown(double(*size));

    configure("MirvTL-Update");
    // Set after configure, which resets the block size to 0.
    FHttp.setBlockSize(BlockSize);
    bool announced = false;
    // The handler captures locals by reference, so it is cleared before they go out of scope. The
    // total is announced once, and only when the archive's own response supplies the size.
    FHttp.setProgressHandler([&](qint64 read, qint64 total) {
        if (sizeFromArchive && !announced && total > 0) {
            announced = true;
            sizeKnown(double(total));
        }
        if (progress.Block)
            progress.Block((read + BlockSize - 1) / BlockSize);
    });
    const platform::HttpResult r = FHttp.download(url, fileName);
    FHttp.setProgressHandler({});
    d.Ok = r.ok;
    d.Stopped = r.stopped;
    d.Error = r.error;
    if (!r.ok)
        qCWarning(lcDirectory) << "module archive" << url.toDisplayString() << "failed:" << r.error;
    return d;
}

void TModuleUpdate::Stop()
{
    // The flag covers the gap between the size query and the archive download; FHttp.stop breaks
    // off whichever transfer is running.
    FGoOn = false;
    FHttp.stop();
}

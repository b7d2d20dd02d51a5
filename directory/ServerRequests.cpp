/*
 * Talks to the data server of the program's edition. GetServerUrl picks the server from
 * DataServerUrls, requestUrl builds the version-check and article-click requests, and
 * TServerRequests sends them through one HTTP client reconfigured before each request.
 * CheckDataVersion asks for a month's data date and compares the parsed reply with the last
 * update. RunUpdater starts the updater program, or a replacement starter installed through
 * setUpdaterStarter.
 */
#include "directory/ServerRequests.h"

#include "platform/Cp1251.h"
#include "platform/DateUtil.h"
#include "platform/Paths.h"
#include "platform/Proc.h"
#include "platform/ServerList.h"
#include "platform/TextUtil.h"

#include <QDate>
#include <QLocale>

#include <cmath>

#ifndef MIRVTL_DATA_SERVERS
#define MIRVTL_DATA_SERVERS ""
#endif
#ifndef MIRVTL_SERVER_TIMEOUT_MS
#define MIRVTL_SERVER_TIMEOUT_MS 300
#endif

namespace {

constexpr int EditionCount = 5;
// A data date is a few bytes; anything longer is not an answer to read.
constexpr qint64 MaxReplySize = 64 * 1024;

UpdaterStarter& updaterStarter()
{
    // Function-local, so the starter exists from the first call of RunUpdater or
    // setUpdaterStarter, whichever comes first.
    static UpdaterStarter starter;
    return starter;
}

QByteArray encoded(const QByteArray& bytes) { return bytes.toPercentEncoding(); }

QUrl requestUrl(const QString& base, const char* path, const QString& town, const QString& userId,
                double versionDate, const QByteArray& tail = {})
{
    // An empty server gives an invalid URL, which get refuses without sending anything.
    if (base.isEmpty())
        return {};
    QByteArray text = base.toUtf8();
    if (!base.contains(QStringLiteral("://")))
        text.prepend("http://");
    text += path;
    // The town goes out as CP1251 bytes, percent-encoded; the user id and version go out as UTF-8.
    text += encoded(platform::toCp1251(town));
    text += "&userid=" + encoded(userId.toUtf8());
    text += "&ver=" + encoded(VersionText(versionDate).toUtf8());
    text += tail;
    // Parsed as it stands: the path keeps a doubled "/".
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    // A URL that isWebUrl rejects comes back empty, so get refuses it too.
    return platform::isWebUrl(url) ? url : QUrl();
}

// A number as the user's locale writes it, or with "."; no group separators.
std::optional<double> strictNumber(const QString& s)
{
    const QString t = platform::trimText(s);
    if (t.isEmpty())
        return std::nullopt;
    // The user's locale is tried first, so "1,5" reads as 1.5 under a comma locale; the C locale
    // then accepts "1.5" in any locale.
    for (QLocale locale : {QLocale(), QLocale::c()}) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = locale.toDouble(t, &ok);
        if (ok && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

} // namespace

QStringList DataServerUrls()
{
    return platform::serverList("MIRVTL_DATA_SERVERS", MIRVTL_DATA_SERVERS, EditionCount);
}

QString GetServerUrl(const QString& programName, const QStringList& servers)
{
    static const char16_t* const editions[] = {u"Мирв-ТЛ", u"вексаЛОТА", u"КвилоБУР", u"ДоранВик"};
    // A name matching none of the four editions takes the last of the five servers; a server list
    // too short for the index gives an empty URL.
    qsizetype index = EditionCount - 1;
    for (qsizetype i = 0; i < qsizetype(std::size(editions)); ++i)
        if (platform::sameText(programName, QString::fromUtf16(editions[i]))) {
            index = i;
            break;
        }
    return index < servers.size() ? servers[index] : QString();
}

QString VersionText(double dayNumber)
{
    // Up to 15 significant digits: 45000.5 becomes "45000.5", or "45000,5" in a locale that writes
    // a comma.
    QString text = QLocale::c().toString(dayNumber, 'g', 15);
    // Only the decimal separator follows the user's locale; digits stay ASCII.
    const QString separator = QLocale().decimalPoint();
    return separator.size() == 1 ? text.replace(u'.', separator.front()) : text;
}

QUrl DataVersionUrl(const QString& base, const QString& town, const QString& userId, double versionDate)
{
    return requestUrl(base, "/upd/?town=", town, userId, versionDate);
}

QUrl ArticleClickUrl(const QString& base, const QString& town, const QString& userId, int organisationId,
                     double versionDate)
{
    return requestUrl(base, "/click/chm.php?town=", town, userId, versionDate,
                      "&mainid=" + QByteArray::number(organisationId));
}

std::optional<double> DataVersionReply(const QString& text)
{
    const QString reply = platform::trimText(text);
    if (const auto v = strictNumber(reply))
        return v;
    const qsizetype comma = reply.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QString after = platform::trimText(reply.mid(comma + 1));
    const auto a = strictNumber(reply.left(comma));
    const auto b = strictNumber(after);
    if (!a || !b)
        return std::nullopt;
    // The fraction counts its digits: "45000, 25" is 45000 + 25 / 10^2 = 45000.25.
    const double v = *a + *b / std::pow(10.0, double(after.size()));
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

int TServerRequests::DefaultTimeoutMs() { return MIRVTL_SERVER_TIMEOUT_MS; }

TServerRequests::TServerRequests() = default;

void TServerRequests::ConfigureHttp()
{
    platform::ProxySettings direct;
    direct.mode = int(platform::ProxyMode::Direct);
    Http.setProxy(direct);
    // All three limits take TimeoutMs, read here on each request, so a changed value applies from
    // the next request.
    Http.setConnectTimeout(TimeoutMs);
    Http.setTransferTimeout(TimeoutMs);
    Http.setDeadline(TimeoutMs);
    Http.setMaxBodySize(MaxReplySize);
}

bool TServerRequests::get(const QUrl& url, QString& reply)
{
    // No queueing: a request while the client is still busy fails at once and leaves `reply`
    // untouched.
    if (!url.isValid() || Http.busy())
        return false;
    ConfigureHttp();
    const platform::HttpResult result = Http.get(url);
    if (!result.ok)
        return false;
    reply = QString::fromUtf8(result.body);
    return true;
}

bool TServerRequests::QueryDataVersion(const QString& base, const QString& town, const QString& userId,
                                       QString& reply, double versionDate)
{
    return get(DataVersionUrl(base, town, userId, versionDate), reply);
}

bool TServerRequests::ReportArticleOpen(const QString& base, const QString& town, const QString& userId,
                                        QString& reply, int organisationId, double versionDate)
{
    return get(ArticleClickUrl(base, town, userId, organisationId, versionDate), reply);
}

bool CheckDataVersion(TServerRequests& requests, const QString& base, const QString& town, const QString& userId,
                      int year, int month, double lastUpdate)
{
    // The version sent is the day number of the month's first day; an invalid month such as 13
    // sends nothing and returns false.
    const QDate first(year, month, 1);
    if (!first.isValid())
        return false;
    QString reply;
    if (!requests.QueryDataVersion(base, town, userId, reply, platform::toDayNumber(first)))
        return false;
    const auto serverDate = DataVersionReply(reply);
    // True only for a reply that parses and is strictly later than lastUpdate; an equal date means
    // no update.
    return serverDate && *serverDate > lastUpdate;
}

bool RunUpdater(TUpdaterStart start)
{
    const QString program = platform::childPath(platform::programFolder(), QStringLiteral("updater"));
    if (program.isEmpty())
        return false;
    QStringList arguments;
    if (start == TUpdaterStart::ByItself)
        arguments << QString::fromLatin1(platform::UpdaterByItselfOption);
    // An installed starter is used instead of launching the process.
    if (const UpdaterStarter& starter = updaterStarter())
        return starter(program, arguments);
    return platform::startProgram(program, arguments);
}

UpdaterStarter setUpdaterStarter(UpdaterStarter starter)
{
    // The previous starter is returned so that the caller can put it back.
    UpdaterStarter previous = std::move(updaterStarter());
    updaterStarter() = std::move(starter);
    return previous;
}

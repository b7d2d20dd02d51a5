#pragma once
// The requests the main program sends to its edition's data server: the newest
// data version of a city when it opens (a later one starts the updater) and the
// report of an opened article. Both are plain GETs on the GUI thread with one
// short deadline; a failure of any kind leaves everything as it was.
#include "platform/Http.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The edition servers of the build, in the order of GetServerUrl below.
QStringList DataServerUrls();
// The base address for `programName` (compared ignoring letter case): entry 0
// for "Мирв-ТЛ", 1 "вексаЛОТА", 2 "КвилоБУР", 3 "ДоранВик", 4 for any other.
// Empty when the build names no such server.
QString GetServerUrl(const QString& programName, const QStringList& servers = DataServerUrls());

// A day number as the server expects it: general format with up to 15
// significant digits and the user's decimal separator; a whole date has none.
QString VersionText(double dayNumber);

// The request addresses: the path is appended to `base` unchanged (a base that
// ends in "/" gives "//"), "http://" goes in front of a base without a scheme,
// and every value is percent-encoded, the city key as its Windows-1251 bytes.
// An invalid URL when the result is no web address (an empty base).
QUrl DataVersionUrl(const QString& base, const QString& town, const QString& userId, double versionDate);
QUrl ArticleClickUrl(const QString& base, const QString& town, const QString& userId, int organisationId,
                     double versionDate);

// The server's data date in a reply: a number in the user's locale or with
// ".", or two digit groups A and B joined by "," read as A + B / 10^length(B).
// None for an empty reply or one that is no number.
std::optional<double> DataVersionReply(const QString& reply);

class TServerRequests {
public:
    // The build's deadline of one request.
    static int DefaultTimeoutMs();

    TServerRequests();
    TServerRequests(const TServerRequests&) = delete;
    TServerRequests& operator=(const TServerRequests&) = delete;

    // The longest one request may take, from the connection to the last byte.
    int TimeoutMs = DefaultTimeoutMs();

    // Sets the client up for the next request: direct connection, the deadline.
    void ConfigureHttp();
    // Sends the data-version request; `reply` gets the body, or stays as it was
    // when the request fails. True when an answer came.
    bool QueryDataVersion(const QString& base, const QString& town, const QString& userId, QString& reply,
                          double versionDate);
    // Reports an opened article; the answer is read and ignored.
    bool ReportArticleOpen(const QString& base, const QString& town, const QString& userId, QString& reply,
                           int organisationId, double versionDate);

private:
    bool get(const QUrl& url, QString& reply);

    platform::HttpClient Http;
};

// City opening asks whether newer data exist: the date sent is the first day of
// the data month (`year`, `month` of info.dat). True when the server's date is
// later than `lastUpdate`: the caller then has the updater started.
bool CheckDataVersion(TServerRequests& requests, const QString& base, const QString& town, const QString& userId,
                      int year, int month, double lastUpdate);

// Who asked for the updater: the user ("Обновить"), or the program itself
// because the server has newer data.
enum class TUpdaterStart { ByUser, ByItself };
// Starts "updater" of the program folder, directly; without arguments when the
// user asked, so that it comes in front, otherwise with the option that makes
// it show itself without taking the keyboard. Its result does not matter to
// the caller.
bool RunUpdater(TUpdaterStart start = TUpdaterStart::ByUser);
// Who starts it (by its absolute path, with its arguments): platform::startProgram
// by default; tests put a recorder in its place, an empty function puts the
// default back. Returns the starter that was in place.
using UpdaterStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
UpdaterStarter setUpdaterStarter(UpdaterStarter starter);

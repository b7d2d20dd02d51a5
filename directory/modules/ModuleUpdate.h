#pragma once
// The module update without its window: which server a city's modules come
// from, the check against the module description, the archive download with
// its progress and stop, and the unpacking into the city folder.
//
// A download counts only when the server answered 2xx with the whole body it
// announced; a redirect may not leave the server asked. The description and
// the archive carry no signature: what is trusted is the base address, a
// setting of the build, whose certificate is checked when it is https.
#include "directory/modules/ModuleInfo.h"
#include "directory/modules/RarExtract.h"
#include "platform/Http.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class TTown;

// The build's five module servers (web roots ending in "/"), picked by the
// city's `afsurl` 0 to 4. The environment variable MIRVTL_MODULE_SERVERS, when
// set, takes the build's place, entries separated by ";" as in the build setting.
QStringList ModuleServerUrls();
// The base address for `afsurl`: its entry, the one of index 0 for any other
// value; a "/" is added when it lacks one. Empty when the build names none.
QString ModuleServerUrl(int afsurl, const QStringList& servers = ModuleServerUrls());
// Base address and the update key (its Windows-1251 bytes percent-encoded, so
// that it stays one name) with ".upd"; invalid when that is no web address.
QUrl ModuleInfoUrl(const QString& base, const QString& townKey);
// Base address and a path of the description; invalid when that is no web
// address or would be on another server.
QUrl ModuleFileUrl(const QString& base, const QString& path);

// The group caption of the dialog for a kind.
QString ModuleCaption(TModuleKind kind);

// The user's own files of a city folder, which no archive replaces: "user.db",
// its last copy found whole "user.db.bak" and a damaged one set aside
// "user.db.damaged", each with the journal files SQLite keeps beside it, and
// the name of the settings file of the city with the update key `townKey`
// (when one is given).
QStringList CityUserFiles(const QString& townKey);

// An offer found by the check: what the dialog shows and what the download needs.
struct TModuleOffer {
    TModuleKind Kind = TModuleKind::Afisha;
    int Installed = 0;     // sEdit1
    int Offered = 0;       // sEdit2
    QString SizeKb;        // sEdit3
    QString SizeText;      // sLabel4: the size in bytes
    QString UpdateFile;    // File
    QString UpdateFileNew; // FileNew; may be empty
    QString UpdateBaseUrl;
};

struct TModuleCheck {
    enum class Status {
        NoOffer, // no key, no newer version, no section of the kind
        Offer,
        Failed,  // the description could not be fetched: see Error
    };
    Status Result = Status::NoOffer;
    TModuleOffer Offer;
    QString Error;
};

// What a module update came to, for its caller.
struct TModuleUpdateResult {
    enum Outcome {
        NothingNewer, // no newer module on the server, or the city has no module updates
        CheckFailed,  // the description could not be fetched; the user was told so
        Cancelled,    // offered, but closed, stopped or failed: the installed version stays
        Installed,    // unpacked into the city folder
    };
    Outcome outcome = NothingNewer;
    QString NewVersion; // Installed: the version now installed, as the dialog shows it
};

// How a download went.
struct TModuleDownload {
    bool Ok = false;
    bool Stopped = false;
    QString Error;
};

class TModuleUpdate {
public:
    TModuleUpdate();
    TModuleUpdate(const TModuleUpdate&) = delete;
    TModuleUpdate& operator=(const TModuleUpdate&) = delete;

    // The servers and the bounds of the requests; tests shorten them.
    QStringList Servers = ModuleServerUrls();
    int ConnectTimeoutMs = 10000;
    int TransferTimeoutMs = 30000;  // longest silence while an answer is read
    int DescriptionDeadlineMs = 30000;
    qint64 MaxArchiveSize = qint64(1) << 30;

    // Fetches the description of `town`'s modules ("temp.upd" in its folder)
    // and compares the kind's version with the installed one.
    TModuleCheck CheckUpdate(const TTown& town, TModuleKind kind);

    // Writes the answer of `url` into `fileName`, which is emptied first and
    // holds the whole answer when true.
    bool DownloadINIFile(const QUrl& url, const QString& fileName, QString* error = nullptr);

    // The gauge of a download: its maximum in blocks once the size is known, and
    // the blocks read so far (one per 1024 bytes).
    struct TProgress {
        std::function<void(int maximum)> SizeKnown;
        std::function<void(qint64 blocks)> Block;
    };
    // The archive into `fileName` (an old one is deleted first), asked for once:
    // the size comes from the answer to `sizeUrl` when that gives one (the
    // archive's own answer when it is the archive's address), from `sizeText`
    // (bytes) otherwise. The file exists afterwards only when the download was
    // whole.
    TModuleDownload DownloadFile(const QUrl& url, const QUrl& sizeUrl, const QString& fileName,
                                 const QString& sizeText, const TProgress& progress);
    // The length `url` announces, asked past every cache; none when it gives none.
    std::optional<qint64> GetUrlInfo(const QUrl& url);
    // Ends a running download after its current block (DownloadGoOn := false).
    void Stop();

private:
    void configure(const char* agent);

    platform::HttpClient FHttp;
    bool FGoOn = false;
};

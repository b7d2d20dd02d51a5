#pragma once
// The updater's core: what is installed, what the update server offers, which
// offered items are newer, and the install run that downloads, checks and hands
// the packages to the external installer. A window or the command line drives it
// through TInstallView.
#include "platform/Http.h"
#include "updater/core/UpdaterOptions.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

class TUpdater;

struct TTownVersion {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    friend bool operator==(const TTownVersion&, const TTownVersion&) = default;
};

struct TProgrammVersion {
    int major = 0, minor = 0, release = 0, build = 0;
    friend bool operator==(const TProgrammVersion&, const TProgrammVersion&) = default;
    // Dotted text as the version files hold it; a part that is not a number is 0.
    void Parse(const QString& Text);
    QString Text() const;
};

// Which row of the update list an item is: cities and program files are told
// apart, so a city and a component with the same index are different rows.
struct TItemRef {
    enum class TKind { Town, Programm };
    TKind Kind = TKind::Town;
    int Index = 0;
    friend bool operator==(const TItemRef&, const TItemRef&) = default;
    QString Tag() const; // "town" or "prog" and the index
};

// What a row of the update list says of its item during and after an install run.
inline const QString RowDownloading = QStringLiteral("Загрузка..");
inline const QString RowDownloaded = QStringLiteral("Загружено. Ожидает установки");
inline const QString RowDownloadFailed = QStringLiteral("Ошибка при загрузке");
inline const QString RowInstalling = QStringLiteral("Установка..");
inline const QString RowInstalled = QStringLiteral("Установлено");
inline const QString RowInstallFailed = QStringLiteral("Ошибка при установке");

// Outcome of queueing one downloaded package.
enum class TQueueResult { Queued, Missing, Refused, ListFailed };

// A city offered by the server or installed in the program folder.
struct TUpdatedTown {
    int index = -1; // 0 and -1: unknown
    QString tname;
    QString mnem;
    TTownVersion Version;
    QString file;
    QString filename;
    int filesize = 0;
    QString params;
    QString text;
    bool isDefault = false;
    bool Installed = false;
    quint8 action = 0;
    QString Folder;
    bool HasUpdate = false;
    bool Downloaded = false;

    TItemRef Ref() const { return {TItemRef::TKind::Town, index}; }
    bool Download(TUpdater& Updater);
    TQueueResult QueueInstall(TUpdater& Updater) const;
};

// A program file offered by the server.
struct TUpdatedProgramm {
    int index = -1;
    QString tname;
    QString mnem;
    TProgrammVersion Version;
    QString file;
    QString filename;
    int filesize = 0;
    QString params;
    QString text;
    bool isDefault = false;
    quint8 action = 0; // 1: the updater ends after the installer has run
    QString localFile; // the installed file, as the server names it
    bool HasUpdate = false;
    bool Downloaded = false;

    TItemRef Ref() const { return {TItemRef::TKind::Programm, index}; }
    bool Download(TUpdater& Updater);
    TQueueResult QueueInstall(TUpdater& Updater) const;
};

// What an install run shows and asks; a window or the command line supplies it.
struct TInstallView {
    // The state text of a row ("Загрузка..", "Загружено ... из ...", ...).
    std::function<void(const TItemRef& Row, const QString& Text)> SetRowText;
    std::function<void(const QString& Title, const QString& Text, bool Error, int Seconds)> ShowBalloon;
    // Told before the running main program is ended; returns when the user agreed.
    // A run stopped meanwhile (StopRun) ends no program.
    std::function<void(const QString& Message)> AskClose;
    std::function<void(const QString& Message)> ShowError;
    // The updater replaced itself: close for good and end the process.
    std::function<void()> EndProgram;
};

struct TInstallRunResult {
    int Queued = 0;
    bool ClosedMain = false;
    bool SelfEnd = false;
    bool Installed = false; // the installer ran and reported success
};

enum class TCheckResult { Busy, Failed, Ok };

class TUpdater {
public:
    explicit TUpdater(const QString& ProgramName);

    QString BaseUrl;
    bool Busy = false;
    QString WorkFolder; // no trailing separator; empty when it cannot be made
    QString ExeBaseName;
    std::vector<TUpdatedTown> ServerTowns;
    std::vector<TUpdatedTown> InstalledTowns;
    std::vector<TUpdatedProgramm> ServerProgramms;
    platform::HttpClient Http;
    TUpdaterOptions Options;

    // The default server and the five edition servers (web roots ending in "/").
    std::array<QString, 6> ServerUrls;
    int ServerIndex = 0;
    // The updater's own executable, so that it never ends or mistakes itself.
    QString SelfPath;
    // How long the main program may take to save and end before it is killed.
    int CloseGraceMs = 5000;
    // The update list is small: a server that trickles it is given up on.
    int ListDeadlineMs = 60000;
    // A package may be large and the line slow, but it must keep coming, and it
    // must not be larger than the build allows.
    qint64 PackageMinBytes = 16 * 1024;
    int PackageWindowMs = 60000;
    qint64 MaxPackageSize;

    static QString GetExeBaseName(const QString& Edition);
    static QString GetEditionFolder(const QString& Edition);
    static QString GetWorkFolder(const QString& Edition);
    QString GetServerUrl(int Index) const;
    // The publishers' public keys: a file beside the program.
    static QString PublicKeysFile();

    void ConfigureHttp();
    void ScanInstalledTowns();
    bool QueryUpdates(int ServerIndex);
    // Reads an update-list reply into ServerTowns and ServerProgramms.
    bool ParseUpdateList(const QByteArray& Reply);
    // The comparison step of a check: sets the HasUpdate flags.
    void CompareVersions();
    // One whole check: HTTP settings, scan, query, comparison. Busy while an
    // install run or another check is under way.
    TCheckResult Check();
    // After an install run: the program folder is scanned anew and the offers of
    // the last check are compared again with what it now holds.
    void RefreshInstalled();
    QByteArray HttpGet(const QString& Url);

    static bool TownVersionLess(const TTownVersion& A, const TTownVersion& B);
    static bool ProgrammVersionLess(const TProgrammVersion& A, const TProgrammVersion& B);
    // Cities match by index when both know theirs, otherwise by exact name.
    static bool SameTown(const TUpdatedTown& A, const TUpdatedTown& B);
    const TUpdatedTown* InstalledTown(const TUpdatedTown& Server) const;

    // The rows of the update list in their order, with the state of their check
    // boxes when the list is built: updates of installed cities, program files,
    // then the cities not installed yet (checked only when mandatory).
    std::vector<std::pair<TItemRef, bool>> OfferedRows() const;

    // The install run over the checked rows, in the order given.
    TInstallRunResult InstallSelected(const std::vector<TItemRef>& Checked, const TInstallView& View);

    bool DownloadFile(const QString& Url, const TItemRef& Row, const QString& Path);
    void DownloadProgress(qint64 Read, qint64 Total);
    // Ends the download under way (the "Стоп" of a window).
    void StopDownload() { Http.stop(); }
    // Ends the install run under way: the download under way stops, and nothing
    // more is downloaded, ended or installed. An installer already running is
    // waited for.
    void StopRun()
    {
        FStopRun = Busy;
        Http.stop();
    }
    bool AddInstallPackage(TItemRef::TKind Kind, int Index, const QString& Name, bool SelfClose, int Wait,
                           int Action, const QString& Path, const QString& Params);
    QString InstallListFile() const;
    // Where packages are downloaded: a folder of their own inside the work folder,
    // so that no name the server gives replaces one of the updater's own files.
    QString PackageFolder() const;
    // Ends the running copies of the program file `Target` of the program folder
    // after telling the user; the id of the last one ended, 0 when none.
    pid_t CloseProgram(const QString& Target, const QString& Name);
    bool IsSelf(const QString& LocalFile) const;
    // Starts the main program of the program folder.
    bool StartMainProgram(QString* Error = nullptr) const;
    // The running copies of the main program of the program folder.
    std::vector<pid_t> MainProgramProcesses() const;
    bool MainProgramRunning() const { return !MainProgramProcesses().empty(); }

private:
    friend struct TUpdatedTown;
    friend struct TUpdatedProgramm;
    bool VerifyPackage(const QString& Path, const TItemRef& Ref, const std::array<qint32, 5>& Version,
                       const QString& FileName, const std::function<bool(const std::array<qint32, 5>&)>& Newer) const;

    // Sets `Installed` on the offered cities that the last scan found.
    void MarkInstalledTowns();

    QString FProgramName;
    bool FChecking = false;
    bool FStopRun = false;
    std::optional<TItemRef> FProgressRow;
    const TInstallView* FView = nullptr;
};

// The version text of a program file: the first line of "<file>.version" beside
// it in the program folder; "0.0.0.0" when there is none.
QString GetFileVersion(const QString& FileName);

// A size for people: bytes, or kilo- and megabytes with at most one decimal.
QString FormatSize(qint64 Bytes);

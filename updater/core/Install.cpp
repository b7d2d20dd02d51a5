// The install run: downloads, the integrity check of every package, the install
// list for the external installer, closing and restarting the main program.
#include "updater/core/Updater.h"

#include "platform/PackageSignature.h"
#include "platform/Paths.h"
#include "platform/Proc.h"
#include "platform/TextUtil.h"
#include "platform/Xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>

namespace {

// True for any C0 control character below U+0020 and for DEL, U+007F.
bool hasControlCharacter(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// A name the server may give a package: one plain name without ':' or control characters.
bool acceptablePackageName(const QString& name)
{
    // Besides the platform's plain-name test, a name with ':' or a control character such as a
    // newline is refused, so it never becomes a path.
    return platform::isPlainFileName(name) && !name.contains(u':') && !hasControlCharacter(name);
}

// Builds the package's path inside PackageFolder(). It is empty when there is no work folder or
// the name is refused; callers here treat empty as no package.
QString packagePath(const TUpdater& u, const QString& filename)
{
    const QString folder = u.PackageFolder();
    if (folder.isEmpty() || !acceptablePackageName(filename))
        return {};
    return platform::childPath(folder, filename);
}

// Returns false with a warning when no path can be built or platform::privateFolder gives nothing
// for the package folder. Otherwise it returns whatever DownloadFile reports.
bool downloadItem(TUpdater& u, const TItemRef& ref, const QString& url, const QString& filename)
{
    const QString path = packagePath(u, filename);
    // Written only into a folder the updater made itself: a link standing in
    // its place would lead the package elsewhere.
    if (path.isEmpty() || platform::privateFolder(u.PackageFolder()).isEmpty()) {
        qWarning("updater: package %s refused: no package folder of its own or not a plain file name",
                 qPrintable(ref.Tag()));
        return false;
    }
    return u.DownloadFile(url, ref, path);
}

// The list the installer is given must still hold every package queued in this run.
bool installListHolds(const QString& file, const QStringList& paths)
{
    // A list that cannot be loaded, or whose root is not InstallList, holds nothing, so the check
    // fails.
    const auto doc = platform::xml::Document::load(file);
    if (!doc || doc->root.name != u"InstallList")
        return false;
    // Each queued path needs a child whose "path" attribute equals it exactly; a renamed or
    // missing entry makes the whole check fail.
    return std::all_of(paths.begin(), paths.end(), [&](const QString& p) {
        return std::any_of(doc->root.children.begin(), doc->root.children.end(),
                           [&](const platform::xml::Element& e) { return e.attribute(u"path") == p; });
    });
}

// The downloads of a run that the install list does not hold (the run was
// stopped, or the installer took them off the list): nothing reads them again.
void removeUnlisted(const QString& listFile, const QStringList& downloads)
{
    // The list is loaded once. If it cannot be loaded, `doc` is empty, so every download counts as
    // unlisted and is deleted.
    const auto doc = platform::xml::Document::load(listFile);
    for (const QString& path : downloads) {
        const bool listed = doc && std::any_of(doc->root.children.begin(), doc->root.children.end(),
                                               [&](const platform::xml::Element& e) { return e.attribute(u"path") == path; });
        // Paths that do not exist are skipped. This includes an empty path recorded for a refused
        // name, since QFileInfo::exists gives false for it.
        if (!listed && QFileInfo::exists(path) && !QFile::remove(path))
            qWarning("updater: %s cannot be removed", qPrintable(path));
    }
}

} // namespace

// Gives sizes in bytes, then kilobytes, then megabytes, with at most one decimal written with the
// locale's decimal point. 1073741824 bytes and above give an empty string.
QString FormatSize(qint64 Bytes)
{
    if (Bytes < 1024)
        return QString::number(Bytes) + QStringLiteral("б");
    if (Bytes >= 1073741824)
        return {};
    // Below 1048576 the unit is 1024. For 5000 bytes, tenths are (100000 + 1024) / 2048 = 49,
    // which gives "4.9" plus the kilobyte suffix.
    const qint64 unit = Bytes < 1048576 ? 1024 : 1048576;
    // Tenths rounded half away from zero, so 1280 bytes are 1.3 Kb.
    const qint64 tenths = (Bytes * 20 + unit) / (2 * unit);
    QString text = QString::number(tenths / 10);
    // A whole number is written without a decimal: 1024 bytes give 10 tenths and the text "1".
    // Rounding can reach 1024 kilobytes, as 1048575 bytes gives 10240 tenths.
    if (tenths % 10 != 0)
        text += QLocale().decimalPoint() + QString::number(tenths % 10);
    return text + (unit == 1024 ? QStringLiteral("Кб") : QStringLiteral("Мб"));
}

// Downloaded keeps the result; the install phase of InstallSelected only queues items where it is
// set.
bool TUpdatedTown::Download(TUpdater& Updater)
{
    Downloaded = downloadItem(Updater, Ref(), file, filename);
    return Downloaded;
}

bool TUpdatedProgramm::Download(TUpdater& Updater)
{
    Downloaded = downloadItem(Updater, Ref(), file, filename);
    return Downloaded;
}

// FProgressRow names the row only while Http.download runs. It is cleared before the result is
// looked at, so DownloadProgress changes no row outside a download.
bool TUpdater::DownloadFile(const QString& Url, const TItemRef& Row, const QString& Path)
{
    FProgressRow = Row;
    const platform::HttpResult r = Http.download(QUrl(Url), Path);
    FProgressRow.reset();
    if (!r.ok)
        qWarning("updater: download of %s failed: %s", qPrintable(Row.Tag()), qPrintable(r.error));
    return r.ok;
}

// Shows the row's progress as "read of total"; a total of 1 GiB or more makes FormatSize give
// empty text for it.
void TUpdater::DownloadProgress(qint64 Read, qint64 Total)
{
    // The client's event loop keeps the window alive; only the row text is ours.
    if (FProgressRow && FView && FView->SetRowText)
        FView->SetRowText(*FProgressRow,
                          QStringLiteral("Загружено ") + FormatSize(Read) + QStringLiteral(" из ") + FormatSize(Total));
}

// Accepts a package only when its signature checks against the keys in PublicKeysFile(). Its
// header must also name the offered item's kind, index, version and file name, and Newer must
// accept the signed version. Any failure logs the reason and returns false.
bool TUpdater::VerifyPackage(const QString& Path, const TItemRef& Ref, const std::array<qint32, 5>& Version,
                             const QString& FileName,
                             const std::function<bool(const std::array<qint32, 5>&)>& Newer) const
{
    QString why;
    const auto header = platform::verifyPackage(Path, platform::loadPublicKeys(PublicKeysFile()), &why);
    const auto kind = Ref.Kind == TItemRef::TKind::Town ? platform::PackageKind::Town : platform::PackageKind::Programm;
    if (header) {
        // The checks run in this order, and only the first failure becomes the reason.
        if (header->kind != kind || header->index != Ref.Index || header->version != Version)
            why = QStringLiteral("signed for another item or version");
        else if (header->fileName != FileName)
            why = QStringLiteral("signed under another file name");
        else if (!Newer(header->version))
            why = QStringLiteral("not newer than the installed version");
    }
    if (!header || !why.isEmpty()) {
        qWarning("updater: package %s refused: %s", qPrintable(QFileInfo(Path).fileName()), qPrintable(why));
        return false;
    }
    return true;
}

// Returns Missing when there is no package file. Returns Refused, and deletes the file, when
// verification fails. Returns ListFailed when the list cannot be written, otherwise Queued.
TQueueResult TUpdatedTown::QueueInstall(TUpdater& Updater) const
{
    const QString path = packagePath(Updater, filename);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return TQueueResult::Missing;
    // A city's five version parts, compared with the signed header, are year, month, day, hour and
    // minute.
    const std::array<qint32, 5> version{Version.year, Version.month, Version.day, Version.hour, Version.minute};
    const TUpdatedTown* installed = Updater.InstalledTown(*this);
    // The signed version counts as newer when no city is installed for this item, or when the
    // installed version is less than it.
    const auto newer = [&](const std::array<qint32, 5>& v) {
        return !installed || TUpdater::TownVersionLess(installed->Version, {v[0], v[1], v[2], v[3], v[4]});
    };
    if (!Updater.VerifyPackage(path, Ref(), version, filename, newer)) {
        // The refused file is deleted, so a later call finds it Missing rather than checking it
        // again.
        QFile::remove(path);
        return TQueueResult::Refused;
    }
    // A city is never marked selfclose and goes to the list with Wait 0 and Action 0.
    if (!Updater.AddInstallPackage(TItemRef::TKind::Town, index, tname, false, 0, 0, path, params))
        return TQueueResult::ListFailed;
    return TQueueResult::Queued;
}

TQueueResult TUpdatedProgramm::QueueInstall(TUpdater& Updater) const
{
    const QString path = packagePath(Updater, filename);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return TQueueResult::Missing;
    // A program has four version parts; the fifth is 0 here, so the signed header must carry 0
    // there too.
    const std::array<qint32, 5> version{Version.major, Version.minor, Version.release, Version.build, 0};
    const auto newer = [&](const std::array<qint32, 5>& v) {
        // Without a plain local file name no installed version can be read; nothing counts as
        // newer, so the package is refused.
        if (!platform::isPlainFileName(localFile))
            return false;
        TProgrammVersion installed;
        installed.Parse(GetFileVersion(localFile));
        return TUpdater::ProgrammVersionLess(installed, {v[0], v[1], v[2], v[3]});
    };
    if (!Updater.VerifyPackage(path, Ref(), version, filename, newer)) {
        QFile::remove(path);
        return TQueueResult::Refused;
    }
    // selfclose is set when the local file is this updater's own program; the item's action goes
    // to the installer unchanged.
    if (!Updater.AddInstallPackage(TItemRef::TKind::Programm, index, tname, Updater.IsSelf(localFile), 0, action, path,
                                   params))
        return TQueueResult::ListFailed;
    return TQueueResult::Queued;
}

// Both the list file and the package folder lie under WorkFolder. Without it both are empty, which
// makes AddInstallPackage and packagePath fail.
QString TUpdater::InstallListFile() const
{
    return WorkFolder.isEmpty() ? QString() : QDir(WorkFolder).filePath(QStringLiteral("InstallList.xml"));
}

QString TUpdater::PackageFolder() const
{
    return WorkFolder.isEmpty() ? QString() : QDir(WorkFolder).filePath(QStringLiteral("packages"));
}

// Adds or replaces one package entry and saves the whole list. Returns false when there is no work
// folder, an unreadable list cannot be moved aside, or saving fails.
bool TUpdater::AddInstallPackage(TItemRef::TKind Kind, int Index, const QString& Name, bool SelfClose, int Wait,
                                 int Action, const QString& Path, const QString& Params)
{
    const QString file = InstallListFile();
    if (file.isEmpty())
        return false;
    platform::xml::Document doc;
    doc.root = platform::xml::Element(QStringLiteral("InstallList"));
    // When no list file exists yet, the empty list started above is written.
    if (QFileInfo::exists(file)) {
        QString why;
        auto loaded = platform::xml::Document::load(file, &why);
        if (loaded && loaded->root.name == u"InstallList") {
            doc = std::move(*loaded);
        } else {
            // Kept aside for a look, and a new list started: the installer must get a list it can read.
            qWarning("updater: %s cannot be read (%s); it is renamed to .bad", qPrintable(file), qPrintable(why));
            const QString bad = file + QStringLiteral(".bad");
            // An older .bad file is removed first, because QFile::rename does not overwrite an
            // existing target.
            QFile::remove(bad);
            if (!QFile::rename(file, bad))
                return false;
        }
    }

    const QString kind = Kind == TItemRef::TKind::Town ? QStringLiteral("town") : QStringLiteral("prog");
    platform::xml::Element package(QStringLiteral("package"));
    package.attributes = {
        {QStringLiteral("index"), QString::number(Index)},
        {QStringLiteral("name"), Name},
        {QStringLiteral("path"), Path},
        {QStringLiteral("params"), Params},
        {QStringLiteral("action"), QString::number(Action)},
        {QStringLiteral("wait"), QString::number(Wait)},
        {QStringLiteral("selfclose"), platform::boolText(SelfClose)},
        {QStringLiteral("kind"), kind},
    };
    // A package of the same item from an earlier run is replaced, so the installer
    // never gets an old path; lists written without "kind" match by index alone.
    auto& children = doc.root.children;
    // An entry with index 3 and kind "town" is replaced by a new town 3 but not by program 3. An
    // entry with index 3 and no kind is replaced by either.
    const auto same = std::find_if(children.begin(), children.end(), [&](const platform::xml::Element& e) {
        // An entry whose index is missing or not a number never matches and stays in the list.
        const auto idx = platform::parseInt32(e.attribute(u"index").value_or(QString()));
        const auto k = e.attribute(u"kind");
        return idx && *idx == Index && (!k || *k == kind);
    });
    if (same != children.end())
        *same = std::move(package);
    else
        children.push_back(std::move(package));

    QString why;
    if (!doc.save(file, &why)) {
        qWarning("updater: %s cannot be written: %s", qPrintable(file), qPrintable(why));
        return false;
    }
    return true;
}

// Compares the named file in the program folder with SelfPath. Canonical paths are used when both
// files exist, which sees through links; otherwise the cleaned absolute paths are compared.
bool TUpdater::IsSelf(const QString& LocalFile) const
{
    const QString name = platform::nativeProgramName(LocalFile);
    // A name that fails the plain-name test is never taken for this updater.
    if (!platform::isPlainFileName(name))
        return false;
    const QFileInfo candidate(QDir(platform::programFolder()).filePath(name));
    const QFileInfo self(SelfPath);
    if (candidate.exists() && self.exists())
        return candidate.canonicalFilePath() == self.canonicalFilePath();
    return QDir::cleanPath(candidate.absoluteFilePath()) == QDir::cleanPath(self.absoluteFilePath());
}

// Ends every process of the named program running from the program folder, telling the user once
// before the first. Returns the pid of the last process that ended. Returns 0 when none ended, the
// name is refused or is this updater, or a stop came while the message was up.
pid_t TUpdater::CloseProgram(const QString& Target, const QString& Name)
{
    const QString name = platform::nativeProgramName(Target);
    if (!platform::isPlainFileName(name) || IsSelf(name))
        return 0;
    const auto pids = platform::findProcesses(QDir(platform::programFolder()).filePath(name));
    pid_t last = 0;
    // The message is shown only when at least one process is found, and only once.
    bool asked = false;
    for (const pid_t pid : pids) {
        if (!asked) {
            asked = true;
            if (FView && FView->AskClose)
                FView->AskClose(QStringLiteral("Для установки обновления необходимо закрыть ") + Name
                                + QStringLiteral(".\n После нажатия кнопки Ок программа будет закрыта автоматически."));
            // The message was closed by the end of the session, not answered: nothing is ended.
            if (FStopRun)
                return 0;
        }
        // A process that does not end within CloseGraceMs is left and logged, and the remaining
        // ones are still tried.
        if (platform::endProcess(pid, CloseGraceMs))
            last = pid;
        else
            qWarning("updater: process %d did not end", int(pid));
    }
    return last;
}

bool TUpdater::StartMainProgram(QString* Error) const
{
    return platform::startProgram(QDir(platform::programFolder()).filePath(ExeBaseName), {}, {}, nullptr, Error);
}

std::vector<pid_t> TUpdater::MainProgramProcesses() const
{
    return platform::findProcesses(QDir(platform::programFolder()).filePath(ExeBaseName));
}

// Downloads the checked rows, queues each downloaded package, runs the installer on the list, and
// starts the main program again if anything was closed. When a run or a check is already going it
// returns an empty result and changes nothing.
TInstallRunResult TUpdater::InstallSelected(const std::vector<TItemRef>& Checked, const TInstallView& View)
{
    TInstallRunResult run;
    if (Busy || FChecking)
        return run;
    // Busy, FStopRun and FView belong to this run; every later return clears FView and Busy first.
    Busy = true;
    FStopRun = false;
    FView = &View;
    const auto rowText = [&](const TItemRef& row, const QString& text) {
        if (View.SetRowText)
            View.SetRowText(row, text);
    };
    const auto balloon = [&](const QString& title, const QString& text, bool error, int seconds) {
        if (View.ShowBalloon)
            View.ShowBalloon(title, text, error, seconds);
    };

    // Download phase, in the order of the rows; a row named twice is one row.
    QStringList downloads;
    // On every return, including after a stop, this run's downloads that the install list does not
    // hold are deleted.
    const auto cleanUp = qScopeGuard([&] { removeUnlisted(InstallListFile(), downloads); });
    std::vector<TItemRef> rows;
    // Checked may name a row twice; only the first is kept, so nothing downloads twice.
    for (const TItemRef& row : Checked)
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    for (const TItemRef& row : rows) {
        if (FStopRun)
            break;
        const auto downloaded = [&](bool ok) {
            rowText(row, ok ? RowDownloaded : RowDownloadFailed);
            if (!ok)
                balloon(QStringLiteral("Ошибка"), QStringLiteral("Произошла ошибка при загрузке обновлений."), false, 10);
        };
        if (row.Kind == TItemRef::TKind::Town) {
            for (TUpdatedTown& s : ServerTowns)
                if (s.Ref() == row) {
                    rowText(row, RowDownloading);
                    // The path is recorded before the download, so a partial file from a failed
                    // download is deleted too.
                    downloads << packagePath(*this, s.filename);
                    downloaded(s.Download(*this));
                }
        } else {
            for (TUpdatedProgramm& p : ServerProgramms)
                if (p.Ref() == row) {
                    rowText(row, RowDownloading);
                    downloads << packagePath(*this, p.filename);
                    downloaded(p.Download(*this));
                }
        }
    }

    // Install phase: close what is about to be replaced, check and list every package.
    // A stop (the session ends, or the user breaks off) may come while the user is
    // told of the close: then nothing more is ended, listed or installed.
    std::vector<TItemRef> queued;
    QStringList queuedPaths;
    // A Missing item keeps its row text, while Refused and ListFailed mark the row failed. Returns
    // whether the item was queued.
    const auto queueResult = [&](const TItemRef& row, const QString& filename, TQueueResult r) {
        if (r == TQueueResult::Queued) {
            ++run.Queued;
            queued.push_back(row);
            queuedPaths << packagePath(*this, filename);
        } else if (r != TQueueResult::Missing) {
            rowText(row, RowDownloadFailed);
        }
        return r == TQueueResult::Queued;
    };
    // Queuing walks the server lists in their order and takes each item whose Downloaded is set,
    // not the order of the rows.
    for (TUpdatedTown& s : ServerTowns) {
        if (FStopRun)
            break;
        if (!s.Downloaded)
            continue;
        rowText(s.Ref(), RowInstalling);
        // The main program is closed before each city is queued. ClosedMain records a close, so
        // the program is started again at the end.
        if (CloseProgram(ExeBaseName, FProgramName) != 0)
            run.ClosedMain = true;
        // CloseProgram returns 0 after a stop that came while its message was open; nothing more
        // is queued.
        if (FStopRun)
            break;
        if (queueResult(s.Ref(), s.filename, s.QueueInstall(*this)))
            s.HasUpdate = false;
    }
    for (TUpdatedProgramm& p : ServerProgramms) {
        if (FStopRun)
            break;
        if (!p.Downloaded)
            continue;
        rowText(p.Ref(), RowInstalling);
        // Any program closed here, not only the main one, sets ClosedMain and so leads to the main
        // program being started at the end.
        if (!IsSelf(p.localFile) && CloseProgram(p.localFile, FProgramName) != 0)
            run.ClosedMain = true;
        if (FStopRun)
            break;
        // A queued program whose action is 1 sets SelfEnd, which ends this process after a
        // successful install.
        if (queueResult(p.Ref(), p.filename, p.QueueInstall(*this)) && p.action == 1)
            run.SelfEnd = true;
        p.HasUpdate = false;
    }

    if (run.Queued > 0 && !FStopRun) {
        // The list is read back before the installer runs. If any queued path is gone, nothing is
        // installed and Installed stays false.
        if (!installListHolds(InstallListFile(), queuedPaths)) {
            qWarning("updater: %s lost packages of this run; the installer is not started", qPrintable(InstallListFile()));
        } else {
            const QString folder = QDir::cleanPath(platform::programFolder());
            // The installer in the program folder is run with that folder and the list file, and
            // waited for. Only a start, no crash and exit code 0 count as installed.
            const platform::RunResult installer =
                platform::runAndWait(QDir(folder).filePath(QStringLiteral("installer")), {folder, InstallListFile()});
            run.Installed = installer.started && !installer.crashed && installer.exitCode == 0;
            if (!installer.started) {
                if (View.ShowError)
                    View.ShowError(installer.error);
            } else if (!run.Installed) {
                qWarning("updater: the installer failed: %s",
                         qPrintable(installer.crashed ? installer.error : QString::number(installer.exitCode)));
            }
        }
        // Whether the installer failed or never ran, each queued item gets HasUpdate back and one
        // error balloon is shown.
        if (!run.Installed) {
            // What did not get installed stays offered.
            for (const TItemRef& row : queued) {
                for (TUpdatedTown& s : ServerTowns)
                    if (s.Ref() == row)
                        s.HasUpdate = true;
                for (TUpdatedProgramm& p : ServerProgramms)
                    if (p.Ref() == row)
                        p.HasUpdate = true;
            }
            balloon(QStringLiteral("Ошибка"), QStringLiteral("Произошла ошибка при установке обновлений."), true, 10);
        } else if (run.SelfEnd) {
            // The updater itself was replaced: it ends now, but not without the main program.
            QString why;
            // The main program is started before this process ends only when the run closed
            // something.
            if (run.ClosedMain && !StartMainProgram(&why))
                qWarning("updater: the main program cannot be started: %s", qPrintable(why));
            FView = nullptr;
            Busy = false;
            // EndProgram is called before returning; cleanUp still runs as the function returns.
            if (View.EndProgram)
                View.EndProgram();
            return run;
        } else {
            balloon(FProgramName + QStringLiteral(" успешно обновлено"),
                    QStringLiteral("Загружено и установлено обновлений: ") + QString::number(run.Queued), false, 20);
        }
    }

    FView = nullptr;
    Busy = false;
    // This restart follows any run that closed a program, also when the install failed or a stop
    // came.
    if (run.ClosedMain) {
        QString why;
        if (!StartMainProgram(&why))
            qWarning("updater: the main program cannot be started: %s", qPrintable(why));
    }
    return run;
}

// The updater from the command line, for scripts: checks the update server,
// prints what it finds, and installs the offered items on request.
#include "updater/ui/CommandLine.h"

#include "updater/core/SingleInstance.h"
#include "updater/core/UpdateDocument.h"
#include "updater/ui/SessionEnd.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstring>
#include <optional>

namespace {

// One buffered text stream on stdout is shared by every printer here, so the printers flush where
// text must appear at once.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Month, day, hour and minute are padded with zeros to two digits, so month 3 and minute 7 print
// as "03" and "07". The year prints as it is.
QString townVersionText(const TTownVersion& v)
{
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(v.year)
        .arg(v.month, 2, 10, QLatin1Char('0'))
        .arg(v.day, 2, 10, QLatin1Char('0'))
        .arg(v.hour, 2, 10, QLatin1Char('0'))
        .arg(v.minute, 2, 10, QLatin1Char('0'));
}

void printFindings(const TUpdater& u)
{
    out() << "Installed cities:\n";
    if (u.InstalledTowns.empty())
        out() << "  none\n";
    for (const TUpdatedTown& t : u.InstalledTowns)
        out() << "  " << t.tname << " (index " << t.index << ", data " << t.Version.year << "-"
              << QString::number(t.Version.month).rightJustified(2, u'0') << ") in " << t.Folder << "\n";

    out() << "Offered by the server:\n";
    if (u.ServerTowns.empty() && u.ServerProgramms.empty())
        out() << "  nothing\n";
    for (const TUpdatedTown& s : u.ServerTowns) {
        // HasUpdate is tested before Installed, so an installed city with newer data reads as
        // "newer than installed".
        const QString state = s.HasUpdate ? QStringLiteral("newer than installed")
            : s.Installed                 ? QStringLiteral("installed, up to date")
                                          : QStringLiteral("not installed");
        out() << "  " << s.Ref().Tag() << "  " << s.tname << "  " << townVersionText(s.Version) << "  "
              << FormatSize(s.filesize) << "  " << state << (s.isDefault ? "  mandatory" : "") << "\n";
    }
    for (const TUpdatedProgramm& p : u.ServerProgramms) {
        out() << "  " << p.Ref().Tag() << "  " << p.tname << " (" << p.localFile << ")  " << p.Version.Text() << "  "
              << FormatSize(p.filesize) << "  " << (p.HasUpdate ? "newer than installed" : "up to date")
              << (p.isDefault ? "  mandatory" : "") << "\n";
    }
    out().flush();
}

// "town12,prog3" into row references.
std::optional<std::vector<TItemRef>> parseRows(const QString& list)
{
    // Each comma-separated tag must start with "town" or "prog" and carry an integer after those
    // four characters, or the whole list is rejected. Empty pieces are skipped, so "town12,,prog3"
    // gives two rows and "," gives an empty list.
    std::vector<TItemRef> rows;
    for (const QString& tag : list.split(u',', Qt::SkipEmptyParts)) {
        const bool town = tag.startsWith(QStringLiteral("town"));
        if (!town && !tag.startsWith(QStringLiteral("prog")))
            return std::nullopt;
        bool ok = false;
        const int index = tag.mid(4).toInt(&ok);
        if (!ok)
            return std::nullopt;
        rows.push_back({town ? TItemRef::TKind::Town : TItemRef::TKind::Programm, index});
    }
    return rows;
}

} // namespace

bool WantsCommandLine(int argc, char** argv)
{
    // This is a prefix comparison, so "--server=url" and "--install=town1" also select this mode,
    // as does any argument that merely begins with one of these options.
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--check", "--install", "--install-all", "--help", "-h", "--server"})
            if (std::strncmp(argv[i], option, std::strlen(option)) == 0)
                return true;
    return false;
}

int RunCommandLine(int argc, char** argv, const QString& ProgramName)
{
    // This is a QCoreApplication, not a QGuiApplication, so TSessionEnd hooks only the signals and
    // not the session manager's save request.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Checks for and installs newer city data and program files."));
    parser.addHelpOption();
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Check and print what is offered (default)."));
    const QCommandLineOption installAll(QStringLiteral("install-all"),
                                        QStringLiteral("Install every update offered, and mandatory new cities."));
    const QCommandLineOption install(QStringLiteral("install"), QStringLiteral("Install the listed rows."),
                                     QStringLiteral("town<index>,prog<index>,..."));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Update server web root."),
                                    QStringLiteral("url"));
    parser.addOptions({check, installAll, install, server});
    // process() ends the program itself for --help and for an unknown option or a missing value.
    parser.process(app);

    TUpdater updater(ProgramName);
    // --server replaces the first entry of ServerUrls, with a slash appended when it is missing.
    if (parser.isSet(server)) {
        QString url = parser.value(server);
        if (!url.endsWith(u'/'))
            url += u'/';
        updater.ServerUrls[0] = url;
    }
    std::optional<std::vector<TItemRef>> chosen;
    if (parser.isSet(install)) {
        chosen = parseRows(parser.value(install));
        // The exit codes are 2 for bad usage or no server, 1 for a failed check, 3 for a stopped
        // run or an install that did not complete, and 4 when another updater is running.
        if (!chosen) {
            QTextStream(stderr) << "updater: --install takes rows such as town12,prog3\n";
            return 2;
        }
    }

    if (updater.GetServerUrl(updater.ServerIndex).isEmpty()) {
        QTextStream(stderr) << "updater: no update server is set (MIRVTL_UPDATE_SERVERS when building, or --server)\n";
        return 2;
    }
    // Never two install runs at once, whether from the window or from here.
    std::optional<TSingleInstance> guard;
    // Only install runs take the single-instance lock, so a plain check may run beside the window
    // or another check.
    if (parser.isSet(installAll) || chosen) {
        guard.emplace(UpdaterInstanceName(ProgramName));
        if (!guard->Acquire()) {
            QTextStream(stderr) << "updater: another updater is running\n";
            return 4;
        }
    }
    // SIGTERM (or SIGHUP, SIGINT) stops an install run as the window's close
    // does: nothing more is fetched or installed, and its downloads are removed.
    bool ended = false;
    std::optional<TSessionEnd> sessionEnd;
    // The signal hook exists only in install runs, so in a check run the signals keep their
    // default action. ended can turn true only while the event loop gets to process the notifier.
    if (guard)
        sessionEnd.emplace([&] {
            ended = true;
            updater.StopRun();
        });
    const TCheckResult checked = updater.Check();
    // A signal during the check ends the run with exit code 3 even when the check itself
    // succeeded.
    if (ended)
        return 3;
    if (checked != TCheckResult::Ok) {
        out() << ConnectionErrorText() << "\n";
        return 1;
    }
    printFindings(updater);
    // Without --install or --install-all, the run ends after printing.
    if (!guard)
        return 0;

    std::vector<TItemRef> rows;
    if (chosen) {
        rows = *chosen;
    } else {
        // --install-all takes the rows that OfferedRows marks as checked.
        for (const auto& [ref, checked] : updater.OfferedRows())
            if (checked)
                rows.push_back(ref);
    }
    // This covers nothing checked, or an --install list that parsed empty such as ",". Both are
    // reported as up to date with exit code 0.
    if (rows.empty()) {
        out() << UpToDateText() << "\n";
        return 0;
    }

    TInstallView view;
    bool onProgressLine = false;
    // onProgressLine records that the cursor sits at the end of an unfinished progress line, so
    // the next other text first ends that line with a newline. Progress text is recognised by its
    // wording alone.
    view.SetRowText = [&](const TItemRef& row, const QString& text) {
        // Progress overwrites its own line; every other state gets one.
        const bool progress = text.startsWith(QStringLiteral("Загружено ")) && text.contains(QStringLiteral(" из "));
        if (progress)
            out() << "\r";
        else if (onProgressLine)
            out() << "\n";
        out() << "  " << row.Tag() << ": " << text << (progress ? "" : "\n");
        out().flush();
        onProgressLine = progress;
    };
    // The error flag and the display time are ignored, and each balloon gets its own lines on
    // stdout.
    view.ShowBalloon = [](const QString& title, const QString& text, bool, int) {
        out() << "\n" << title << ": " << text << "\n";
        out().flush();
    };
    view.AskClose = [](const QString& message) {
        out() << message << "\n";
        out().flush();
    };
    view.ShowError = [](const QString& message) { QTextStream(stderr) << "updater: " << message << "\n"; };
    // The program ends right after the run anyway.
    view.EndProgram = [] { out() << "The updater itself was replaced.\n"; };

    // The exit code is 0 only when at least one item was queued and the run reports it installed,
    // otherwise 3.
    const TInstallRunResult run = updater.InstallSelected(rows, view);
    return run.Queued > 0 && run.Installed ? 0 : 3;
}

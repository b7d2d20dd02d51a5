// sample-server --root <folder> [--port N] [--url-file <file>] [--pace MS]
// Plays the update server for the sample on 127.0.0.1: every file under the root
// (as make-sample --server writes it) is answered at its path, a folder's
// "index.php" also at the folder's own path, and the ".php" answers carry the
// server's address in place of the mark; the data-version request ("upd/?town=")
// is answered from the cities' dates. Prints the address and each request.
// --pace sends the archives in 1 KB blocks MS milliseconds apart, to watch a
// download's progress.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/sample/UpdateServerFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the sample's update server folder."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("The folder to serve."), QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: a free one)."), QStringLiteral("N"),
                                  QStringLiteral("0"));
    const QCommandLineOption urlFile(QStringLiteral("url-file"), QStringLiteral("Write the server's address here."),
                                     QStringLiteral("file"));
    const QCommandLineOption pace(QStringLiteral("pace"), QStringLiteral("Pause between 1 KB blocks of archives (ms)."),
                                  QStringLiteral("MS"), QStringLiteral("0"));
    parser.addOptions({root, port, urlFile, pace});
    parser.process(app);

    const QDir folder(parser.value(root));
    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    bool paceOk = false;
    const int paceMs = parser.value(pace).toInt(&paceOk);
    if (!parser.isSet(root) || !folder.exists() || !ok || portNumber > 65535 || !paceOk || paceMs < 0) {
        err << "sample-server: --root must name a folder, --port a port and --pace milliseconds\n";
        return 2;
    }
    LoopbackHttpServer server;
    if (!server.start(quint16(portNumber))) {
        err << "sample-server: cannot listen on 127.0.0.1:" << portNumber << "\n";
        return 1;
    }
    const QString base = server.baseUrl();

    const int files = sample::serveUpdateServerFolder(server, folder.path(), paceMs);
    server.onRequest = [&err](const LoopbackHttpServer::Request& r) {
        err << "sample-server: " << r.method << ' ' << r.target << '\n';
        err.flush();
    };

    if (parser.isSet(urlFile)) {
        QSaveFile out(parser.value(urlFile));
        if (!out.open(QIODevice::WriteOnly) || out.write(base.toUtf8() + '\n') < 0 || !out.commit()) {
            err << "sample-server: cannot write " << parser.value(urlFile) << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << base << '\n';
    err << "sample-server: " << files << " files of " << folder.absolutePath() << " at " << base << "\n";
    err.flush();
    return app.exec();
}

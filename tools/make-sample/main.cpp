// make-sample --out <folder> [--programs <dir>] [--server <dir>] [--size small|large] [--organisations N] [--seed N]
//             [--today yyyy-MM-dd]
// Writes a sample program folder: a region, its cities with their descriptors,
// directories (info.db, with the Town row and its map), user data (user.db)
// and the Skins folder; with --programs, mirvtl and updater are copied in
// beside them; with --server, the files of the sample's update server are
// written there and the sample's installer goes into the program folder. The
// large size gives one of the cities 50,000 organisations, or as many as
// --organisations says.
// The events guides show a month around today, or around the day given.
#include "tests/support/StandIns.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/support/sample/UpdateServerFolder.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Units that draw pictures need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a sample program folder for mirvtl."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The program folder to write."), QStringLiteral("folder"));
    const QCommandLineOption programs(QStringLiteral("programs"), QStringLiteral("Folder with mirvtl and updater to copy in."),
                                      QStringLiteral("dir"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Folder for what the sample update server serves."),
                                    QStringLiteral("dir"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("small or large (one city of 50,000 organisations)."), QStringLiteral("size"),
                                  QStringLiteral("small"));
    const QCommandLineOption organisations(QStringLiteral("organisations"),
                                           QStringLiteral("The organisations of the large size's big city."),
                                           QStringLiteral("N"), QStringLiteral("50000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generated data."), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("The day the events guides centre on (yyyy-MM-dd)."),
                                   QStringLiteral("date"), QDate::currentDate().toString(Qt::ISODate));
    parser.addOptions({out, programs, server, size, organisations, seed, today});
    parser.process(app);

    sample::SampleOptions options;
    options.out = parser.value(out);
    options.programs = parser.value(programs);
    if (options.out.isEmpty()) {
        err << "make-sample: --out is required\n";
        return 2;
    }
    const QString sizeText = parser.value(size);
    if (sizeText == u"small")
        options.size = sample::SampleSize::Small;
    else if (sizeText == u"large")
        options.size = sample::SampleSize::Large;
    else {
        err << "make-sample: --size must be small or large\n";
        return 2;
    }
    bool ok = false;
    options.largeCityOrganisations = parser.value(organisations).toInt(&ok);
    if (!ok || options.largeCityOrganisations < 1 || options.largeCityOrganisations > 1000000) {
        err << "make-sample: --organisations must be a number from 1 to 1000000\n";
        return 2;
    }
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok) {
        err << "make-sample: --seed must be a non-negative integer\n";
        return 2;
    }

    options.today = QDate::fromString(parser.value(today), Qt::ISODate);
    if (!options.today.isValid()) {
        err << "make-sample: --today must be a date yyyy-MM-dd\n";
        return 2;
    }

    QString error;
    sample::SampleRegion region;
    if (!sample::makeSampleFolder(options, &region, &error)
        || (parser.isSet(server)
            && !sample::writeUpdateServerFolder(region, options.out, parser.value(server), &error))) {
        err << "make-sample: " << error << '\n';
        return 1;
    }
    const QString installer = QDir(options.out).filePath(QStringLiteral("installer"));
    if (parser.isSet(server) && !installStandInProgram(QStringLiteral(MIRVTL_SAMPLE_INSTALLER), installer)) {
        err << "make-sample: cannot copy the installer to " << installer << '\n';
        return 1;
    }
    return 0;
}

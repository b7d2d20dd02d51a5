/*
 * Builds, for each updater test, a temporary program folder and a loopback HTTP server, and aims
 * the global program folder and the updater at them. SetUp must run before any helper, since every
 * path and URL is taken from `folder` and `server`. Tests lay out cities and version files with
 * `addCity` and `setVersionFile`, publish an update list with `serveList`, and publish packages
 * built by `signedTown` or `signedProg` with `servePackage`, all before calling the updater.
 * `Recorder` turns an install run's view callbacks into string lists that tests compare.
 */
#pragma once
// A program folder with installed cities, version files, the publisher's key,
// a stand-in installer and main program, and the loopback update server.
#include "directory/descriptor/CityInfo.h"
#include "platform/Paths.h"
#include "platform/Proc.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PackageSigner.h"
#include "tests/support/StandIns.h"
#include "updater/core/Updater.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

// gtest uses this overload to print QString values in failure messages, as quoted UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// One `town` element of the served update list; `townXml` writes each field as an attribute.
struct TownItem {
    TownItem(int index, QString name, TTownVersion version, QString filename, bool isDefault = false)
        : index(index), name(std::move(name)), version(version), filename(std::move(filename)), isDefault(isDefault)
    {
    }
    int index;
    QString name;
    TTownVersion version;
    QString filename;
    // Written as "True" or "False".
    bool isDefault = false;
    QString file; // empty: the server's "files/<filename>"
};

// One `prog` element of the served update list; `progXml` writes `localFile` and `action` as
// attributes of the same names.
struct ProgItem {
    ProgItem(int index, QString localFile, TProgrammVersion version, QString filename, int action = 0)
        : index(index), localFile(std::move(localFile)), version(version), filename(std::move(filename)), action(action)
    {
    }
    int index;
    QString localFile;
    TProgrammVersion version;
    QString filename;
    int action = 0;
    // As in TownItem: empty gives the server's "files/<filename>" through `packageUrl`.
    QString file;
};

class UpdaterFixture : public ::testing::Test {
protected:
    // The folder and server are checked first, because the later steps derive paths and URLs from
    // them. Clearing the user data folder gives every test an empty work folder. The key appended
    // here is the one that `signedTown` and `signedProg` sign with.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.start());
        platform::setProgramFolder(folder.path());
        QDir(platform::appDataFolder()).removeRecursively();
        ASSERT_TRUE(key.appendToKeyFile(TUpdater::PublicKeysFile()));
        // Only the first server URL is pointed at the loopback server.
        updater.ServerUrls[0] = server.baseUrl();
        updater.SelfPath = path(QStringLiteral("updater"));
        updater.Options.ProxyMode = 0;
        // Three seconds, in milliseconds.
        updater.CloseGraceMs = 3000;
    }
    void TearDown() override
    {
        // Any process still running the folder's `mirvtl` is killed, so none outlives the
        // temporary folder.
        for (const pid_t pid : platform::findProcesses(path(QStringLiteral("mirvtl"))))
            ::kill(pid, SIGKILL);
        // An empty program folder keeps a later test from resolving paths inside this removed
        // folder.
        platform::setProgramFolder({});
    }

    // An installed city (Тверь, index 12, May 2010), the main program at 1.0.0.1
    // and a stand-in installer that succeeds: what an install run starts from.
    void layOutInstallation()
    {
        addCity(QStringLiteral("tver"), QStringLiteral("2010*5*Тверь*t*12*0*0"));
        setVersionFile(QStringLiteral("mirvtl"), "1.0.0.1");
        ASSERT_TRUE(writeStandInInstaller(folder.path(), 0));
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // WorkFolder is read at call time, so call this only after something has set it, such as a
    // successful Check.
    QString workFile(const QString& name) const { return QDir(updater.WorkFolder).filePath(name); }
    QString packageFile(const QString& name) const { return QDir(updater.PackageFolder()).filePath(name); }

    void writeFile(const QString& p, const QByteArray& bytes)
    {
        // Parent folders are created first, so nested paths like "sub/inner.version" work. A
        // failed ASSERT returns from this helper only, and the test carries on.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A city folder with its descriptor; `plain` is the unscrambled line.
    void addCity(const QString& sub, const QString& plain, const QString& fileName = QStringLiteral("info.dat"))
    {
        // The descriptor is a filler first line, then the scrambled form of `plain`, each ending
        // in CRLF.
        writeFile(path(sub + u'/' + fileName), "first line\r\n" + ScrambledCityInfoLine(plain) + "\r\n");
    }
    void setVersionFile(const QString& file, const QByteArray& version)
    {
        writeFile(path(file + QStringLiteral(".version")), version + '\n');
    }

    static QString element(const char* name, const QList<QPair<const char*, QString>>& attrs)
    {
        // Values are HTML-escaped and names are not, e.g. ("town", {{"index", "12"}}) gives <town
        // index="12"/>.
        QString out = u'<' + QLatin1String(name);
        for (const auto& [n, v] : attrs)
            out += u' ' + QLatin1String(n) + QStringLiteral("=\"") + v.toHtmlEscaped() + u'"';
        return out + QStringLiteral("/>");
    }
    QString packageUrl(const QString& file, const QString& filename) const
    {
        // An empty `file` builds the server URL from the percent-encoded filename, e.g. "t12.rar"
        // gives "<base>files/t12.rar". Otherwise `file` is used as it is.
        return file.isEmpty() ? server.baseUrl() + QStringLiteral("files/") + QString::fromLatin1(QUrl::toPercentEncoding(filename)) : file;
    }
    QString townXml(const TownItem& t) const
    {
        const auto& v = t.version;
        const auto n = [](int i) { return QString::number(i); };
        // Each town gets a distinct file size and params derived from its index, e.g. index 12
        // gives filesize "1012" and params "town 12".
        return element("town", {{"index", n(t.index)}, {"tname", t.name}, {"mnem", "m"}, {"year", n(v.year)},
                                {"month", n(v.month)}, {"day", n(v.day)}, {"hour", n(v.hour)}, {"minute", n(v.minute)},
                                {"file", packageUrl(t.file, t.filename)}, {"filename", t.filename},
                                {"filesize", n(1000 + t.index)}, {"isDefault", t.isDefault ? "True" : "False"},
                                {"text", ""}, {"action", "0"}, {"params", QStringLiteral("town ") + n(t.index)}});
    }
    QString progXml(const ProgItem& p) const
    {
        const auto& v = p.version;
        const auto n = [](int i) { return QString::number(i); };
        // Unlike towns, every program gets the same file size, "2048", and the same quoted params.
        return element("prog", {{"index", n(p.index)}, {"tname", QStringLiteral("Компонент ") + n(p.index)},
                                {"mnem", "p"}, {"major", n(v.major)}, {"minor", n(v.minor)},
                                {"release", n(v.release)}, {"build", n(v.build)},
                                {"file", packageUrl(p.file, p.filename)}, {"filename", p.filename},
                                {"filesize", "2048"}, {"isDefault", "False"}, {"text", ""}, {"action", n(p.action)},
                                {"params", "-q 'x y'"}, {"localFile", p.localFile}});
    }
    void serveList(const std::vector<TownItem>& towns, const std::vector<ProgItem>& progs)
    {
        // Replaces any earlier list at this route, so call it before Check.
        server.setRoute("/upd/update.php", listXml(towns, progs));
    }
    QByteArray listXml(const std::vector<TownItem>& towns, const std::vector<ProgItem>& progs) const
    {
        // Towns and programs go into separate sections, each in the order given, and Check reports
        // them in that order.
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MIRVTL>\n<UPDATE_TOWN>\n");
        for (const auto& t : towns)
            xml += townXml(t) + u'\n';
        xml += QStringLiteral("</UPDATE_TOWN>\n<UPDATE_PROGRAMM>\n");
        for (const auto& p : progs)
            xml += progXml(p) + u'\n';
        xml += QStringLiteral("</UPDATE_PROGRAMM>\n</MIRVTL>\n");
        return xml.toUtf8();
    }

    // The body is the filename between fixed bytes, e.g. "t12.rar" gives 15 + 7 + 3000 = 3022
    // bytes.
    static QByteArray payloadFor(const QString& filename) { return "Rar!payload of " + filename.toUtf8() + QByteArray(3000, 'r'); }
    QByteArray signedTown(const TownItem& t) const
    {
        const auto& v = t.version;
        // A town's version goes in as year, month, day, hour and minute.
        return key.signedPackage(payloadFor(t.filename), platform::PackageKind::Town, t.index,
                                 {v.year, v.month, v.day, v.hour, v.minute}, t.filename);
    }
    QByteArray signedProg(const ProgItem& p) const
    {
        const auto& v = p.version;
        // A program's four version parts are padded with a fifth 0 to fill the same five-field
        // version.
        return key.signedPackage(payloadFor(p.filename), platform::PackageKind::Programm, p.index,
                                 {v.major, v.minor, v.release, v.build, 0}, p.filename);
    }
    void servePackage(const QString& filename, const QByteArray& bytes)
    {
        LoopbackHttpServer::Route r(200, bytes);
        // The package is sent in 1024-byte chunks, so a download takes several reads.
        r.chunkSize = 1024;
        server.setRoute("/files/" + filename.toUtf8(), r);
    }

    // Records what an install run shows.
    struct Recorder {
        QStringList texts; // "<tag>: <text>"
        QStringList balloons;
        QStringList asks;
        QStringList errors;
        int ended = 0;
        TInstallView view()
        {
            TInstallView v;
            v.SetRowText = [this](const TItemRef& r, const QString& t) { texts << r.Tag() + QStringLiteral(": ") + t; };
            v.ShowBalloon = [this](const QString& title, const QString& text, bool error, int seconds) {
                // Stored as "title|text|error-or-info|seconds".
                balloons << QStringLiteral("%1|%2|%3|%4").arg(title, text, error ? "error" : "info").arg(seconds);
            };
            v.AskClose = [this](const QString& m) { asks << m; };
            v.ShowError = [this](const QString& m) { errors << m; };
            // Counts EndProgram calls.
            v.EndProgram = [this] { ++ended; };
            return v;
        }
        QString lastText(const QString& tag) const
        {
            const QStringList t = textsOf(tag);
            return t.isEmpty() ? QStringLiteral("<none>") : t.last();
        }
        QStringList textsOf(const QString& tag) const
        {
            QStringList out;
            // Matching on tag + ": " keeps "town1" from matching "town12: …", whose character
            // after "town1" is '2' and not ':'.
            for (const QString& t : texts)
                if (t.startsWith(tag + QStringLiteral(": ")))
                    out << t.mid(tag.size() + 2);
            return out;
        }
    };

    QTemporaryDir folder;
    LoopbackHttpServer server;
    TestSigningKey key;
    // Constructed with an edition name, from which the work folder's name is made (see
    // WorkFolderIsTheEditionFolderOfTheUserData).
    TUpdater updater{QStringLiteral("Мирв-ТЛ")};
};

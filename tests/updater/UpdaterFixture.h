#pragma once
// A program folder with installed cities, version files, the publisher's key,
// a stand-in installer and main program, and the loopback update server.
#include "directory/descriptor/CityInfo.h"
#include "platform/Paths.h"
#include "platform/Proc.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PackageSigner.h"
#include "tests/support/StandIns.h"
#include "updater/Updater.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

struct TownItem {
    TownItem(int index, QString name, TTownVersion version, QString filename, bool isDefault = false)
        : index(index), name(std::move(name)), version(version), filename(std::move(filename)), isDefault(isDefault)
    {
    }
    int index;
    QString name;
    TTownVersion version;
    QString filename;
    bool isDefault = false;
    QString file; // empty: the server's "files/<filename>"
};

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
    QString file;
};

class UpdaterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.start());
        platform::setProgramFolder(folder.path());
        QDir(platform::appDataFolder()).removeRecursively();
        ASSERT_TRUE(key.appendToKeyFile(TUpdater::PublicKeysFile()));
        updater.ServerUrls[0] = server.baseUrl();
        updater.SelfPath = path(QStringLiteral("updater"));
        updater.Options.ProxyMode = 0;
        updater.CloseGraceMs = 3000;
    }
    void TearDown() override
    {
        for (const pid_t pid : platform::findProcesses(path(QStringLiteral("mirvtl"))))
            ::kill(pid, SIGKILL);
        platform::setProgramFolder({});
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QString workFile(const QString& name) const { return QDir(updater.WorkFolder).filePath(name); }

    void writeFile(const QString& p, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A city folder with its descriptor; `plain` is the unscrambled line.
    void addCity(const QString& sub, const QString& plain, const QString& fileName = QStringLiteral("info.dat"))
    {
        writeFile(path(sub + u'/' + fileName), "first line\r\n" + ScrambledCityInfoLine(plain) + "\r\n");
    }
    void setVersionFile(const QString& file, const QByteArray& version)
    {
        writeFile(path(file + QStringLiteral(".version")), version + '\n');
    }

    QString townXml(const TownItem& t) const
    {
        const auto& v = t.version;
        return QStringLiteral("<town index=\"%1\" tname=\"%2\" mnem=\"m\" year=\"%3\" month=\"%4\" day=\"%5\" hour=\"%6\" "
                              "minute=\"%7\" file=\"%8\" filename=\"%9\" filesize=\"%10\" isDefault=\"%11\" text=\"\" "
                              "action=\"0\" params=\"town %1\"/>")
            .arg(QString::number(t.index), t.name, QString::number(v.year), QString::number(v.month),
                 QString::number(v.day), QString::number(v.hour), QString::number(v.minute),
                 (t.file.isEmpty() ? server.url(QStringLiteral("files/") + t.filename).toString() : t.file)
                     .toHtmlEscaped(),
                 t.filename.toHtmlEscaped())
            .arg(QString::number(1000 + t.index), t.isDefault ? QStringLiteral("True") : QStringLiteral("False"));
    }
    QString progXml(const ProgItem& p) const
    {
        const auto& v = p.version;
        return QStringLiteral("<prog index=\"%1\" tname=\"Компонент %1\" mnem=\"p\" major=\"%2\" minor=\"%3\" "
                              "release=\"%4\" build=\"%5\" file=\"%6\" filename=\"%7\" filesize=\"2048\" "
                              "isDefault=\"False\" text=\"\" action=\"%8\" params=\"-q 'x y'\" localFile=\"%9\"/>")
            .arg(QString::number(p.index), QString::number(v.major), QString::number(v.minor),
                 QString::number(v.release), QString::number(v.build),
                 (p.file.isEmpty() ? server.url(QStringLiteral("files/") + p.filename).toString() : p.file)
                     .toHtmlEscaped(),
                 p.filename.toHtmlEscaped(), QString::number(p.action), p.localFile.toHtmlEscaped());
    }
    void serveList(const std::vector<TownItem>& towns, const std::vector<ProgItem>& progs)
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MIRVTL>\n<UPDATE_TOWN>\n");
        for (const auto& t : towns)
            xml += townXml(t) + u'\n';
        xml += QStringLiteral("</UPDATE_TOWN>\n<UPDATE_PROGRAMM>\n");
        for (const auto& p : progs)
            xml += progXml(p) + u'\n';
        xml += QStringLiteral("</UPDATE_PROGRAMM>\n</MIRVTL>\n");
        server.setRoute("/upd/update.php", xml.toUtf8());
    }

    static QByteArray payloadFor(const QString& filename) { return "Rar!payload of " + filename.toUtf8() + QByteArray(3000, 'r'); }
    QByteArray signedTown(const TownItem& t) const
    {
        const auto& v = t.version;
        return key.signedPackage(payloadFor(t.filename), platform::PackageKind::Town, t.index,
                                 {v.year, v.month, v.day, v.hour, v.minute}, t.filename);
    }
    QByteArray signedProg(const ProgItem& p) const
    {
        const auto& v = p.version;
        return key.signedPackage(payloadFor(p.filename), platform::PackageKind::Programm, p.index,
                                 {v.major, v.minor, v.release, v.build, 0}, p.filename);
    }
    void servePackage(const QString& filename, const QByteArray& bytes)
    {
        LoopbackHttpServer::Route r(200, bytes);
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
                balloons << QStringLiteral("%1|%2|%3|%4").arg(title, text, error ? "error" : "info").arg(seconds);
            };
            v.AskClose = [this](const QString& m) { asks << m; };
            v.ShowError = [this](const QString& m) { errors << m; };
            v.EndProgram = [this] { ++ended; };
            return v;
        }
        QStringList textsOf(const QString& tag) const
        {
            QStringList out;
            for (const QString& t : texts)
                if (t.startsWith(tag + QStringLiteral(": ")))
                    out << t.mid(tag.size() + 2);
            return out;
        }
    };

    QTemporaryDir folder;
    LoopbackHttpServer server;
    TestSigningKey key;
    TUpdater updater{QStringLiteral("Мирв-ТЛ")};
};

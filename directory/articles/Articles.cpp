/*
 * Opens an organisation's stored article or a city help file by reading its bytes from the Main
 * table, writing them to a per-city file in the private temporary folder, and handing that file to
 * the desktop viewer. OpenArticle and OpenHelpFile both take their file operations from a
 * TArticleFiles, so the disk steps can be swapped. Every file that gets opened is added to
 * town.Base->TempFiles. OpenHelpFile checks that same list to decide whether a file may be reused
 * instead of rewritten. The file also reports article opens to the data server and exports a
 * result list as semicolon-separated Windows-1251 text, written in one piece through QSaveFile.
 */
#include "directory/articles/Articles.h"

#include "directory/ServerRequests.h"
#include "directory/Startup.h"
#include "directory/Town.h"
#include "platform/DateUtil.h"
#include "platform/Cp1251.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Adds the path only once, so opening the same article again keeps a single entry; a town without
// a Base records nothing.
void listTempFile(TTown& town, const QString& path)
{
    if (town.Base && !town.Base->TempFiles.contains(path))
        town.Base->TempFiles << path;
}

// A city key as one plain folder name.
QString plainName(const QString& name)
{
    // Slashes, backslashes and control characters become '_', then every ".." is cut out. For
    // example, "../Omsk" becomes ".._Omsk" and then "_Omsk"; a name that ends up empty becomes
    // "_".
    QString plain = name;
    for (QChar& c : plain)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    plain.remove(QStringLiteral(".."));
    return plain.isEmpty() ? QStringLiteral("_") : plain;
}

bool writeNew(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL together with O_NOFOLLOW makes the open fail when anything, including a symbolic
    // link, already sits at the path, so callers must remove an old file first. Mode 0600 gives
    // access to the owner only.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    // write() may take fewer bytes than offered, so the loop continues from where it stopped. A
    // result of zero or an error ends the loop, and the size check below then catches the short
    // file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    // A failed close or a short write removes the file, so no truncated article is left behind to
    // be opened later.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok)
        QFile::remove(path);
    return ok;
}

QString csvField(const QString& text)
{
    // Only ';' and '"' trigger quoting; inner quotes are doubled. For example, Cafe "Luch" becomes
    // "Cafe ""Luch""".
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

std::optional<TArticleRow> ReadArticle(platform::DbDataset& query, int id)
{
    // The shared query is reopened, which replaces whatever it held before.
    query.open(QStringLiteral("SELECT Main.File, Main.fileB FROM Main WHERE Main.Id=?"), {id});
    if (query.isEmpty())
        return std::nullopt;
    // A NULL or missing blob becomes an empty Body, which OpenArticle reports as Missing.
    return TArticleRow{query.field(QStringLiteral("File")).asText(),
                       query.field(QStringLiteral("fileB")).toBlob().value_or(QByteArray())};
}

QString ArticleTempPath(const QString& cityKey, int id, const QString& fileName)
{
    // Each empty result here leads to an empty path, which both openers turn into
    // TArticleOutcome::None.
    const QString root = platform::privateTempFolder();
    if (root.isEmpty())
        return {};
    const QString folder = platform::childPath(root, plainName(cityKey));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    // The folder is limited to its owner every time, including when it already existed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only the extension decides the name: "Report.PDF" for id 42 gives tmp42.pdf, while
    // "help.chm" or an empty name gives tmp42.chm.
    const bool pdf = fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    return platform::childPath(folder, QStringLiteral("tmp%1.%2").arg(id).arg(pdf ? "pdf" : "chm"));
}

TArticleFiles TArticleFiles::Disk()
{
    TArticleFiles f;
    // Each lambda works on the real file system; tests can put their own functions in these slots
    // instead.
    f.Exists = [](const QString& p) { return QFileInfo(p).isFile(); };
    f.Remove = [](const QString& p) { return QFile::remove(p); };
    f.Write = writeNew;
    f.Open = [](const QString& p, const QString& name) {
        const bool opened = platform::openDocument(p, name);
        if (!opened)
            qCWarning(lcDirectory) << "no viewer took" << p;
        return opened;
    };
    return f;
}

TArticleOutcome OpenArticle(TTown& town, const TMain& main, platform::DbDataset& query, const TArticleFiles& files)
{
    if (main.FileName.isEmpty())
        return TArticleOutcome::None;
    // The city key is Options->Town when Options exists and the town's Name otherwise;
    // OpenHelpFile picks it the same way, so both write into one folder per city.
    const QString path = ArticleTempPath(town.Options ? town.Options->Town : town.Name, main.Id, main.FileName);
    if (path.isEmpty())
        return TArticleOutcome::None;
    // The result of Open is not checked: once the file is listed, the outcome is Opened even if no
    // viewer took it.
    const auto open = [&] {
        listTempFile(town, path);
        files.Open(path, QStringLiteral("Статья ") + platform::quotedName(main.Title));
        return TArticleOutcome::Opened;
    };
    // The viewer may still hold the file: it shows what it has.
    if (files.Exists(path) && !files.Remove(path))
        return open();
    // This point is reached when no file exists or the old one was removed, which Write needs
    // because it refuses an existing path.
    const std::optional<TArticleRow> row = ReadArticle(query, main.Id);
    if (!row)
        return TArticleOutcome::None;
    if (row->Body.isEmpty()) {
        platform::showMessage(QStringLiteral("Не найдена статья. Сообщите разработчикам."));
        return TArticleOutcome::Missing;
    }
    // A failed write throws with the path in the message; the path is then never listed or opened.
    if (!files.Write(path, row->Body))
        throw platform::Error((QStringLiteral("Не удалось записать статью в ") + path).toStdString());
    return open();
}

void ReportArticle(const TTown& town, int id, const QString& userId)
{
    // The report carries the first day of the data month. An impossible month such as 0, or a town
    // without Options, sends nothing.
    const QDate first(town.Year, town.Month, 1);
    if (!first.isValid() || !town.Options)
        return;
    TServerRequests requests;
    QString reply;
    // The reply is not read; a refusal is only logged at debug level.
    if (!requests.ReportArticleOpen(GetServerUrl(ProgramName), town.Options->Town, userId, reply, id,
                                    platform::toDayNumber(first)))
        qCDebug(lcDirectory) << "the article report of organisation" << id << "was not sent";
}

QString OrganisationTitle(platform::DbDataset& query, int id)
{
    query.open(QStringLiteral("SELECT Main.Title FROM Main WHERE Main.Id=?"), {id});
    return query.isEmpty() ? QString() : query.field(QStringLiteral("Title")).asText();
}

TArticleOutcome OpenHelpFile(TTown& town, int helpId, platform::DbDataset& query, const TArticleFiles& files,
                             const QString& name)
{
    if (helpId == 0)
        return TArticleOutcome::None;
    const QString key = town.Options ? town.Options->Town : town.Name;
    // A file this session wrote for the city is opened as it is; whatever else
    // lies under its name is not shown but replaced.
    const auto written = [&](const QString& p) { return town.Base && town.Base->TempFiles.contains(p); };
    // The first try uses an empty file name, which gives tmp<id>.chm. If this session already
    // wrote that file, it is opened without reading the database.
    QString path = ArticleTempPath(key, helpId, QString());
    if (path.isEmpty())
        return TArticleOutcome::None;
    if (!written(path)) {
        const std::optional<TArticleRow> row = ReadArticle(query, helpId);
        // A stored name of three characters or fewer, such as "a.b", means there is no help file.
        if (!row || row->File.size() <= 3)
            return TArticleOutcome::None;
        // The stored name may switch the path to .pdf, so whether the file was written this
        // session is checked again for that path.
        path = ArticleTempPath(key, helpId, row->File);
        if (path.isEmpty())
            return TArticleOutcome::None;
        if (!written(path)) {
            // Unlike OpenArticle, a file this session did not write and cannot remove is not
            // shown, because its content is unknown.
            if (files.Exists(path) && !files.Remove(path))
                return TArticleOutcome::None;
            if (!files.Write(path, row->Body))
                throw platform::Error((QStringLiteral("Не удалось записать файл справки в ") + path).toStdString());
        }
    }
    // As in OpenArticle, the outcome is Opened whatever the viewer call returns.
    listTempFile(town, path);
    files.Open(path, name);
    return TArticleOutcome::Opened;
}

QByteArray ResultsCsv(const TResults& results, const QString& townName)
{
    QString out;
    const QString sep = QStringLiteral(", ");
    // Null result pointers are skipped, and a record without addresses produces no line at all.
    for (const TResultPtr& r : results) {
        if (!r)
            continue;
        const TMain& m = *r->Main;
        QString rubrics;
        // Every rubric, the last one included, is followed by ", ".
        for (const QString& t : m.TopicNames)
            rubrics += t + sep;
        for (const TAdr& a : m.Addresses) {
            QString phones;
            // A single phone is written bare, while several each get a trailing ", ": phones 1 and
            // 2 give "1, 2, ". No phones give an empty field.
            if (a.Phones.size() == 1)
                phones = a.Phones.front().Number;
            else
                for (const TPhone& p : a.Phones)
                    phones += p.Number + sep;
            // Street and house are always joined by ", ", so an empty house number still leaves
            // "Lenina, ".
            out += csvField(m.Title) + u';' + csvField(townName) + u';' + csvField(a.Street + sep + a.Number) + u';' +
                   csvField(phones) + u';' + csvField(rubrics) + QStringLiteral("\r\n");
        }
    }
    return platform::toCp1251(out);
}

QString DefaultCsvPath(const QString& townName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        return {};
    // The city name is flattened to a single file name, so it cannot point outside the documents
    // folder.
    return platform::childPath(folder, plainName(townName) + QStringLiteral(".csv"));
}

bool SaveResultsCsv(const TResults& results, const QString& townName, const QString& path)
{
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a side file and replaces the target only on commit, so any failure
    // leaves an existing export untouched.
    QSaveFile file(path);
    const QByteArray bytes = ResultsCsv(results, townName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcDirectory) << "the result list cannot be written to" << path << "--" << file.errorString();
        return false;
    }
    return true;
}

/*
 * Opens URLs, files and documents through a replaceable handler that defaults to the desktop, and
 * tells the user in Russian when nothing opens them. openFile and openLink go through openUrl,
 * which passes the URL to the installed handler or, when none is set, to desktopOpens.
 * openDocument tries openFile first, then falls back to the program's help window for compiled
 * help files. The handler lives in one function-local static shared by every call.
 */
#include "platform/Shell.h"

#include "platform/DesktopViewers.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/Log.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>

namespace platform {

namespace {
OpenUrlHandler& handlerSlot()
{
    // Empty until setOpenUrlHandler installs one; an empty std::function tests false, so openUrl
    // then falls to the desktop.
    static OpenUrlHandler handler;
    return handler;
}

const QString HelpFileType = QStringLiteral("application/vnd.ms-htmlhelp");

bool desktopOpens(const QUrl& url)
{
    // Handed a file it has no viewer for, the desktop's opener may start
    // anything or nothing and still report success: such a file is not handed over.
    if (url.isLocalFile() && !desktopHasViewerFor(QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name()))
        return false;
    return QDesktopServices::openUrl(url);
}

// What the user reads when no viewer takes a document.
QString documentKind(const QMimeType& type, const QString& path)
{
    if (type.inherits(QStringLiteral("application/pdf")))
        return QStringLiteral("документов PDF");
    const QString suffix = QFileInfo(path).suffix();
    // Example: "timetable.xls" gives "файлов .xls"; a name without a suffix gives the generic
    // wording.
    return suffix.isEmpty() ? QStringLiteral("таких документов") : QStringLiteral("файлов .%1").arg(suffix);
}
} // namespace

bool openUrl(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (const OpenUrlHandler& h = handlerSlot())
        return h(url);
    return desktopOpens(url);
}

bool openFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Made absolute so the file URL does not depend on the current directory.
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool openLink(const QUrl& url, const QString& shown)
{
    if (openUrl(url))
        return true;
    qCWarning(lcPlatform) << "the desktop did not open" << url.toString();
    const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    // For a mailto URL the path is the address without the "mailto:" scheme.
    const QString address = !shown.isEmpty() ? shown : mail ? url.path() : url.toString();
    const QString text =
        mail ? QStringLiteral("Не удалось открыть почтовую программу для письма по адресу\n%1\n\n"
                              "На компьютере не найдена программа для электронной почты.")
                   .arg(address)
             : QStringLiteral("Не удалось открыть адрес\n%1\n\nНа компьютере не найден браузер, или он не запустился.")
                   .arg(address);
    if (showMessageWithAction(text, QStringLiteral("Копировать адрес")))
        QGuiApplication::clipboard()->setText(address);
    return false;
}

bool openDocument(const QString& path, const QString& name)
{
    if (path.isEmpty())
        return false;
    if (openFile(path))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (type.inherits(HelpFileType)) {
        if (showHelpFile(path, name))
            return true;
        // The file is a copy the program wrote; the user knows what it holds.
        showMessage(QStringLiteral("%1 не читается: файл повреждён.").arg(name), MessageIcon::Error);
        return false;
    }
    qCWarning(lcPlatform) << "no viewer for" << type.name() << "takes" << path;
    showMessage(QStringLiteral("На компьютере не найдена программа для просмотра %1. Установите её, чтобы открыть "
                               "этот документ.")
                    .arg(documentKind(type, path)),
                MessageIcon::Warning);
    return false;
}

OpenUrlHandler setOpenUrlHandler(OpenUrlHandler handler)
{
    // The old handler is moved out before the new one goes in, so the caller gets it back and can
    // restore it later.
    OpenUrlHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

} // namespace platform

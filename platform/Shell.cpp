#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace platform {

namespace {
OpenUrlHandler& handlerSlot()
{
    static OpenUrlHandler handler;
    return handler;
}
} // namespace

bool openUrl(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (const OpenUrlHandler& h = handlerSlot())
        return h(url);
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    return openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

OpenUrlHandler setOpenUrlHandler(OpenUrlHandler handler)
{
    OpenUrlHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder, qint64* pid)
{
    // A relative name would be looked up on PATH; only a file we can name is run.
    const QFileInfo info(program);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return false;
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

} // namespace platform

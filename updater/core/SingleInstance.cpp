#include "updater/core/SingleInstance.h"

#include "updater/core/Updater.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray AskedWord = "show";
const QByteArray BackgroundWord = "background";

QString socketPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("activate")); }

// A folder that only its owner, this user, can enter: a name others could take
// first must not keep the updater from starting or receive its messages.
bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString UpdaterInstanceName(const QString& ProgramName)
{
    return TUpdater::GetEditionFolder(ProgramName) + QStringLiteral("-updater");
}

TSingleInstance::TSingleInstance(const QString& Name, QObject* parent) : QObject(parent), FName(Name) {}

TSingleInstance::~TSingleInstance()
{
    if (FServer)
        FServer->close();
}

QString TSingleInstance::Folder() const
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString folder = QDir(runtime).filePath(FName);
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return isPrivateFolder(folder) ? folder : QString();
}

bool TSingleInstance::Acquire()
{
    const QString folder = Folder();
    if (folder.isEmpty()) {
        qWarning("updater: no private runtime folder; more than one copy may run");
        return true;
    }
    FLock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("lock")));
    // Held for the program's life: only a copy that is gone leaves a stale lock.
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0)) {
        if (FLock->error() == QLockFile::LockFailedError)
            return false;
        qWarning("updater: the lock in %s cannot be taken; more than one copy may run", qPrintable(folder));
        return true;
    }
    // The socket of a copy that crashed may still be there; the lock says it is ours now.
    const QString socket = socketPath(folder);
    QLocalServer::removeServer(socket);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(socket)) {
        qWarning("updater: %s cannot listen: %s", qPrintable(socket), qPrintable(FServer->errorString()));
        return true;
    }
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = FServer->nextPendingConnection()) {
            // One word, read once the other copy has gone: only a copy started
            // by the main program on its own says it was not asked for.
            connect(client, &QLocalSocket::disconnected, this, [this, client] {
                const QByteArray word = client->read(64).trimmed();
                client->deleteLater();
                emit Activated(word != BackgroundWord);
            });
        }
    });
    return true;
}

bool TSingleInstance::ActivateFirst(bool Asked, int TimeoutMs)
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    // The first copy may have taken the lock a moment ago and not listen yet.
    const QDeadlineTimer deadline(TimeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath(folder));
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(Asked ? AskedWord : BackgroundWord);
            socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
            socket.disconnectFromServer();
            return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

#include "platform/RegularFile.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool openRegularFile(QFile& file, const QString& path)
{
    if (file.isOpen())
        file.close();
    if (path.isEmpty())
        return false;
    // Without O_NONBLOCK the open itself would wait on a FIFO; the file is
    // looked at through the descriptor opened, so nothing is swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    QFile file;
    if (!openRegularFile(file, path))
        return std::nullopt;
    // A bound far above the file's size is not allocated whole; files that
    // tell no size (those of /proc) are read up to the bound.
    const qint64 size = file.size();
    const QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(size > 0 ? std::min(maxBytes, size) : maxBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace platform

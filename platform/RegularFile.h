#pragma once
// Reading the files of the program and city folders, which an update or the
// user may have filled with anything: a name that is not a regular file (a
// FIFO, a device, a socket, a folder) counts as missing, and looking at it
// never waits for a writer that does not come.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace platform {

// Whether `path` names a regular file, after symbolic links.
bool isRegularFile(const QString& path);

// Opens `path` in `file` for reading when it is a regular file; false, with
// `file` closed, when it is anything else or cannot be opened.
bool openRegularFile(QFile& file, const QString& path);

// The first `maxBytes` bytes of a regular file (all of it by default); none
// when it is not one or cannot be read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes = -1);

} // namespace platform

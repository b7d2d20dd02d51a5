#pragma once
// Reading RAR archives (RAR 4 and RAR 5) entry by entry, in the four steps the
// module unpacking works in: open the archive, read the next header, process
// the entry (write its data into a file, or skip it), close. libarchive does
// the reading; nothing here writes outside the file it is given, creates links
// or devices, or restores stored owners and permission bits.
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

// The CRC-32 of `data` (the one of zip and RAR), continuing from `crc`.
quint32 crc32(QByteArrayView data, quint32 crc = 0);

struct ArchiveHeader {
    enum class Kind {
        File,
        Directory,
        Link,  // symbolic or hard link
        Other, // a device, FIFO or socket
    };
    QString name; // as stored, decoded; see archiveEntryPath
    qint64 size = -1; // unpacked size, -1 when the archive does not say
    Kind kind = Kind::File;
    bool encrypted = false;
};

enum class ArchiveStep {
    Header, // the next entry's header was read
    End,    // no more entries
    Error,  // the archive is damaged or cut short: see errorString()
};

class ArchiveReader {
public:
    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Told the size of every block of data written by extract().
    using DataHandler = std::function<void(qint64 bytes)>;
    void setDataHandler(DataHandler handler) { FData = std::move(handler); }

    // False when the file cannot be read or is no RAR archive.
    bool open(const QString& path);
    ArchiveStep readHeader(ArchiveHeader& header);
    // Writes the current entry's data into `filePath` (created or emptied) and
    // checks it against the archive's CRC. False on a read, write or CRC error
    // and for an encrypted entry; the file may then hold part of the data.
    bool extract(const QString& filePath);
    // Goes past the current entry's data.
    bool skip();
    void close();

    QString errorString() const { return FError; }

private:
    struct Archive;
    std::unique_ptr<Archive> FArchive;
    DataHandler FData;
    QString FError;
};

// An entry's name as a relative path inside the folder it is unpacked into, with
// "/" between its parts: "\" counts as a separator too, empty and "." parts are
// dropped. Empty when the name is absolute (a leading separator or a drive such
// as "C:"), has a ".." part or a NUL, or names nothing.
QString archiveEntryPath(const QString& name);

} // namespace platform

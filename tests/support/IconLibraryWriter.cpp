/*
 * Serialises an icon library. A header holds the label, flag, library name, 71 zero bytes and
 * entry count; then each entry gives its name, transparent colour, flag byte, image length and BMP
 * bytes. All integers are little-endian.
 */
#include "tests/support/IconLibraryWriter.h"

#include "platform/Cp1251.h"
#include "tests/support/LittleEndianBytes.h"

#include <QBuffer>
#include <QSaveFile>

namespace {

void putInt32(QByteArray& out, qint32 v) { appendLittleEndian(out, v); }

} // namespace

// The result is always capacity + 1 bytes, with text beyond capacity cut off. So the header comes
// to 71 + 4 + 31 + 71 + 4 = 181 bytes, and each entry's fixed part to 31 + 4 + 1 + 4 = 40.
QByteArray IconLibraryWriter::shortString(const QString& text, int capacity)
{
    QByteArray bytes = platform::toCp1251(text).left(capacity);
    QByteArray out;
    out.append(char(bytes.size()));
    out.append(bytes);
    out.append(capacity - bytes.size(), '\0');
    return out;
}

QByteArray IconLibraryWriter::encodeBmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return bytes;
}

void IconLibraryWriter::addImage(const QString& name, const QImage& image,
                                 quint32 transparentColor, bool transparent)
{
    entries.push_back({name, transparentColor, transparent, encodeBmp(image)});
}

QByteArray IconLibraryWriter::toBytes() const
{
    QByteArray out;
    out.append(shortString(label, 70));
    putInt32(out, flag);
    out.append(shortString(libraryName, 30));
    out.append(71, '\0');
    putInt32(out, countOverride ? *countOverride : qint32(entries.size()));
    for (const IconLibraryWriterEntry& e : entries) {
        out.append(shortString(e.name, 30));
        putInt32(out, qint32(e.transparentColor));
        out.append(char(e.transparent ? 1 : 0));
        putInt32(out, qint32(e.image.size()));
        out.append(e.image);
    }
    return out;
}

bool IconLibraryWriter::writeFile(const QString& path) const
{
    // Without commit, as after a short write, QSaveFile discards what was written, and the file at
    // path is left as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toBytes();
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

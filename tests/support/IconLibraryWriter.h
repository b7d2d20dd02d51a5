#pragma once
// Writes the icon library stream the map reads: a 181-byte header, then per
// icon a 40-byte entry and a complete BMP file. The programs only read this
// format; the writer makes the built-in library at build time and fixtures.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

struct IconLibraryWriterEntry {
    QString name;
    quint32 transparentColor = 0x00FFFF00; // 0x00BBGGRR
    bool transparent = true;
    QByteArray image;                      // written as it stands
};

class IconLibraryWriter {
public:
    QString label;
    qint32 flag = 1;
    QString libraryName;
    // Written in place of the real number of entries (damaged-stream fixtures).
    std::optional<qint32> countOverride;
    std::vector<IconLibraryWriterEntry> entries;

    // Appends an icon whose picture is `image` encoded as a BMP file.
    void addImage(const QString& name, const QImage& image,
                  quint32 transparentColor = 0x00FFFF00, bool transparent = true);

    QByteArray toBytes() const;
    bool writeFile(const QString& path) const;

    static QByteArray encodeBmp(const QImage& image);
    // Length byte plus `capacity` bytes of Windows-1251 text, zero padded.
    static QByteArray shortString(const QString& text, int capacity);
};

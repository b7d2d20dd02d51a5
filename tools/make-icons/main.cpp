// make-icons OUTPUT [--sheet PNG]
// Writes the built-in icon library stream to OUTPUT; with --sheet also a PNG
// contact sheet of every icon with its number and title, for looking at them.
#include "tests/support/IconLibraryWriter.h"
#include "tools/make-icons/Pictures.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

bool writeSheet(const QString& path)
{
    constexpr int cols = 8, cellW = 150, cellH = 74, zoom = 2;
    const int rows = (IconPictureCount + cols - 1) / cols;
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter p(&sheet);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    for (int i = 0; i < IconPictureCount; ++i) {
        const int x = (i % cols) * cellW, y = (i / cols) * cellH;
        // Shown as the map draws it: the transparent colour keyed out.
        QImage icon = drawIconPicture(i).convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < icon.height(); ++yy)
            for (int xx = 0; xx < icon.width(); ++xx)
                if ((icon.pixel(xx, yy) & 0xFFFFFF) == 0x00FFFF)
                    icon.setPixel(xx, yy, 0);
        p.drawImage(QPoint(x + 4, y + 4), icon);
        p.drawImage(QRect(x + 40, y + 4, 32 * zoom, 32 * zoom), icon);
        p.setPen(Qt::black);
        p.drawText(QRect(x + 4, y + 40, 36, 14), Qt::AlignLeft, QString::number(i));
        p.drawText(QRect(x + 2, y + 58, cellW - 4, 14), Qt::AlignLeft, iconPictureTitle(i));
    }
    p.end();
    return sheet.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && QByteArray(argv[2]) == "--sheet")) {
        std::fprintf(stderr, "usage: make-icons OUTPUT [--sheet PNG]\n");
        return 2;
    }
    // Only the contact sheet writes text, which needs the platform's fonts.
    std::unique_ptr<QGuiApplication> app;
    if (argc == 4) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }

    IconLibraryWriter w;
    w.label = QString::fromUtf8("Библиотека значков карты");
    w.libraryName = QStringLiteral("Default");
    for (int i = 0; i < IconPictureCount; ++i)
        w.addImage(QString::number(i), drawIconPicture(i), IconPictureTransparent, true);
    if (!w.writeFile(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "make-icons: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 4 && !writeSheet(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "make-icons: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

/*
 * Builds a single-frame GIF89a: a screen header, a 256-entry global colour table, one image
 * descriptor, and an LZW stream made only of literal codes, cut into sub-blocks. CodeStream packs
 * and frames the codes, while writeGif decides where the clear codes go.
 */
#include "tests/support/GifWriter.h"

namespace {

void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Codes packed from the lowest bit up, cut into sub-blocks of 255 bytes.
class CodeStream {
public:
    void put(unsigned code, int bits)
    {
        // Before each put, acc_ holds fewer than 8 pending bits, so a 9-bit code never overflows
        // it.
        acc_ |= code << fill_;
        fill_ += bits;
        while (fill_ >= 8) {
            bytes_.append(char(acc_ & 0xFF));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    // Flushes the last partial byte and resets the state, then frames the bytes. For example, 600
    // bytes become sub-blocks of 255, 255 and 90 bytes, each led by its length, and a zero length
    // ends the data.
    QByteArray blocks()
    {
        if (fill_ > 0)
            bytes_.append(char(acc_ & 0xFF));
        acc_ = 0;
        fill_ = 0;
        QByteArray out;
        for (qsizetype i = 0; i < bytes_.size(); i += 255) {
            const QByteArray part = bytes_.mid(i, 255);
            out.append(char(part.size()));
            out.append(part);
        }
        out.append(char(0));
        return out;
    }

private:
    QByteArray bytes_;
    unsigned acc_ = 0;
    int fill_ = 0;
};

} // namespace

QByteArray writeGif(const QImage& image)
{
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return {};
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> palette = indexed.colorTable();
    // The flags byte promises 256 entries, so a shorter colour table is padded with black.
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    put16(out, indexed.width());
    put16(out, indexed.height());
    out.append(char(0xF7)); // a global table of 256 colours, 8 bits each
    out.append(char(0));
    out.append(char(0));
    for (const QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C));
    put16(out, 0);
    put16(out, 0);
    put16(out, indexed.width());
    put16(out, indexed.height());
    out.append(char(0));

    constexpr unsigned clear = 256, end = 257;
    // After a clear, the decoder adds one table entry per code from the second code on. So 253
    // entries take codes 258 to 510, the next free code stays below 512, and the code width never
    // reaches 10 bits.
    constexpr int width = 9, run = 254;
    out.append(char(8)); // minimum code size
    CodeStream codes;
    int sinceClear = run;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (sinceClear == run) {
                codes.put(clear, width);
                sinceClear = 0;
            }
            codes.put(line[x], width);
            ++sinceClear;
        }
    }
    codes.put(end, width);
    out.append(codes.blocks());
    out.append(char(0x3B));
    return out;
}

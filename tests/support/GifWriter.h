#pragma once
// A writer of GIF pictures for fixtures (Qt reads GIF but cannot write it).
// The picture is reduced to at most 256 colours and stored with the LZW
// stream restarted every 254 pixels, so every code stays 9 bits wide: large,
// but a valid GIF that every reader takes.
#include <QByteArray>
#include <QImage>

QByteArray writeGif(const QImage& image);

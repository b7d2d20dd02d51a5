#pragma once
// Short random texts for the tests that hold two ways of treating text
// against each other: the same on every run, drawn from an alphabet whose
// characters outside the BMP are drawn whole.
#include <QList>
#include <QString>

class RandomText {
public:
    explicit RandomText(quint32 seed) : FSeed(seed) {}

    // 24 random bits.
    quint32 next()
    {
        FSeed = FSeed * 1664525u + 1013904223u;
        return FSeed >> 8;
    }

    // Fewer than `longest` characters of `alphabet`.
    QString word(const QString& alphabet, quint32 longest)
    {
        const QList<uint> chars = alphabet.toUcs4();
        QString w;
        for (quint32 n = next() % longest; n > 0; --n) {
            const char32_t c = chars[static_cast<qsizetype>(next() % chars.size())];
            w += QString::fromUcs4(&c, 1);
        }
        return w;
    }

private:
    quint32 FSeed;
};

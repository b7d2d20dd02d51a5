// Writes the seed corpus of the map stream fuzzer into the folder given:
// a small sample town in every stream version and a few damaged streams.
#include "tests/support/MapStreamWriter.h"
#include "tests/support/SampleMap.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

void put(const QDir& dir, const QString& name, const QByteArray& stream)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(1, '\0') + stream); // first byte: no object limit
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_map_fuzz_corpus FOLDER\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.mkpath(".");
    for (int v = 1; v <= 14; ++v) {
        const QByteArray s = WriteMapStream(MakeSampleMap({.Objects = 40, .Seed = quint32(v), .Version = v}), v);
        put(dir, QStringLiteral("town-v%1").arg(v), s);
        put(dir, QStringLiteral("cut-v%1").arg(v), s.left(s.size() * 2 / 3));
    }
    QByteArray deep = WriteMapHeader({}, 14, 1, 0, 0);
    TZYBMapObjectMem group;
    group.Kind = cGroup;
    group.Size = 1;
    QByteArray record;
    AppendMapObject(record, group, 14);
    for (int i = 0; i < 80; ++i)
        deep += record.left(56);
    put(dir, QStringLiteral("deep-groups"), deep);
    return 0;
}

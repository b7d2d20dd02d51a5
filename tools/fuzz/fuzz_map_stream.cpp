// Feeds arbitrary bytes to the map stream reader. The first byte chooses the
// object limit, so that the version 14 limit is exercised too.
#include "map/MapStore.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int maxObjects = data[0] % 4 == 0 ? data[0] / 4 : 0;
    // One map for every input, as a control reloads its map: a load replaces
    // everything, and the 10000-record list is not made anew each time.
    static TZybMapData map;
    map.LoadFromStream(QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), false,
                       maxObjects);
    TAdres address;
    for (const auto& o : map.Objects) {
        map.GetAddress(o, address);
        TZYBMapObjectMem copy;
        CopyObjectDeep(o, copy);
        TZybMapData::ObjectDrawable(copy);
    }
    return 0;
}

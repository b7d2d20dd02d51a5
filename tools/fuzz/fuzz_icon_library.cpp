// Feeds arbitrary bytes to the icon library reader as a city's pict.lib, then
// asks for every icon by number and by name as the painter does.
#include "map/render/ZybIcon.h"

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
    TZybIconList library;
    library.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int i = 0; i < library.Count(); ++i) {
        library.GetBitmapByIndex(i);
        const QString name = library.Name(i);
        if (library.IndexOfName(name) < 0 || library.IndexOfName(name) > i)
            std::abort(); // a stored name is found, at its first entry
        library.GetBitmapByName(name);
    }
    library.GetBitmapByIndex(library.Count());
    return 0;
}

// Feeds arbitrary bytes to the module description reader as a server's
// "<key>.upd": every kind is read, and the size written for the gauge must read
// back to the same number.
#include "directory/modules/ModuleInfo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TIniText ini = TIniText::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const TModuleKind kind : {TModuleKind::Afisha, TModuleKind::Nedv, TModuleKind::AfishaTV}) {
        const TModuleUpdateInfo info = ReadModuleUpdateInfo(ini, kind);
        if (!(info.Size >= 0))
            std::abort();
        const auto back = ReadModuleSize(ModuleSizeText(info.Size));
        if (!back || float(*back) != info.Size)
            std::abort();
        (void)ModuleSizeKb(info.Size);
    }
    return 0;
}

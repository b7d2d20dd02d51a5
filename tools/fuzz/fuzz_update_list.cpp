// Feeds arbitrary bytes to the updater as the update server's reply to its
// update-list request, then builds the rows of the list from what it read.
#include "updater/core/Updater.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TUpdater updater(QStringLiteral("Мирв-ТЛ"));
    const bool ok = updater.ParseUpdateList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!ok && (!updater.ServerTowns.empty() || !updater.ServerProgramms.empty()))
        std::abort(); // a refused reply offers nothing
    for (TUpdatedTown& t : updater.ServerTowns) {
        t.HasUpdate = t.index % 2 == 0;
        FormatSize(t.filesize);
    }
    for (TUpdatedProgramm& p : updater.ServerProgramms) {
        p.HasUpdate = true;
        FormatSize(p.filesize);
    }
    for (const auto& [row, checked] : updater.OfferedRows())
        row.Tag();
    return 0;
}

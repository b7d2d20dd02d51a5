// Feeds arbitrary bytes to the module unpacking as a downloaded "upd.rar": what
// it installs must land inside the city folder, and a failed unpacking must
// leave that folder empty.
#include "directory/modules/RarExtract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QDir dir(root.path());
    const QString archive = dir.filePath("upd.rar");
    QFile f(archive);
    if (!root.isValid() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    const TRarExtractResult result = RarExtract(archive, dir.filePath("city"), {});
    if (dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        != QStringList{"city", "upd.rar"})
        std::abort();
    QDir city(dir.filePath("city"));
    const QStringList left = city.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (result.Ok == left.isEmpty())
        std::abort();
    city.removeRecursively();
    return 0;
}

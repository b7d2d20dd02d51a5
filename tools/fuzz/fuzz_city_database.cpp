// Feeds arbitrary bytes to the check of a city's database file as a file of
// its folder: the check that every list waits for, and the copy of the
// user's file made once it is found whole.
#include "directory/DatabaseCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_city_database";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("user.db"));
    const QString copy = file + QStringLiteral(".bak");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const auto version = KeywordIndexVersionOf(file, {});
    if (!version)
        return 0;
    const TDbCheckResult result = CheckDatabaseFile(file, *version, {}, [&copy](platform::DbConnection& db) {
        CopyDatabase(db, copy);
    });
    // Only a file found whole leaves a copy.
    if (QFile::exists(copy) != (result.Outcome == TDbCheck::Whole))
        std::abort();
    QFile::remove(copy);
    return 0;
}

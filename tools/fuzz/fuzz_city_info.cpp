// Feeds arbitrary bytes to the info.dat reader as a city folder's descriptor:
// its last line both as it stands and unscrambled, to both parsers.
#include "directory/descriptor/CityInfo.h"
#include "directory/descriptor/Scrambler.h"

#include <cstdint>
#include <cstdlib>

namespace {

void parseBoth(const QByteArray& line)
{
    const auto city = ParseCityInfo(line);
    const auto full = ParseCityInfoFull(line);
    // The updater's reading is the stricter one, and agrees where both read.
    if (full && (!city || city->Year != full->Year || city->Month != full->Month || city->Name != full->Name))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line = LastTextLine(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    parseBoth(line);
    QByteArray plain = line;
    ScrambleText(plain, ScrambleKey(), true);
    parseBoth(plain);
    return 0;
}

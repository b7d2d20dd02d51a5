/*
 * Builds a whole sample program folder. makeSampleFolder plans the region from size and seed, lets
 * every unit write its program-wide part, then makes each city's folder and runs every unit over
 * it. Units run in the order sampleUnits gives, and later units may read what earlier ones wrote,
 * as PictLibUnit reads info.db. Programs are copied last, and only when a programs folder is
 * given. The first failure stops the run, leaving whatever was already written.
 */
#include "tests/support/sample/SampleFolder.h"

#include "tests/support/sample/AdvertsUnit.h"
#include "tests/support/sample/AfishaUnit.h"
#include "tests/support/sample/InfoDatUnit.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/NdvDbUnit.h"
#include "tests/support/sample/PictLibUnit.h"
#include "tests/support/sample/ScanPlanUnit.h"
#include "tests/support/sample/SkinsUnit.h"
#include "tests/support/sample/SplashUnit.h"
#include "tests/support/sample/TipsUnit.h"
#include "tests/support/sample/TownTableUnit.h"
#include "tests/support/sample/TranspDbUnit.h"
#include "tests/support/sample/UserDbUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sample {
namespace {

// Sets `error` only when the caller passed one, and always returns false so callers can `return
// fail(...)`.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool copyProgram(const QString& from, const QString& to, QString* error)
{
    if (!QFileInfo(from).isFile())
        return fail(error, QStringLiteral("no program %1").arg(from));
    // QFile::copy does not overwrite an existing target, so the old copy is removed first.
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return fail(error, QStringLiteral("cannot replace %1").arg(to));
    if (!QFile::copy(from, to))
        return fail(error, QStringLiteral("cannot copy %1 to %2").arg(from, to));
    // The updater reads a component's version from the file beside it.
    QFile version(to + QStringLiteral(".version"));
    if (!version.open(QIODevice::WriteOnly | QIODevice::Truncate) || version.write("1.0.0.0\n") != 8)
        return fail(error, QStringLiteral("cannot write %1").arg(version.fileName()));
    return true;
}

} // namespace

std::vector<std::unique_ptr<SampleUnit>> sampleUnits()
{
    // Program-wide parts, and then each city, are written in this order, so a unit that reads
    // another unit's file must come after it.
    std::vector<std::unique_ptr<SampleUnit>> units;
    units.push_back(std::make_unique<InfoDatUnit>());
    units.push_back(std::make_unique<SkinsUnit>());
    units.push_back(std::make_unique<InfoDbUnit>());
    units.push_back(std::make_unique<TownTableUnit>());
    units.push_back(std::make_unique<UserDbUnit>());
    units.push_back(std::make_unique<TranspDbUnit>());
    units.push_back(std::make_unique<PictLibUnit>());
    units.push_back(std::make_unique<TipsUnit>());
    units.push_back(std::make_unique<SplashUnit>());
    units.push_back(std::make_unique<AdvertsUnit>());
    units.push_back(std::make_unique<ScanPlanUnit>());
    units.push_back(std::make_unique<AfishaUnit>());
    units.push_back(std::make_unique<NdvDbUnit>());
    return units;
}

bool makeSampleFolder(const SampleOptions& options, SampleRegion* planned, QString* error)
{
    if (options.out.isEmpty())
        return fail(error, QStringLiteral("no output folder"));
    const QDir out(options.out);
    if (!out.mkpath(QStringLiteral(".")))
        return fail(error, QStringLiteral("cannot make %1").arg(options.out));

    // The plan fixes the cities. An invalid options.today keeps the plan's sampleToday.
    SampleRegion region = planRegion(options.size, options.seed);
    if (options.today.isValid())
        region.today = options.today;
    region.largeCityOrganisations = options.largeCityOrganisations;
    const auto units = sampleUnits();
    // Every unit writes its program-wide part before any city is written.
    for (const auto& unit : units)
        if (!unit->writeProgramFolder(region, out.absolutePath(), error))
            return false;
    for (const SampleCity& city : region.cities) {
        // city.folder is relative, so the folder is made inside the output folder.
        if (!out.mkpath(city.folder))
            return fail(error, QStringLiteral("cannot make %1").arg(out.filePath(city.folder)));
        for (const auto& unit : units)
            if (!unit->writeCity(region, city, out.absoluteFilePath(city.folder), error))
                return false;
    }

    if (!options.programs.isEmpty()) {
        const QDir programs(options.programs);
        for (const QString& name : {QStringLiteral("mirvtl"), QStringLiteral("updater")})
            if (!copyProgram(programs.filePath(name), out.filePath(name), error))
                return false;
    }
    // `planned` is filled only after every step has succeeded.
    if (planned)
        *planned = region;
    return true;
}

} // namespace sample

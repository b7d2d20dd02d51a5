#pragma once
// The directory of the large sample city (50,000 organisations) written into a
// temporary folder and connected through the data module, as the program
// opens it, for the benchmarks of result lists and cards.
#include "directory/DataModule.h"
#include "tests/support/sample/InfoDbUnit.h"
#include "tests/support/sample/SampleStreets.h"

#include <QTemporaryDir>

#include <cstdio>

struct LargeDirectory {
    QTemporaryDir dir;
    TDataModule1 dm;
    TTown town;
    int organisations = 0;

    LargeDirectory()
    {
        const sample::SampleRegion region = sample::planRegion(sample::SampleSize::Large, 1);
        const sample::SampleCity& city = region.cities.at(1);
        organisations = sample::organisationCount(region, city);
        QString error;
        if (!sample::InfoDbUnit().writeCity(region, city, dir.path(), &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        town.Folder = dir.path();
        town.Base = std::make_unique<TBase>();
        town.History = std::make_unique<THistory>();
        town.Options = std::make_unique<TOptions>();
        dm.ConnectInfo(town);
        town.Base->LoadWorkTimes(dm.ADOConnection1);
    }
};

#pragma once
// A city as "Найти" needs it without the window: opened, with its result set,
// history, settings and search texts, and the data module's info.db connected
// to it.
#include "directory/DataModule.h"

#include <memory>
#include <vector>

// `town` made ready for the city in `folder` and `dm` connected to it; false
// when its info.db does not open.
inline bool OpenForSearch(TDataModule1& dm, TTown& town, const QString& folder)
{
    town.Folder = folder;
    town.Opened = true;
    town.Base = std::make_unique<TBase>();
    town.History = std::make_unique<THistory>();
    town.Options = std::make_unique<TOptions>();
    town.Find = std::make_unique<TFind>();
    return dm.ConnectInfo(town);
}

// The ids of the city's results in their order.
inline std::vector<int> ResultIds(const TBase& base)
{
    std::vector<int> out;
    for (const auto& m : base.Results)
        out.push_back(m->Main->Id);
    return out;
}

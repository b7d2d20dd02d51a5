#pragma once
// The single list of cities found at start-up and the user-wide settings.
#include "directory/descriptor/Edition.h"
#include "directory/Town.h"

#include <QString>
#include <memory>
#include <vector>

class TWorld {
public:
    TWorld() = default;
    TWorld(const TWorld&) = delete;
    TWorld& operator=(const TWorld&) = delete;

    int TownCount() const { return static_cast<int>(Towns.size()); }
    // In discovery order; a city's Id equals its index. Cities never move in memory.
    std::vector<std::unique_ptr<TTown>> Towns;
    int Current = -1;
    QString UserId;          // plain in memory, scrambled in Options.xml
    double LastUpdate = 0;   // days since 1899-12-30
    bool SaveLastLoad = true;
    QString SkinName;

    // Index of the first city whose name equals `name` ignoring letter case; -1 when none.
    int FindTown(const QString& name) const;
    TTown* Town(int index) const;
    // Appends a city with the next id and makes it the current one.
    TTown& AddTown(const QString& name, const QString& folder, int year, int month);
};

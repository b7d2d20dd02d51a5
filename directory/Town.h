#pragma once
// One city of the program folder: where its data lie and whether it is open.
#include "directory/Base.h"
#include "directory/Find.h"
#include "directory/History.h"
#include "directory/TownOptions.h"

#include <QString>
#include <QStringList>

#include <memory>

class TTown {
public:
    TTown() = default;
    TTown(const TTown&) = delete;
    TTown& operator=(const TTown&) = delete;

    int IdTown = 0;       // the city's number in its own database; 0 until opened
    QString Name;         // as info.dat names it
    int Id = 0;           // index in TWorld::Towns
    bool Loaded = false;  // opened in full
    bool IsRegion = false;
    bool ShowTownPanel = false; // set at discovery; the region base shows the city list
    bool Opened = false;  // its map has been opened; false for a lazy tab
    QString Folder;       // the city folder, no trailing separator
    int Year = 0;         // data year and month from info.dat
    int Month = 0;
    QStringList Tips;
    // The objects of an open city, made when it opens and freed when its tab
    // closes; null before. The data module's lists land in Base.
    std::unique_ptr<THistory> History;
    std::unique_ptr<TOptions> Options;
    std::unique_ptr<TBase> Base;
    std::unique_ptr<TFind> Find; // what was typed into the search boxes
};

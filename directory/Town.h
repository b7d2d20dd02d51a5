#pragma once
// One city of the program folder: where its data lie and whether it is open.
#include <QString>
#include <QStringList>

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
};

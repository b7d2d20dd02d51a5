#pragma once
// A click on a building of the map lists the organisations that have an
// address there.
#include "directory/search/SearchRun.h"

#include <QString>

class TDataModule1;
class TTown;

// The addresses of a building as the map's edit buffer gives them; a corner
// house has a second one.
struct TBuildingAddress {
    QString Street;
    QString House;
    QString Street1 = {};
    QString House1 = {};
};

// Lists the organisations with an address at the building, each once, in
// title order, for `town`, which must be the city the data module's info.db is
// connected to; NotRun when it is not or when the first address lacks its
// street or house. The second address counts only when both its parts are
// there. The result caption names the building; a failed query leaves the
// previous caption.
TSearchRun SearchBuilding(TDataModule1& dm, TTown& town, const TBuildingAddress& building);

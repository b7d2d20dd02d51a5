#pragma once
// The real-estate base of a city (ndv.db) as the program reads it: the two
// reference lists (offer types and districts), the agencies, and the offer
// lists the offers view shows (every offer, one agency's, a search). Every
// value reaches a statement as a bound parameter; agency names compare
// without regard to letter case, Cyrillic included.
#include "directory/Records.h"
#include "platform/Db.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class TBase;
class TDataModule1;
class TGeovant;

// The room boxes of the search form, in their order.
namespace NedvRooms {
enum : int {
    Komnaty,     // "Комнаты": the codes -1..-4
    One,         // "1-комн."
    Two,         // "2-комн."
    Three,       // "3-комн."
    FourAndMore, // "4-комн. и более"
    Houses,      // "Частные дома": 0
    Count
};
}

// What the search form asks for.
struct TNedvSearch {
    int TypePosition = 0;      // position of the chosen type in NedvTypes
    std::vector<int> Areas;    // ValueA of the checked districts; empty: any district
    std::array<bool, NedvRooms::Count> Rooms{}; // none checked: any number of rooms
    std::optional<double> PriceFrom; // thousands of roubles
    std::optional<double> PriceTo;
};

struct TNedvStatement {
    QString Sql;
    platform::DbParams Params;
};

// Every offer, in the table's order.
TNedvStatement NedvAllStatement();
// The offers of the agency of that name.
TNedvStatement NedvAgentStatement(const QString& agentName);
// The offers that meet every group of the search; a group without a condition is left out.
TNedvStatement NedvSearchStatement(const TNedvSearch& search);

// The types (typeA 1) and the districts (typeA 0) of the reference list
// `sprav`, each list ordered by its value; a row that does not read is left
// out. Throws DbError when the list does not open.
void LoadNedvTypes(platform::DbDataset& scratch, TBase& base);
void LoadNedvAreas(platform::DbDataset& scratch, TBase& base);
// The agencies of table `agent`; when it has none, the agency names the offers
// carry, numbered by their position, with their counts of offers. Throws DbError.
void LoadNedvAgents(platform::DbDataset& scratch, TBase& base);

// The offers the after-open handler of the offers query builds from its rows,
// in place of those in `offers` (whose storage is reused); a row that does
// not read is left out.
void ReadNedvOffers(const platform::DbDataset& set, std::vector<TNedv>& offers);

// Runs the offers query with the statement; its after-open handler rebuilds
// the NedvOffers of the city the connection feeds. The number of rows.
// Throws DbError.
int OpenNedvOffers(TDataModule1& dm, const TNedvStatement& statement);

// Sorts ascending, keeping the order of equal offers: 0 by rooms, 1 by the
// address's Windows-1251 bytes, 2 by price; another mode leaves the list.
void SortNedv(std::vector<TNedv>& offers, int mode);

// The ids a pin's text lists ("12;15;"): a piece that is no number counts as
// 0, and zeros are dropped.
std::vector<int> NedvIdsOfText(const QString& text);
// Only the listed offers stay visible; an empty list leaves the flags.
void ShowOnlyNedvIds(std::vector<TNedv>& offers, const std::vector<int>& ids);

// Pins every offer on the map, shown or not, in place of the pins before:
// on the object of its id where the base knows ids, else on the object of its
// index; an offer whose object is not on the map gets none. Offers in one
// building share its pin.
void PinNedvOffers(TBase& base, TGeovant& map);

// The agency of that id; null when none.
const TNedvAgent* NedvAgentById(const std::vector<TNedvAgent>& agents, int id);
// The first agency of exactly that name with a picture; null when none.
const TNedvAgent* NedvAgentPicture(const std::vector<TNedvAgent>& agents, const QString& name);

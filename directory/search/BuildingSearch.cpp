/*
 * Lists the organisations that have an address at a clicked building, for the city whose info.db
 * is connected. The statement is built for one address or for two (a corner house), and the
 * trimmed house and street values are bound to it. The caption naming the building is set before
 * the organisations query runs, and the old caption is put back when the list did not open.
 */
#include "directory/search/BuildingSearch.h"

#include "directory/DataModule.h"
#include "platform/TextUtil.h"

namespace {

// The house and the street of each address are its values.
QString buildingStatement(bool corner)
{
    const QString address =
        QStringLiteral("(Adr.Number = ? COLLATE RU_NOCASE AND Streets.Name = ? COLLATE RU_NOCASE)");
    // The IN over a subquery lists an organisation once, even when it has several addresses at the
    // building.
    return QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id IN (SELECT Adr.Id_Main FROM Adr"
                          " JOIN Streets ON Streets.id = Adr.Id_Street WHERE ")
           + (corner ? address + QStringLiteral(" OR ") + address : address)
           + QStringLiteral(") ORDER BY Main.Title COLLATE RU_NOCASE");
}

} // namespace

TSearchRun SearchBuilding(TDataModule1& dm, TTown& town, const TBuildingAddress& b)
{
    if (b.Street.isEmpty() || b.House.isEmpty() || !town.Base || dm.InfoTown() != &town)
        return {};
    TBase& base = *town.Base;
    const bool corner = !b.Street1.isEmpty() && !b.House1.isEmpty();
    // The values follow the placeholders: house first, then street, for each address.
    platform::DbParams params{platform::trimText(b.House), platform::trimText(b.Street)};
    QString caption = QStringLiteral("Выбрано здание: ") + b.Street + QStringLiteral(", ") + b.House;
    if (corner) {
        params.add(platform::trimText(b.House1)).add(platform::trimText(b.Street1));
        // For example, Street A, 5 and Street B, 7 give "Выбрано здание: Street A, 5/Street B, 7".
        caption += u'/' + b.Street1 + QStringLiteral(", ") + b.House1;
    }
    const QString oldCaption = base.ResultCaption;
    base.ResultCaption = caption;
    const TSearchRun run = OpenOrganisations(dm, buildingStatement(corner), params);
    if (!run.Listed())
        base.ResultCaption = oldCaption;
    return run;
}

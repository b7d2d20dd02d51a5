/*
 * Keeps the marks on a city's map in step with what the window shows. Once a map loads, the fixed
 * logo layer is put on it. Each new result list clears the old logos and pins and puts pins and
 * result logos for the current results. A pin click selects the pin and lists what stands there.
 * selectedTown_, selectedTarget_ and selectedList_ remember the last chosen pin and the list it
 * produced, so a renewal with that same list marks the pin again. ForgetTown drops this memory
 * when the city's tab closes.
 */
#include "ui/mapmarks/MapMarks.h"

#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/World.h"
#include "directory/mapmarks/MapLogos.h"
#include "directory/mapmarks/MapPins.h"
#include "map/control/Geovant.h"
#include "platform/Log.h"
#include "ui/MainWindow.h"

#include <QAction>

namespace {

// The map marks a city can take: its map and records, and the data module
// connected to its info.db.
bool ready(const TTown& town)
{
    // Marks are put only for the city whose records the global data module is reading; any other
    // city is skipped.
    return town.Map && town.Base && DataModule1 && DataModule1->InfoTown() == &town;
}

} // namespace

TMapMarks::TMapMarks(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    // The action list is suspended and the action disabled, as the form has it.
    QAction* clearLogo = window.MapEvents->ClearLogo;
    clearLogo->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // Disabled, the shortcut does nothing, so ClearLogoExecute runs only once something enables
    // the action.
    clearLogo->setEnabled(false);
    connect(clearLogo, &QAction::triggered, this, &TMapMarks::ClearLogoExecute);
}

void TMapMarks::Geovant1AfterLoad(TGeovant& sender)
{
    TTown* town = world_.WindowTown();
    // A map that loads for a city other than the window's city gets no logos now.
    if (!town || town->Map != &sender || !ready(*town))
        return;
    // A failure while reading the logo tables is reported under error 17.
    RunStep(17, [&] { LoadFixedLogos(*DataModule1, *town->Base, sender); });
}

void TMapMarks::RenewResultLayer(TTown& town)
{
    if (!ready(town))
        return;
    TBase& base = *town.Base;
    TGeovant& map = *town.Map;
    // Old logos and pins go before the new pins are put, so marks from the previous list never
    // stay.
    ClearLogos(base, map);
    ClearPins(base, map);
    PinResults(base, map);
    // The selection survives only while the same city shows exactly the list that the pin click
    // produced; any other list drops it.
    if (selectedTown_ == &town && base.Results == selectedList_) {
        MarkPinSelected(base, map, selectedTarget_);
    } else {
        selectedTown_ = nullptr;
        selectedList_.clear();
    }
    // The result logos are put after the pins.
    RunStep("putting the result logos", [&] { ShowResultLogos(*DataModule1, base, map); });
    // The map is flagged for redraw, then redrawn and repainted, so the new marks appear at once.
    map.NeedRedraw = true;
    map.Redraw();
    map.repaint();
}

void TMapMarks::RemoveResultMarks(TTown& town)
{
    // Removal needs only the map and the records, not the data module.
    if (!town.Map || !town.Base)
        return;
    ClearLogos(*town.Base, *town.Map);
    ClearPins(*town.Base, *town.Map);
}

bool TMapMarks::PinClick(int index)
{
    TTown* town = world_.CurrentTown();
    // False lets the caller handle the click as an ordinary map click.
    if (!town || !ready(*town) || !IsPinNote(*town->Base, index))
        return false;
    const TPinClick click = SelectPin(*town->Base, *town->Map, index);
    switch (click.What) {
    case TPinClick::Offers:
        if (ShowNedvByIds)
            ShowNedvByIds(click.Ids);
        break;
    case TPinClick::Organisations: {
        const TSearchRun run = ShowPinResults(*DataModule1, *town, click.Ids);
        // After a failed search the selection is left as it was and the failure is shown.
        if (run.Outcome == TSearchOutcome::Failed) {
            window_.Cards->ShowSearchRun(run, 1);
            break;
        }
        // Putting the pins for the new list keeps this one selected.
        selectedTown_ = town;
        selectedTarget_ = click.Target;
        // A copy of the new list; RenewResultLayer compares against it to keep the pin selected.
        selectedList_ = town->Base->Results;
        window_.ShowResults(1);
        break;
    }
    case TPinClick::Nothing:
        break;
    }
    // Any pin click counts as handled, even one that gives nothing.
    return true;
}

void TMapMarks::ForgetTown(const TTown& town)
{
    if (selectedTown_ != &town)
        return;
    selectedTown_ = nullptr;
    selectedList_.clear();
}

void TMapMarks::RefreshResultLogos(TTown& town)
{
    if (!ready(town))
        return;
    ClearLogos(*town.Base, *town.Map);
    RunStep("putting the result logos", [&] { ShowResultLogos(*DataModule1, *town.Base, *town.Map); });
}

void TMapMarks::ClearLogoExecute()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    TGeovant& map = *town->Map;
    // Every object type from the logo code down to the pin code is filtered out, then filtering is
    // switched on.
    for (int code = LogoPictureType; code >= PinType; --code)
        map.SetFilterType(code, false);
    map.SetFilter(true);
    map.repaint();
}

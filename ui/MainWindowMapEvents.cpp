// The main window's handlers of every city map's events; they always act on
// the current city. Also the street and house pickers of the search panel,
// which end by showing what was chosen on the map.
#include "ui/MainWindow.h"

#include "directory/DataModule.h"
#include "directory/Town.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"
#include "ui/PlaceholderEdit.h"
#include "ui/StreetHouses.h"
#include "ui/ToolWindows.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// The organisations with an address at one of the buildings, each once.
QString buildingStatement(bool corner)
{
    // One address condition: house number and street name, both compared case-insensitively; the
    // parameters go house first, then street.
    const QString address =
        QStringLiteral("(Adr.Number = ? COLLATE RU_NOCASE AND Streets.Name = ? COLLATE RU_NOCASE)");
    // With corner set, the condition appears twice joined by OR, taking four parameters in the
    // order house, street, house1, street1. The IN subquery keeps each organisation once, and the
    // rows come sorted by title, ignoring case.
    return QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id IN (SELECT Adr.Id_Main FROM Adr"
                          " JOIN Streets ON Streets.id = Adr.Id_Street WHERE ")
           + (corner ? address + QStringLiteral(" OR ") + address : address)
           + QStringLiteral(") ORDER BY Main.Title COLLATE RU_NOCASE");
}

// Set only while Geovant1KeyDown runs its processEvents loop.
bool keysPending = false; // the key handler is processing pending messages

// Type codes 97, 98 and 99 count as logos; showLogoOrganisation picks its logo list by the same
// codes.
bool isLogo(int typeCode) { return typeCode >= 97 && typeCode <= 99; }

// Cursor the map asks for over its labels; the window shows the arrow instead.
constexpr int kLabelCursor = 1020;

} // namespace

// Points every map callback at the matching window handler; each lambda captures only this, so the
// window must outlive the map.
void TForm1::BindMapEvents(TGeovant& map)
{
    BindMapViewEvents(map);
    map.OnMouseDown = [this](TGeovant& m, Qt::MouseButton b, TShiftState s, int x, int y) {
        Geovant1MouseDown(m, b, s, x, y);
    };
    map.OnMouseUp = [this](TGeovant& m, Qt::MouseButton b, TShiftState s, int x, int y) {
        Geovant1MouseUp(m, b, s, x, y);
    };
    map.OnMouseMove = [this](TGeovant& m, TShiftState s, int x, int y) { Geovant1MouseMove(m, s, x, y); };
    map.OnMouseLeave = [this](TGeovant& m) { Geovant1MouseLeave(m); };
    map.OnBeforeScroll = [this](TGeovant& m) { Geovant1BeforeScroll(m); };
    map.OnAfterScroll = [this](TGeovant& m) { Geovant1AfterScroll(m); };
    map.OnKeyDown = [this](TGeovant& m, int& key, TShiftState s) { Geovant1KeyDown(m, key, s); };
    map.OnCursorChange = [this](int& cursor, bool& active) { Geovant1CursorChange(cursor, active); };
    map.OnMeasure = [this](TGeovant& m, double length, double last, QString& text) {
        Geovant1Measure(m, length, last, text);
    };
    map.OnProgress = [this](TGeovant& sender, int position) { Geovant1Progress(sender, position); };
}

// Remembers the window position at the press so the release can tell a click from a drag; other
// tools leave the stored values as they were.
void TForm1::Geovant1MouseDown(TGeovant& sender, Qt::MouseButton, TShiftState, int, int)
{
    if (sender.Instrument() == iDragMap) {
        DragStartX = sender.XWind();
        DragStartY = sender.YWind();
    }
}

// Only records the last pointer position; nothing is redrawn here.
void TForm1::Geovant1MouseMove(TGeovant&, TShiftState, int x, int y)
{
    MouseX = x;
    MouseY = y;
}

// Leaving the map during a scroll is treated as the end of that scroll, so Scrolling does not stay
// set.
void TForm1::Geovant1MouseLeave(TGeovant& sender)
{
    if (Scrolling)
        Geovant1AfterScroll(sender);
}

// Scrolling is raised here and cleared by Geovant1AfterScroll or Geovant1MouseLeave.
void TForm1::Geovant1BeforeScroll(TGeovant&) { Scrolling = true; }

void TForm1::Geovant1AfterScroll(TGeovant&) { Scrolling = false; }

// Changes only the label cursor, rewriting it to 0 and setting active; any other cursor is passed
// through unchanged.
void TForm1::Geovant1CursorChange(int& cursor, bool& active)
{
    if (cursor == kLabelCursor) {
        cursor = 0;
        active = true;
    }
}

// Does nothing while no measure result window exists; the text out parameter is never written.
void TForm1::Geovant1Measure(TGeovant&, double length, double lastSegment, QString&)
{
    if (!fMeasureResult)
        return;
    fMeasureResult->lSumm->setText(FormatDistance(length));
    fMeasureResult->lLast->setText(FormatDistance(lastSegment));
}

// Arrow keys scroll the current city's map, page and plus or minus keys zoom it, then pending
// events are pumped once; with no current city nothing happens.
void TForm1::Geovant1KeyDown(TGeovant&, int& key, TShiftState)
{
    TTown* town = world_.CurrentTown();
    if (!town)
        return;
    switch (key) {
    case Qt::Key_Left:
        // Scroll direction codes go 0 left, 1 up, 2 right, 3 down.
        town->ScrollMap(0);
        break;
    case Qt::Key_Up:
        town->ScrollMap(1);
        break;
    case Qt::Key_Right:
        town->ScrollMap(2);
        break;
    case Qt::Key_Down:
        town->ScrollMap(3);
        break;
    // The page keys, the keypad's and the main block's plus and minus keys;
    // the zoom buttons are hidden, their handlers run directly.
    case Qt::Key_PageUp:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (sbZoomIn->isEnabled())
            sbZoomInClick();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (sbZoomOut->isEnabled())
            sbZoomOutClick();
        break;
    default:
        break;
    }
    // Keys that arrive meanwhile are handled from inside this loop; they do
    // not start one of their own, so held keys never nest deeper.
    if (keysPending)
        return;
    // The rollback puts keysPending back to false when the handler returns, so the next key after
    // the loop can start a new one.
    const QScopedValueRollback pending(keysPending, true);
    QApplication::processEvents();
}

// Handles a release on the current city's map: a click selects the object under the pointer and
// shows it; every release, click or not, forces a full redraw.
void TForm1::Geovant1MouseUp(TGeovant&, Qt::MouseButton, TShiftState, int, int)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    TGeovant& map = *town->Map;
    // A release after the window moved on both axes ends a drag, not a click.
    const bool click = map.Instrument() == iDragMap && !map.InScrollZone()
                       && (double(map.XWind()) == DragStartX || double(map.YWind()) == DragStartY);
    if (click) {
        // LocateAt gives -1 when no object is under the pointer; the index is kept in ClickedIndex
        // for showLogoOrganisation.
        ClickedIndex = map.LocateAt(map.GetMouseMapX(), map.GetMouseMapY());
        if (ClickedIndex != -1) {
            // The Buffer fields read from here on are taken after EditObject runs on the clicked
            // object.
            map.EditObject(ClickedIndex);
            // Another city's label on the region map offers to open that city.
            if (town->IsRegion && map.Buffer.TypeCode == 33 && map.Buffer.Kind == cText) {
                const QString name = map.BufferTown;
                if (world_.FindTown(name) >= 0) {
                    const QString question = QStringLiteral("Открыть карту ") + name + QStringLiteral(" в отдельной вкладке?");
                    const QString title = QStringLiteral("Подтверждение");
                    // An AskQuestion hook, when set, replaces the standard Yes/No box.
                    const bool yes = AskQuestion ? AskQuestion(question, title)
                                                 : QMessageBox::question(this, title, question, QMessageBox::Yes | QMessageBox::No)
                                                       == QMessageBox::Yes;
                    if (yes && Hooks.LoadTown)
                        Hooks.LoadTown(name, false);
                }
                // Returns whether or not the user agreed, so a city label never blinks or starts a
                // house search.
                return;
            }
            map.StopBlink();
            // Logos and objects without a street get no blink; any earlier blink was already
            // stopped just above.
            if (!isLogo(map.Buffer.TypeCode) && !map.BufferStreet.isEmpty()) {
                const int clicked = ClickedIndex;
                // Blinks just the clicked object through a one-element span over a local copy.
                StartBlink({&clicked, 1}, map);
            }
            HouseClickGeovant();
        }
    }
    // Redraw and repaint run even when nothing was clicked, so a finished drag leaves the map
    // drawn at its new place.
    map.NeedRedraw = true;
    map.Redraw();
    map.repaint();
}

// Acts on the object last loaded into the map's edit buffer in one of three ways: a street without
// a house blinks the whole street, a logo shows its organisation, and a house, with an optional
// second corner address, runs the building query.
void TForm1::HouseClickGeovant()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map || !town->Base)
        return;
    TGeovant& map = *town->Map;
    TBase& base = *town->Base;
    // Taken first: the house scan below must not depend on the edit buffer.
    const QString street = map.BufferStreet;
    const QString house = map.BufferHouse;
    const QString street1 = map.BufferStreet1;
    const QString house1 = map.BufferHouse1;
    const int typeCode = map.Buffer.TypeCode;

    // Looks up the street case-insensitively; an unknown street is appended to Streets so its
    // houses have a place to be stored.
    if (!street.isEmpty() && house.isEmpty()) {
        const QString key = platform::lowerText(street);
        auto it = std::find_if(base.Streets.begin(), base.Streets.end(),
                               [&](const TStreet& s) { return platform::lowerText(s.Name) == key; });
        if (it == base.Streets.end()) {
            TStreet added;
            added.Name = street;
            base.Streets.push_back(std::move(added));
            it = std::prev(base.Streets.end());
        }
        const int index = int(it - base.Streets.begin());
        // Stops when the map lists no houses for the street, leaving ResultCaption unchanged.
        if (FindAllHousesGeovant(street, index, map) <= 0)
            return;
        std::vector<int> found;
        // Looks up each house just collected and merges the object ids found for all of them into
        // one list to blink.
        for (const THouse& h : base.Streets[std::size_t(index)].Houses) {
            map.FindAddress(-1, QString(), street, h.Number);
            found.insert(found.end(), map.FoundObjects.begin(), map.FoundObjects.end());
        }
        StartBlink(found, map);
        base.ResultCaption = QStringLiteral("Выбрана улица: ") + street;
        return;
    }
    // Code 97 reads ResultLogos and codes 98 and 99 read FixedLogos.
    if (isLogo(typeCode)) {
        showLogoOrganisation(*town, typeCode);
        return;
    }
    // The building query runs only when the data module serves this same city.
    if (street.isEmpty() || house.isEmpty() || !DataModule1 || DataModule1->InfoTown() != town)
        return;
    // A second address counts only when both its parts are there.
    const bool corner = !street1.isEmpty() && !house1.isEmpty();
    // Trimmed parameters in the order the statement expects: house, then street.
    platform::DbParams params{platform::trimText(house), platform::trimText(street)};
    QString caption = QStringLiteral("Выбрано здание: ") + street + QStringLiteral(", ") + house;
    if (corner) {
        params.add(platform::trimText(house1)).add(platform::trimText(street1));
        caption += u'/' + street1 + QStringLiteral(", ") + house1;
    }
    // The old caption is restored if the query throws, so a failed lookup leaves the previous
    // result title in place.
    const QString oldCaption = base.ResultCaption;
    base.ResultCaption = caption;
    try {
        DataModule1->QMain.open(buildingStatement(corner), params);
    } catch (const platform::DbError& e) {
        base.ResultCaption = oldCaption;
        platform::showMessage(e.message(), platform::MessageIcon::Error);
        return;
    }
    // ShowResults gets 1 when at least one organisation matched, else 0.
    ShowResults(DataModule1->QMain.recordCount() > 0 ? 1 : 0);
}

// Finds the organisation linked to the clicked logo and selects it; a missing logo, a missing data
// module or a false return from SelectMain leaves the previous caption.
void TForm1::showLogoOrganisation(TTown& town, int typeCode)
{
    TBase& base = *town.Base;
    const auto& logos = typeCode == 97 ? base.ResultLogos : base.FixedLogos;
    const auto logo = std::find_if(logos.begin(), logos.end(),
                                   [&](const auto& pair) { return pair.first == TMapObjectIndex(ClickedIndex); });
    if (logo == logos.end() || !DataModule1)
        return;
    const QString oldCaption = base.ResultCaption;
    base.ResultCaption = QStringLiteral("Выбран логотип на карте");
    try {
        if (!base.SelectMain(logo->second)) {
            base.ResultCaption = oldCaption;
            return;
        }
    } catch (const platform::DbError& e) {
        base.ResultCaption = oldCaption;
        platform::showMessage(e.message(), platform::MessageIcon::Error);
        return;
    }
    ShowResults(DataModule1->QMain.recordCount() > 0 ? 1 : 0);
}

// Refills the houses of Streets[streetIndex] with the numbers the map lists for the street and
// returns their count, or -1 when the index is out of range, there is no current city or base, or
// no house is found.
int TForm1::FindAllHousesGeovant(const QString& street, int streetIndex, TGeovant& map)
{
    const QStringList numbers = StreetHouseNumbers(map, street);
    TTown* town = world_.CurrentTown();
    if (streetIndex == -1 || !town || !town->Base || streetIndex < 0
        || streetIndex >= int(town->Base->Streets.size()))
        return -1;
    std::vector<THouse>& houses = town->Base->Streets[std::size_t(streetIndex)].Houses;
    // The old house list is cleared first, so repeated calls never duplicate numbers.
    houses.clear();
    for (const QString& n : numbers)
        houses.push_back({n});
    return houses.empty() ? -1 : int(houses.size());
}

// Splits metres into kilometres, metres and tenths, each truncated. Example: 1234.5 gives km 1, m
// 234, d 5, so the text is "1 234.5 м"; m is padded to three digits only when km is non-zero, as
// in 1005.5 giving "1 005.5 м".
QString TForm1::FormatDistance(double metres)
{
    const double km = std::trunc(metres / 1000);
    const double m = std::trunc(metres - km * 1000);
    const double d = std::trunc((metres - km * 1000 - m) * 10);
    const auto whole = [](double v) { return QString::number(v, 'f', 0); };
    const QString text = km != 0 ? whole(km) + u' ' + whole(m).rightJustified(3, u'0') : whole(m);
    return text + u'.' + whole(d) + QStringLiteral(" м");
}

// Does nothing while there is no current city or the street list is empty.
void TForm1::StreetClick()
{
    TTown* town = world_.CurrentTown();
    if (!town || searchLists_.Streets.Lines.isEmpty())
        return;
    // Choosing a line shows the street, collects its houses and fills the
    // house list, whether by Enter or by the mouse.
    searchLists_.ListClick(*town, TDropKind::Streets, searchLists_.Streets.Selected);
}

// Puts the chosen house into the number box, blinks it on the map when found, closes the house
// list and runs the search; platform errors are only logged.
void TForm1::HouseClick()
{
    TTown* town = world_.CurrentTown();
    TDropDown& list = searchLists_.Houses;
    if (!town || !town->Find || list.Lines.isEmpty())
        return;
    try {
        // A selection out of range falls back to the first line.
        if (list.Selected < 0 || list.Selected >= list.Lines.size())
            list.Selected = 0;
        const QString house = list.Lines[list.Selected];
        searchLists_.Events.SetBoxText(TSearchBox::Number, house);
        if (TGeovant* map = town->Map) {
            // The street comes from the street edit box, not from the list, so it must already
            // hold the street chosen earlier.
            if (map->FindAddress(-1, QString(), sEStreet->value(), house) != -1) {
                const std::vector<int> found = map->FoundObjects;
                ViewMapObj(found, *map);
                StartBlink(found, *map);
            }
        }
        // Hidden before showDropDown so the list is updated as closed before the search starts.
        list.Visible = false;
        showDropDown(TDropKind::Houses);
        sBFindClick();
    } catch (const platform::Error& e) {
        qCWarning(lcUi) << "the house chosen cannot be shown:" << e.what();
    }
}

// Finds all map objects of the street, with an empty house, then moves the view to them and blinks
// them.
void TForm1::showStreetOnMap(const QString& street)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    TGeovant& map = *town->Map;
    if (map.FindAddress(-1, QString(), street, QString()) == -1)
        return;
    // A local copy, so the spans passed on do not point into map.FoundObjects.
    const std::vector<int> found = map.FoundObjects;
    ViewMapObj(found, map);
    StartBlink(found, map);
}

// Connects the search panel's pickers to this window; each callback works on the current city at
// call time.
void TForm1::buildPickerEvents()
{
    TSearchListEvents& ev = searchLists_.Events;
    ev.StreetClick = [this] { StreetClick(); };
    ev.HouseClick = [this] { HouseClick(); };
    ev.CollectHouses = [this](TStreet& street) {
        TTown* town = world_.CurrentTown();
        if (!town || !town->Map || !town->Base)
            return;
        const auto& streets = town->Base->Streets;
        // Matches by address, so only a street that lives in the current base's Streets gets its
        // houses collected; any other is ignored.
        const auto at = std::find_if(streets.begin(), streets.end(), [&](const TStreet& s) { return &s == &street; });
        if (at != streets.end())
            FindAllHousesGeovant(street.Name, int(at - streets.begin()), *town->Map);
    };
    ev.ShowStreet = [this](const QString& street) { showStreetOnMap(street); };
}

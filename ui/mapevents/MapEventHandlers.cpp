/*
 * Connects the map control's events to handlers that track drag, scroll and pointer state and turn
 * a click on the map into an action. BindMapEvents assigns each handler to a map callback through
 * WhileAlive. Mouse down records the window position when dragging. Mouse up compares against that
 * position to tell a click from a drag, locates the object, and passes it to pins, region city
 * labels, stop platforms or the info balloon. HouseClickGeovant then blinks a whole street, opens
 * a logo's organisation or runs a building search. DragStartX/Y, Scrolling and ClickedIndex are
 * shared between handlers, and keysPending between all instances.
 */
#include "ui/mapevents/MapEventHandlers.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/Town.h"
#include "directory/World.h"
#include "directory/search/BuildingSearch.h"
#include "directory/search/StreetHouses.h"
#include "map/control/Geovant.h"
#include "platform/Dialogs.h"
#include "platform/TextUtil.h"
#include "ui/MainWindow.h"
#include "ui/maptools/ToolWindows.h"
#include "ui/widgets/WhileAlive.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScopedValueRollback>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// Set only through the rollback in Geovant1KeyDown, so it is true exactly while that handler's
// processEvents call runs.
bool keysPending = false; // the key handler is processing pending messages

// Type codes 97 to 99 count as logos; showLogoOrganisation looks 97 up among the result logos and
// 98 or 99 among the fixed logos.
bool isLogo(int typeCode) { return typeCode >= 97 && typeCode <= 99; }

// Cursor the map asks for over its labels; the window shows the arrow instead.
constexpr int kLabelCursor = 1020;

} // namespace

TMapEventHandlers::TMapEventHandlers(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    // Parented to the main window, which therefore owns ActionList1 and, through it, both actions.
    ActionList1 = new QObject(&window);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ClearLogo = new QAction(QStringLiteral("ClearLogo"), ActionList1);
    ClearLogo->setObjectName(QStringLiteral("ClearLogo"));
    StreetCompare = new QAction(QStringLiteral("StreetCompare"), ActionList1);
    StreetCompare->setObjectName(QStringLiteral("StreetCompare"));
}

void TMapEventHandlers::BindMapEvents(TGeovant& map)
{
    // The view's own map events are bound first; load and progress below go to the marks and
    // splash parts of the window, not to this class.
    window_.MapView->BindMapViewEvents(map);
    map.OnMouseDown = WhileAlive(this, [this](TGeovant& m, Qt::MouseButton b, TShiftState s, int x, int y) {
        Geovant1MouseDown(m, b, s, x, y);
    });
    map.OnMouseUp = WhileAlive(this, [this](TGeovant& m, Qt::MouseButton b, TShiftState s, int x, int y) {
        Geovant1MouseUp(m, b, s, x, y);
    });
    map.OnMouseMove = WhileAlive(this, [this](TGeovant& m, TShiftState s, int x, int y) { Geovant1MouseMove(m, s, x, y); });
    map.OnMouseLeave = WhileAlive(this, [this](TGeovant& m) { Geovant1MouseLeave(m); });
    map.OnBeforeScroll = WhileAlive(this, [this](TGeovant& m) { Geovant1BeforeScroll(m); });
    map.OnAfterScroll = WhileAlive(this, [this](TGeovant& m) { Geovant1AfterScroll(m); });
    map.OnKeyDown = WhileAlive(this, [this](TGeovant& m, int& key, TShiftState s) { Geovant1KeyDown(m, key, s); });
    map.OnCursorChange = WhileAlive(this, [this](int& cursor, bool& active) { Geovant1CursorChange(cursor, active); });
    map.OnMeasure = WhileAlive(this, [this](TGeovant& m, double length, double last, QString& text) {
        Geovant1Measure(m, length, last, text);
    });
    map.OnAfterLoad = WhileAlive(this, [this](TGeovant& sender) { window_.MapMarks->Geovant1AfterLoad(sender); });
    map.OnProgress = WhileAlive(this, [this](TGeovant& sender, int position) {
        window_.Splash->Geovant1Progress(sender, position);
    });
}

void TMapEventHandlers::Geovant1MouseDown(TGeovant& sender, Qt::MouseButton, TShiftState, int, int)
{
    window_.Balloon->HideBalloon();
    // The start position is recorded only for the drag instrument, the only case in which
    // Geovant1MouseUp can treat the release as a click.
    if (sender.Instrument() == iDragMap) {
        DragStartX = sender.XWind();
        DragStartY = sender.YWind();
    }
}

void TMapEventHandlers::Geovant1MouseMove(TGeovant&, TShiftState, int x, int y)
{
    MouseX = x;
    MouseY = y;
}

void TMapEventHandlers::Geovant1MouseLeave(TGeovant& sender)
{
    // Leaving the map in mid-scroll clears Scrolling as an after-scroll would, so the flag does
    // not stay set.
    if (Scrolling)
        Geovant1AfterScroll(sender);
}

void TMapEventHandlers::Geovant1BeforeScroll(TGeovant&) { Scrolling = true; }

void TMapEventHandlers::Geovant1AfterScroll(TGeovant&) { Scrolling = false; }

void TMapEventHandlers::Geovant1CursorChange(int& cursor, bool& active)
{
    // Only the label cursor is replaced, by 0, with active set; any other cursor passes through
    // unchanged.
    if (cursor == kLabelCursor) {
        cursor = 0;
        active = true;
    }
}

void TMapEventHandlers::Geovant1Measure(TGeovant&, double length, double lastSegment, QString&)
{
    // With no measure result window open, the measurement is dropped.
    TfMeasureResult* result = window_.MapTools->fMeasureResult;
    if (!result)
        return;
    result->lSumm->setText(FormatDistance(length));
    result->lLast->setText(FormatDistance(lastSegment));
}

void TMapEventHandlers::Geovant1KeyDown(TGeovant&, int& key, TShiftState)
{
    TTown* town = world_.CurrentTown();
    if (!town)
        return;
    // The arrow keys map to ScrollMap directions 0 to 3 in the order left, up, right, down.
    switch (key) {
    case Qt::Key_Left:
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
        if (window_.MapTools->sbZoomIn->isEnabled())
            window_.MapView->sbZoomInClick();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (window_.MapTools->sbZoomOut->isEnabled())
            window_.MapView->sbZoomOutClick();
        break;
    default:
        break;
    }
    // Keys that arrive meanwhile are handled from inside this loop; they do
    // not start one of their own, so held keys never nest deeper.
    if (keysPending)
        return;
    // The rollback resets the flag even if a nested handler throws; queued key presses are then
    // handled inside this call.
    const QScopedValueRollback pending(keysPending, true);
    QApplication::processEvents();
}

void TMapEventHandlers::Geovant1MouseUp(TGeovant&, Qt::MouseButton, TShiftState, int x, int y)
{
    window_.Balloon->HideBalloon();
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    TGeovant& map = *town->Map;
    // A release after the window moved on both axes ends a drag, not a click.
    const bool click = map.Instrument() == iDragMap && !map.InScrollZone()
                       && (double(map.XWind()) == DragStartX || double(map.YWind()) == DragStartY);
    // Pressing with the window at (100, 200) and releasing at (100, 250) leaves X equal, so this
    // is a click. A release in the scroll zone or with another instrument is never a click.
    if (click) {
        // LocateAt gives -1 for empty space; the pin check still runs with that value before the
        // -1 test.
        ClickedIndex = map.LocateAt(map.GetMouseMapX(), map.GetMouseMapY());
        // A pin lists the organisations standing there.
        const bool handled = window_.MapMarks->PinClick(ClickedIndex);
        if (ClickedIndex != -1 && !handled) {
            map.EditObject(ClickedIndex);
            // Another city's label on the region map offers to open that city.
            if (town->IsRegion && map.Buffer.TypeCode == 33 && map.Buffer.Kind == cText) {
                const QString name = map.BufferTown;
                if (world_.FindTown(name) >= 0) {
                    const QString question = QStringLiteral("Открыть карту ") + name + QStringLiteral(" в отдельной вкладке?");
                    const QString title = QStringLiteral("Подтверждение");
                    const bool yes =
                        AskQuestion ? AskQuestion(question, title) : platform::askQuestion(title, question, &window_);
                    if (yes && window_.Hooks.LoadTown)
                        window_.Hooks.LoadTown(name, false);
                }
                // Returning here skips the logo refresh and redraw at the end, whatever the answer
                // was.
                return;
            }
            // A stop platform lists its routes; anything else its organisations.
            if (!window_.Transport->StopClick(ClickedIndex, x, y)) {
                map.StopBlink();
                window_.Balloon->ShowObjectInfo(x, y, map, *town);
                if (!isLogo(map.Buffer.TypeCode) && !map.BufferStreet.isEmpty()) {
                    // Copied into a local so the one-element span has an int to point at.
                    const int clicked = ClickedIndex;
                    window_.StartBlink({&clicked, 1}, map);
                }
                HouseClickGeovant();
            }
        }
    }
    // The result logos go on the map again, the last of its objects.
    window_.MapMarks->RefreshResultLogos(*town);
    // Reached on every release, drags included, so the map is redrawn after each one.
    map.NeedRedraw = true;
    map.Redraw();
    map.repaint();
}

void TMapEventHandlers::HouseClickGeovant()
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

    // A street with no house blinks every house of that street. The street is matched
    // case-insensitively and appended when missing, so index is always valid. An appended street
    // stays in the list even when the house count is not positive.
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
        if (FindAllHousesGeovant(base, street, index, map) <= 0)
            return;
        std::vector<int> found;
        for (const THouse& h : base.Streets[std::size_t(index)].Houses) {
            // Each FindAddress call replaces FoundObjects, so its results are appended to found
            // before the next call.
            map.FindAddress(-1, QString(), street, h.Number);
            found.insert(found.end(), map.FoundObjects.begin(), map.FoundObjects.end());
        }
        window_.StartBlink(found, map);
        base.ResultCaption = QStringLiteral("Выбрана улица: ") + street;
        return;
    }
    if (isLogo(typeCode)) {
        showLogoOrganisation(*town, typeCode);
        return;
    }
    // Any other object runs a building search on both street and house pairs, and only when
    // DataModule1 exists.
    if (DataModule1)
        window_.Cards->ShowSearchRun(SearchBuilding(*DataModule1, *town, {street, house, street1, house1}), 0);
}

void TMapEventHandlers::showLogoOrganisation(TTown& town, int typeCode)
{
    TBase& base = *town.Base;
    // A logo is matched by the clicked object index; logos without a matching pair do nothing.
    const auto& logos = typeCode == 97 ? base.ResultLogos : base.FixedLogos;
    const auto logo = std::find_if(logos.begin(), logos.end(),
                                   [&](const auto& pair) { return pair.first == TMapObjectIndex(ClickedIndex); });
    if (logo == logos.end() || !DataModule1)
        return;
    // The caption is changed before SelectMain and restored when it returns false or throws
    // DbError, so a failed selection leaves the old caption.
    const QString oldCaption = base.ResultCaption;
    base.ResultCaption = QStringLiteral("Выбран логотип на карте");
    try {
        if (!base.SelectMain(logo->second)) {
            base.ResultCaption = oldCaption;
            return;
        }
    } catch (const platform::DbError& e) {
        base.ResultCaption = oldCaption;
        platform::showMessage(QStringLiteral("Организация не показана: ") + DatabaseFailureText(e, QStringLiteral("info.db")),
                              platform::MessageIcon::Error);
        return;
    }
    // Passes 1 when the main query has any records, else 0.
    window_.ShowResults(DataModule1->QMain.recordCount() > 0 ? 1 : 0);
}

QString TMapEventHandlers::FormatDistance(double metres)
{
    // Kilometres, metres and tenths are split off by truncation. 12345.67 gives km 12, m 345, d 6,
    // printed as "12 345.6 м"; 845.25 gives km 0, so the text is "845.2 м". Metres are zero-padded
    // to three digits only after a nonzero kilometre part: 1005.5 gives "1 005.5 м".
    const double km = std::trunc(metres / 1000);
    const double m = std::trunc(metres - km * 1000);
    const double d = std::trunc((metres - km * 1000 - m) * 10);
    const auto whole = [](double v) { return QString::number(v, 'f', 0); };
    const QString text = km != 0 ? whole(km) + u' ' + whole(m).rightJustified(3, u'0') : whole(m);
    return text + u'.' + whole(d) + QStringLiteral(" м");
}

/*
 * Builds and tears down the map control and wires its parts together. The constructor binds the
 * spatial index to the map's own object list, makes the renderer and the second drawing state at
 * the screen's resolution, and gives the data store its hooks through BindData. Objects, Index and
 * Streets follow the master chain while linked, so a linked map reads and indexes the master's
 * list. Most property setters store a value, set NeedRedraw, then call Redraw and update. The
 * blink timer runs only while the blink list holds something and the interval is positive, and
 * RunBlinkTimer restores that rule after each change.
 */
#include "map/control/Geovant.h"

#include "map/control/MapCursors.h"
#include "map/control/MiniPreview.h"
#include "map/dialogs/ZybTextForm.h"
#include "map/dialogs/ZybZametForm.h"
#include "map/overlays/Graph.h"
#include "map/overlays/Hint.h"
#include "map/tools/HandInstrument.h"
#include "platform/TextUtil.h"

#include <QDate>
#include <QGuiApplication>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>

namespace {

int screenPpi()
{
    // Rounds the primary screen's logical vertical dots per inch. It gives 96 when there is no
    // screen or the rounded value is not above zero, so the renderer and FDraw2 never get a zero
    // resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    const int ppi = qRound(screen->logicalDotsPerInchY());
    return ppi > 0 ? ppi : 96;
}

// Days since 1899-12-30 for today.
double today()
{
    // QDate::daysTo counts whole days, so the header date is an integral day count with no time
    // fraction.
    return double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

} // namespace

// Widens the record's four Single corners to double, keeping the record's corner order.
TZybFrame TGeovant::IndexFrame(const TZYBMapObjectMem& o)
{
    TZybFrame f;
    for (size_t i = 0; i < 4; ++i)
        f.P[i] = {double(o.Frame[i].X), double(o.Frame[i].Y)};
    return f;
}

// The three lambdas capture this and index FData.Objects when they are called, so the index always
// reads the list as it is then. The third lambda is the entry source, so the index also keeps an
// entry for each object.
TGeovant::TGeovant(QWidget* parent)
    : TMyImage(parent),
      FIndex({[this] { return int(FData.Objects.size()); },
              [this](int i) { return IndexFrame(FData.Objects[size_t(i)]); },
              [this](int i) { return TZybMapRenderer::CollectEntry(FData.Objects[size_t(i)]); }})
{
    FScreenPPI = screenPpi();
    FRenderer = std::make_unique<TZybMapRenderer>(FScreenPPI);
    FDraw2 = std::make_unique<TDrawObject>(FScreenPPI);
    FDraw2->Charset = MapCharset;
    FInstruments = MakeInstruments(*this);
    FGraph = std::make_unique<TZybGraph>(*this);
    FHint = std::make_unique<TZybHint>(*this);
    FOverlays = MakeOverlays(*this);
    GraphMenuCommand = [this](const QString& name) { FGraph->MenuCommand(name); };
    ExecuteTextDialog = [this](TGeovant& map) { TextForm().Execute(map); };
    ExecuteNoteDialog = [this](TGeovant& map) { return ZametForm().Execute(map); };
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBufferSize(width(), height());

    Options.OnChange = [this] { OptionsChanged(); };
    ApplyDefaultOptions();

    FBlinkTimer.setInterval(FTimerInterval);
    QObject::connect(&FBlinkTimer, &QTimer::timeout, this, [this] { BlinkTimer(); });

    // The header starts fresh at scale 100 with today's date. FZoom is set to 1 to match, because
    // SetScale is not called here.
    FData.Header = TZybMapHeader{};
    FData.Header.Scale = 100.0;
    FData.Header.Date = today();
    FZoom = 1.0;
    FData.TextMeasure.SetFaces(Options.FontSystem(), Options.FontSystem1());
    BindData();

    FErrorPicture = TZybMapCursors::ErrorPicture();
    FScrollSign = TZybMapCursors::ScrollSign();
    BuildMenus();
    SetMapCursor(TZybMapCursors::crDefault);
    // This is the header copy that unlinking gives back when SetMainGeovant(nullptr) runs.
    FOwnHeader = FData.Header;
    FBuiltInIcon = std::make_unique<TZybIcon>();
    FBuiltInIcon->AddDefaultLibrary();
    BindRenderer();

    // Once every part exists, one OptionsChanged applies the options to both drawing states and
    // the text measure.
    OptionsChanged();
}

TGeovant::~TGeovant()
{
    // Stopping the timer first means no tick can reach the control while it is being torn down.
    FBlinkTimer.stop();
    // Clearing the property frame and the raster layer lets each of them drop its link to this
    // map.
    SetGeovantProperty(nullptr);
    SetScanMap(nullptr);
    if (FZybMapIcon)
        FZybMapIcon->Unregister(this);
    FZybMapIcon = nullptr;
    // Unlinking removes entries from the list being walked: walk a copy.
    const std::vector<TGeovant*> linked = FLinkedMaps;
    for (TGeovant* map : linked)
        map->SetMainGeovant(nullptr);
    Unlink();
    // The preview watches this control's events: it lets go now, before the
    // bases' destructors send events to a control that is no longer a TGeovant.
    SetSmallView(*this, nullptr);
    // No handler may run against a half-destroyed control.
    Options.SetNotify(false);
    Options.OnChange = nullptr;
    FData.Hooks = {};
    FData.OnBeforeLoad = nullptr;
    FData.OnProgress = nullptr;
    FData.OnAfterLoad = nullptr;
}

void TGeovant::ApplyDefaultOptions()
{
    // Notification is off for the first ten settings and is switched back on before the last five.
    Options.SetNotify(false);
    Options.SetFontSystem(QStringLiteral("Arial Cyr"));
    Options.SetFontSystem1(QStringLiteral("Times New Roman Cyr"));
    Options.SetMeasureFontSize(12);
    Options.SetView3D(false);
    Options.SetMinScale3D(299);
    Options.SetAlphaBlending(255);
    Options.SetUseGDIPlus(false);
    Options.SetAntiAliasing(zybSmoothingModeDefault);
    Options.SetmpGuideLines(true);
    Options.SetmpEdit(true);
    Options.SetNotify(true);
    Options.SetRefreshLink(false);
    Options.SetZoneScroll(30);
    Options.SetWidthRectLinza(3);
    Options.SetBorderSelectedObject(true);
    Options.SetUndoLevels(20);
}

void TGeovant::BindData()
{
    FData.OnBeforeLoad = [this] { FireEvent(OnBeforeLoad, *this); };
    FData.OnProgress = [this](int position) { FireEvent(OnProgress, *this, position); };
    FData.OnAfterLoad = [this] { FireEvent(OnAfterLoad, *this); };

    TZybMapData::THooks& h = FData.Hooks;
    // Both the blink list and the index cells hold list indexes, which would point past the list
    // once the store has cleared it.
    h.ClearStarted = [this] {
        SetBlinkObjects({});
        FIndex.Clear();
    };
    h.DropUndo = [this] { ClearUndo(); };
    h.ResetView = [this] {
        ClearPlaneLists();
        Buffer = TZYBMapObjectMem{};
        BufferText = TZYBMapText{};
        SelectedObject = false;
        BufferActive = false;
        SelectedObjects.clear();
    };
    h.SetScale = [this](double value) { SetScale(value); };
    h.Redraw = [this] {
        NeedRedraw = true;
        Redraw();
        update();
        SyncLinkedMaps();
    };
    // The store switches the index. Switching on rebuilds the index from the current list, and
    // switching off empties it.
    h.IndexSwitched = [this](bool on) { FIndex.SetActive(on); };
    h.ShowLoadedMap = [this] {
        SelectedObject = false;
        if (Options.mpAllMapAfterLoad()) {
            // Each double extent is narrowed to float for ZoomToRect.
            ZoomToRect(float(FData.MapMinX), float(FData.MapMinY), float(FData.MapMaxX), float(FData.MapMaxY));
        } else {
            // A stream may carry a scale of 0 or NaN: the map keeps 100 then.
            const double s = FData.Header.Scale;
            if (!(std::isfinite(s) && s > 0))
                FData.Header.Scale = 100.0;
            SetScale(FData.Header.Scale);
        }
        NeedRedraw = true;
    };
    h.LoadFinished = [this] {
        SyncLinkedMaps();
        PrinterSettings.SetCustomMashtab(FData.Header.Mashtab);
    };
    // Deletions made by the object check go through DeleteForCheck, so the index stays in step
    // with the list.
    h.DeleteObject = [this](int index) { return DeleteForCheck(index); };
}

bool TGeovant::DeleteForCheck(int index)
{
    // An index that is not in the list is refused before anything changes.
    if (index < 0 || size_t(index) >= FData.Objects.size())
        return false;
    // The frame is taken before the record is deleted, because the index removes the object from
    // the cells its old frame touched. If the store refuses the deletion, the index is left
    // untouched.
    const TZybFrame frame = IndexFrame(FData.Objects[size_t(index)]);
    if (!FData.DeleteObject(index))
        return false;
    FIndex.DeleteObject(index, frame);
    return true;
}

bool TGeovant::LoadFromStream(QByteArrayView stream, bool check, int maxObjects)
{
    // Unlinking first means a load never writes into the master's list.
    if (FMainGeovant)
        SetMainGeovant(nullptr);
    // The lock is off while the map is read and comes back afterwards.
    const bool lockWas = Options.mpLocked();
    // The store is told about the lock as it was, while the options' lock stays off during
    // reading. The lock comes back whether or not loading succeeds.
    FData.SetLockOption(lockWas);
    Options.SetmpLocked(false);
    const bool ok = FData.LoadFromStream(stream, check, maxObjects);
    Options.SetmpLocked(lockWas);
    return ok;
}

void TGeovant::Clear()
{
    if (FMainGeovant)
        SetMainGeovant(nullptr);
    FData.Clear();
    if (ReloadPropertyFrame)
        ReloadPropertyFrame();
}

void TGeovant::CheckObjects()
{
    // The store checks the objects against the lock option as it stands now.
    FData.SetLockOption(Options.mpLocked());
    FData.CheckObjects();
}

void TGeovant::GetAddress(const TZYBMapObjectMem& object, TAdres& address) const
{
    // A linked map names streets from the master's dictionary.
    address = AddressOf(object, Towns(), Streets());
}

TZybMapList& TGeovant::Objects()
{
    // The recursion climbs the master chain. SetMainGeovant ignores self links and loops, so the
    // climb ends.
    return FMainGeovant ? FMainGeovant->Objects() : FData.Objects;
}

const TZybMapList& TGeovant::Objects() const
{
    return FMainGeovant ? std::as_const(*FMainGeovant).Objects() : FData.Objects;
}

TZybMapIndex& TGeovant::Index()
{
    return FMainGeovant ? FMainGeovant->Index() : FIndex;
}

TZybMapDictionary& TGeovant::Streets()
{
    return FMainGeovant ? FMainGeovant->Streets() : FData.Streets;
}

const TZybMapDictionary& TGeovant::Streets() const
{
    return FMainGeovant ? std::as_const(*FMainGeovant).Streets() : FData.Streets;
}

// ---- Options and properties ----------------------------------------------------

void TGeovant::OptionsChanged()
{
    // Both drawing states drop their caches, since those were built with the old options. The 3D
    // far points are measured around the current view centre. A redraw happens only while the
    // options notify, but the property frame reloads either way.
    FRenderer->ApplyOptions(Options);
    FDraw2->Charset = MapCharset;
    FRenderer->Draw().ClearCaches();
    FDraw2->ClearCaches();
    float cx = 0, cy = 0;
    GetViewCenter(cx, cy);
    FFarPoints = Options.FarPoints3D(cx, cy);
    FData.TextMeasure.SetFaces(Options.FontSystem(), Options.FontSystem1());
    if (Options.Notify()) {
        NeedRedraw = true;
        Redraw();
        update();
    }
    if (ReloadPropertyFrame)
        ReloadPropertyFrame();
}

void TGeovant::SetBackgroundColor(TColor value)
{
    FBackgroundColor = value;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SetGrass(const QImage& value)
{
    Grass = value.copy();
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SetGuideColor(TColor value)
{
    FGuideColor = value;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SetGuideStepX(int value)
{
    FGuideStepX = value;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SetGuideStepY(int value)
{
    FGuideStepY = value;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::SetFileName(const QString& value)
{
    FFileName = platform::trimText(value);
}

void TGeovant::SetNameMap(const QString& value)
{
    // The name is cut to 255 characters, and so is the creator at 617.
    FData.Header.NameMap = value.left(255);
}

void TGeovant::SetCreatedBy(const QString& value)
{
    FData.Header.CreatedBy = value.left(255);
}

void TGeovant::SetMashtab(int value)
{
    // An unchanged value does nothing. A new one also becomes the printer settings' custom scale.
    if (value == FData.Header.Mashtab)
        return;
    FData.Header.Mashtab = value;
    PrinterSettings.SetCustomMashtab(value);
}

QPrinter& TGeovant::Printer()
{
    // The printer is made on first use and takes the stored printer settings once, when it is
    // created.
    if (!FPrinter) {
        FPrinter = std::make_unique<QPrinter>();
        PrinterSettings.ApplyTo(*FPrinter);
    }
    return *FPrinter;
}

void TGeovant::SetUseIndex(bool value)
{
    FUseIndex = value;
    // The store switches the index, and its IndexSwitched hook passes that on to FIndex.SetActive.
    FData.SetIndexActive(value);
}

void TGeovant::SetIndexSize(int value)
{
    // A refused size leaves the grid as it was, and the result of SetIndexSize is not used here.
    FIndex.SetIndexSize(value);
}

TMapInstrument& TGeovant::CurrentInstrument()
{
    const size_t i = size_t(FInstrument);
    // An instrument number beyond the set falls back to the iNone entry. A negative number casts
    // to a huge size_t and falls back too.
    return *FInstruments[i < FInstruments.size() ? i : size_t(iNone)];
}

bool TGeovant::DraggingMap() const
{
    return static_cast<const THandInstrument&>(*FInstruments[iDragMap]).Dragging();
}

void TGeovant::SetInstrument(TInstrument value)
{
    // The old instrument is reset before the switch, so none of its gesture state carries over to
    // the new one.
    CurrentInstrument().Reset();
    FInstrument = value;
    SetMapCursor(CurrentInstrument().RestingCursor());
    update();
    if (Options.ShowPointsObject()) {
        NeedRedraw = true;
        Redraw();
    }
    update();
    FireEvent(OnChangeInstrument, *this);
}

void TGeovant::SetTypeOperand(int value)
{
    FTypeOperand = value;
    update();
}

void TGeovant::SetMapCursor(int value)
{
    if (OnCursorChange) {
        int cursor = value;
        bool active = false;
        // OnCursorChange gets the proposed cursor and may replace it. For example, with FCursor 5,
        // if the handler returns 5 and reports active, the call returns and nothing is set again.
        OnCursorChange(cursor, active);
        if (active) {
            if (cursor == FCursor)
                return;
            value = cursor;
        }
    }
    FCursor = value;
    setCursor(TZybMapCursors::Cursor(value));
}

void TGeovant::SetZybMapIcon(TZybIcon* value)
{
    if (FZybMapIcon)
        FZybMapIcon->Unregister(this);
    FZybMapIcon = value;
    if (value)
        value->Register(this);
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::ZybIconDetached(TZybIcon* icon)
{
    // Only the component in use is dropped. IconLibrary then falls back to the built-in library,
    // and the redraw is flagged for the next Redraw.
    if (icon != FZybMapIcon)
        return;
    FZybMapIcon = nullptr;
    NeedRedraw = true;
    update();
}

// ---- Blinking ------------------------------------------------------------------

void TGeovant::SetTimerInterval(int value)
{
    FTimerInterval = value;
    // A zero interval would make the timer fire on every idle pass.
    if (value <= 0) {
        FBlinkTimer.stop();
        return;
    }
    FBlinkTimer.setInterval(value);
    // A new interval starts a new rhythm, as the blink has always done.
    FBlinkTimer.stop();
    RunBlinkTimer();
}

void TGeovant::SetBlinkObjects(std::span<const int> indexes)
{
    FBlinkList.assign(indexes.begin(), indexes.end());
    RunBlinkTimer();
}

void TGeovant::RunBlinkTimer()
{
    // Ticks with nothing to blink do nothing: the timer runs only while the
    // list holds something, keeping its rhythm while the list changes.
    if (FBlinkList.empty() || FTimerInterval <= 0)
        FBlinkTimer.stop();
    else if (!FBlinkTimer.isActive())
        FBlinkTimer.start(FTimerInterval);
}

void TGeovant::BlinkTimer()
{
    // An empty object list empties the blink list, which also stops the timer through
    // RunBlinkTimer.
    if (Objects().empty()) {
        SetBlinkObjects({});
        return;
    }
    if (FBlinkList.empty())
        return;
    FBlinkPhase = !FBlinkPhase;
    NeedRedraw = true;
    Redraw();
    update();
}

void TGeovant::StopBlink()
{
    // With an empty list nothing was blinking, so there is nothing to redraw.
    if (FBlinkList.empty())
        return;
    SetBlinkObjects({});
    NeedRedraw = true;
    Redraw();
    update();
}

// ---- Window ----------------------------------------------------------------------

void TGeovant::resizeEvent(QResizeEvent* e)
{
    TMyImage::resizeEvent(e);
    // Only a flag is set here. ViewWidth and ViewHeight read the new size directly, and the next
    // Redraw rebuilds the back buffer.
    NeedRedraw = true;
}

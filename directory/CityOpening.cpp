// Opening a city in its tab, switching between open cities, closing their tabs
// and writing the user's settings when the program ends.
#include "directory/CityWindow.h"
#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/ErrorMessages.h"
#include "directory/MapBlob.h"
#include "directory/ServerRequests.h"
#include "directory/Startup.h"
#include "directory/TownTable.h"
#include "directory/UserDatabase.h"
#include "directory/World.h"
#include "directory/banners/BannerStore.h"
#include "directory/comments/UserComments.h"
#include "directory/descriptor/Edition.h"
#include "directory/rubrics/RubricLists.h"
#include "directory/search/QueryBuilder.h"
#include "directory/descriptor/Scrambler.h"
#include "directory/transport/TownTransport.h"
#include "map/control/Geovant.h"
#include "map/print/ScanMapFile.h"
#include "platform/Cp1251.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/TextUtil.h"
#include "platform/Xml.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <initializer_list>

#include <sqlite3.h>

namespace {

const QString LoadingCaption = QStringLiteral("Загрузка города..");
const QString DirectoryWords = QStringLiteral(" телефонный справочник организаций");

bool fileInFolder(const QString& folder, const QString& name)
{
    return QFileInfo(QDir(folder).filePath(name)).isFile();
}

// The caption of the main window for a city: with its telephone code when it has one.
QString TownCaption(const TOptions& o, bool switching)
{
    const QString code = platform::trimText(o.PhoneKode);
    const QString head = ProgramName + QLatin1Char(' ') + o.TownName;
    if (code.isEmpty())
        return head + QStringLiteral(" за ") + o.DataDate + DirectoryWords;
    if (switching && ProgramName.compare(QStringLiteral("КвилоБУР"), Qt::CaseInsensitive) == 0)
        return head + QLatin1Char('(') + code + QStringLiteral(") за ") + o.DataDate + DirectoryWords;
    // A city brought back to the front reads as it did when it opened.
    return head + QStringLiteral(" [телефонный код: ") + code + QStringLiteral("] за ") + o.DataDate + DirectoryWords;
}

void ShowTownTitles(TWorld& world, TTown& town, bool switching)
{
    if (!town.Options)
        return;
    const TOptions& o = *town.Options;
    world.Window->SetCaption(TownCaption(o, switching));
    if (town.Map)
        town.Map->SetNameMap((ProgramName + QLatin1Char(' ') + o.TownName + DirectoryWords + QStringLiteral(" (") +
                              o.WWW + QLatin1Char(')'))
                                 .left(255));
}

// The layer switching by scale: which type codes the map's filter lets through.
void ApplyLayerSwitching(TGeovant& map, const TOptions& o)
{
    auto set = [&map](std::initializer_list<int> codes, bool on) {
        for (int code : codes)
            map.SetFilterType(code, on);
    };
    for (int code = 300; code <= 319; ++code)
        map.SetFilterType(code, false);
    const double s = map.Scale();
    if (s < o.ScaleMA)
        set({0}, false);
    if (s < o.ScaleFNT)
        set({30}, true);
    if (s < o.ScaleSCND) {
        set({99, 98, 97}, false);
        set({105, 106, 31, 32, 33}, true);
        set({10, 11, 12, 13, 15, 16, 29, 3, 2, 101, 107}, false);
    } else if (s > o.ScaleSCND) {
        set({99, 98, 97}, true);
        set({30, 31, 32, 33, 105, 106}, false);
        set({10, 11, 12, 13, 15, 16, 29, 3, 2, 1, 0, 101, 107}, true);
    }
}

void ApplyView(TGeovant& map, const TOptions& o)
{
    map.SetScale(o.M1);
    map.SetXWind(static_cast<float>(o.P1));
    map.SetYWind(static_cast<float>(o.P2));
}

// The city's module tabs, menu entries and buttons, its map smoothing and the
// zoom buttons for its scale. False when a part reported its diagnostic.
bool ApplyModules(TTown& town, TCityWindow& window)
{
    if (!town.Options)
        return true;
    const TOptions& o = *town.Options;
    TCityModules modules;
    modules.Nedv = o.Nedv;
    modules.Transp = o.Transp;
    modules.TranspVariant = o.VerTrnsp;
    modules.Afisha = o.Afisha;
    modules.Rasp = o.Rasp;
    modules.Discont = o.Discont == 1;
    modules.TVShow = o.TVShow;
    modules.View3D = o.View3D;
    bool ok = RunStep(11, [&] { window.ShowModuleTabs(modules); });
    ok = RunStep(12, [&] { window.ShowModuleMenu(modules); }) && ok;
    if (!town.Map)
        return ok;
    TGeovant& map = *town.Map;
    if (!RunStep(13, [&] { ApplySmoothing(map, o); })) {
        map.Options.SetAntiAliasing(zybSmoothingModeNone);
        ok = false;
    }
    const double scale = map.Scale();
    if (scale <= o.MinScale)
        window.SetZoomButtons(true, false);
    else if (scale >= o.MaxScale)
        window.SetZoomButtons(false, true);
    else
        window.SetZoomButtons(true, true);
    return ok;
}

// A step of the opening is done: the log hears of it, then the world's observer.
void OpeningStep(TWorld& world, const TTown& town, const char* number, QList<int> diagnostics = {}, bool ok = true)
{
    const TOpeningStep step{QString::fromLatin1(number), std::move(diagnostics), ok};
    qCDebug(lcDirectory).noquote() << town.Name << "opening step" << step.Number << (ok ? "done" : "failed");
    if (world.OnOpeningStep)
        world.OnOpeningStep(town, step);
}

// What the splash shows of the city's Town row; a column that is missing
// throws platform::DbError.
void ReadSplashTexts(const platform::DbDataset& t, TSplashTexts& texts)
{
    texts.PhoneS = t.field(QStringLiteral("PhoneS")).asText();
    texts.PhoneM = t.field(QStringLiteral("PhoneM")).asText();
    texts.WWW = t.field(QStringLiteral("WWW")).asText();
    texts.Email = t.field(QStringLiteral("email")).asText();
}

// The Town row of the city info.db is connected to, without its map blob.
void OpenTownRow(TDataModule1& dm)
{
    dm.TblOptions.open(TownRowStatement(dm.ADOConnection1));
}

// The Town row the city opens with. A file without it (an empty file, one
// without the Town table or its row) is damaged: `failure` says so as it says
// any other failure of the file.
bool OpenCityRow(TDataModule1& dm, QString& failure)
{
    try {
        if (!dm.ADOConnection1.tableExists(QStringLiteral("Town")))
            throw platform::DbError(SQLITE_CORRUPT, QStringLiteral("info.db holds no Town table"));
        OpenTownRow(dm);
        if (dm.TblOptions.isEmpty())
            throw platform::DbError(SQLITE_CORRUPT, QStringLiteral("the Town table of info.db holds no row"));
        return true;
    } catch (const platform::DbError& e) {
        dm.NoteInfoFailure(e);
        failure = DatabaseFailureText(e, QStringLiteral("info.db"));
        return false;
    }
}

// The city's user.db connected, once its check of this opening found it
// whole. A damaged one is told, above the splash, with the offer to put its
// last whole copy in its place (or, with no copy, a new file), the damaged
// file set aside; declined, nothing is read from it or written into it.
void OpenUserData(TTown& town, TDataModule1& dm)
{
    if (dm.ConnectUser(town))
        return;
    const TDbVerdict verdict = dm.UserVerdict();
    if (verdict.Verdict == TDbVerdict::Kind::Stopped || verdict.Whole())
        return;
    const QString lost = QStringLiteral("ваши комментарии, закладки и рубрики города ") + platform::quotedName(town.Name);
    if (verdict.Verdict != TDbVerdict::Kind::Damaged) {
        platform::showMessageInFront(QStringLiteral("Не прочитаны %1: ").arg(lost) +
                                         verdict.Words(QStringLiteral("user.db")),
                                     platform::MessageIcon::Error);
        return;
    }
    const QString copy = UserCopyPath(town.Folder);
    const bool hasCopy = platform::isRegularFile(copy);
    const QString head = QStringLiteral("Файл user.db города ") + platform::quotedName(town.Name) +
                         QStringLiteral(" повреждён: ваши комментарии, закладки и рубрики из него не читаются, и "
                                        "ничего нового в него не записывается.");
    const QString setAside = QStringLiteral("Повреждённый файл останется в папке города под именем user.db.damaged.");
    const bool replace =
        hasCopy ? platform::askInFront(head + QStringLiteral("\n\nВернуть их из копии от %1 — последней, что была "
                                                             "целой? ")
                                                  .arg(QFileInfo(copy).lastModified().toString(
                                                      QStringLiteral("dd.MM.yyyy, HH:mm"))) +
                                           setAside,
                                       QStringLiteral("Вернуть из копии"), QStringLiteral("Не возвращать"))
                : platform::askInFront(head + QStringLiteral(" Целой копии этого файла нет.\n\nЗавести новый файл? ") +
                                           setAside,
                                       QStringLiteral("Завести новый"), QStringLiteral("Не заводить"));
    if (!replace)
        return;
    QString error;
    if (!ReplaceDamagedUserDatabase(town.Folder, hasCopy, &error)) {
        platform::showMessageInFront((hasCopy ? QStringLiteral("Копия не возвращена: ")
                                              : QStringLiteral("Новый файл не заведён: ")) +
                                         error,
                                     platform::MessageIcon::Error);
        return;
    }
    if (!dm.ConnectUser(town) && dm.UserVerdict().Verdict != TDbVerdict::Kind::Stopped)
        platform::showMessageInFront(QStringLiteral("Не прочитаны %1: ").arg(lost) +
                                         dm.UserVerdict().Words(QStringLiteral("user.db")),
                                     platform::MessageIcon::Error);
}

// The data module's info.db moved to the city. A file that does not open is
// told whatever the diagnostics switch says, beside the numbered entry: a
// click on a city that did nothing would tell the user nothing.
bool ConnectCity(TDataModule1& dm, TTown& town, platform::MessageIcon entryIcon)
{
    QString failure;
    if (dm.ConnectInfo(town, &failure))
        return true;
    ShowErrorMessage(3, entryIcon);
    platform::showMessage(QStringLiteral("Не удалось открыть ") + platform::quotedName(town.Name) + QStringLiteral(": ") + failure,
                          platform::MessageIcon::Error);
    return false;
}

} // namespace

void ApplySmoothing(TGeovant& map, const TOptions& o)
{
    switch (o.AntiAliasing) {
    case 0: map.Options.SetAntiAliasing(zybSmoothingModeNone); break;
    case 1: map.Options.SetAntiAliasing(zybSmoothingModeDefault); break;
    case 2: map.Options.SetAntiAliasing(zybSmoothingModeHighSpeed); break;
    case 3: map.Options.SetAntiAliasing(zybSmoothingModeHighQuality); break;
    case 4: map.Options.SetAntiAliasing(zybSmoothingModeAntiAlias); break;
    default: break;
    }
}

int ResultModeToShow(const TTown& town)
{
    return town.Base && town.Base->ResultMode >= 0 ? town.Base->ResultMode : 2;
}

// The current city's icon library replaces the one before; a library that does
// not load is always reported (entry 14), whatever the diagnostics switch says.
static bool LoadPictLib(TDataModule1& dm, const TTown& town)
{
    dm.ZybIcon.Clear();
    return RunStep(14, [&] { dm.ZybIcon.AddLibrary(QDir(town.Folder).filePath(QStringLiteral("pict.lib"))); });
}

TGeovant* CreateTownMap(QWidget* page)
{
    auto* map = new TGeovant(page);
    if (page->layout())
        page->layout()->addWidget(map);
    map->SetIndexSize(1000);
    map->SetInstrument(iDragMap);
    map->SelectedObject = true;
    map->SetTimerInterval(10);
    map->SetTypeOperand(0);
    map->SetUseIndex(true);
    if (DataModule1)
        map->SetZybMapIcon(&DataModule1->ZybIcon);
    TZybMapOptions& o = map->Options;
    o.SetAlphaBlending(255);
    o.SetBorderLeft(0);
    o.SetBorderRight(0);
    o.SetBorderTop(0);
    o.SetBorderBottom(0);
    o.SetBorderSelectedObject(false);
    o.SetCancelAction(zybRightButton);
    o.SetDelayScroll(10);
    o.SetFontSystem(QStringLiteral("Arial Cyr"));
    o.SetFontSystem1(QStringLiteral("Times New Roman Cyr"));
    o.SetLockScrollOutMap(true);
    o.SetMeasureColor(15764262);
    o.SetMeasureFontSize(12);
    o.SetMeasureHintColor(0xFFFFFF);
    o.SetMinScaleIcon(1.0);
    o.SetMoveCell(false);
    o.SetmpAllMapAfterLoad(false);
    o.SetmpDelete(false);
    o.SetmpEdit(false);
    o.SetmpGrid(false);
    o.SetmpGuideLines(false);
    o.SetmpHint(true);
    o.SetmpLineWidthMin(0.0001f);
    o.SetmpLinzaDouble(false);
    o.SetmpLocked(false);
    o.SetmpNoScroll(false);
    o.SetmpNumberDom(true);
    o.SetmpNumberDomBold(true);
    o.SetmpNumberDomBorder(false);
    o.SetmpNumberDomBorderColor(0xFFFFFF);
    o.SetmpNumberDomFill(false);
    o.SetmpNumberDomSizeFont(8);
    o.SetObjectView(5);
    o.SetRefreshLink(false);
    o.SetShowMeasure(true);
    o.SetShowPointsObject(false);
    o.SetShowRegion(true);
    o.SetSizeRect(4);
    o.SetStepLinza(50);
    o.SetStepScroll(50);
    o.SetSystemPopUpMenu(true);
    o.SetTexture(false);
    o.SetUndoLevels(20);
    o.SetView3DAngle(0);
    o.SetWidthRectLinza(3);
    o.SetZoneScroll(30);
    o.SetZoneFindLine(3);
    map->show();
    return map;
}

TTown* TWorld::TownOfPage(const QWidget* page) const
{
    if (!page)
        return nullptr;
    for (const auto& town : Towns)
        if (town->TabSheet == page)
            return town.get();
    return nullptr;
}

bool TWorld::LoadTown(const QString& name, bool hideCloseButton)
{
    const int index = FindTown(name);
    if (!Window)
        return false;
    if (index < 0) {
        Window->SetTownsEnabled(true);
        return false;
    }
    TDataModule1* dm = DataModule1;
    if (!dm)
        return false;
    TTown& town = *Towns[static_cast<std::size_t>(index)];
    Window->SetTownsEnabled(false);
    Window->SetBannerTimer(false);
    const auto restore = qScopeGuard([this] {
        Window->SetTownsEnabled(true);
        Window->SetBannerTimer(true);
    });
    const QScopedValueRollback busy(FBusy, FBusy + 1);

    if (!ConnectCity(*dm, town, ErrorMessageIcon(3)))
        return false;
    if (QString failure; !OpenCityRow(*dm, failure)) {
        platform::showMessage(QStringLiteral("Не удалось открыть ") + platform::quotedName(town.Name) + QStringLiteral(": ") + failure,
                              platform::MessageIcon::Error);
        return false;
    }

    bool result = true;
    TSplashTexts texts;
    if (!RunStep(4, [&] {
            const platform::DbDataset& t = dm->TblOptions;
            texts.TownName = t.field(QStringLiteral("Name")).asText();
            texts.DataDate =
                TownDataDate(t.field(QStringLiteral("Year")).asInt(), t.field(QStringLiteral("Month")).asInt());
            texts.PhoneCode = t.field(QStringLiteral("PhoneKode")).asText();
        }))
        result = false;
    // Loading over, the splash waits for "Далее" (or, when it could not be
    // made, the window is enabled) on every way out from here.
    const auto loaded = qScopeGuard([this, &town] { Window->SplashLoaded(town); });
    if (!RunStep(5, [&] {
            ReadSplashTexts(dm->TblOptions, texts);
            Window->ShowSplash(town, texts);
        }))
        result = false;

    if (town.Loaded || town.Opened) {
        if (town.TabSheet)
            Window->SetCurrentPage(town.TabSheet);
        // The switch below handles this city itself.
        const QScopedValueRollback idle(FBusy, FBusy - 1);
        SelectTown(town.Name);
        return result && Current == index;
    }
    if (!town.TabSheet) {
        Window->LayoutTabs(Window->PageCount() + 1);
        town.TabSheet = Window->AddPage(LoadingCaption, hideCloseButton);
    } else {
        Window->SetPageCaption(town.TabSheet, LoadingCaption);
    }
    // The splash texts failing make the result false, but the city still
    // opens and becomes current; only a failed opening keeps it from that.
    bool opened = true;
    if (!town.Map)
        opened = RunStep(6, [&] {
            town.Map = CreateTownMap(town.TabSheet);
            Window->BindMapEvents(*town.Map);
        });
    if (town.Map) {
        const QScopedValueRollback opening(Opening, &town);
        if (!RunStep(25, platform::MessageIcon::Error, [&] { town.Open(*dm, *this); }))
            opened = false;
    }
    result = result && opened;
    // The tab may have been closed while the server was asked.
    if (!town.TabSheet)
        return false;
    town.Loaded = true;
    town.Opened = true;
    if (opened)
        Current = index;
    if (Window->CurrentPage() != town.TabSheet)
        Window->SetCurrentPage(town.TabSheet);
    // The list, the mini map and the map tool shown belong to the city of the
    // shown tab, never to the one before: also when only its splash texts failed.
    if (opened) {
        Window->ShowTownResults(ResultModeToShow(town));
        Window->TownMadeCurrent(town);
    }

    ShowTownTitles(*this, town, false);
    Window->SetPageCaption(town.TabSheet, town.Name);
    return result;
}

void TWorld::AddTownTab(const QString& name, bool hideCloseButton)
{
    TTown* town = Town(FindTown(name));
    if (!Window || !town || town->Loaded || town->TabSheet)
        return;
    const QScopedValueRollback busy(FBusy, FBusy + 1);
    Window->LayoutTabs(Window->PageCount() + 1);
    town->TabSheet = Window->AddPage(town->Name, hideCloseButton);
    RunStep(6, [&] {
        town->Map = CreateTownMap(town->TabSheet);
        Window->BindMapEvents(*town->Map);
    });
    town->Opened = false;
}

void TTown::TabShow(TWorld& world)
{
    if (!Loaded && !Opened)
        world.LoadTown(Name, false);
    else if (Loaded && Opened)
        world.SelectTown(Name);
}

void TWorld::TabShow(int tabIndex)
{
    if (FBusy > 0 || !Window)
        return;
    if (TTown* town = TownOfPage(Window->Page(tabIndex)))
        town->TabShow(*this);
}

void TWorld::SelectTown(const QString& name)
{
    if (!Window || !DataModule1)
        return;
    Window->SetBannerTimer(false);
    const auto restart = qScopeGuard([this] { Window->SetBannerTimer(true); });
    const int index = FindTown(name);
    if (index < 0)
        return;
    TTown& town = *Towns[static_cast<std::size_t>(index)];
    if (!town.Opened) {
        // A city that is loaded but not opened would bring us back here.
        if (!town.Loaded)
            LoadTown(name, false);
        return;
    }
    TDataModule1& dm = *DataModule1;
    const QScopedValueRollback busy(FBusy, FBusy + 1);
    if (!ConnectCity(dm, town, platform::MessageIcon::Error))
        return;
    Current = index;
    // info.db put in place of the one the city opened (a module's archive may
    // bring one) is checked before a list is read from it.
    if (const QString infoDb = dm.ADOConnection1.path();
        !town.Keywords || town.Keywords->InfoDb() != infoDb ||
        KeywordIndexVersionOf(infoDb, town.Keywords->Version().DataDate) != town.Keywords->Version())
        OpenKeywordIndex(town, dm, *this);
    RunStep("reading the Town row", [&] { OpenTownRow(dm); });
    // The region base shows its list of cities in place of the tool panel.
    if (town.IsRegion) {
        Window->HideToolPanel();
        Window->ShowTownPanel(town.ShowTownPanel);
    } else {
        Window->ShowTownPanel(false);
        if (!Window->ToolPanelShown())
            Window->OpenSearchPanel();
    }
    LoadPictLib(dm, town);
    // Its results as they were when the city was left; the empty list when it had none.
    Window->ShowTownResults(ResultModeToShow(town));
    Window->TownMadeCurrent(town);
    if (town.Options && town.Map)
        ApplySmoothing(*town.Map, *town.Options);
    ApplyModules(town, *Window);
    if (town.Options)
        Window->PlaceDirectoryPanel(town.Options->SprPosition);
    Window->ShowNextBanner();
    // transp.db as it is now, whole, or the reason why it gives no route.
    if (town.Options && town.Options->Transp && fileInFolder(town.Folder, QStringLiteral("transp.db")))
        ReopenTownTransport(town, dm);
    town.ResetTransport(Window);
    if (town.Options && town.Options->Nedv)
        Window->ReopenNedvBase(town);
    // Comments and bookmarks may have changed in another tab of the same city's
    // file: both are read again, and the bookmark list shows them anew.
    if (fileInFolder(town.Folder, QStringLiteral("user.db")) && dm.ConnectUser(town) && town.Base) {
        LoadCommentedIds(*town.Base, dm.qUJumps);
        RunStep(24, [&] { dm.TblMapBookmark.open(); });
    }
    ShowTownTitles(*this, town, true);
}

void TTown::Open(TDataModule1& dm, TWorld& world)
{
    TGeovant& map = *Map;
    const auto step = [&world, this](const char* number, QList<int> diagnostics = {}, bool ok = true) {
        OpeningStep(world, *this, number, std::move(diagnostics), ok);
    };
    MapReady = false;
    map.BeginUpdate();
    auto resume = qScopeGuard([this] {
        if (Map)
            Map->EndUpdate();
    });
    step("1");
    // The keyboard layout: this desktop has nothing to switch, so the step
    // always goes through.
    step("2", {7});
    // Step 3 is the window's alone: the user-rubric list it would draw itself
    // never shows, and "Скрыть" remembers the panel's height when pressed.

    // Base, search fields, settings and history are made anew each time the city opens.
    Base = std::make_unique<TBase>();
    Find = std::make_unique<TFind>();
    Options = std::make_unique<TOptions>();
    History = std::make_unique<THistory>();
    step("4");
    const bool adsRead = RunStep("reading the advertising panel", [&] { Base->PanelAds = ReadPanelAds(dm.QAdr); });
    world.Window->PanelAdsLoaded(*this);
    Base->LoadWorkTimes(dm.ADOConnection1);
    step("5", {9}, adsRead);

    // LoadTown has just read the row of this city (without its blob); it is
    // read once. A missing column ends the opening at that point; the view
    // is applied once the row is read, which only differs for such a row,
    // whose city stays without its map anyway.
    if (!dm.TblOptions.isOpen() || dm.InfoTown() != this || !dm.TblOptions.hasColumn(QStringLiteral("~rowid")))
        OpenTownRow(dm);
    const TTownMapValues values = ReadTownRow(dm.TblOptions, world.GetSettingsFolder(), *this, *Options);
    // The files are checked, where they must be, while the map loads; the
    // first lists wait for them.
    OpenKeywordIndex(*this, dm, world);
    const bool userDb = StartCityChecks(*this, dm, world);
    step("6");
    step("7", {4}, values.PhoneKodeRead);
    TOptions& o = *Options;
    ApplyView(map, o);
    map.SetMashtab(values.Mashtab);
    step("8");
    // The zoom slider is made once the map is loaded (TownMapReady), with
    // the view that step leaves; meanwhile the splash covers the window.
    map.setAttribute(Qt::WA_OpaquePaintEvent);
    step("9");
    TCityWindow& window = *world.Window;
    const bool modulesShown = ApplyModules(*this, window);
    window.HideToolPanel();
    step("10", {11, 12, 13}, modulesShown);
    window.ShowTownPanel(IsRegion && ShowTownPanel);
    if (!IsRegion)
        window.OpenSearchPanel();
    step("11");

    map.Options.SetMinScale3D(static_cast<float>(o.Min3D));
    map.Options.SetMinScaleAddress(o.MinAdr);
    map.Options.SetMinScaleIcon(o.MinScaleIcon);
    map.Options.SetObjectView(o.ObjectView);
    map.Options.SetView3D(o.View3D);
    o.Tool = 1;
    step("12");
    ApplyLayerSwitching(map, o);
    step("13");
    map.SetBackgroundColor(14548974);
    map.Options.SetmpNumberDomBorderColor(15790320);
    map.Options.SetmpNumberDomBorder(false);
    map.Options.SetView3DAngle(80);
    map.Options.SetShowMeasure(true);
    step("14");

    step("15", {14}, LoadPictLib(dm, *this));
    // The blob goes from the database into one buffer, is unscrambled there
    // and read from there: the map is never copied whole.
    const auto rowid = dm.TblOptions.field(QStringLiteral("~rowid")).toInteger();
    bool mapLoaded = false;
    if (auto blob = rowid ? ReadTownMapBlob(dm.ADOConnection1, *rowid) : std::nullopt)
        mapLoaded =
            LoadMapFromBlob(std::move(*blob), [&map](QByteArrayView s) { return map.LoadFromStream(s, false, 0); });
    else
        ShowErrorMessage(15);
    // The city's scanned plan, when its folder has one, lies under the map.
    map.SetScanMap(nullptr);
    ScanMap = LoadScanMap(platform::findEntryIgnoringCase(Folder, QLatin1String(ScanMapFileName)));
    map.SetScanMap(ScanMap.get());
    step("16", {15, 16}, mapLoaded);

    ApplyView(map, o);
    float cx = 0, cy = 0;
    map.GetViewCenter(cx, cy);
    if (ViewOutsideMap({cx, cy}, map.MapMinX(), map.MapMinY(), map.MapMaxX(), map.MapMaxY())) {
        ReadTownView(dm.TblOptions, o);
        ApplyView(map, o);
    }
    step("17");
    map.SetMashtab(values.Mashtab);
    map.Options.SetUseGDIPlus(true);
    map.SetUseIndex(true);
    map.SetFilter(true);
    // The zoom slider and the house-number font for the scale.
    world.Window->TownMapReady(*this);
    MapReady = true;
    step("18", {20}, RunStep(20, [&] { window.PlaceDirectoryPanel(o.SprPosition); }));

    // Resuming draws the map once; the redraws after it only draw again
    // what has changed since.
    resume.dismiss();
    map.EndUpdate();
    map.Redraw();
    map.update();
    step("19");

    // The user's own data: a missing user.db was made; the lists of info.db
    // come whatever happens to it.
    step("20.1", {}, userDb);
    window.SplashProgress(*this, 101);
    if (userDb)
        OpenUserData(*this, dm);
    if (const QString failure = dm.OpenCityLists(*this); !failure.isEmpty())
        platform::showMessageInFront(
            QStringLiteral("Не прочитаны ваши комментарии, закладки и рубрики города ") + platform::quotedName(Name) + QStringLiteral(": ") + failure,
            platform::MessageIcon::Error);
    step("20.2");
    window.SplashProgress(*this, 102);
    Transport.reset();
    if (o.Transp && fileInFolder(Folder, QStringLiteral("transp.db")))
        OpenTownTransport(*this, dm, [&](int position) { window.SplashProgress(*this, position); });
    ResetTransport(&window);
    step("20.3");
    window.SplashProgress(*this, 105);
    step("20.4");
    map.Redraw();
    map.update();
    const bool bannersRead = RunStep("reading the banners", [&] {
        Base->Banners = ReadBanners(dm.QAdr);
        if (!Base->Banners.empty())
            Base->BannerCount = static_cast<int>(Base->Banners.size());
    });
    Base->BannerIndex = -1;
    window.BannersLoaded(*this);

    // The autoload rubric is the city's first list; LoadTown shows it in its
    // mode once the city is current. One that did not open is told, not shown
    // as an empty rubric: above the splash, which stays on top, and deaf for a
    // moment to the keys meant for the splash.
    const TSearchRun autoLoad = ShowAutoLoad(dm, *this);
    if (autoLoad.Outcome == TSearchOutcome::Failed)
        platform::showMessageInFront(autoLoad.Error, platform::MessageIcon::Error);
    else
        // Read now, while the splash waits, rather than by the first search.
        PrepareSearch(dm);
    if (Base)
        Base->ResultMode = autoLoad.Outcome == TSearchOutcome::Found ? 1
            : autoLoad.Outcome == TSearchOutcome::Failed            ? AutoLoadFailedMode
                                                                    : 2;
    step("21", {}, bannersRead && autoLoad.Outcome != TSearchOutcome::Failed);

    // Last: the request runs the event loop, so the city may close meanwhile.
    // The values are copied: closing the tab meanwhile frees the settings.
    const QString key = o.Town;
    const QString userId = world.UserId;
    TServerRequests requests;
    if (CheckDataVersion(requests, GetServerUrl(ProgramName), key, userId, Year, Month, world.LastUpdate))
        window.NewerDataOnServer();
    step("22");
}

bool StartCityChecks(TTown& town, TDataModule1& dm, const TWorld& world)
{
    dm.Checks.SetRecordFile(world.DatabaseCheckRecord());
    if (town.Options) {
        const TOptions& o = *town.Options;
        const std::pair<bool, const char*> shipped[] = {
            {o.Transp, "transp.db"}, {o.Nedv, "ndv.db"}, {o.Afisha || o.TVShow, "afisha.db"}};
        for (const auto& [used, name] : shipped)
            if (const QString file = platform::findEntryIgnoringCase(town.Folder, QLatin1String(name));
                used && !file.isEmpty() && platform::isRegularFile(file))
                dm.Checks.Start(file);
    }
    if (!EnsureUserDatabase(town.Folder))
        return false;
    TDbCheckRequest user;
    user.Always = true;
    user.Record = false;
    user.CopyTo = UserCopyPath(town.Folder);
    dm.Checks.Start(QDir(town.Folder).filePath(QStringLiteral("user.db")), user);
    return true;
}

void OpenKeywordIndex(TTown& town, TDataModule1& dm, const TWorld& world)
{
    town.Keywords.reset();
    if (!town.Options || dm.InfoTown() != &town || !dm.ADOConnection1.isOpen())
        return;
    const QString infoDb = dm.ADOConnection1.path();
    const auto version = KeywordIndexVersionOf(infoDb, town.Options->DataDate);
    if (!version) {
        // Its header read a moment ago, when it opened: a file that cannot be
        // checked gives no list.
        dm.NoteInfoFailure(
            platform::DbError(SQLITE_CORRUPT, QStringLiteral("the header of %1 cannot be read").arg(infoDb)));
        return;
    }
    const QString folder = world.KeywordIndexFolder();
    town.Keywords = std::make_unique<TKeywordIndex>(
        infoDb, folder.isEmpty() ? QString() : KeywordIndexFileName(folder, town.Folder), *version);
    town.Keywords->Start();
}

void TTown::WriteOptionsFile(const QString& settingsFolder) const
{
    if (settingsFolder.isEmpty() || !Options || !Map)
        return;
    const QString file = TownOptionsFile(settingsFolder, Options->Town);
    const bool existed = !file.isEmpty() && QFileInfo::exists(file);
    if (WriteTownOptionsFile(file, *Options, {Map->XWind(), Map->YWind(), Map->Scale()}))
        return;
    const QString text = (existed ? QStringLiteral("Ошибка при сохранении настроек города: ")
                                  : QStringLiteral("Ошибка при создании файла настроек города: ")) +
                         Name;
    qCWarning(lcDirectory).noquote() << text << "--" << (file.isEmpty() ? Options->Town : file);
    if (ShowDiagnostics)
        platform::showMessage(text);
}

void TWorld::CloseTownTab(int tabIndex)
{
    if (!Window)
        return;
    TTown* town = TownOfPage(Window->Page(tabIndex));
    if (!town)
        return;
    // The city's view and choices outlive its tab.
    if (town->Loaded)
        town->WriteOptionsFile(GetSettingsFolder());
    town->Loaded = false;
    town->Opened = false;
    if (town->Map) {
        town->Map->Clear();
        delete town->Map.data();
    }
    town->ScanMap.reset();
    town->Keywords.reset();
    if (DataModule1)
        DataModule1->Disconnect(*town);
    town->History.reset();
    town->Transport.reset();
    town->Find.reset();
    town->Base.reset();
    town->Options.reset();
    town->TabSheet = nullptr;
    if (Current == town->Id)
        Current = -1;
    // The city of the tab that stays shown becomes current.
    for (int i = 0; i < Window->PageCount(); ++i)
        if (i != tabIndex)
            if (TTown* other = TownOfPage(Window->Page(i)); other && other->Loaded && Current < 0)
                Current = other->Id;
}

QString TWorld::KeywordIndexFolder() const
{
    if (CacheFolder.isEmpty())
        return {};
    return QDir(CacheFolder).filePath(EditionFolderName(ProgramName) + QStringLiteral("/keywords"));
}

QString TWorld::DatabaseCheckRecord() const
{
    if (CacheFolder.isEmpty())
        return {};
    return QDir(CacheFolder).filePath(EditionFolderName(ProgramName) + QStringLiteral("/checked-databases"));
}

QString TWorld::GetSettingsFolder() const
{
    if (AppDataFolder.isEmpty())
        return {};
    const QString folder = QDir(AppDataFolder).filePath(EditionFolderName(ProgramName));
    if (!QDir().mkpath(folder))
        return {};
    return folder + QLatin1Char('/');
}

bool TWorld::SaveOptions(const QString& fileName) const
{
    platform::xml::Document doc;
    doc.version = QStringLiteral("1.0");
    doc.encoding = QStringLiteral("utf-8");
    doc.root = platform::xml::Element(QStringLiteral("Options"));
    QByteArray id = platform::toCp1251(UserId);
    ScrambleText(id, ScrambleKey(), false);
    doc.root.addChild(QStringLiteral("User")).addChild(QStringLiteral("UserId"), platform::fromCp1251(id));
    auto& programm = doc.root.addChild(QStringLiteral("Programm"));
    programm.addChild(QStringLiteral("SkinName"), SkinName);
    programm.addChild(QStringLiteral("SaveLastLoad"), platform::boolText(SaveLastLoad));
    if (MiniMapPlace) {
        auto& miniMap = programm.addChild(QStringLiteral("MiniMap"));
        miniMap.setAttribute(QStringLiteral("Left"), QString::number(MiniMapPlace->x()));
        miniMap.setAttribute(QStringLiteral("Top"), QString::number(MiniMapPlace->y()));
    }
    auto& tabs = doc.root.addChild(QStringLiteral("TownTabs"));
    if (Window)
        for (int i = 0; i < Window->PageCount(); ++i) {
            const QString caption = Window->PageCaption(i);
            const int town = FindTown(caption);
            if (town < 0)
                continue;
            tabs.addChild(QStringLiteral("tab"), caption)
                .setAttribute(QStringLiteral("Active"), platform::boolText(town == Current));
        }
    if (doc.save(fileName))
        return true;
    qCWarning(lcDirectory) << "Options.xml cannot be written:" << fileName;
    if (ShowDiagnostics)
        platform::showMessage(QStringLiteral("Ошибка при сохранении настроек программы в: ") + fileName);
    return false;
}

void TWorld::SaveSettings()
{
    const QString folder = GetSettingsFolder();
    if (!folder.isEmpty())
        SaveOptions(folder + QStringLiteral("Options.xml"));
    for (const auto& town : Towns) {
        if (!town->Loaded)
            continue;
        town->WriteOptionsFile(folder);
        town->Loaded = false;
        if (town->Base)
            for (const QString& temp : town->Base->TempFiles)
                QFile::remove(temp);
    }
    MapReady = false;
}

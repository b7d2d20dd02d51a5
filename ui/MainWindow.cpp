#include "ui/MainWindow.h"

#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "directory/World.h"
#include "platform/RichView.h"
#include "platform/Termination.h"
#include "ui/RVStyle1.h"
#include "ui/widgets/Placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include <malloc.h>

#include <cstdlib>

namespace {

// Hints stay up this long (the window's hint manager).
constexpr int kHintShowMs = 3000;
constexpr int kPanelMargin = 4;
constexpr int kTabBarHeight = 22;

// The form's fonts are Windows ones; each is drawn with a family this system has.
void substituteFormFonts()
{
    const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
}

// The edition that calls its map a plan.
bool planEdition()
{
    return ProgramName.compare(QStringLiteral("КвилоБУР"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TForm1::BindWorld()
{
    TWorld& world = world_;
    world.Window = this;
    Hooks.LoadTown = [&world](const QString& name, bool hide) { return world.LoadTown(name, hide); };
    Hooks.TabShow = [&world](int index) { world.TabShow(index); };
    Hooks.CloseTownTab = [this, &world](int index) {
        Balloon->HideBalloon();
        const TTown* town = world.TownOfPage(Page(index));
        const bool shown = town && town == world.CurrentTown();
        world.CloseTownTab(index);
        if (!town)
            return;
        MapMarks->ForgetTown(*town);
        // The city of the next tab shown draws its own list.
        if (shown)
            Cards->Clear();
        // The heap keeps what the city freed for itself; it goes back to the system.
        malloc_trim(0);
    };
    Hooks.SaveSettings = [&world] { world.SaveSettings(); };
    Hooks.ToolTab = [&world] {
        const TTown* town = world.CurrentTown();
        return town && town->Options ? town->Options->ToolTab : -1;
    };
    // What the data module of these cities shows in the window.
    if (DataModule1 && &DataModule1->World == &world)
        BindDataModule(*DataModule1);
}

void TForm1::BindSkinManager(TSkinManager& skins)
{
    OptionsForm->Skins = &skins;
    OptionsForm->GenerateSkinsList();
}

void TForm1::BindDataModule(TDataModule1& dm)
{
    dataModule_ = &dm;
    TDataModuleEvents& ev = dm.Events;
    Search->BindProgress(ev);
    ev.RemoveResultMarks = [this](TTown& town) { MapMarks->RemoveResultMarks(town); };
    ev.OpenArticle = [this](TTown& town, TMain& main) {
        if (Cards->CardLinks.ShowArticle)
            Cards->CardLinks.ShowArticle(town, main);
    };
    // The shared list boxes show the lists of the city the window works for.
    ev.TopicsLoaded = [this](TTown& town) {
        if (&town == world_.WindowTown())
            Rubrics->ShowTopics(town);
    };
    ev.BookmarksLoaded = [this](TTown& town) {
        if (&town == world_.WindowTown() && town.Base)
            MapBookmarks->ShowBookmarks(*town.Base);
    };
}

TForm1::TForm1(TWorld& world, QWidget* parent) : QMainWindow(parent), RVStyle1(MakeRVStyle1()), world_(world)
{
    setObjectName(QStringLiteral("Form1"));
    substituteFormFonts();
    setWindowTitle(ProgramName);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    setFont(f);
    setMinimumSize(800, 600);
    resize(792, 566);
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
        setPalette(p);
    }
    // Each feature puts its controls in their places; the order is the
    // window's focus order.
    Towns = std::make_unique<TTownTabs>(*this, world_);
    Directory = std::make_unique<TDirectoryPanel>(*this, world_);
    Cards = std::make_unique<TResultCardsView>(*this, world_);
    RealEstate = std::make_unique<TRealEstateView>(*this, world_);
    Transport = std::make_unique<TTransportView>(*this, world_);
    Directory->AddPanelButtons();
    Tools = std::make_unique<TToolPanel>(*this, world_);
    Search = std::make_unique<TSearchPanel>(*this, world_);
    Rubrics = std::make_unique<TRubricsTab>(*this, world_, *Tools->sTabSheet1);
    Transport->AddToolTabs(*Tools->TabTransp, *Tools->TabTransp1);
    MapBookmarks = std::make_unique<TBookmarksTab>(*Tools->Bookmarks, world_);
    RealEstate->AddToolTab(*Tools->sTabSheet3);
    Search->AddDropDowns();
    MapTools = std::make_unique<TMapToolBar>(*this, world_);
    Banners = std::make_unique<TBanners>(*this, world_, *Directory);
    TownList = std::make_unique<TTownListPanel>(*this, world_);
    MapView = std::make_unique<TMapViewController>(*this, world_);
    MapEvents = std::make_unique<TMapEventHandlers>(*this, world_);
    Splash = std::make_unique<TCitySplash>(*this, world_);
    Print = std::make_unique<TfPrint>(*this, world_);
    Events = std::make_unique<TEventsGuide>(*this, world_, *Directory);
    Balloon = std::make_unique<TObjectInfoBalloon>(*this);
    MapMarks = std::make_unique<TMapMarks>(*this, world_);
    OptionsForm = std::make_unique<TfOptions>(*this, world_);
    FindForm = std::make_unique<TfFindForm>(*this, world_);
    Discounts = std::make_unique<TfDiscont>(*this, world_, RVStyle1);
    Comments = std::make_unique<TCardComments>(*this, world_, *Cards);
    Articles = std::make_unique<TArticles>(*this, world_);
    MapMarks->ShowNedvByIds = [this](const QString& ids) { RealEstate->ShowNedvByIds(ids); };
    // Every result view's links and clicks go to the cards.
    for (platform::RichView* view : {Cards->rvFull, RealEstate->rvNedvView, Transport->rvTransp})
        Cards->BindView(*view);

    // The panels float over the maps; the movable tool panel over the others.
    for (QWidget* w : {MapTools->ToolPanel, Directory->sBannerPanel, Banners->sRecBtnPanel, Tools->sToolPanel,
                       TownList->sTownPanel})
        w->raise();
    for (QWidget* w : {static_cast<QWidget*>(Search->sLTopicBox), static_cast<QWidget*>(Search->sLStreetBox),
                       static_cast<QWidget*>(Search->sLNumberBox)})
        w->raise();
    // One filter for the whole window: the drag bar, the tab bar's mouse position
    // and the hints.
    qApp->installEventFilter(this);
    // Enabled once the first city has loaded.
    setEnabled(false);
    FormCreate();
    ArrangePanels();
}

void TForm1::ShowOnScreen()
{
    const QScreen* s = screen();
    if (!s) {
        showMaximized();
        return;
    }
    // Restored, the window keeps a fifth of the screen around it.
    const QRect available = s->availableGeometry();
    const QSize size = (available.size() * 4 / 5).expandedTo(minimumSize());
    PlaceMaximized(*this, RestoredGeometry(available, size, available.center()));
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    if (dataModule_)
        dataModule_->Events = {};
}

void TForm1::FormCreate()
{
    Search->SetHints();
    Transport->SetHints();
    if (planEdition()) {
        MapTools->UsePlanCaptions();
        Tools->UsePlanCaptions();
    }
    Towns->FillTownMenu();
    LayoutTabs(PageCount());
}

void TForm1::ViewMapObj(std::span<const int> ids, TGeovant& map, const QRect& room)
{
    MapView->ViewMapObj(ids, map, room);
}

void TForm1::StartBlink(std::span<const int> ids, TGeovant& map)
{
    MapView->StartBlink(ids, map);
}

void TForm1::ShowResults(int mode)
{
    Cards->ShowResults(mode);
}

QRect TForm1::MapArea() const
{
    const QRect area = Towns->spcTowns->geometry();
    return area.adjusted(kPanelMargin, kTabBarHeight + kPanelMargin, -kPanelMargin, -kPanelMargin);
}

void TForm1::ArrangePanels()
{
    const TTown* town = world_.CurrentTown();
    const int position = town && town->Options ? town->Options->SprPosition : -1;
    OptionsForm->changeSprPosition(position == 0 || position == 1 ? position : OptionsForm->LastPosition);
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    LayoutTabs(PageCount());
    ArrangePanels();
}

void TForm1::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    // The mini map and the measurement window keep their places in the window.
    MapTools->ArrangeToolWindows();
}

int TForm1::RunMessageLoop()
{
    int rc = EXIT_SUCCESS;
    // SIGTERM while the first city opened (a message box was up): no loop.
    if (!platform::termRequested()) {
        // The program ends with this window (closeEvent). Qt's own end, once no
        // window is left, is only a request: a window that refuses to close (the
        // discounts window hides instead) while another is up, a window shown or
        // a wait begun before the request is handled put it off for good.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Closed before the loop began (while the first city opened): what is
        // due runs, then the loop ends.
        if (!isVisible())
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(EXIT_SUCCESS); }, Qt::QueuedConnection);
        rc = QCoreApplication::exec();
    }
    // Ended by SIGTERM (the updater's install, the end of the session): closed
    // as the user would close it, so that the same settings are written.
    if (platform::termRequested())
        close();
    return rc;
}

void TForm1::closeEvent(QCloseEvent* e)
{
    MapTools->KeepMovedMiniMap();
    if (Hooks.SaveSettings)
        Hooks.SaveSettings();
    QMainWindow::closeEvent(e);
    // Also from inside a wait that runs when the window closes: a request to
    // the server while a city opens, the map scrolling under a held button.
    platform::endEventLoops();
}

namespace {

// The input a disabled widget turns away.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    // Qt hands the input of a disabled widget to the event filters before the
    // widget turns it away, so the clicks that filters take (the banner's, the
    // panel pictures', the map scale's, the drag bar's) would act while the
    // window waits (a splash is up, the first city is loading). No filter of
    // this window's widgets sees such input: this one comes before theirs.
    if (isInput(e->type()))
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this && !w->isEnabled())
            return true;
    Search->ListEvent(watched, e);
    Towns->TabBarEvent(watched, e);
    Tools->DragBarEvent(watched, e);
    // Hints of this window's controls go away after a while.
    if (e->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && !w->toolTip().isEmpty() && !qobject_cast<platform::RichView*>(w->parentWidget())) {
            auto* he = static_cast<QHelpEvent*>(e);
            QToolTip::showText(he->globalPos(), w->toolTip(), w, w->rect(), kHintShowMs);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- what the city model asks of the window ----

int TForm1::PageCount() const
{
    return Towns->PageCount();
}

int TForm1::PageIndex(const QWidget* page) const
{
    return Towns->PageIndex(page);
}

QWidget* TForm1::Page(int index) const
{
    return Towns->TownPage(index);
}

QString TForm1::PageCaption(int index) const
{
    return Towns->PageCaption(index);
}

QWidget* TForm1::AddPage(const QString& caption, bool hideCloseButton)
{
    return Towns->TownPage(Towns->AddTownPage(caption, hideCloseButton));
}

void TForm1::SetPageCaption(QWidget* page, const QString& caption)
{
    Towns->SetPageCaption(page, caption);
}

QWidget* TForm1::CurrentPage() const
{
    return Towns->CurrentPage();
}

void TForm1::SetCurrentPage(QWidget* page)
{
    Towns->SetCurrentPage(page);
}

void TForm1::LayoutTabs(int tabCount)
{
    Towns->LayoutTabs(tabCount);
}

void TForm1::SetTownsEnabled(bool enabled)
{
    Towns->spcTowns->setEnabled(enabled);
    // The window starts disabled; once the first city is through (opened or
    // failed), the user can reach the city menu, unless a splash still waits
    // for "Далее".
    if (enabled && !Splash->AnyShown())
        setEnabled(true);
}

void TForm1::SetBannerTimer(bool running)
{
    Banners->SetBannerTimer(running);
}

void TForm1::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TForm1::ShowTownPanel(bool show)
{
    TownList->ShowTownPanel(show);
}

void TForm1::BindMapEvents(TGeovant& map)
{
    MapEvents->BindMapEvents(map);
}

void TForm1::TownMadeCurrent(TTown& town)
{
    // The balloon belongs to the map it was shown over.
    Balloon->HideBalloon();
    MapTools->TownMadeCurrent(town);
    Rubrics->ShowTopics(town);
    if (town.Base)
        MapBookmarks->ShowBookmarks(*town.Base);
    // The panel shows this city's pictures.
    Banners->ShowPanelAds(town);
}

void TForm1::ShowTownResults(int mode)
{
    Cards->ShowResults(mode);
}

void TForm1::ReopenNedvBase(TTown& town)
{
    RealEstate->ReopenNedvBase(town);
}

void TForm1::ShowModuleTabs(const TCityModules& modules)
{
    Directory->ShowModuleTabs(modules);
    Tools->ShowModuleTabs(modules);
}

void TForm1::ShowModuleMenu(const TCityModules& modules)
{
    Directory->ShowModuleMenu(modules);
    Tools->ShowModuleButtons(modules);
    Directory->ArrangeSideButtons();
    MapTools->sB3d->setChecked(modules.View3D);
}

void TForm1::SetZoomButtons(bool zoomIn, bool zoomOut)
{
    MapTools->SetZoomButtons(zoomIn, zoomOut);
}

void TForm1::PlaceDirectoryPanel(int sprPosition)
{
    OptionsForm->changeSprPosition(sprPosition);
}

void TForm1::HideToolPanel()
{
    Tools->HideToolPanel();
}

void TForm1::OpenSearchPanel()
{
    Tools->OpenSearchPanel();
}

bool TForm1::ToolPanelShown() const
{
    return Tools->ToolPanelShown();
}

void TForm1::ResetTransportPage(TTown& town)
{
    Transport->ResetTransportPage(town);
}

void TForm1::ShowTownChooser()
{
    SetTownsEnabled(true);
    // Once the window is up and drawn, the city menu drops from "Открыть"
    // without a loop of its own: the start-up goes on meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !Towns->AddTab->isEnabled())
            return;
        Towns->TownMenu->popup(Towns->AddTab->mapToGlobal(QPoint(0, Towns->AddTab->height())));
    });
}

void TForm1::ShowSplash(TTown& town, const TSplashTexts& texts)
{
    Splash->ShowSplash(town, texts);
}

void TForm1::SplashProgress(TTown& town, int position)
{
    Splash->SplashProgress(town, position);
}

void TForm1::SplashLoaded(TTown& town)
{
    Splash->SplashLoaded(town);
}

void TForm1::NewerDataOnServer()
{
    Splash->StartUpdaterWhenPassed();
}

void TForm1::TownMapReady(TTown& town)
{
    MapView->TownMapReady(town);
}

void TForm1::PanelAdsLoaded(TTown& town)
{
    Banners->ShowPanelAds(town);
}

void TForm1::ShowNextBanner()
{
    Banners->BannerTimerTimer();
}

void TForm1::BannersLoaded(TTown& town)
{
    Banners->BannersLoaded(town);
}

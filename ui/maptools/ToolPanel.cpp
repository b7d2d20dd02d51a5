/*
 * Builds the floating tool panel (a drag bar, a close button and a six-page tab widget) and five
 * checkable side buttons that stand on the directory panel, and keeps the two in step. A side
 * button's handler calls toggleToolTab, which opens the panel on the button's page or hides it
 * when that page already shows. syncSideButtons then presses the button of the shown page, and
 * setToolTab stores the resulting tab number (0 to 4, or -1 for closed) in the window town's
 * options. DragBarEvent records in place_ where the user drops the panel, and KeepInside brings it
 * back there after each layout, kept inside the map area.
 */
#include "ui/maptools/ToolPanel.h"

#include "directory/CityWindow.h"
#include "directory/World.h"
#include "platform/Dialogs.h"
#include "platform/RichView.h"
#include "ui/MainWindow.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/Placement.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace formcontrols;

namespace {

// Height for every page but real estate; toggleToolTab resets the panel to it first, so a panel
// left at the taller real-estate height shrinks back.
constexpr int kToolPanelHeight = 265;
// The real-estate page (sTabSheet3) is the one page opened taller; each place that shows or
// selects sTabSheet3 picks this height.
constexpr int kNedvPanelHeight = 300;
// Space between the panel and a rectangle it moves away from in KeepInside: with avoid.bottom() at
// 39 the panel's top goes to 44.
constexpr int kGap = 4;

} // namespace

// Signals are connected only at the end, after the start page is set, so building the panel runs
// no handler and writes no city option.
TToolPanel::TToolPanel(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    sToolPanel = panel(&window, "sToolPanel");
    auto* lay = new QVBoxLayout(sToolPanel);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);

    // Painted in the highlight colours; the bar handles no mouse input itself, since its presses
    // and moves arrive through DragBarEvent.
    sDragBar1 = new QFrame(sToolPanel);
    sDragBar1->setObjectName(QStringLiteral("sDragBar1"));
    sDragBar1->setFixedHeight(18);
    sDragBar1->setCursor(Qt::SizeAllCursor);
    sDragBar1->setAutoFillBackground(true);
    {
        QPalette p = sDragBar1->palette();
        p.setColor(QPalette::Window, window.palette().color(QPalette::Highlight));
        p.setColor(QPalette::WindowText, window.palette().color(QPalette::HighlightedText));
        sDragBar1->setPalette(p);
    }
    auto* bar = new QHBoxLayout(sDragBar1);
    bar->setContentsMargins(4, 0, 0, 0);
    bar->addStretch();
    sSpeedButton28 = toolButton(sDragBar1, "sSpeedButton28", QStringLiteral("×"), QStringLiteral("Закрыть"));
    sSpeedButton28->setFixedSize(16, 16);
    bar->addWidget(sSpeedButton28);
    lay->addWidget(sDragBar1);

    sPageControl1 = new QTabWidget(sToolPanel);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    // All six captions stay in sight, shortened where the panel is narrow.
    sPageControl1->setUsesScrollButtons(false);
    sPageControl1->setElideMode(Qt::ElideNone);
    sPageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 3px; }"));
    QFont tabFont = sPageControl1->tabBar()->font();
    tabFont.setPointSize(7);
    sPageControl1->tabBar()->setFont(tabFont);
    lay->addWidget(sPageControl1);
    sTabSheet1 = page(sPageControl1, "sTabSheet1", QStringLiteral("Рубрики"));
    sTabSheet2 = page(sPageControl1, "sTabSheet2", QStringLiteral("Поиск"));
    TabTransp = page(sPageControl1, "TabTransp", QStringLiteral("Транспорт"));
    Bookmarks = page(sPageControl1, "Bookmarks", QStringLiteral("Закладки на карте"));
    sTabSheet3 = page(sPageControl1, "sTabSheet3", QStringLiteral("Недвижимость"));
    TabTransp1 = page(sPageControl1, "TabTransp1", QStringLiteral("Транспорт"));
    // The map-stops transport page is shown only for a city without a transport base.
    sPageControl1->setTabVisible(sPageControl1->indexOf(TabTransp1), false);
    // The opening page is search; currentChanged is not connected yet, so this selection calls
    // nothing.
    sPageControl1->setCurrentWidget(sTabSheet2);

    // 372 is the width kept from here on: every later resize passes the current width and changes
    // only the height.
    sToolPanel->resize(372, kToolPanelHeight);

    // The side buttons stand on the directory panel; one of the five may be
    // down, or none.
    QWidget* directory = window.Directory->sBannerPanel;
    ToolButton = toolButton(directory, "ToolButton", QStringLiteral("Поиск"), QStringLiteral("<b>Поиск</b>"), true);
    TopicButton = toolButton(directory, "TopicButton", QStringLiteral("Рубрики"), QStringLiteral("<b>Рубрики</b>"), true);
    TranspButton = toolButton(directory, "TranspButton", QStringLiteral("Транспорт"),
                              QStringLiteral("Транспортная схема"), true);
    BookmarkBtn = toolButton(directory, "BookmarkBtn", QStringLiteral("Закладки"),
                             QStringLiteral("<b>Закладки на карте</b><br/>Если вам необходимо часто обращаться<br/> к "
                                            "определенному месту карты, <br/>Вы можете создать \"Закладку\"<br/>для "
                                            "быстрого возврата к нему."),
                             true);
    NedvBtn = toolButton(directory, "NedvBtn", QStringLiteral("Недвижимость"), QStringLiteral("<b>Недвижимость</b>"),
                         true);
    // Not exclusive because an exclusive group keeps one button checked, while syncSideButtons
    // must be able to leave all five up when the panel is closed.
    auto* group = new QButtonGroup(directory);
    group->setExclusive(false);
    // In the order they stand with the directory on the right.
    for (QToolButton* b : {ToolButton, TopicButton, BookmarkBtn, TranspButton, NedvBtn}) {
        window.Directory->AddSideButton(b);
        group->addButton(b);
    }

    connect(ToolButton, &QToolButton::clicked, this, &TToolPanel::ToolButtonClick);
    connect(TopicButton, &QToolButton::clicked, this, &TToolPanel::TopicButtonClick);
    connect(BookmarkBtn, &QToolButton::clicked, this, &TToolPanel::BookmarkBtnClick);
    connect(TranspButton, &QToolButton::clicked, this, &TToolPanel::TranspButtonClick);
    connect(NedvBtn, &QToolButton::clicked, this, &TToolPanel::NedvBtnClick);
    connect(sPageControl1, &QTabWidget::currentChanged, this, &TToolPanel::sPageControl1Change);
    connect(sSpeedButton28, &QToolButton::clicked, this, &TToolPanel::sSpeedButton28Click);
}

// Both transport pages map to the one transport button; any other page, or null, gives null, which
// syncSideButtons reads as no button down.
QToolButton* TToolPanel::sideButtonOf(const QWidget* page) const
{
    if (page == sTabSheet1)
        return TopicButton;
    if (page == sTabSheet2)
        return ToolButton;
    if (page == TabTransp || page == TabTransp1)
        return TranspButton;
    if (page == Bookmarks)
        return BookmarkBtn;
    if (page == sTabSheet3)
        return NedvBtn;
    return nullptr;
}

// Needed after every handler because a checkable button has already flipped its own state by the
// time its clicked handler runs.
void TToolPanel::syncSideButtons()
{
    // The button of the tab shown is down, every other one up; none while the
    // panel is closed.
    QToolButton* down = sToolPanel->isHidden() ? nullptr : sideButtonOf(sPageControl1->currentWidget());
    for (QToolButton* b : {ToolButton, TopicButton, TranspButton, BookmarkBtn, NedvBtn})
        b->setChecked(b == down);
}

// Writes to WindowTown, while the click handlers read CurrentTown; with no town or no options the
// value is dropped without notice.
void TToolPanel::setToolTab(int tab)
{
    TTown* town = world_.WindowTown();
    if (town && town->Options)
        town->Options->ToolTab = tab;
}

bool TToolPanel::toggleToolTab(QWidget* page, int height)
{
    for (QWidget* w : window_.Cards->ListButtons())
        w->show();
    // Reset before the open-or-close test, so even a closed panel keeps the default height for a
    // later showing.
    sToolPanel->resize(sToolPanel->width(), kToolPanelHeight);
    bool shown = true;
    // Closes only when the panel is visible and already on this page: with search shown, a click
    // on the bookmark button switches the page and leaves the panel open.
    if (!sToolPanel->isHidden() && sPageControl1->currentWidget() == page) {
        sToolPanel->hide();
        shown = false;
    } else {
        // The button does what a change of tab would: the change handler
        // answers only the user's own choice of a tab.
        const QSignalBlocker quiet(sPageControl1);
        sPageControl1->setCurrentWidget(page);
        sToolPanel->resize(sToolPanel->width(), height);
        sToolPanel->show();
        sToolPanel->raise();
        // Opened, it stands clear of what must stay in sight.
        window_.ArrangePanels();
    }
    // Runs for both outcomes, so the clicked button ends up down only when its page is the one now
    // shown.
    syncSideButtons();
    sPageControl1->update();
    return shown;
}

void TToolPanel::ToolButtonClick()
{
    const TTown* town = world_.CurrentTown();
    // A region map has no organization search: the check the click just made is undone, a message
    // shows, and no tab is stored.
    if (town && town->IsRegion) {
        syncSideButtons();
        platform::showMessage(QStringLiteral("Поиск организаций не доступен на карте области. Выберите нужный "
                                             "город в меню \"Открыть\"."));
        return;
    }
    // An opened panel stores tab 1 and a closed one -1, so the town remembers that the panel was
    // closed.
    setToolTab(toggleToolTab(sTabSheet2, kToolPanelHeight) ? 1 : -1);
}

void TToolPanel::TopicButtonClick()
{
    window_.Cards->rvFull->show();
    toggleToolTab(sTabSheet1, kToolPanelHeight);
    // The rubric tab is remembered even when the button closed the panel.
    setToolTab(0);
}

void TToolPanel::BookmarkBtnClick()
{
    window_.Cards->rvFull->show();
    setToolTab(toggleToolTab(Bookmarks, kToolPanelHeight) ? 3 : -1);
}

void TToolPanel::TranspButtonClick()
{
    window_.Cards->rvFull->show();
    const TTown* town = world_.CurrentTown();
    // VerTrnsp 1 selects the map-stops page TabTransp1; any other value, or no town or options,
    // selects the transport base page TabTransp.
    const bool mapStops = town && town->Options && town->Options->VerTrnsp == 1;
    // Either transport page shown is the one the button closes.
    QWidget* shown = sToolPanel->isHidden() ? nullptr : sPageControl1->currentWidget();
    // Closing passes the page actually shown, so the other transport page is not opened in its
    // place when the city's transport setting differs from the page on screen.
    if (shown == TabTransp || shown == TabTransp1) {
        toggleToolTab(shown, kToolPanelHeight);
        setToolTab(-1);
        return;
    }
    // Loaded before the toggle, so the stop names are in place when the page comes up.
    if (mapStops)
        loadStopNames();
    toggleToolTab(mapStops ? TabTransp1 : TabTransp, kToolPanelHeight);
    // The toggle always opens here, since the case of a transport page already shown returned
    // above, so tab 2 is stored.
    setToolTab(2);
}

// Checks VerTrnsp again because sPageControl1Change calls this for either transport page and only
// the map-stops version loads stop names.
void TToolPanel::loadStopNames()
{
    const TTown* town = world_.CurrentTown();
    if (town && town->Options && town->Options->VerTrnsp == 1)
        window_.Transport->LoadStopNames();
}

// Both transport pages give 2, so the stored tab does not say which of them was shown; pageOfTab
// decides that again from tab visibility.
int TToolPanel::tabOfPage(const QWidget* page) const
{
    if (page == sTabSheet1)
        return 0;
    if (page == sTabSheet2)
        return 1;
    if (page == TabTransp || page == TabTransp1)
        return 2;
    if (page == Bookmarks)
        return 3;
    if (page == sTabSheet3)
        return 4;
    return -1;
}

QWidget* TToolPanel::pageOfTab(int tab) const
{
    switch (tab) {
    case 0: return sTabSheet1;
    case 1: return sTabSheet2;
    // Tab 2 resolves to TabTransp while its tab is visible, otherwise to TabTransp1, whatever
    // ShowModuleTabs last set.
    case 2: return sPageControl1->isTabVisible(sPageControl1->indexOf(TabTransp)) ? TabTransp : TabTransp1;
    case 3: return Bookmarks;
    case 4: return sTabSheet3;
    default: return nullptr;
    }
}

void TToolPanel::NedvBtnClick()
{
    // Opens at the taller 300-pixel height; tab 4 is stored when open, -1 when the click closed
    // it.
    const bool shown = toggleToolTab(sTabSheet3, kNedvPanelHeight);
    setToolTab(shown ? 4 : -1);
    // Opened each time, so that its districts are checked again.
    if (shown)
        window_.RealEstate->OpenNedvBase();
}

// Index -1, when no page is current, gives a null widget and nothing changes.
void TToolPanel::sPageControl1Change(int index)
{
    QWidget* page = sPageControl1->widget(index);
    if (!page)
        return;
    // Chosen by tab, the page gets the same height a button would give it, 300 for real estate and
    // 265 otherwise, and the panels are laid out again for that height.
    sToolPanel->resize(sToolPanel->width(), page == sTabSheet3 ? kNedvPanelHeight : kToolPanelHeight);
    window_.ArrangePanels();
    syncSideButtons();
    if (page == TabTransp || page == TabTransp1)
        loadStopNames();
    setToolTab(tabOfPage(page));
    // Selecting the real-estate tab opens its base just as its side button does.
    if (page == sTabSheet3 && window_.RealEstate)
        window_.RealEstate->OpenNedvBase();
}

// Only hides the panel; the town's stored tab stays as it was.
void TToolPanel::sSpeedButton28Click()
{
    sToolPanel->hide();
    syncSideButtons();
}

void TToolPanel::HideToolPanel()
{
    if (!sToolPanel->isHidden())
        sSpeedButton28Click();
}

// Opens unconditionally, with no toggle and no region check, and always at the default height on
// the search page.
void TToolPanel::OpenSearchPanel()
{
    sToolPanel->resize(sToolPanel->width(), kToolPanelHeight);
    {
        const QSignalBlocker quiet(sPageControl1);
        sPageControl1->setCurrentWidget(sTabSheet2);
    }
    sToolPanel->show();
    sToolPanel->raise();
    window_.ArrangePanels();
    syncSideButtons();
    setToolTab(1);
}

bool TToolPanel::ToolPanelShown() const
{
    return !sToolPanel->isHidden();
}

// Only ever presses; the other buttons keep their state, and a tab without a page (-1 or above 4)
// presses nothing.
void TToolPanel::pressToolButton(int tab)
{
    if (QToolButton* b = sideButtonOf(pageOfTab(tab)))
        b->setChecked(true);
}

// Unchecks all five directly, the same result syncSideButtons would give with the panel hidden;
// the stored tab is left alone.
void TToolPanel::HideWithPanel()
{
    sToolPanel->hide();
    for (QToolButton* b : {ToolButton, TopicButton, TranspButton, BookmarkBtn, NedvBtn})
        b->setChecked(false);
}

// A panel already visible keeps its page and height; only the button of `tab` is pressed.
void TToolPanel::ShowWithPanel(int tab, bool showPanel)
{
    if (showPanel && sToolPanel->isHidden()) {
        // An unknown tab leaves the current page and height but the panel is still shown.
        if (QWidget* page = pageOfTab(tab)) {
            const QSignalBlocker quiet(sPageControl1);
            sPageControl1->setCurrentWidget(page);
            sToolPanel->resize(sToolPanel->width(), page == sTabSheet3 ? kNedvPanelHeight : kToolPanelHeight);
        }
        sToolPanel->show();
        window_.ArrangePanels();
    }
    pressToolButton(tab);
}

void TToolPanel::ShowModuleTabs(const TCityModules& m)
{
    // TranspVariant 2 shows the transport base page and 1 the map-stops page; any other value
    // hides both.
    sPageControl1->setTabVisible(sPageControl1->indexOf(TabTransp), m.TranspVariant == 2);
    sPageControl1->setTabVisible(sPageControl1->indexOf(TabTransp1), m.TranspVariant == 1);
}

void TToolPanel::ShowModuleButtons(const TCityModules& m)
{
    // Real estate is switched as a whole: its side button and its tab together.
    NedvBtn->setVisible(m.Nedv);
    sPageControl1->setTabVisible(sPageControl1->indexOf(sTabSheet3), m.Nedv);
    TranspButton->setVisible(m.Transp);
}

void TToolPanel::UsePlanCaptions()
{
    sPageControl1->setTabText(sPageControl1->indexOf(Bookmarks), QStringLiteral("Закладки на план-схеме"));
    BookmarkBtn->setToolTip(QStringLiteral(
        "<b>Закладки на план-схеме</b><br/>Если вам необходимо часто обращаться<br/> к определенному месту "
        "план-схемы, <br/>Вы можете создать \"Закладку\"<br/>для быстрого возврата к нему."));
}

void TToolPanel::DragBarEvent(QObject* watched, QEvent* e)
{
    if (watched != sDragBar1)
        return;
    if (e->type() == QEvent::MouseButtonPress) {
        // The grab point is kept in the drag bar's coordinates, so the panel keeps its offset
        // under the cursor for the rest of the drag.
        dragGrab_ = static_cast<QMouseEvent*>(e)->position().toPoint();
        window_.Search->sLTopicBox->hide();
    } else if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
        // Pressed at (30,8) and now at (130,8), the panel's new top-left is its position plus
        // (100,0), mapped into the window and then clamped into the map area.
        const QPoint p = sToolPanel->mapToParent(static_cast<QMouseEvent*>(e)->position().toPoint() - dragGrab_);
        // The clamped place is stored, so KeepInside can return the panel to the user's spot after
        // the window is resized.
        place_ = InsideOf(window_.MapArea(), QRect(p, sToolPanel->size())).topLeft();
        sToolPanel->move(*place_);
    }
}

void TToolPanel::KeepInside(const QRect& mapArea, const QRect& avoid, const QRect& directory, QPoint firstPlace,
                            const QRect& keepClear)
{
    // The directory panel changed sides: the panel starts again beside it.
    if (!place_ || QRect(*place_, sToolPanel->size()).intersects(directory))
        place_ = firstPlace;
    // Clamps into the map area; overlapping `avoid`, it drops kGap below it and is clamped again,
    // which in a short map area can push it back over `avoid`.
    const auto placed = [&](QPoint at) {
        QRect r = InsideOf(mapArea, QRect(at, sToolPanel->size()));
        if (r.intersects(avoid)) {
            r.moveTop(avoid.bottom() + 1 + kGap);
            r = InsideOf(mapArea, r);
        }
        return r;
    };
    QRect r = placed(*place_);
    if (!keepClear.isEmpty() && r.intersects(keepClear)) {
        // The panel steps aside, beside the panel to keep in sight or under
        // it; where no place is clear of it, the one that covers least of it.
        const auto covered = [&](const QRect& c) {
            const QRect over = c.intersected(keepClear);
            // Any overlap with the directory or with `avoid` scores the maximum, so such a try
            // never wins; areas are 64-bit so the product cannot overflow.
            return c.intersects(directory) || c.intersects(avoid) ? std::numeric_limits<qint64>::max()
                                                                  : qint64(over.width()) * over.height();
        };
        // Tries right of, left of and under the region to keep clear, each kGap away: with
        // keepClear.right() at 199 the first try starts at x 204.
        const QPoint tries[] = {{keepClear.right() + 1 + kGap, r.y()},
                                {keepClear.left() - kGap - r.width(), r.y()},
                                {r.x(), keepClear.bottom() + 1 + kGap}};
        for (const QPoint at : tries) {
            const QRect c = placed(at);
            // Strictly less, so on a tie the earlier choice stays and the current place is kept
            // over an equal try.
            if (covered(c) < covered(r))
                r = c;
        }
    }
    // place_ is not updated here, so the panel goes back toward the user's place once the
    // rectangles to avoid no longer push it aside.
    sToolPanel->move(r.topLeft());
}

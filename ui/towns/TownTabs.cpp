/*
 * Runs the main window's central tab control, with one page per open city. Every tab has one
 * width, set by LayoutTabs, and the "Открыть" button sits just right of the last tab and drops
 * down a menu of all cities. Closing a tab calls the window's CloseTownTab hook, lays the tabs out
 * for one fewer tab and only then deletes the page. A menu choice carries a town Id, which is
 * looked up and passed by name to the LoadTown hook; a change of tab calls TabShow and restores
 * the shared search fields.
 */
#include "ui/towns/TownTabs.h"

#include "directory/World.h"
#include "platform/DateUtil.h"
#include "ui/MainWindow.h"
#include "ui/widgets/FormControls.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTabHeight = 20;

// Every city tab has the width the window lays out, not the width of its caption.
class TTownTabBar : public QTabBar {
public:
    explicit TTownTabBar(QWidget* parent) : QTabBar(parent) {}
    // The width every tab is given, set by TTownTabs::LayoutTabs.
    int Width = 150;

    // Returns the caption as the bar draws it, already elided, so callers can compare it with the
    // full text.
    QString shownCaption(int index) const
    {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        return option.text;
    }

protected:
    // Size and minimum size both return the same value, so Qt cannot shrink a tab below Width.
    QSize tabSizeHint(int) const override { return {Width, kTabHeight}; }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    // The caption is shortened for the font it is drawn in: the current tab's
    // is bold, wider than the bar's own font would measure it.
    void initStyleOption(QStyleOptionTab* option, int index) const override
    {
        QTabBar::initStyleOption(option, index);
        QFont f = font();
        f.setBold(index == currentIndex());
        const QRect text = style()->subElementRect(QStyle::SE_TabBarTabText, option, this);
        // Each tab's full text stays in tabText and its tooltip; only the drawn copy is cut to the
        // width of the text rectangle.
        option->text = QFontMetrics(f).elidedText(tabText(index), elideMode(), text.width(), Qt::TextShowMnemonic);
    }
};

class TTownTabWidget : public QTabWidget {
public:
    explicit TTownTabWidget(QWidget* parent) : QTabWidget(parent)
    {
        bar = new TTownTabBar(this);
        setTabBar(bar);
    }
    TTownTabBar* bar;
};

// Assumes the TTownTabWidget that the constructor creates; any other QTabWidget would be cast
// wrongly.
TTownTabBar* townBar(QTabWidget* tabs)
{
    return static_cast<TTownTabWidget*>(tabs)->bar;
}

} // namespace

QString TownMenuCaption(const QString& name, int year, int month)
{
    // A month outside 1..12 (a damaged descriptor) has the empty name.
    return name + QStringLiteral(" (") + platform::monthName(month) + QLatin1Char(' ') + QString::number(year) +
           QLatin1Char(')');
}

TTabLayout LayoutTabsGeometry(int tabControlWidth, int addTabWidth, int currentTabWidth, int tabCount)
{
    TTabLayout out;
    // No tab left (the last one closed): the full width, the button at the start.
    if (tabCount <= 0)
        return out;
    // The space left of the button, minus a 10-pixel lead, is split evenly and truncated: a width
    // of 800, a button of 83 and 6 tabs give trunc(707/6) = 117.
    const int fitted = static_cast<int>(std::trunc(double(tabControlWidth - addTabWidth - 10) / tabCount));
    // The fitted width is used when it is under 150 or when the tabs at their current width would
    // overrun; otherwise the width TTabLayout starts with stays. With 3 tabs, 800 wide, a current
    // width of 150 and a button of 83, fitted is 235 and 800-450-83-11 = 256, so the width stays.
    if (fitted < 150 || tabControlWidth - tabCount * currentTabWidth - addTabWidth - 11 < 0)
        out.TabWidth = fitted;
    // A window narrower than its button leaves the tabs as slivers, never negative.
    out.TabWidth = std::max(out.TabWidth, 1);
    // The button follows the last tab: 6 tabs of 117 put it at 712, and at 83 wide it ends at 795.
    out.AddTabLeft = tabCount * out.TabWidth + 10;
    return out;
}

TTownTabs::TTownTabs(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    using namespace formcontrols;
    spcTowns = new TTownTabWidget(&window);
    spcTowns->setObjectName(QStringLiteral("spcTowns"));
    spcTowns->setTabsClosable(true);
    spcTowns->setDocumentMode(true);
    spcTowns->setUsesScrollButtons(false);
    spcTowns->tabBar()->setElideMode(Qt::ElideRight);
    spcTowns->tabBar()->setExpanding(false);
    // Matches the bold font that initStyleOption measures the current tab's caption with.
    spcTowns->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    // Lets the bar receive move events with no button held, and TabBarEvent records these.
    spcTowns->tabBar()->setMouseTracking(true);
    window.setCentralWidget(spcTowns);
    connect(spcTowns, &QTabWidget::tabCloseRequested, this, &TTownTabs::spcTownsCloseBtnClick);
    connect(spcTowns, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 once the last tab is gone: TabShow is skipped then, but the search
        // fields are still restored.
        if (index >= 0 && window_.Hooks.TabShow)
            window_.Hooks.TabShow(index);
        // The shared boxes show what was typed in the city now current.
        window_.Search->RestoreSearchFields();
    });

    TownMenu = new QMenu(&window);
    TownMenu->setObjectName(QStringLiteral("TownMenu"));
    connect(TownMenu, &QMenu::triggered, this, &TTownTabs::TownLoad1Click);

    // The button sits on the tab control, right of the last tab.
    AddTab = toolButton(spcTowns, "AddTab", QStringLiteral("Открыть"),
                        QStringLiteral("Открыть карту города из списка доступных"));
    dropDownMenu(AddTab, TownMenu);
    AddTab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddTab->setAutoRaise(false);
    AddTab->resize(83, kTabHeight);
    AddTab->move(10, 1);
}

int TTownTabs::AddTownPage(const QString& caption, bool hideCloseButton)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TownPage"));
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    const int index = spcTowns->addTab(page, caption);
    // The tooltip keeps the full caption, since the tab itself may show it elided.
    spcTowns->setTabToolTip(index, caption);
    // The right-side close button is hidden only if the style puts one there.
    if (hideCloseButton)
        if (QWidget* b = spcTowns->tabBar()->tabButton(index, QTabBar::RightSide))
            b->hide();
    // Keeps the button above the tab bar, which is its sibling within spcTowns.
    AddTab->raise();
    return index;
}

QWidget* TTownTabs::TownPage(int index) const
{
    return spcTowns->widget(index);
}

void TTownTabs::FreeTab(int index)
{
    QWidget* page = spcTowns->widget(index);
    if (!page)
        return;
    spcTowns->removeTab(index);
    // removeTab does not delete the widget, so the page is freed here.
    delete page;
}

void TTownTabs::LayoutTabs(int tabCount)
{
    // The last width used is passed back in, so the overrun test measures the tabs as they are
    // drawn now.
    const TTabLayout l = LayoutTabsGeometry(spcTowns->width(), AddTab->width(), tabWidth_, tabCount);
    tabWidth_ = l.TabWidth;
    townBar(spcTowns)->Width = l.TabWidth;
    // The bar only takes a changed Width into account once its size hint is asked for again.
    spcTowns->tabBar()->updateGeometry();
    spcTowns->tabBar()->adjustSize();
    AddTab->move(l.AddTabLeft, 1);
    AddTab->raise();
}

void TTownTabs::spcTownsCloseBtnClick(int index)
{
    if (index < 0 || index >= spcTowns->count())
        return;
    // The hook runs while the index still names the closing tab; the layout is then computed for
    // the tabs that remain, before the page is removed.
    if (window_.Hooks.CloseTownTab)
        window_.Hooks.CloseTownTab(index);
    LayoutTabs(spcTowns->count() - 1);
    FreeTab(index);
}

void TTownTabs::TownLoad1Click(QAction* item)
{
    if (!item)
        return;
    // The action's data is the town Id that FillTownMenu set; an Id that no longer names a town is
    // ignored.
    const TTown* town = world_.Town(item->data().toInt());
    if (town && window_.Hooks.LoadTown)
        window_.Hooks.LoadTown(town->Name, false);
}

QString TTownTabs::ShownCaption(int index) const
{
    return townBar(spcTowns)->shownCaption(index);
}

int TTownTabs::PageCount() const
{
    return spcTowns->count();
}

int TTownTabs::PageIndex(const QWidget* page) const
{
    // indexOf takes a non-const pointer; a null page gives -1, so SetPageCaption and
    // SetCurrentPage leave an unknown page alone.
    return page ? spcTowns->indexOf(const_cast<QWidget*>(page)) : -1;
}

QString TTownTabs::PageCaption(int index) const
{
    return spcTowns->tabText(index);
}

void TTownTabs::SetPageCaption(QWidget* page, const QString& caption)
{
    if (const int i = PageIndex(page); i >= 0) {
        spcTowns->setTabText(i, caption);
        spcTowns->setTabToolTip(i, caption);
    }
}

QWidget* TTownTabs::CurrentPage() const
{
    return spcTowns->currentWidget();
}

void TTownTabs::SetCurrentPage(QWidget* page)
{
    if (PageIndex(page) >= 0)
        spcTowns->setCurrentWidget(page);
}

void TTownTabs::FillTownMenu()
{
    TownMenu->clear();
    const QString region = QStringLiteral("область");
    auto addItem = [this](const TTown& town) {
        QAction* a = TownMenu->addAction(TownMenuCaption(town.Name, town.Year, town.Month));
        a->setData(town.Id);
    };
    // Cities whose name contains "область" come first, each followed by a separator; the rest
    // follow in the world's order.
    for (const auto& town : world_.Towns)
        if (town->Name.contains(region)) {
            addItem(*town);
            TownMenu->addSeparator();
        }
    for (const auto& town : world_.Towns)
        if (!town->Name.contains(region))
            addItem(*town);
}

void TTownTabs::TabBarEvent(QObject* watched, QEvent* e)
{
    // Only plain moves over this tab bar are recorded; all other events pass through untouched.
    if (watched == spcTowns->tabBar() && e->type() == QEvent::MouseMove)
        tabMousePos_ = static_cast<QMouseEvent*>(e)->position().toPoint();
}

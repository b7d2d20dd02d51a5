// The city tabs, the city menu and the city list panel.
#include "ui/MainWindow.h"

#include "directory/Startup.h"
#include "directory/World.h"
#include "platform/RichView.h"
#include "ui/MainWindowParts.h"
#include "ui/PlaceholderEdit.h"
#include "ui/RVStyle1.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The height of every city tab and of the open button, so that the button lines up with the tabs.
constexpr int kTabHeight = 20;

// Every city tab has the width the window lays out, not the width of its caption.
class TTownTabBar : public QTabBar {
public:
    explicit TTownTabBar(QWidget* parent) : QTabBar(parent) {}
    // Set by LayoutTabs from LayoutTabsGeometry; it stays 150 until the first layout.
    int Width = 150;

protected:
    // The index is ignored, so every tab gets the same size, and long captions are cut by the
    // ElideRight mode set in buildTownTabs.
    QSize tabSizeHint(int) const override { return {Width, kTabHeight}; }
    // Returning the same size keeps a crowded bar from shrinking a tab below Width.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

// A tab widget that installs TTownTabBar, so that townBar can reach its Width.
class TTownTabs : public QTabWidget {
public:
    explicit TTownTabs(QWidget* parent) : QTabWidget(parent)
    {
        // setTabBar is protected in QTabWidget, which is why a subclass installs the bar, and it
        // runs before any tab is added.
        bar = new TTownTabBar(this);
        setTabBar(bar);
    }
    TTownTabBar* bar;
};

TTownTabBar* townBar(QTabWidget* tabs)
{
    // The static_cast holds only for a widget created as TTownTabs; spcTowns from buildTownTabs is
    // one.
    return static_cast<TTownTabs*>(tabs)->bar;
}

} // namespace

QString MonthName(int month)
{
    static const char* const names[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь",
                                        "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // The table is indexed by month mod 13, and index 0 is the empty name; a month
    // outside 1..12 (a damaged descriptor) gives the empty name too.
    if (month < 1 || month > 12)
        return {};
    // Month 1 maps to names[0]; for example, month 3 gives names[2].
    return QString::fromUtf8(names[month - 1]);
}

QString TownMenuCaption(const QString& name, int year, int month)
{
    // For a name N, year Y and month 3 this gives "N (names[2] Y)"; a month outside 1..12 gives "N
    // ( Y)".
    return name + QStringLiteral(" (") + MonthName(month) + QLatin1Char(' ') + QString::number(year) +
           QLatin1Char(')');
}

TTabLayout LayoutTabsGeometry(int tabControlWidth, int addTabWidth, int currentTabWidth, int tabCount)
{
    TTabLayout out;
    // No tab left (the last one closed): the full width, the button at the start.
    if (tabCount <= 0)
        return out;
    // Example: a control 500 wide, a button 83 wide and 4 tabs give (500-83-10)/4 = 101.75,
    // truncated to 101.
    const int fitted = static_cast<int>(std::trunc(double(tabControlWidth - addTabWidth - 10) / tabCount));
    // Tabs are narrowed to the share when it is under 150, or when the current width no longer
    // fits beside the button. Otherwise TabWidth keeps the value TTabLayout starts with. In the
    // example, 101 < 150, so TabWidth becomes 101.
    if (fitted < 150 || tabControlWidth - tabCount * currentTabWidth - addTabWidth - 11 < 0)
        out.TabWidth = fitted;
    // A window narrower than its button leaves the tabs as slivers, never negative.
    out.TabWidth = std::max(out.TabWidth, 1);
    // The button goes 10 past the last tab: 4*101+10 = 414 in the example.
    out.AddTabLeft = tabCount * out.TabWidth + 10;
    return out;
}

void TForm1::buildTownTabs()
{
    using namespace mainwindow;
    spcTowns = new TTownTabs(this);
    spcTowns->setObjectName(QStringLiteral("spcTowns"));
    spcTowns->setTabsClosable(true);
    spcTowns->setDocumentMode(true);
    // There are no scroll buttons, because LayoutTabs narrows the tabs to fit the control instead.
    spcTowns->setUsesScrollButtons(false);
    spcTowns->tabBar()->setElideMode(Qt::ElideRight);
    // Non-expanding, so the bar keeps each tab at Width instead of stretching the tabs over the
    // row.
    spcTowns->tabBar()->setExpanding(false);
    spcTowns->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    spcTowns->tabBar()->setMouseTracking(true);
    setCentralWidget(spcTowns);
    connect(spcTowns, &QTabWidget::tabCloseRequested, this, &TForm1::spcTownsCloseBtnClick);
    // The index is -1 once the last tab is gone; the hook is skipped then, but the search boxes
    // are still restored.
    connect(spcTowns, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && Hooks.TabShow)
            Hooks.TabShow(index);
        // The shared boxes show what was typed in the city now current.
        RestoreSearchFields();
    });

    // Filled in FormCreate; each action's data is a town id, which TownLoad1Click reads.
    TownMenu = new QMenu(this);
    TownMenu->setObjectName(QStringLiteral("TownMenu"));
    connect(TownMenu, &QMenu::triggered, this, &TForm1::TownLoad1Click);

    // The button sits on the tab control, right of the last tab.
    AddTab = toolButton(spcTowns, "AddTab", QStringLiteral("Открыть"),
                        QStringLiteral("Открыть карту города из списка доступных"));
    AddTab->setMenu(TownMenu);
    // InstantPopup opens the menu on any click, since the button has no action of its own.
    AddTab->setPopupMode(QToolButton::InstantPopup);
    AddTab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddTab->setAutoRaise(false);
    AddTab->resize(83, kTabHeight);
    // A starting place only; LayoutTabs moves the button as the tab count changes.
    AddTab->move(10, 1);
}

int TForm1::AddTownPage(const QString& caption, bool hideCloseButton)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TownPage"));
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    const int index = spcTowns->addTab(page, caption);
    spcTowns->setTabToolTip(index, caption);
    // tabButton is null when the style puts no close button on the right side, so then nothing is
    // hidden.
    if (hideCloseButton)
        if (QWidget* b = spcTowns->tabBar()->tabButton(index, QTabBar::RightSide))
            b->hide();
    // A new tab can cover the hand-placed button, and raising it keeps it clickable.
    AddTab->raise();
    return index;
}

QWidget* TForm1::TownPage(int index) const
{
    return spcTowns->widget(index);
}

void TForm1::FreeTab(int index)
{
    // An out-of-range index gives a null page and no effect.
    QWidget* page = spcTowns->widget(index);
    if (!page)
        return;
    // removeTab only detaches the page, so the page is deleted here together with its children.
    spcTowns->removeTab(index);
    delete page;
}

void TForm1::LayoutTabs(int tabCount)
{
    // tabWidth_ goes back in as the current width, so a width that still fits is kept from one
    // call to the next.
    const TTabLayout l = LayoutTabsGeometry(spcTowns->width(), AddTab->width(), tabWidth_, tabCount);
    tabWidth_ = l.TabWidth;
    townBar(spcTowns)->Width = l.TabWidth;
    // Makes the bar ask tabSizeHint again now that Width has changed.
    spcTowns->tabBar()->updateGeometry();
    spcTowns->tabBar()->adjustSize();
    AddTab->move(l.AddTabLeft, 1);
    AddTab->raise();
}

void TForm1::spcTownsCloseBtnClick(int index)
{
    if (index < 0 || index >= spcTowns->count())
        return;
    // The hook runs while the page is still at its index, so it can still reach the page.
    if (Hooks.CloseTownTab)
        Hooks.CloseTownTab(index);
    // Lays out for the tabs that will remain, before the page is removed.
    LayoutTabs(spcTowns->count() - 1);
    FreeTab(index);
}

void TForm1::TownLoad1Click(QAction* item)
{
    if (!item)
        return;
    // Null when no town has the id, and then nothing is loaded.
    const TTown* town = world_.Town(item->data().toInt());
    if (town && Hooks.LoadTown)
        Hooks.LoadTown(town->Name, false);
}

void TForm1::buildTownPanel()
{
    using namespace mainwindow;
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    sTownPanel = frame;
    sTownPanel->setObjectName(QStringLiteral("sTownPanel"));
    sTownPanel->setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(sTownPanel);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    top->addStretch();
    btn1 = pushButton(sTownPanel, "btn1", QStringLiteral("X"), QStringLiteral("Закрыть"));
    btn1->setFixedSize(20, 20);
    top->addWidget(btn1);
    lay->addLayout(top);
    rvTown = new platform::RichView(sTownPanel);
    rvTown->setObjectName(QStringLiteral("rvTown"));
    rvTown->model().setStyles(RVStyle1);
    lay->addWidget(rvTown);
    // Hidden until something shows it; btn1 hides it again.
    sTownPanel->hide();
    connect(btn1, &QPushButton::clicked, this, &TForm1::btn1Click);
    connect(rvTown, &platform::RichView::jump, this, &TForm1::rvTownJump);
}

void TForm1::btn1Click()
{
    sTownPanel->hide();
}

void TForm1::rvTownJump(const platform::RichHit& hit)
{
    // Only runs in the TownName style load a town; the run's text is the city name.
    if (hit.textStyle == RVText::TownName && Hooks.LoadTown)
        Hooks.LoadTown(hit.text, false);
}

void TForm1::ShowTownList()
{
    platform::RichDocument& doc = rvTown->model();
    doc.clear();
    doc.body.addText(QStringLiteral("Для поиска информации об организациях выберите нужный город:"),
                     RVText::BlueHeadings, RVPara::NormalText);
    // When there is no current town, every town is listed.
    const TTown* current = world_.WindowTown();
    for (const auto& town : world_.Towns)
        if (!current || town->Name != current->Name)
            doc.body.addText(town->Name, RVText::TownName, RVPara::StopsIndent);
    // Lays the text out once everything has been added.
    rvTown->format();
}

void TForm1::FormCreate()
{
    using namespace mainwindow;
    // The eight search boxes and the transport boxes get their hints.
    sEMegaFind->setHint(QStringLiteral("Введите слово для поиска.."), true);
    sETitle->setHint(QStringLiteral("Поиск по названию.."));
    sEPhone->setHint(QStringLiteral("№ телефона.."));
    sETopic->setHint(QStringLiteral("Поиск по рубрике.."));
    sEStreet->setHint(QStringLiteral("Поиск по улице.."));
    sENumber->setHint(QStringLiteral("№ дома.."));
    sEWWW->setHint(QStringLiteral("Адрес сайта.."));
    sEEmail->setHint(QStringLiteral("E-mail.."));
    for (QComboBox* box : {scbStationA, scbStationB})
        static_cast<TPlaceholderEdit*>(box->lineEdit())->setHint(QStringLiteral("Введите название остановки.."));
    static_cast<TPlaceholderEdit*>(scbMarshrut->lineEdit())->setHint(QStringLiteral("Введите номер маршрута.."));

    // A case-insensitive match on ProgramName switches the print and bookmark texts.
    if (ProgramName.compare(QStringLiteral("КвилоБУР"), Qt::CaseInsensitive) == 0) {
        N2->setText(QStringLiteral("Печать фрагмента &план-схемы"));
        N14->setText(QStringLiteral("Печать план-схемы &и справочника"));
        sPageControl1->setTabText(sPageControl1->indexOf(Bookmarks), QStringLiteral("Закладки на план-схеме"));
        sSpeedButton29->setToolTip(QStringLiteral("Поиск объектов на план-схеме"));
        BookmarkBtn->setToolTip(QStringLiteral(
            "<b>Закладки на план-схеме</b><br/>Если вам необходимо часто обращаться<br/> к определенному месту "
            "план-схемы, <br/>Вы можете создать \"Закладку\"<br/>для быстрого возврата к нему."));
    }

    // The city menu: region bases ("область", as written) first, each followed
    // by a separator, then every other city, each in discovery order.
    TownMenu->clear();
    const QString region = QStringLiteral("область");
    // Each caption shows the name, month and year, and the action data carries the town Id.
    auto addItem = [this](const TTown& town) {
        QAction* a = TownMenu->addAction(TownMenuCaption(town.Name, town.Year, town.Month));
        a->setData(town.Id);
    };
    for (const auto& town : world_.Towns)
        if (town->Name.contains(region)) {
            addItem(*town);
            TownMenu->addSeparator();
        }
    for (const auto& town : world_.Towns)
        if (!town->Name.contains(region))
            addItem(*town);
    // Lays out the tabs already open once the menu is built.
    LayoutTabs(spcTowns->count());
}

// The directory panel with the result views, the map tool bar, the
// advertising panel and the menus of the window.
#include "ui/MainWindow.h"

#include "directory/Startup.h"
#include "platform/RichView.h"
#include "ui/MainWindowParts.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace mainwindow;

namespace {

// Creates a named, styled, background-filled frame used as the outer box of the banner, map tool
// and advertising panels.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setAutoFillBackground(true);
    return f;
}

// Creates a borderless result view whose model takes the given style sheet; all three result views
// get the same RVStyle1 pointer, so they share one style set.
platform::RichView* resultView(QWidget* parent, const char* name, const std::shared_ptr<platform::RichStyleSheet>& styles)
{
    auto* v = new platform::RichView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->model().setStyles(styles);
    // Keeps lines from being wrapped narrower than 280 pixels when the panel is made small.
    v->setMinTextWidth(280);
    v->setFrameShape(QFrame::NoFrame);
    return v;
}

} // namespace

// Builds the directory side: a clickable banner, a 3-by-2 grid of section buttons, a tab widget
// with one result view per section, and a bottom row of card and history buttons. It fills sbMenu,
// which buildMenus later hands a menu, so this must run before buildMenus.
void TForm1::buildDirectoryPanel()
{
    sBannerPanel = panel(this, "sBannerPanel");
    auto* lay = new QVBoxLayout(sBannerPanel);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);

    // Created with no text; the fixed 60-pixel height keeps the layout steady whatever image or
    // text is put in later.
    BannerImage = label(sBannerPanel, QString(), "BannerImage");
    BannerImage->setFixedHeight(60);
    BannerImage->setAlignment(Qt::AlignCenter);
    BannerImage->setCursor(Qt::PointingHandCursor);
    BannerImage->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(BannerImage);

    auto* side = new QGridLayout;
    side->setSpacing(1);
    // The five section buttons are checkable; the schedule button created below is not given that
    // flag.
    ToolButton = toolButton(sBannerPanel, "ToolButton", QStringLiteral("Поиск"), QStringLiteral("<b>Поиск</b>"), true);
    TopicButton = toolButton(sBannerPanel, "TopicButton", QStringLiteral("Рубрики"), QStringLiteral("<b>Рубрики</b>"), true);
    TranspButton = toolButton(sBannerPanel, "TranspButton", QStringLiteral("Транспорт"),
                              QStringLiteral("Транспортная схема"), true);
    BookmarkBtn = toolButton(sBannerPanel, "BookmarkBtn", QStringLiteral("Закладки"),
                             QStringLiteral("<b>Закладки на карте</b><br/>Если вам необходимо часто обращаться<br/> к "
                                            "определенному месту карты, <br/>Вы можете создать \"Закладку\"<br/>для "
                                            "быстрого возврата к нему."),
                             true);
    NedvBtn = toolButton(sBannerPanel, "NedvBtn", QStringLiteral("Недвижимость"), QStringLiteral("<b>Недвижимость</b>"),
                         true);
    sbMenu = toolButton(sBannerPanel, "sbMenu", QStringLiteral("Расписание \\ Афиша"));
    // InstantPopup opens the menu on any press, so the button has no click action of its own.
    sbMenu->setPopupMode(QToolButton::InstantPopup);
    // One of the five may be down, or none.
    auto* group = new QButtonGroup(sBannerPanel);
    // Non-exclusive, so a pressed section button can be released again, leaving none down.
    group->setExclusive(false);
    int cell = 0;
    for (QToolButton* b : {ToolButton, TopicButton, TranspButton, BookmarkBtn, NedvBtn, sbMenu}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Places six buttons three per row: cell 0 to 2 fill row 0 and cell 3 to 5 fill row 1, so
        // sbMenu (cell 5) lands at row 1, column 2.
        side->addWidget(b, cell / 3, cell % 3);
        ++cell;
        // sbMenu stays out of the group because it opens a menu and is not a checkable section.
        if (b != sbMenu)
            group->addButton(b);
    }
    lay->addLayout(side);

    // Document mode drops the tab frame; the tabs are added in a fixed order, so index 0 is
    // organisations, 1 real estate and 2 transport.
    spcNavigate = new QTabWidget(sBannerPanel);
    spcNavigate->setObjectName(QStringLiteral("spcNavigate"));
    spcNavigate->setDocumentMode(true);
    stsSprav = new QWidget;
    stsSprav->setObjectName(QStringLiteral("stsSprav"));
    stsNedv = new QWidget;
    stsNedv->setObjectName(QStringLiteral("stsNedv"));
    stsTransp = new QWidget;
    stsTransp->setObjectName(QStringLiteral("stsTransp"));
    spcNavigate->addTab(stsSprav, QStringLiteral("Организации"));
    spcNavigate->addTab(stsNedv, QStringLiteral("Недвижимость"));
    spcNavigate->addTab(stsTransp, QStringLiteral("Транспорт"));

    auto* sl = new QVBoxLayout(stsSprav);
    sl->setContentsMargins(0, 0, 0, 0);
    // Each tab page holds a single result view with zero margins, so the view fills the page.
    rvFull = resultView(stsSprav, "rvFull", RVStyle1);
    sl->addWidget(rvFull);

    auto* nl = new QVBoxLayout(stsNedv);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(2);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(label(stsNedv, QStringLiteral("Сортировать по:")));
    scbNedvSort = new QComboBox(stsNedv);
    scbNedvSort->setObjectName(QStringLiteral("scbNedvSort"));
    // Index 0 sorts by room count, 1 by address and 2 by price; code that reads the current index
    // depends on this order.
    scbNedvSort->addItems({QStringLiteral("Количеству комнат"), QStringLiteral("Адресу"), QStringLiteral("Цене")});
    scbNedvSort->setCurrentIndex(0);
    sortRow->addWidget(scbNedvSort, 1);
    nl->addLayout(sortRow);
    // Added after the sort row, so the combo box sits above the real estate results.
    rvNedvView = resultView(stsNedv, "rvNedvView", RVStyle1);
    nl->addWidget(rvNedvView);

    auto* tl = new QVBoxLayout(stsTransp);
    tl->setContentsMargins(0, 0, 0, 0);
    rvTransp = resultView(stsTransp, "rvTransp", RVStyle1);
    tl->addWidget(rvTransp);
    // Stretch factor 1 gives the tabs all vertical space left over by the banner, buttons and
    // bottom row.
    lay->addWidget(spcNavigate, 1);

    sSpravBtnPanel = new QWidget(sBannerPanel);
    sSpravBtnPanel->setObjectName(QStringLiteral("sSpravBtnPanel"));
    auto* bl = new QHBoxLayout(sSpravBtnPanel);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(1);
    // Collapse and expand of all cards come first, then history back and forward, all left-aligned
    // by the stretch added after them.
    SpeedButton2 = toolButton(sSpravBtnPanel, "SpeedButton2", QStringLiteral("▲"), QStringLiteral("Свернуть все карточки"));
    SpeedButton1 = toolButton(sSpravBtnPanel, "SpeedButton1", QStringLiteral("▼"), QStringLiteral("Развернуть все карточки"));
    sBHistoryBack = toolButton(sSpravBtnPanel, "sBHistoryBack", QStringLiteral("◄"), QStringLiteral("История: назад"));
    sBHistoryNext = toolButton(sSpravBtnPanel, "sBHistoryNext", QStringLiteral("►"), QStringLiteral("История: вперед"));
    sSpeedButton5 = pushButton(sSpravBtnPanel, "sSpeedButton5", QStringLiteral("Показать"),
                               QStringLiteral("Показать панель справочника и окно поиска"));
    sSpeedButton6 = pushButton(sSpravBtnPanel, "sSpeedButton6", QStringLiteral("Скрыть"),
                               QStringLiteral("Скрыть панель справочника и окно поиска"));
    // The show and hide buttons form a pair; only the hide button is visible at start.
    sSpeedButton5->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton2, SpeedButton1, sBHistoryBack, sBHistoryNext})
        bl->addWidget(w);
    // The stretch pushes the show and hide buttons to the right edge of the row.
    bl->addStretch();
    bl->addWidget(sSpeedButton5);
    bl->addWidget(sSpeedButton6);
    lay->addWidget(sSpravBtnPanel);

    // Only the show and hide buttons are connected here; the other buttons in this panel get no
    // signal connection in this method.
    connect(sSpeedButton6, &QPushButton::clicked, this, &TForm1::sSpeedButton6Click);
    connect(sSpeedButton5, &QPushButton::clicked, this, &TForm1::sSpeedButton5Click);
}

// Builds the horizontal map tool bar: three mutually exclusive tool buttons, view toggles, zoom,
// search, print, settings, update and help.
void TForm1::buildMapToolBar()
{
    ToolPanel = panel(this, "ToolPanel");
    auto* lay = new QHBoxLayout(ToolPanel);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(1);
    sSBdragmap = toolButton(ToolPanel, "sSBdragmap", QStringLiteral("Основной"), QStringLiteral("Инструмент: Основной"), true);
    // Each tool carries a dynamic "Tag" property, 1 to 3 in button order, readable with
    // property("Tag").
    sSBdragmap->setProperty("Tag", 1);
    sSBdragmap->setChecked(true);
    sSBlinse = toolButton(ToolPanel, "sSBlinse", QStringLiteral("Лупа"), QStringLiteral("Инструмент: Лупа"), true);
    sSBlinse->setProperty("Tag", 2);
    sSBmeasure = toolButton(ToolPanel, "sSBmeasure", QStringLiteral("Линейка"),
                            QStringLiteral("Инструмент: измерение расстояний"), true);
    sSBmeasure->setProperty("Tag", 3);
    auto* tools = new QButtonGroup(ToolPanel);
    // Exclusive, so exactly one of the three tools is down; dragging is checked first.
    tools->setExclusive(true);
    for (QToolButton* b : {sSBdragmap, sSBlinse, sSBmeasure})
        tools->addButton(b);
    sBMiniMap = toolButton(ToolPanel, "sBMiniMap", QStringLiteral("Общий вид"), QStringLiteral("Общий вид"), true);
    sB3d = toolButton(ToolPanel, "sB3d", QStringLiteral("3D"), QStringLiteral("Псевдо3D"), true);
    sbZoomIn = toolButton(ToolPanel, "sbZoomIn", QStringLiteral("+"));
    sbZoomOut = toolButton(ToolPanel, "sbZoomOut", QStringLiteral("−"));
    sSpeedButton32 = toolButton(ToolPanel, "sSpeedButton32", QStringLiteral("▭"));
    sSpeedButton29 = toolButton(ToolPanel, "sSpeedButton29", QStringLiteral("Найти"), QStringLiteral("Поиск объектов на карте"));
    sSpeedButton37 = toolButton(ToolPanel, "sSpeedButton37", QStringLiteral("Печать"));
    sSpeedButton37->setPopupMode(QToolButton::InstantPopup);
    sbOptions = toolButton(ToolPanel, "sbOptions", QStringLiteral("Настройки"), QStringLiteral("Настройки"));
    sbUpdate = toolButton(ToolPanel, "sbUpdate", QStringLiteral("Обновить"), QStringLiteral("Запустить центр обновлений"));
    sSpeedButton8 = toolButton(ToolPanel, "sSpeedButton8", QStringLiteral("?"), QStringLiteral("Помощь"));
    for (QToolButton* b : {sSBdragmap, sSBlinse, sSBmeasure, sBMiniMap, sB3d, sbZoomIn, sbZoomOut, sSpeedButton32,
                           sSpeedButton29, sSpeedButton37, sbOptions, sbUpdate, sSpeedButton8})
        lay->addWidget(b);
    // The zoom buttons stay in the layout but hidden; the map key handler calls their click
    // handlers directly while they are enabled.
    for (QToolButton* b : {sbZoomIn, sbZoomOut, sSpeedButton32})
        b->hide();
    // Resizes the panel to fit its visible buttons, since the hidden ones take no room.
    ToolPanel->adjustSize();
}

// Builds a strip of two clickable 120-by-60 picture labels, hidden until used.
void TForm1::buildAdPanel()
{
    sRecBtnPanel = panel(this, "sRecBtnPanel");
    auto* lay = new QHBoxLayout(sRecBtnPanel);
    lay->setContentsMargins(2, 2, 2, 2);
    ImPanel = label(sRecBtnPanel, QString(), "ImPanel");
    imPanel2 = label(sRecBtnPanel, QString(), "imPanel2");
    for (QLabel* l : {ImPanel, imPanel2}) {
        l->setFixedSize(120, 60);
        l->setCursor(Qt::PointingHandCursor);
        lay->addWidget(l);
    }
    // Shown when the city has pictures for it.
    sRecBtnPanel->hide();
}

// Creates the schedule menu, the print menu and the result view context menu, then hangs the first
// two on sbMenu and sSpeedButton37, so both buttons must already exist.
void TForm1::buildMenus()
{
    DDaddition = new QMenu(this);
    DDaddition->setObjectName(QStringLiteral("DDaddition"));
    N12 = menuItem(DDaddition, "N12", QStringLiteral("Афиша города"));
    N13 = menuItem(DDaddition, "N13", QStringLiteral("Расписание транспорта"));
    // The discount item's text ends with ProgramName; the item starts hidden.
    nDiscont = menuItem(DDaddition, "nDiscont", QStringLiteral("Скидки с ") + ProgramName);
    nDiscont->setVisible(false);
    nTV = menuItem(DDaddition, "nTV", QStringLiteral("Телепрограмма"));
    sbMenu->setMenu(DDaddition);

    DDPrint = new QMenu(this);
    DDPrint->setObjectName(QStringLiteral("DDPrint"));
    // Needed so the print menu shows each item's tooltip, such as the one on N3.
    DDPrint->setToolTipsVisible(true);
    N2 = menuItem(DDPrint, "N2", QStringLiteral("Печать фрагмента &карты"));
    N3 = menuItem(DDPrint, "N3", QStringLiteral("Печать &справочника"),
                  QStringLiteral("Печатаются только развернутые карточки справочника"));
    N14 = menuItem(DDPrint, "N14", QStringLiteral("Печать карты и справочника"));
    sSpeedButton37->setMenu(DDPrint);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N6 = menuItem(PopupMenu1, "N6", QStringLiteral("Копировать выделенное"));
    N7 = menuItem(PopupMenu1, "N7", QStringLiteral("Копировать всю карточку"));
    N4 = menuItem(PopupMenu1, "N4", QStringLiteral("&Добавить комментарий"));
    N5 = menuItem(PopupMenu1, "N5", QStringLiteral("&Изменить комментарий"));
    N8 = menuItem(PopupMenu1, "N8", QStringLiteral("&Удалить комментарий"));
    N11 = menuItem(PopupMenu1, "N11", QStringLiteral("Д&обавить рубрику"));
    N16 = menuItem(PopupMenu1, "N16", QStringLiteral("И&зменить рубрику"));
    N15 = menuItem(PopupMenu1, "N15", QStringLiteral("Копировать &адрес сайта"));
    N9 = menuItem(PopupMenu1, "N9", QStringLiteral("&Развернуть все карточки"));
    N10 = menuItem(PopupMenu1, "N10", QStringLiteral("&Свернуть все карточки"));
    // These four context items start hidden, leaving the comment and expand or collapse items
    // visible.
    for (QAction* a : {N6, N7, N11, N16})
        a->setVisible(false);

    // Map and street maintenance; the list is suspended, so nothing runs them.
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ClearLogo = new QAction(QStringLiteral("ClearLogo"), ActionList1);
    ClearLogo->setObjectName(QStringLiteral("ClearLogo"));
    StreetCompare = new QAction(QStringLiteral("StreetCompare"), ActionList1);
    StreetCompare->setObjectName(QStringLiteral("StreetCompare"));
}

// Creates the banner timer at 5 seconds and the menu timer at 2 seconds; neither is connected or
// started here.
void TForm1::buildTimers()
{
    BannerTimer = new QTimer(this);
    BannerTimer->setObjectName(QStringLiteral("BannerTimer"));
    BannerTimer->setInterval(5000);
    MenuTimer = new QTimer(this);
    MenuTimer->setObjectName(QStringLiteral("MenuTimer"));
    MenuTimer->setInterval(2000);
}

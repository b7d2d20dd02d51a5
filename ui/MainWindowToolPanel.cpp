// The floating tool panel: search, rubrics, transport, bookmarks and real
// estate, and the drop-down lists of the search boxes; opening and closing the
// panel's tabs, the map tools, the mini map and the search boxes' hints.
#include "ui/MainWindow.h"

#include "directory/ErrorMessages.h"
#include "directory/ServerRequests.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "map/control/MiniPreview.h"
#include "platform/Dialogs.h"
#include "platform/RichStyles.h"
#include "platform/RichView.h"
#include "ui/MainWindowParts.h"
#include "ui/PlaceholderEdit.h"
#include "ui/ToolWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace mainwindow;

namespace {

// Every search box is an 8-point Arial TPlaceholderEdit whose tooltip is the hint text. The
// placeholder itself is set separately with setHint where a caller needs one.
TPlaceholderEdit* searchBox(QWidget* parent, const char* name, const QString& hint)
{
    auto* e = new TPlaceholderEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(hint);
    e->setFont(QFont(QStringLiteral("Arial"), 8));
    return e;
}

QWidget* page(QTabWidget* tabs, const char* name, const QString& caption)
{
    // The page has no parent until addTab takes it into the tab widget. The order of the page
    // calls therefore fixes the tab indexes.
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    tabs->addTab(p, caption);
    return p;
}

// An editable box gets a TPlaceholderEdit as its line edit, no completer and NoInsert, so text the
// user types never becomes a new item. At most 8 items show at once.
QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMaxVisibleItems(8);
    if (editable) {
        c->setEditable(true);
        c->setLineEdit(new TPlaceholderEdit(c));
        c->setCompleter(nullptr);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    return c;
}

QListWidget* listBox(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

void TForm1::buildToolPanel()
{
    // The frame is a child of the window and is not placed in any layout, so it floats over the
    // window's contents.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    sToolPanel = frame;
    sToolPanel->setObjectName(QStringLiteral("sToolPanel"));
    auto* lay = new QVBoxLayout(sToolPanel);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);

    sDragBar1 = new QFrame(sToolPanel);
    sDragBar1->setObjectName(QStringLiteral("sDragBar1"));
    sDragBar1->setFixedHeight(18);
    sDragBar1->setCursor(Qt::SizeAllCursor);
    sDragBar1->setAutoFillBackground(true);
    {
        QPalette p = sDragBar1->palette();
        // The drag bar takes the highlight colours of the window's palette, like a caption bar.
        p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
        p.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
        sDragBar1->setPalette(p);
    }
    auto* bar = new QHBoxLayout(sDragBar1);
    bar->setContentsMargins(4, 0, 0, 0);
    bar->addStretch();
    // This close button is wired to sSpeedButton28Click in buildToolHandlers.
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
    // The page indexes are the cities' remembered tool tabs: 0 rubrics, 1 search,
    // 2 transport, 3 bookmarks, 4 real estate.
    sTabSheet1 = page(sPageControl1, "sTabSheet1", QStringLiteral("Рубрики"));
    sTabSheet2 = page(sPageControl1, "sTabSheet2", QStringLiteral("Поиск"));
    TabTransp = page(sPageControl1, "TabTransp", QStringLiteral("Транспорт"));
    Bookmarks = page(sPageControl1, "Bookmarks", QStringLiteral("Закладки на карте"));
    sTabSheet3 = page(sPageControl1, "sTabSheet3", QStringLiteral("Недвижимость"));
    // TabTransp1 is added last, so its index is 5, after the five remembered pages.
    TabTransp1 = page(sPageControl1, "TabTransp1", QStringLiteral("Транспорт"));
    // The map-stops transport page is shown only for a city without a transport base.
    sPageControl1->setTabVisible(sPageControl1->indexOf(TabTransp1), false);
    // The panel starts on the search page.
    sPageControl1->setCurrentWidget(sTabSheet2);

    // The page builders run only after all pages exist, because each one lays out a page created
    // above.
    buildSearchTab();
    buildTopicTab();
    buildTransportTabs();
    buildBookmarkTab();
    buildNedvTab();
    // The starting height equals kToolPanelHeight.
    sToolPanel->resize(372, 265);
}

void TForm1::buildSearchTab()
{
    // Column 0 holds the keyword box's button, columns 1 to 3 hold the boxes, and column 2 stays
    // empty between boxes that share a line.
    auto* grid = new QGridLayout(sTabSheet2);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);

    sSpeedButton13 = toolButton(sTabSheet2, "sSpeedButton13", QStringLiteral("⌕"));
    sEMegaFind = searchBox(sTabSheet2, "sEMegaFind", QStringLiteral("Поиск по ключевому слову.."));
    sEMegaFind->setHintBackground(palette().color(QPalette::Midlight));
    grid->addWidget(sSpeedButton13, 0, 0);
    grid->addWidget(sEMegaFind, 0, 1, 1, 3);

    struct Row {
        // Each row holds pointers to the window's members, so the loop below fills sETitle,
        // sSpeedButton20 and the others in place.
        TPlaceholderEdit** box;
        const char* name;
        const char* hint;
        QToolButton** clear;
        const char* clearName;
    };
    const Row rows[] = {
        {&sETitle, "sETitle", "Поиск по названию..", &sSpeedButton20, "sSpeedButton20"},
        {&sEPhone, "sEPhone", "Поиск по номеру телефона..", &sSpeedButton19, "sSpeedButton19"},
        {&sETopic, "sETopic", "Поиск по рубрике..", &sSpeedButton18, "sSpeedButton18"},
        {&sEStreet, "sEStreet", "Поиск по улице..", &sSpeedButton16, "sSpeedButton16"},
        {&sENumber, "sENumber", "Поиск по номеру дома..", &sSpeedButton21, "sSpeedButton21"},
        {&sEWWW, "sEWWW", "Поиск по адресу сайта..", &sSpeedButton14, "sSpeedButton14"},
        {&sEEmail, "sEEmail", "Поиск по e-mail адресу..", &sSpeedButton15, "sSpeedButton15"},
    };
    // Name and telephone share a line, and so do street and house.
    const int place[][3] = {{1, 1, 1}, {1, 3, 1}, {2, 1, 3}, {3, 1, 1}, {3, 3, 1}, {4, 1, 3}, {5, 1, 3}};
    // One hint background is shared by the seven boxes; the keyword box uses the palette's
    // Midlight instead.
    const QColor hintBack = platform::colorFromBgr(16511722);
    // The count of 7 must match both rows[] and place[].
    for (int i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        *r.box = searchBox(sTabSheet2, r.name, QString::fromUtf8(r.hint));
        (*r.box)->setHintBackground(hintBack);
        *r.clear = toolButton(sTabSheet2, r.clearName, QStringLiteral("×"));
        auto* cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(*r.box);
        cell->addWidget(*r.clear);
        grid->addLayout(cell, place[i][0], place[i][1], 1, place[i][2]);
        TPlaceholderEdit* box = *r.box;
        // The × beside each box calls that box's showHint.
        connect(*r.clear, &QToolButton::clicked, box, &TPlaceholderEdit::showHint);
    }
    grid->setColumnStretch(1, 3);
    // The stretches 3 and 2 make the left boxes of shared lines wider than the right ones.
    grid->setColumnStretch(3, 2);

    scbFindInArea = checkBox(sTabSheet2, "scbFindInArea", QStringLiteral("Искать в выделенной области"));
    scbFindInArea->hide();
    // The progress bar sits on row 6, above the buttons, and is shown only while TSearchScope
    // exists.
    sProgressBar1 = new QProgressBar(sTabSheet2);
    sProgressBar1->setObjectName(QStringLiteral("sProgressBar1"));
    sProgressBar1->setTextVisible(false);
    sProgressBar1->setFixedHeight(6);
    sProgressBar1->hide();
    grid->addWidget(sProgressBar1, 6, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    sSpeedButton4 = toolButton(sTabSheet2, "sSpeedButton4", QStringLiteral("?"), QStringLiteral("Показать подсказки"));
    sBClear = pushButton(sTabSheet2, "sBClear", QStringLiteral("Очистить"));
    sBFind = pushButton(sTabSheet2, "sBFind", QStringLiteral("Найти"));
    buttons->addWidget(sSpeedButton4);
    buttons->addStretch();
    buttons->addWidget(sBClear);
    buttons->addWidget(sBFind);
    grid->addLayout(buttons, 7, 0, 1, 4);
    // The stretch on the empty row 8 keeps the controls pressed to the top of the page.
    grid->setRowStretch(8, 1);
}

void TForm1::buildTopicTab()
{
    auto* lay = new QVBoxLayout(sTabSheet1);
    lay->setContentsMargins(4, 4, 4, 4);
    sRadioButton1 = new QRadioButton(QStringLiteral("Общие рубрики"), sTabSheet1);
    sRadioButton1->setObjectName(QStringLiteral("sRadioButton1"));
    sRadioButton1->setChecked(true);
    sRadioButton2 = new QRadioButton(QStringLiteral("Ваши рубрики"), sTabSheet1);
    sRadioButton2->setObjectName(QStringLiteral("sRadioButton2"));
    sEdit1 = searchBox(sTabSheet1, "sEdit1", QString());
    sEdit1->setHint(QStringLiteral("введите название рубрики.."));
    sListBox1 = listBox(sTabSheet1, "sListBox1");
    sListBox2 = listBox(sTabSheet1, "sListBox2");
    sSpeedButton23 = toolButton(sTabSheet1, "sSpeedButton23", QStringLiteral("+"));
    sSpeedButton24 = toolButton(sTabSheet1, "sSpeedButton24", QStringLiteral("✎"));
    sSpeedButton25 = toolButton(sTabSheet1, "sSpeedButton25", QStringLiteral("−"));
    // The user's rubrics are reached from the cards; these controls never show.
    for (QWidget* w : std::initializer_list<QWidget*>{sRadioButton1, sRadioButton2, sListBox2, sSpeedButton23,
                                                      sSpeedButton24, sSpeedButton25})
        w->hide();
    lay->addWidget(sEdit1);
    lay->addWidget(sListBox1);
}

void TForm1::buildTransportTabs()
{
    auto* grid = new QGridLayout(TabTransp);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    auto* heading = label(TabTransp, QStringLiteral("Поиск проезда"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(label(TabTransp, QStringLiteral("От остановки:")), 1, 0, 1, 3);
    scbStationA = comboBox(TabTransp, "scbStationA", true);
    // A station box and its map button share the same Tag property, 1 for the start and 2 for the
    // end.
    scbStationA->setProperty("Tag", 1);
    sbStationA = toolButton(TabTransp, "sbStationA", QStringLiteral("> >"), QStringLiteral("Показать остановку на карте"));
    sbStationA->setProperty("Tag", 1);
    grid->addWidget(label(TabTransp, QStringLiteral("1")), 2, 0);
    grid->addWidget(scbStationA, 2, 1);
    grid->addWidget(sbStationA, 2, 2);
    grid->addWidget(label(TabTransp, QStringLiteral("До остановки:")), 3, 0, 1, 3);
    scbStationB = comboBox(TabTransp, "scbStationB", true);
    scbStationB->setProperty("Tag", 2);
    sbStationB = toolButton(TabTransp, "sbStationB", QStringLiteral("> >"), QStringLiteral("Показать остановку на карте"));
    sbStationB->setProperty("Tag", 2);
    grid->addWidget(label(TabTransp, QStringLiteral("2")), 4, 0);
    grid->addWidget(scbStationB, 4, 1);
    grid->addWidget(sbStationB, 4, 2);
    sbFindMarshrut = pushButton(TabTransp, "sbFindMarshrut", QStringLiteral("Найти проезд"));
    grid->addWidget(sbFindMarshrut, 5, 1, 1, 2, Qt::AlignRight);
    auto* routes = label(TabTransp, QStringLiteral("Поиск маршрута"));
    routes->setFont(bold);
    grid->addWidget(routes, 6, 0, 1, 3);
    scbMarshrut = comboBox(TabTransp, "scbMarshrut", true);
    sSpeedButton36 = toolButton(TabTransp, "sSpeedButton36", QStringLiteral("> >"));
    grid->addWidget(scbMarshrut, 7, 1);
    grid->addWidget(sSpeedButton36, 7, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);

    // The second transport page holds a station search box above the stations list.
    auto* lay = new QVBoxLayout(TabTransp1);
    lay->setContentsMargins(4, 4, 4, 4);
    seStationFind = searchBox(TabTransp1, "seStationFind", QString());
    seStationFind->setHint(QStringLiteral("Нажмите для поиска остановки.."), false, true);
    slbStations = listBox(TabTransp1, "slbStations");
    lay->addWidget(seStationFind);
    lay->addWidget(slbStations);
}

void TForm1::buildBookmarkTab()
{
    auto* lay = new QVBoxLayout(Bookmarks);
    lay->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QHBoxLayout;
    sSpeedButton1 = toolButton(Bookmarks, "sSpeedButton1", QStringLiteral("+"), QStringLiteral("Добавить закладку"));
    sSpeedButton2 = toolButton(Bookmarks, "sSpeedButton2", QStringLiteral("✎"),
                               QStringLiteral("Редактировать название закладки"));
    sSpeedButton17 = toolButton(Bookmarks, "sSpeedButton17", QStringLiteral("−"), QStringLiteral("Удалить закладку"));
    buttons->addWidget(sSpeedButton1);
    buttons->addWidget(sSpeedButton2);
    buttons->addWidget(sSpeedButton17);
    buttons->addStretch();
    lay->addLayout(buttons);
    lbMapBookmark = listBox(Bookmarks, "lbMapBookmark");
    lay->addWidget(lbMapBookmark);
}

void TForm1::buildNedvTab()
{
    auto* lay = new QGridLayout(sTabSheet3);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setVerticalSpacing(2);

    sGroupBoxArea = new QGroupBox(QStringLiteral("Выберите район:"), sTabSheet3);
    sGroupBoxArea->setObjectName(QStringLiteral("sGroupBoxArea"));
    auto* areas = new QGridLayout(sGroupBoxArea);
    // District order of the reference list: left column, right column, bottom row.
    const char* areaNames[] = {"sCheckBox1", "sCheckBox2", "sCheckBox6", "sCheckBox4", "sCheckBox5",
                               "sCheckBox3", "sCheckBox7", "sCheckBox14", "sCheckBox15", "sCheckBox16"};
    // Each entry is row and column for the same index of areaNames. The first four go down column
    // 0, the next four down column 1, and the last two share row 4.
    const int areaPlace[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {4, 1}};
    for (int i = 0; i < 10; ++i) {
        QCheckBox* c = checkBox(sGroupBoxArea, areaNames[i], QStringLiteral("Район"));
        c->hide();
        areas->addWidget(c, areaPlace[i][0], areaPlace[i][1]);
        // AreaBoxes keeps the areaNames order, not the order of the numbers in the names. For
        // example, AreaBoxes[2] is sCheckBox6.
        AreaBoxes.append(c);
    }
    lay->addWidget(sGroupBoxArea, 0, 0, 1, 2);

    sGroupBoxRooms = new QGroupBox(QStringLiteral("Количество комнат:"), sTabSheet3);
    sGroupBoxRooms->setObjectName(QStringLiteral("sGroupBoxRooms"));
    auto* rooms = new QGridLayout(sGroupBoxRooms);
    rooms->setContentsMargins(4, 2, 4, 2);
    rooms->setVerticalSpacing(0);
    const char* roomNames[] = {"sCheckBox8", "sCheckBox9", "sCheckBox10", "sCheckBox11", "sCheckBox12", "sCheckBox13"};
    const char* roomTexts[] = {"Комнаты", "1-комн.", "2-комн.", "3-комн.", "4-комн. и более", "Частные дома"};
    for (int i = 0; i < 6; ++i) {
        QCheckBox* c = checkBox(sGroupBoxRooms, roomNames[i], QString::fromUtf8(roomTexts[i]), true);
        // Row is i % 3 and column is i / 3. For example, i = 4 ("4-комн. и более") lands at row 1,
        // column 1. All six boxes start checked.
        rooms->addWidget(c, i % 3, i / 3);
        RoomBoxes.append(c);
    }
    lay->addWidget(sGroupBoxRooms, 1, 0, 1, 2);

    auto* price = new QGroupBox(QStringLiteral("Цена"), sTabSheet3);
    price->setObjectName(QStringLiteral("sGroupBoxPrice"));
    auto* pl = new QHBoxLayout(price);
    pl->setContentsMargins(4, 2, 4, 2);
    seNedvPriceBeg = new QLineEdit(price);
    seNedvPriceBeg->setObjectName(QStringLiteral("seNedvPriceBeg"));
    seNedvPriceEnd = new QLineEdit(price);
    seNedvPriceEnd->setObjectName(QStringLiteral("seNedvPriceEnd"));
    pl->addWidget(label(price, QStringLiteral("от: ")));
    pl->addWidget(seNedvPriceBeg);
    pl->addWidget(label(price, QStringLiteral("до: ")));
    pl->addWidget(seNedvPriceEnd);
    lay->addWidget(price, 2, 0);

    auto* kind = new QGroupBox(QStringLiteral("Раздел"), sTabSheet3);
    kind->setObjectName(QStringLiteral("sGroupBoxTypes"));
    auto* kl = new QHBoxLayout(kind);
    kl->setContentsMargins(4, 2, 4, 2);
    scbNedvTypes = comboBox(kind, "scbNedvTypes", false);
    // The three sections get item indexes 0, 1 and 2 in this order.
    scbNedvTypes->addItems({QStringLiteral("Продажа"), QStringLiteral("Аренда"), QStringLiteral("Под офис")});
    kl->addWidget(scbNedvTypes);
    lay->addWidget(kind, 2, 1);

    auto* buttons = new QHBoxLayout;
    sbNedvUpdate = pushButton(sTabSheet3, "sbNedvUpdate", QStringLiteral("Обновление"));
    sbNedvFind = pushButton(sTabSheet3, "sbNedvFind", QStringLiteral("Найти"));
    // scbAgent is hidden and not placed in the layout.
    scbAgent = comboBox(sTabSheet3, "scbAgent", false);
    scbAgent->hide();
    buttons->addWidget(sbNedvUpdate);
    buttons->addStretch();
    buttons->addWidget(sbNedvFind);
    lay->addLayout(buttons, 3, 0, 1, 2);
    lay->setRowStretch(4, 1);
}

void TForm1::buildDropDowns()
{
    // Children of the window, not popups: a popup would take the focus from
    // the box the user is typing into.
    auto make = [this](const char* name) {
        QListWidget* l = listBox(this, name);
        l->setUniformItemSizes(true);
        l->setFocusPolicy(Qt::StrongFocus);
        l->hide();
        return l;
    };
    sLTopicBox = make("sLTopicBox");
    sLStreetBox = make("sLStreetBox");
    // buildSearchListEvents turns sorting off again for this list.
    sLStreetBox->setSortingEnabled(true);
    sLNumberBox = make("sLNumberBox");
}

// ---- opening and closing the tool panel, the map tools, the tips ----

namespace {

// The real estate page needs a taller panel than the other pages.
constexpr int kToolPanelHeight = 265;
constexpr int kNedvPanelHeight = 300;

} // namespace

void TForm1::buildToolHandlers()
{
    fMeasureResult = new TfMeasureResult(this);
    fMinimap = new TfMinimap(this);
    // Closing the measure window goes through the measure button's handler, so the map tool
    // changes with it.
    fMeasureResult->OnCloseQuery = [this] { sSBmeasureClick(); };
    fMinimap->OnClose = [this] {
        // setChecked does not emit clicked, so unchecking here does not call sBMiniMapClick again.
        if (sBMiniMap->isChecked())
            sBMiniMap->setChecked(false);
    };

    connect(ToolButton, &QToolButton::clicked, this, &TForm1::ToolButtonClick);
    connect(TopicButton, &QToolButton::clicked, this, &TForm1::TopicButtonClick);
    connect(BookmarkBtn, &QToolButton::clicked, this, &TForm1::BookmarkBtnClick);
    connect(sPageControl1, &QTabWidget::currentChanged, this, &TForm1::sPageControl1Change);
    connect(sSpeedButton28, &QToolButton::clicked, this, &TForm1::sSpeedButton28Click);
    connect(sSBdragmap, &QToolButton::clicked, this, &TForm1::sSBdragmapClick);
    connect(sSBlinse, &QToolButton::clicked, this, &TForm1::sSBlinseClick);
    connect(sSBmeasure, &QToolButton::clicked, this, &TForm1::sSBmeasureClick);
    connect(sSpeedButton32, &QToolButton::clicked, this, &TForm1::sSpeedButton32Click);
    connect(sBMiniMap, &QToolButton::clicked, this, &TForm1::sBMiniMapClick);
    connect(sbUpdate, &QToolButton::clicked, this, &TForm1::sbUpdateClick);
    connect(sSpeedButton4, &QToolButton::clicked, this, &TForm1::sSpeedButton4Click);
    connect(MenuTimer, &QTimer::timeout, this, &TForm1::MenuTimerTimer);
    // Each timeout moves the menu button's icon to the next image.
    MenuTimer->start();
}

QToolButton* TForm1::sideButtonOf(const QWidget* page) const
{
    if (page == sTabSheet1)
        return TopicButton;
    if (page == sTabSheet2)
        return ToolButton;
    // Both transport pages light the same side button. Any other widget gives nullptr, which
    // leaves every button up.
    if (page == TabTransp || page == TabTransp1)
        return TranspButton;
    if (page == Bookmarks)
        return BookmarkBtn;
    if (page == sTabSheet3)
        return NedvBtn;
    return nullptr;
}

void TForm1::syncSideButtons()
{
    // The button of the tab shown is down, every other one up; none while the
    // panel is closed.
    QToolButton* down = sToolPanel->isHidden() ? nullptr : sideButtonOf(sPageControl1->currentWidget());
    for (QToolButton* b : {ToolButton, TopicButton, TranspButton, BookmarkBtn, NedvBtn})
        b->setChecked(b == down);
}

void TForm1::setToolTab(int tab)
{
    // The tab is stored on the window's city, not the current one. The callers pass -1 when the
    // panel has been closed.
    TTown* town = world_.WindowTown();
    if (town && town->Options)
        town->Options->ToolTab = tab;
}

bool TForm1::toggleToolTab(QWidget* page)
{
    for (QWidget* w : std::initializer_list<QWidget*>{sBHistoryBack, sBHistoryNext, SpeedButton1, SpeedButton2})
        w->show();
    // The height is reset before a page is chosen. Switching to the real estate page then raises
    // it to kNedvPanelHeight through sPageControl1Change.
    sToolPanel->resize(sToolPanel->width(), kToolPanelHeight);
    bool shown = true;
    // Pressing the button of the tab already open closes the panel. Pressing any other button
    // switches the tab and opens the panel. The result is true when the panel ends up shown.
    if (!sToolPanel->isHidden() && sPageControl1->currentWidget() == page) {
        sToolPanel->hide();
        shown = false;
    } else {
        sPageControl1->setCurrentWidget(page);
        sToolPanel->show();
        sToolPanel->raise();
    }
    syncSideButtons();
    sPageControl1->update();
    return shown;
}

void TForm1::ToolButtonClick()
{
    const TTown* town = world_.CurrentTown();
    if (town && town->IsRegion) {
        // The click has already toggled the button. syncSideButtons puts it back before the
        // message, and the stored tab stays as it was.
        syncSideButtons();
        platform::showMessage(QStringLiteral("Поиск организаций не доступен на карте области. Выберите нужный "
                                             "город в меню \"Открыть\"."));
        return;
    }
    // setCurrentWidget inside toggleToolTab may already have stored the page index through
    // sPageControl1Change. This call then overwrites it with 1, or with -1 when the panel closed.
    setToolTab(toggleToolTab(sTabSheet2) ? 1 : -1);
}

void TForm1::TopicButtonClick()
{
    rvFull->show();
    toggleToolTab(sTabSheet1);
    // The rubric tab is remembered even when the button closed the panel.
    setToolTab(0);
}

void TForm1::BookmarkBtnClick()
{
    rvFull->show();
    setToolTab(toggleToolTab(Bookmarks) ? 3 : -1);
}

void TForm1::sPageControl1Change(int index)
{
    QWidget* page = sPageControl1->widget(index);
    if (!page)
        return;
    // The panel is 300 pixels tall on the real estate page and 265 on every other page.
    sToolPanel->resize(sToolPanel->width(), page == sTabSheet3 ? kNedvPanelHeight : kToolPanelHeight);
    syncSideButtons();
    // The tab index is stored as the remembered tool tab, so tab order and the numbers in
    // buildToolPanel's comment must agree.
    setToolTab(index);
}

void TForm1::sSpeedButton28Click()
{
    sToolPanel->hide();
    syncSideButtons();
}

void TForm1::SetTool(int tool)
{
    TTown* town = world_.CurrentTown();
    if (!town)
        return;
    // The measure window is hidden first on every call, so only tool 3 leaves it shown.
    if (!fMeasureResult->isHidden())
        fMeasureResult->hide();
    TGeovant* map = town->Map;
    switch (tool) {
    case 1:
        if (map)
            map->SetInstrument(iDragMap);
        break;
    case 2:
        if (map)
            map->SetInstrument(iLinza);
        break;
    case 3:
        // Right of the window, left of where the mini map stands, under the map tools.
        fMeasureResult->move(x() + width() - fMeasureResult->width() - fMinimap->width() - 10,
                             y() + ToolPanel->y() + ToolPanel->height() + 30);
        fMeasureResult->show();
        if (map)
            map->SetInstrument(iMeasure);
        break;
    default:
        // Unknown tools return before anything is stored in Options.
        return;
    }
    if (town->Options)
        town->Options->Tool = quint8(tool);
}

void TForm1::sSBdragmapClick()
{
    SetTool(1);
}

void TForm1::sSBlinseClick()
{
    SetTool(2);
}

void TForm1::sSBmeasureClick()
{
    // Both totals are reset to 0 on every press, including the one made from the measure window's
    // close query.
    fMeasureResult->lLast->setText(QStringLiteral("0 м."));
    fMeasureResult->lSumm->setText(QStringLiteral("0 м."));
    // A press while measuring with the window open switches to the drag tool. Any other press
    // selects measuring.
    if (sSBmeasure->isChecked() && !fMeasureResult->isHidden()) {
        // The group keeps one tool down: pressing the drag tool releases the measure.
        sSBdragmap->setChecked(true);
        SetTool(1);
    } else {
        sSBmeasure->setChecked(true);
        SetTool(3);
    }
}

void TForm1::sSpeedButton32Click()
{
    // The region tool is set on the map only and is not saved in Options.
    if (TTown* town = world_.CurrentTown(); town && town->Map)
        town->Map->SetInstrument(iRegionRect);
}

void TForm1::ShowTool(int tool)
{
    // Only the buttons and the measure window change; the map's instrument and Options are left
    // alone. Any value other than 2 or 3 shows the drag tool.
    switch (tool) {
    case 2:
        sSBlinse->setChecked(true);
        fMeasureResult->hide();
        break;
    case 3:
        sSBmeasure->setChecked(true);
        fMeasureResult->show();
        break;
    default:
        sSBdragmap->setChecked(true);
        fMeasureResult->hide();
        break;
    }
}

void TForm1::sBMiniMapClick()
{
    // The button has already changed its state: up means the window goes.
    if (!sBMiniMap->isChecked()) {
        fMinimap->hide();
        return;
    }
    // The mini map stands 5 pixels from the window's right edge. The measure window's right edge
    // is 10 pixels from the mini map's width, so a 5 pixel gap stays between them.
    fMinimap->move(x() + width() - fMinimap->width() - 5, y() + ToolPanel->y() + ToolPanel->height() + 30);
    fMinimap->show();
}

void TForm1::AttachMiniMap(TTown& town)
{
    RunStep(23, [&] {
        // Every city's map is detached from the preview first, so only the given city draws into
        // it. It is drawn only when attaching succeeds.
        for (const auto& other : world_.Towns)
            if (other->Map)
                SetSmallView(*other->Map, nullptr);
        if (town.Map && SetSmallView(*town.Map, fMinimap->SmallPreView))
            DrawSmallView(*town.Map);
    });
}

void TForm1::HideToolPanel()
{
    // Closing goes through the close button's handler so the side buttons are released too.
    if (!sToolPanel->isHidden())
        sSpeedButton28Click();
}

// Unlike toggleToolTab, this always leaves the panel open on the search page, even when it is
// already shown there.
void TForm1::OpenSearchPanel()
{
    sToolPanel->resize(sToolPanel->width(), kToolPanelHeight);
    sPageControl1->setCurrentWidget(sTabSheet2);
    sToolPanel->show();
    sToolPanel->raise();
    syncSideButtons();
}

bool TForm1::ToolPanelShown() const
{
    return !sToolPanel->isHidden();
}

void TForm1::TownMadeCurrent(TTown& town)
{
    AttachMiniMap(town);
    // A city that has just opened shows its own tool too, so that the
    // previous city's tool button does not stay down.
    ShowTool(town.Options ? town.Options->Tool : 1);
}

void TForm1::sbUpdateClick()
{
    RunUpdater();
}

// Only boxes whose Tag is 1 get their hint back. The topic drop-down is closed first.
void TForm1::sSpeedButton4Click()
{
    sLTopicBox->hide();
    for (TPlaceholderEdit* box : SearchBoxes())
        if (box->Tag() == 1)
            box->showHint();
}

void TForm1::MenuTimerTimer()
{
    if (sAlphaImageList4.isEmpty())
        return;
    // The index wraps to 0 after the last image. For example, with 4 images index 3 goes to 0. An
    // empty list leaves the icon as it was.
    menuImage_ = menuImage_ + 1 < sAlphaImageList4.size() ? menuImage_ + 1 : 0;
    sbMenu->setIcon(sAlphaImageList4.at(menuImage_));
}

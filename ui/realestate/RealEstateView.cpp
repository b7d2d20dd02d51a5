/*
 * Builds the real-estate offers page and search page and drives them for the current city.
 * openBase connects ndv.db once the data module's checks call it whole, fills the type box,
 * district boxes and agency list, and leaves the heading in NedvText; OpenNedvBase adds a message
 * only when that failure text changed. Searches run through queryOffers, which reopens the base
 * when the connection belongs to another city; showFound then sorts the offers and drawNedv builds
 * the page through BuildNedvPage. drawNedv guards itself with NedvBusy, records the mode in
 * NedvState, clears the map pins before building and pins the offers after. stsNedvShow and
 * ReopenNedvBase read NedvState -1 as a base whose view has not been drawn.
 */
#include "ui/realestate/RealEstateView.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/World.h"
#include "directory/mapmarks/MapPins.h"
#include "directory/realestate/NedvBase.h"
#include "map/control/Geovant.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RichStyles.h"
#include "platform/RichView.h"
#include "platform/TextUtil.h"
#include "ui/MainWindow.h"
#include "ui/modules/UpdateForm.h"
#include "ui/RVStyle1.h"
#include "ui/realestate/NedvDocument.h"
#include "ui/widgets/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <sqlite3.h>

using namespace formcontrols;

namespace {

// Heading of a city without ndv.db; queryOffers compares NedvText with it to choose between this
// message and NoConnection.
const QString MissingBase = QStringLiteral("Загрузите с сайта модуль Недвижимость");
const QString NoConnection = QStringLiteral("Невозможно подключиться к базе недвижимости");

// A price box: nothing when empty, else the number as the user's locale
// writes it; false for a text that is no number.
bool readPrice(const QLineEdit& box, std::optional<double>& price)
{
    const QString text = platform::trimText(box.text());
    price.reset();
    if (text.isEmpty())
        return true;
    bool ok = false;
    // The default locale reads the number, so in a locale whose decimal separator is a comma "1,5"
    // gives 1.5; when ok is false the price stays empty and the caller names the box.
    const double v = QLocale().toDouble(text, &ok);
    if (ok)
        price = v;
    return ok;
}

} // namespace

// Puts the sort box above rvNedvView on the directory's offers page, hands the cards' link and
// cell callbacks to this object, and draws the page again each time its tab becomes current.
TRealEstateView::TRealEstateView(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    QWidget& offersPage = *window.Directory->stsNedv;
    auto* nl = new QVBoxLayout(&offersPage);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(2);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(label(&offersPage, QStringLiteral("Сортировать по:")));
    scbNedvSort = new QComboBox(&offersPage);
    scbNedvSort->setObjectName(QStringLiteral("scbNedvSort"));
    scbNedvSort->addItems({QStringLiteral("Количеству комнат"), QStringLiteral("Адресу"), QStringLiteral("Цене")});
    // Index 0 sorts by rooms; showFound sorts by whatever index the box shows.
    scbNedvSort->setCurrentIndex(0);
    sortRow->addWidget(scbNedvSort, 1);
    nl->addLayout(sortRow);
    rvNedvView = resultView(&offersPage, "rvNedvView", window.RVStyle1);
    nl->addWidget(rvNedvView);

    window.Cards->CardLinks.NedvLink = [this](const platform::RichHit& hit) { NedvLink(hit); };
    window.Cards->CardLinks.NedvCell = [this](const platform::RichHit& hit) { SelectOfferCell(hit); };
    // activated fires only on a user's choice, not on setCurrentIndex, so filling the box draws
    // nothing.
    connect(scbNedvSort, &QComboBox::activated, this, &TRealEstateView::scbNedvSortChange);
    QTabWidget* tabs = window.Directory->spcNavigate;
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
        if (tabs->widget(index) == window_.Directory->stsNedv)
            stsNedvShow();
    });
}

void TRealEstateView::AddToolTab(QWidget& page)
{
    auto* lay = new QGridLayout(&page);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->setVerticalSpacing(1);

    sGroupBoxArea = new QGroupBox(QStringLiteral("Выберите район:"), &page);
    sGroupBoxArea->setObjectName(QStringLiteral("sGroupBoxArea"));
    // The page is 300 pixels high with ten districts shown: the groups sit tight.
    auto* areas = new QGridLayout(sGroupBoxArea);
    areas->setContentsMargins(4, 0, 4, 0);
    areas->setVerticalSpacing(0);
    // District order of the reference list: left column, right column, bottom row.
    const char* areaNames[] = {"sCheckBox1", "sCheckBox2", "sCheckBox6", "sCheckBox4", "sCheckBox5",
                               "sCheckBox3", "sCheckBox7", "sCheckBox14", "sCheckBox15", "sCheckBox16"};
    // Row and column of each box in areaNames order: i = 4 (sCheckBox5) goes to row 0, column 1,
    // and the last two fill row 4.
    const int areaPlace[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {4, 1}};
    for (int i = 0; i < 10; ++i) {
        QCheckBox* c = checkBox(sGroupBoxArea, areaNames[i], QStringLiteral("Район"));
        // Hidden until openBase shows one box per district of the city; AreaTags starts at 0 for
        // each.
        c->hide();
        areas->addWidget(c, areaPlace[i][0], areaPlace[i][1]);
        AreaBoxes.append(c);
        AreaTags.append(0);
    }
    lay->addWidget(sGroupBoxArea, 0, 0, 1, 2);

    sGroupBoxRooms = new QGroupBox(QStringLiteral("Количество комнат:"), &page);
    sGroupBoxRooms->setObjectName(QStringLiteral("sGroupBoxRooms"));
    auto* rooms = new QGridLayout(sGroupBoxRooms);
    rooms->setContentsMargins(4, 0, 4, 0);
    rooms->setVerticalSpacing(0);
    const char* roomNames[] = {"sCheckBox8", "sCheckBox9", "sCheckBox10", "sCheckBox11", "sCheckBox12", "sCheckBox13"};
    const char* roomTexts[] = {"Комнаты", "1-комн.", "2-комн.", "3-комн.", "4-комн. и более", "Частные дома"};
    for (int i = 0; i < 6; ++i) {
        QCheckBox* c = checkBox(sGroupBoxRooms, roomNames[i], QString::fromUtf8(roomTexts[i]), true);
        // Two rows of three: i = 4 lands at row 1, column 1.
        rooms->addWidget(c, i / 3, i % 3);
        RoomBoxes.append(c);
    }
    lay->addWidget(sGroupBoxRooms, 1, 0, 1, 2);

    auto* price = new QGroupBox(QStringLiteral("Цена"), &page);
    price->setObjectName(QStringLiteral("sGroupBoxPrice"));
    auto* pl = new QHBoxLayout(price);
    pl->setContentsMargins(4, 0, 4, 2);
    seNedvPriceBeg = new QLineEdit(price);
    seNedvPriceBeg->setObjectName(QStringLiteral("seNedvPriceBeg"));
    seNedvPriceEnd = new QLineEdit(price);
    seNedvPriceEnd->setObjectName(QStringLiteral("seNedvPriceEnd"));
    pl->addWidget(label(price, QStringLiteral("от: ")));
    pl->addWidget(seNedvPriceBeg);
    pl->addWidget(label(price, QStringLiteral("до: ")));
    pl->addWidget(seNedvPriceEnd);
    lay->addWidget(price, 2, 0);

    auto* kind = new QGroupBox(QStringLiteral("Раздел"), &page);
    kind->setObjectName(QStringLiteral("sGroupBoxTypes"));
    auto* kl = new QHBoxLayout(kind);
    kl->setContentsMargins(4, 0, 4, 2);
    scbNedvTypes = comboBox(kind, "scbNedvTypes", false);
    scbNedvTypes->addItems({QStringLiteral("Продажа"), QStringLiteral("Аренда"), QStringLiteral("Под офис")});
    // The box keeps its width when the base's types replace these: a skin
    // changed later would otherwise measure them anew and squeeze the prices.
    scbNedvTypes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    scbNedvTypes->setMinimumContentsLength(10);
    kl->addWidget(scbNedvTypes);
    lay->addWidget(kind, 2, 1);

    auto* buttons = new QHBoxLayout;
    sbNedvUpdate = pushButton(&page, "sbNedvUpdate", QStringLiteral("Обновление"));
    sbNedvFind = pushButton(&page, "sbNedvFind", QStringLiteral("Найти"));
    scbAgent = comboBox(&page, "scbAgent", false);
    // Filled by openBase with the agency names but not shown on the page.
    scbAgent->hide();
    buttons->addWidget(sbNedvUpdate);
    buttons->addStretch();
    buttons->addWidget(sbNedvFind);
    lay->addLayout(buttons, 3, 0, 1, 2);
    // The empty row below the buttons takes the spare height, keeping the groups at the top.
    lay->setRowStretch(4, 1);

    connect(sbNedvFind, &QPushButton::clicked, this, &TRealEstateView::sbNedvFindClick);
    connect(sbNedvUpdate, &QPushButton::clicked, this, &TRealEstateView::sbNedvUpdateClick);
    // "Найти" is the page's default button.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* find = new QShortcut(QKeySequence(key), &page);
        // Enter acts only while the focus is inside the page.
        find->setContext(Qt::WidgetWithChildrenShortcut);
        connect(find, &QShortcut::activated, this, [this] {
            // The button is disabled while the base is missing or failed, so Enter then does
            // nothing.
            if (sbNedvFind->isEnabled())
                sbNedvFindClick();
        });
    }
}

// Null when there is no current city or it has no Base; callers dereference t->Base right after a
// non-null result.
TTown* TRealEstateView::town() const
{
    TTown* t = world_.CurrentTown();
    return t && t->Base ? t : nullptr;
}

void TRealEstateView::OpenNedvBase()
{
    TTown* t = town();
    if (!t)
        return;
    // A base that keeps failing is told once; the heading says it meanwhile.
    const QString before = t->Base->NedvText;
    if (const QString failure = openBase(*t); !failure.isEmpty() && failure != before)
        platform::showMessage(failure, platform::MessageIcon::Error);
}

QString TRealEstateView::openBase(TTown& t)
{
    // Without the data module nothing changes and no message follows.
    if (!DataModule1)
        return {};
    TBase& base = *t.Base;
    TDataModule1& dm = *DataModule1;
    // No district of another city stays to be searched.
    for (QCheckBox* box : AreaBoxes)
        box->hide();
    // The file name is matched ignoring case inside the city's folder.
    const QString file = platform::findEntryIgnoringCase(t.Folder, QStringLiteral("ndv.db"));
    // A missing file is no failure: the heading tells the user to fetch the module, search is
    // disabled and OpenNedvBase shows nothing.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        base.NedvText = MissingBase;
        scbNedvTypes->setEnabled(false);
        sbNedvFind->setEnabled(false);
        return {};
    }
    // No type, district or agency of a file that is not whole is listed: a
    // short list would say nothing.
    const auto failed = [&](const QString& why) {
        dm.DisconnectNedv();
        base.NedvTypes.clear();
        base.NedvAreas.clear();
        base.NedvAgents.clear();
        scbNedvTypes->clear();
        scbAgent->clear();
        scbNedvTypes->setEnabled(false);
        sbNedvFind->setEnabled(false);
        base.NedvText = QStringLiteral("Недвижимость не открылась: ") + why;
        return base.NedvText;
    };
    const TDbVerdict verdict = dm.Checks.Verdict(file);
    // A stopped check returns empty without touching the heading, so no message is shown.
    if (verdict.Verdict == TDbVerdict::Kind::Stopped)
        return {};
    if (!verdict.Whole())
        return failed(verdict.Words(QStringLiteral("ndv.db")));
    try {
        if (QString why; !dm.ConnectNedv(t, &why))
            return failed(why);
        LoadNedvTypes(dm.ADONedv, base);
        scbNedvTypes->clear();
        for (const TNedvType& type : base.NedvTypes)
            scbNedvTypes->addItem(type.NameA, type.ValueA);
        if (scbNedvTypes->count() > 0)
            scbNedvTypes->setCurrentIndex(0);

        LoadNedvAreas(dm.ADONedv, base);
        // At most ten districts get a box: with 12 districts the last two cannot be chosen. Each
        // box shown starts checked.
        const int shown = int(std::min<std::size_t>(base.NedvAreas.size(), std::size_t(AreaBoxes.size())));
        for (int i = 0; i < shown; ++i) {
            const TNedvArea& area = base.NedvAreas[std::size_t(i)];
            QCheckBox* box = AreaBoxes[i];
            box->setText(area.NameA);
            AreaTags[i] = area.ValueA;
            box->setChecked(true);
            box->show();
        }

        // Search is enabled only after types and districts loaded; a DbError from the agencies
        // still reaches the handler and undoes it all.
        base.NedvText = QStringLiteral("Недвижимость");
        scbNedvTypes->setEnabled(true);
        sbNedvFind->setEnabled(true);
        LoadNedvAgents(dm.ADONedv, base);
        scbAgent->clear();
        for (const TNedvAgent& a : base.NedvAgents)
            scbAgent->addItem(a.Name);
    } catch (const platform::DbError& e) {
        // The failure is recorded against the file before the same cleanup as the other failures.
        dm.Checks.NoteFailure(file, e);
        return failed(DatabaseFailureText(e, QStringLiteral("ndv.db")));
    }
    return {};
}

void TRealEstateView::ReopenNedvBase(TTown& town)
{
    // Only the current city is reopened; a city without records is skipped.
    if (!town.Base || world_.CurrentTown() != &town)
        return;
    const bool pageShown = window_.Tools->ToolPanelShown() && window_.Tools->sPageControl1->currentWidget() == window_.Tools->sTabSheet3;
    // The base is reopened without a message when its view was drawn before or when the tool
    // panel's sTabSheet3 is showing.
    if (town.Base->NedvState != -1 || pageShown)
        openBase(town);
}

int TRealEstateView::queryOffers(TTown& t, const TNedvStatement& statement)
{
    if (!DataModule1)
        return -1;
    TDataModule1& dm = *DataModule1;
    // A connection of another city, or a closed one, is replaced by this city's base; its failure
    // text is shown and the view stays as it was.
    if (dm.NedvTown() != &t || !dm.ADONedvConnect.isOpen()) {
        if (const QString failure = openBase(t); !failure.isEmpty()) {
            platform::showMessage(failure, platform::MessageIcon::Error);
            return -1;
        }
    }
    // Missing: the heading's words say what to do.
    if (!dm.ADONedvConnect.isOpen()) {
        // openBase returns empty for a missing file, so the heading tells a missing module from a
        // connection that did not open.
        platform::showMessage(t.Base && t.Base->NedvText == MissingBase ? MissingBase : NoConnection,
                              platform::MessageIcon::Error);
        return -1;
    }
    try {
        // The file connected may have been put in place since its base was opened.
        if (const TDbVerdict verdict = dm.Checks.Verdict(dm.ADONedvConnect.path()); !verdict.Whole())
            throw verdict.Error(QStringLiteral("ndv.db"));
        return OpenNedvOffers(dm, statement);
    } catch (const platform::DbError& e) {
        // An interrupted query (low byte of the extended code) returns quietly: nothing is
        // recorded or shown.
        if ((e.code() & 0xFF) == SQLITE_INTERRUPT)
            return -1;
        dm.Checks.NoteFailure(dm.ADONedvConnect.path(), e);
        // A damaged file is disconnected, so the next query goes through openBase again.
        if (e.damaged())
            dm.DisconnectNedv();
        platform::showMessage(QStringLiteral("Предложения не найдены: ") + DatabaseFailureText(e, QStringLiteral("ndv.db")),
                              platform::MessageIcon::Error);
        return -1;
    }
}

void TRealEstateView::showFound(TBase& base, int count, const QString& heading)
{
    // Zero offers clear the heading and draw the empty-result line (mode 1).
    if (count <= 0) {
        base.NedvText.clear();
        ShowNedv(1);
        return;
    }
    // In the order the sort box shows, its first entry included.
    SortNedv(base.NedvOffers, scbNedvSort->currentIndex());
    base.NedvText = heading;
    ShowNedv(0);
}

void TRealEstateView::ShowAllNedv()
{
    TTown* t = town();
    if (!t)
        return;
    const int count = queryOffers(*t, NedvAllStatement());
    if (count >= 0 && t->Base)
        showFound(*t->Base, count, QStringLiteral("Найдено: (") + QString::number(count) + u')');
}

void TRealEstateView::ShowAgentNedv(const QString& agentName)
{
    TTown* t = town();
    if (!t || agentName.isEmpty())
        return;
    const int count = queryOffers(*t, NedvAgentStatement(agentName));
    if (count >= 0 && t->Base)
        showFound(*t->Base, count, agentName + QStringLiteral(" (") + QString::number(count) + u')');
}

void TRealEstateView::sbNedvFindClick()
{
    TTown* t = town();
    if (!t)
        return;
    TNedvSearch search;
    // The position in the box is sent, not the item's data.
    search.TypePosition = scbNedvTypes->currentIndex();
    if (search.TypePosition < 0) {
        platform::showMessage(QStringLiteral("Небходимо выбрать тип!"));
        return;
    }
    // Only the districts of this city: the boxes it does not use are hidden.
    for (int i = 0; i < AreaBoxes.size(); ++i)
        if (!AreaBoxes[i]->isHidden() && AreaBoxes[i]->isChecked())
            search.Areas.push_back(AreaTags[i]);
    if (search.Areas.empty()) {
        platform::showMessage(QStringLiteral("Небходимо выбрать хотя бы один район!"));
        return;
    }
    bool anyRooms = false;
    // Bounded by both NedvRooms::Count and the number of boxes, so neither array is overrun.
    for (int i = 0; i < NedvRooms::Count && i < RoomBoxes.size(); ++i) {
        search.Rooms[std::size_t(i)] = RoomBoxes[i]->isChecked();
        anyRooms = anyRooms || search.Rooms[std::size_t(i)];
    }
    if (!anyRooms) {
        platform::showMessage(QStringLiteral("Небходимо выбрать кол-во комнат!"));
        return;
    }
    // The lower box is read first; the first box that is no number gets the focus and stops the
    // search.
    for (auto [box, price] : {std::pair{seNedvPriceBeg, &search.PriceFrom}, std::pair{seNedvPriceEnd, &search.PriceTo}})
        if (!readPrice(*box, *price)) {
            platform::showMessage(platform::quotedName(platform::trimText(box->text())) +
                                      QStringLiteral(" — не число. Цена пишется числом тысяч рублей."),
                                  platform::MessageIcon::Error);
            box->setFocus();
            return;
        }
    const int count = queryOffers(*t, NedvSearchStatement(search));
    if (count >= 0 && t->Base)
        showFound(*t->Base, count, QStringLiteral("Найдено: ") + QString::number(count));
}

void TRealEstateView::sbNedvUpdateClick()
{
    TTown* t = town();
    if (!t || !DataModule1)
        return;
    TTown& city = *t;
    TDataModule1& dm = *DataModule1;
    // The file is let go while the dialog may replace it, and opened again
    // whatever came of it.
    const TModuleUpdateResult r =
        RunModuleUpdate(city, TModuleKind::Nedv, {[&dm] { dm.DisconnectNedv(); }, [&dm, &city] { dm.ConnectNedv(city); }});
    if (r.outcome == TModuleUpdateResult::NothingNewer) {
        platform::showMessage(QStringLiteral("Вы имеете последнюю версию базы Недвижимости. \n\rОбновление не требуется. "));
        return;
    }
    if (r.outcome != TModuleUpdateResult::Installed)
        return;
    // The version is stored only when the trimmed text parses as a 32-bit integer and the city has
    // options.
    if (const auto version = platform::parseInt32(platform::trimText(r.NewVersion)); version && city.Options)
        city.Options->VerNdv = *version;
    // Reloads the lists and heading; the offers view is not drawn again here.
    OpenNedvBase();
}

void TRealEstateView::scbNedvSortChange(int index)
{
    TTown* t = town();
    if (!t)
        return;
    // Sorts the offers already loaded and draws mode 0, whichever mode the view showed before.
    SortNedv(t->Base->NedvOffers, index);
    ShowNedv(0);
}

void TRealEstateView::ShowNedv(int mode)
{
    if (TTown* t = town())
        drawNedv(*t->Base, mode, false);
}

void TRealEstateView::drawNedv(TBase& base, int mode, bool keepScroll)
{
    // A request during a drawing returns; the rollback clears NedvBusy on every way out of the
    // method.
    if (base.NedvBusy)
        return;
    const QScopedValueRollback busy(base.NedvBusy, true);
    TDirectoryPanel& panel = *window_.Directory;
    // A hidden panel is brought up through its own button handler before the drawing.
    if (panel.Hidden())
        panel.sSpeedButton5Click();
    base.NedvState = mode;

    TNedvPage page;
    page.Mode = mode;
    page.Heading = base.NedvText;
    page.Offers = &base.NedvOffers;
    page.Types = &base.NedvTypes;
    page.Agents = &base.NedvAgents;
    if (const TTown* t = town(); t && t->Options) {
        // The options hold colours in BGR order.
        page.CE = platform::colorFromBgr(std::uint32_t(t->Options->CE));
        page.CC = platform::colorFromBgr(std::uint32_t(t->Options->CC));
    }
    // The hint is a snapshot of NedvBtn as it looks when the page is drawn.
    page.Hint = window_.Tools->NedvBtn->grab().toImage();
    TTown* t = town();
    // The map is used only when this base belongs to the current city.
    TGeovant* map = t && t->Map && &base == t->Base.get() ? t->Map.data() : nullptr;
    if (map) {
        // The pins go before the drawing, so that an address of the base
        // never links to a pin standing at that index.
        ClearPins(base, *map);
        // Counted after ClearPins, so MapObjects covers only the city's own objects.
        page.MapObjects = map->GetObjectCount();
    }
    BuildNedvPage(rvNedvView->model().body, page);
    // SelectOfferCell keeps the scroll so a toggled offer stays where it was; the other paths
    // start at the top.
    rvNedvView->format(keepScroll ? platform::RichView::Scroll::Keep : platform::RichView::Scroll::Top);
    if (map)
        pinOffers(base, *map);
    // Switching the tab calls stsNedvShow, which returns at once because NedvBusy is still set.
    if (panel.spcNavigate->currentWidget() != panel.stsNedv)
        panel.spcNavigate->setCurrentWidget(panel.stsNedv);
}

void TRealEstateView::pinOffers(TBase& base, TGeovant& map)
{
    PinNedvOffers(base, map);
    // NeedRedraw is set before Redraw so the new pins are drawn, then update schedules the
    // repaint.
    map.NeedRedraw = true;
    map.Redraw();
    map.update();
}

void TRealEstateView::ShowNedvByIds(const QString& idsText)
{
    TTown* t = town();
    if (!t)
        return;
    // Narrows the loaded offers to the ids read from the pin's text and draws them as offers.
    ShowOnlyNedvIds(t->Base->NedvOffers, NedvIdsOfText(idsText));
    ShowNedv(0);
}

void TRealEstateView::stsNedvShow()
{
    // The cards' list buttons are disabled on every showing of the page, before any early return.
    for (QWidget* w : window_.Cards->ListButtons())
        w->setEnabled(false);
    TTown* t = town();
    // Shown by a drawing of the view, which puts the pins itself.
    if (!t || t->Base->NedvBusy)
        return;
    TBase& base = *t->Base;
    // At first showing the base is opened and the agencies with the search hint are drawn (mode
    // 2); after that the last mode is drawn again.
    if (base.NedvState == -1) {
        OpenNedvBase();
        ShowNedv(2);
    } else {
        ShowNedv(base.NedvState);
    }
    // The directory's result marks leave the map to the offers (the pins go
    // after the logos, which stand above them).
    if (t->Map)
        pinOffers(base, *t->Map);
}

void TRealEstateView::SelectOfferCell(const platform::RichHit& hit)
{
    TTown* t = town();
    if (!t || hit.cells.isEmpty())
        return;
    TBase& base = *t->Base;
    // The summary cell's first item tag holds the offer's Id.
    const int id = hit.cells.front().firstItemTag;
    const auto offer = std::find_if(base.NedvOffers.begin(), base.NedvOffers.end(), [id](const TNedv& n) { return n.Id == id; });
    if (offer == base.NedvOffers.end())
        return;
    offer->Expanded = !offer->Expanded;
    // Drawn only when the view has been drawn before, keeping the scroll position.
    if (base.NedvState != -1)
        drawNedv(base, base.NedvState, true);
}

void TRealEstateView::NedvLink(const platform::RichHit& hit)
{
    TTown* t = town();
    if (!t)
        return;
    TBase& base = *t->Base;
    // The link's text style picks the action; other styles do nothing.
    switch (hit.textStyle) {
    case RVText::AgencyShow:
        // The link's own text is the agency's name.
        ShowAgentNedv(hit.text);
        break;
    case RVText::AgencyLoad:
        // The tag is an agency id; an id not in the list does nothing.
        if (const TNedvAgent* a = NedvAgentById(base.NedvAgents, hit.tag))
            ShowAgentNedv(a->Name);
        break;
    case RVText::AllAgencies:
        // The heading is emptied before drawing the agencies, so none is shown above them.
        base.NedvText.clear();
        ShowNedv(2);
        break;
    case RVText::AllOffers:
        // Cleared first; ShowAllNedv sets a new heading only when offers are found.
        base.NedvText.clear();
        ShowAllNedv();
        break;
    default:
        break;
    }
}

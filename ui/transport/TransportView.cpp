/*
 * Drives the city's transport panel: the stop and route search boxes, the map-stops list, and the
 * rich view that BuildTransportPage fills. eventFilter passes key releases to the handlers. Stop
 * keys filter the combo box lists. Choosing a stop, finding a passage or listing routes queries
 * the current town's TTransport, writes the heading into the town's base TransportText, and
 * redraws the view through ShowTransport with a mode. Every handler reads world_.CurrentTown() at
 * call time. Database errors go through failed(); once a town records a TransportFailure,
 * transport() returns null and usable() reports why. AddToolTabs creates the widgets that the key
 * handlers use.
 */
#include "ui/transport/TransportView.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/Town.h"
#include "directory/World.h"
#include "directory/transport/TownTransport.h"
#include "map/control/Geovant.h"
#include "platform/Dialogs.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RichView.h"
#include "platform/Shell.h"
#include "platform/TextUtil.h"
#include "ui/MainWindow.h"
#include "ui/RVStyle1.h"
#include "ui/mapmarks/MapMarks.h"
#include "ui/maptools/ToolPanel.h"
#include "ui/transport/TransportPage.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>


using namespace formcontrols;

namespace {

constexpr int kDropDownRows = 8;
const QString StopHint = QStringLiteral("Введите название остановки..");
const QString RouteHint = QStringLiteral("Введите номер маршрута..");

TTransportComboBox* transportBox(QWidget* parent, const char* name)
{
    // The box is editable, has no completer and never inserts typed text. Its items therefore come
    // only from the filter handlers.
    auto* c = new TTransportComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMaxVisibleItems(kDropDownRows);
    // Its width is the page's, whatever stops it lists when a skin changes.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(10);
    c->setEditable(true);
    c->setLineEdit(new TPlaceholderEdit(c));
    c->setCompleter(nullptr);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

TPlaceholderEdit* placeholder(const QComboBox& box)
{
    // This cast is sound only for boxes made by transportBox, whose line edit is a
    // TPlaceholderEdit.
    return static_cast<TPlaceholderEdit*>(box.lineEdit());
}

// The keys that filter a list: printable text, Backspace and Delete. A key
// held with Ctrl, Alt or the system key types nothing (Ctrl+A selects all).
bool isFilterKey(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    const QString text = key.text();
    // Arrows, Enter and Escape carry no printable text, so their releases never count as filter
    // keys.
    return !text.isEmpty() && text.at(0).isPrint();
}

// Whether the release of `key` filters a box's list: a filter key, or a
// release that names no key (what an input method typed), once the text is
// no longer the one last filtered; other keys do nothing. A filter key that
// changed nothing (the A of Ctrl+A let go after Ctrl) leaves the box's
// selection alone.
bool filters(const QKeyEvent& key, const QString& text, const QString& lastFiltered)
{
    const bool unnamed = key.key() == 0 || key.key() == Qt::Key_unknown;
    return (isFilterKey(key) || unnamed) && text != lastFiltered;
}

bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// What a list shows when nothing matched the typed text.
QString nowhereItem(const QString& text)
{
    return QLatin1Char('"') + platform::lowerText(text) + QStringLiteral("\" нигде не встречается..");
}

// A street name is a stop when its upper-cased form contains "ОСТ.". The map-stops list and map
// clicks both use this test.
bool isStopName(const QString& street)
{
    return platform::upperText(street).contains(QStringLiteral("ОСТ."));
}

} // namespace

void TTransportComboBox::showPopup()
{
    // After the base class opens the list, the popup is fitted to the visible rows when any row is
    // hidden. For example, 3 matches of 20 px plus 8 hidden padding rows give a height of 60. The
    // popup then loses its viewport height minus 60.
    QComboBox::showPopup();
    // The list counts its hidden rows among the ones it makes room for.
    auto* list = qobject_cast<QListView*>(view());
    if (!list || !list->isVisible())
        return;
    int rows = 0, height = 0, hidden = 0;
    for (int row = 0; row < count(); ++row) {
        if (list->isRowHidden(row))
            ++hidden;
        else if (rows < maxVisibleItems()) {
            height += list->sizeHintForRow(row);
            ++rows;
        }
    }
    // With no hidden rows the base sizing stands; with only hidden rows there is nothing to fit
    // to.
    if (hidden == 0 || rows == 0)
        return;
    QWidget* popup = list->window();
    popup->resize(popup->width(), popup->height() - list->viewport()->height() + height);
}

void TTransportComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // The list's choice is made once it has closed: the close-up sees it.
    if (OnCloseUp)
        QTimer::singleShot(0, this, [this] {
            if (OnCloseUp)
                OnCloseUp();
        });
}

TTransportView::TTransportView(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    // Only the result view is built here. The search widgets are made by AddToolTabs and stay null
    // until it runs, which ResetTransportPage allows for.
    QWidget& routesPage = *window.Directory->stsTransp;
    auto* tl = new QVBoxLayout(&routesPage);
    tl->setContentsMargins(0, 0, 0, 0);
    rvTransp = resultView(&routesPage, "rvTransp", window.RVStyle1);
    tl->addWidget(rvTransp);
}

void TTransportView::AddToolTabs(QWidget& transportPage, QWidget& mapStopsPage)
{
    auto* grid = new QGridLayout(&transportPage);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(3);
    auto* heading = label(&transportPage, QStringLiteral("Поиск проезда"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(label(&transportPage, QStringLiteral("От остановки:")), 1, 0, 1, 3);
    scbStationA = transportBox(&transportPage, "scbStationA");
    // Tag 1 marks side A and Tag 2 side B; sbStationClick reads the button's Tag to pick its box.
    scbStationA->setProperty("Tag", 1);
    sbStationA = toolButton(&transportPage, "sbStationA", QStringLiteral("> >"), QStringLiteral("Показать остановку на карте"));
    sbStationA->setProperty("Tag", 1);
    grid->addWidget(label(&transportPage, QStringLiteral("1")), 2, 0);
    grid->addWidget(scbStationA, 2, 1);
    grid->addWidget(sbStationA, 2, 2);
    grid->addWidget(label(&transportPage, QStringLiteral("До остановки:")), 3, 0, 1, 3);
    scbStationB = transportBox(&transportPage, "scbStationB");
    scbStationB->setProperty("Tag", 2);
    sbStationB = toolButton(&transportPage, "sbStationB", QStringLiteral("> >"), QStringLiteral("Показать остановку на карте"));
    sbStationB->setProperty("Tag", 2);
    grid->addWidget(label(&transportPage, QStringLiteral("2")), 4, 0);
    grid->addWidget(scbStationB, 4, 1);
    grid->addWidget(sbStationB, 4, 2);
    sbFindMarshrut = pushButton(&transportPage, "sbFindMarshrut", QStringLiteral("Найти проезд"));
    grid->addWidget(sbFindMarshrut, 5, 1, 1, 2, Qt::AlignRight);
    auto* routes = label(&transportPage, QStringLiteral("Поиск маршрута"));
    routes->setFont(bold);
    grid->addWidget(routes, 6, 0, 1, 3);
    scbMarshrut = transportBox(&transportPage, "scbMarshrut");
    sSpeedButton36 = toolButton(&transportPage, "sSpeedButton36", QStringLiteral("> >"));
    grid->addWidget(scbMarshrut, 7, 1);
    grid->addWidget(sSpeedButton36, 7, 2);
    // Column 1 takes the spare width for the boxes, and stretching row 8 keeps the rows at the
    // top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);

    auto* lay = new QVBoxLayout(&mapStopsPage);
    lay->setContentsMargins(4, 4, 4, 4);
    seStationFind = searchBox(&mapStopsPage, "seStationFind", QString());
    seStationFind->setHint(QStringLiteral("Нажмите для поиска остановки.."), false, true);
    slbStations = listBox(&mapStopsPage, "slbStations");
    lay->addWidget(seStationFind);
    lay->addWidget(slbStations);

    // The box hands its keys to its text directly, past any filter there;
    // keys typed while its list is open still go to the text.
    for (TTransportComboBox* box : {scbStationA, scbStationB, scbMarshrut}) {
        box->installEventFilter(this);
        box->view()->installEventFilter(this);
    }
    seStationFind->installEventFilter(this);
    // Only the stop boxes choose on close-up; the route box has no OnCloseUp.
    for (TTransportComboBox* box : {scbStationA, scbStationB})
        box->OnCloseUp = [this, box] { scbStationCloseUp(*box); };
    for (QToolButton* b : {sbStationA, sbStationB})
        connect(b, &QToolButton::clicked, this, [this, b] { sbStationClick(*b); });
    connect(sbFindMarshrut, &QPushButton::clicked, this, &TTransportView::sbFindMarshrutClick);
    connect(sSpeedButton36, &QToolButton::clicked, this, &TTransportView::sSpeedButton36Click);
    connect(slbStations, &QListWidget::itemClicked, this, &TTransportView::slbStationsClick);

    connect(window_.Directory->N13, &QAction::triggered, this, &TTransportView::N13Click);
    connect(window_.Search->sSpeedButton13, &QToolButton::clicked, this, &TTransportView::sSpeedButton13Click);
    TDirectoryPanel& panel = *window_.Directory;
    // The navigation tabs switch between the transport page, which disables the card list buttons,
    // and the results page, which enables them again.
    connect(panel.spcNavigate, &QTabWidget::currentChanged, this, [this, &panel](int index) {
        QWidget* page = panel.spcNavigate->widget(index);
        if (page == panel.stsTransp)
            stsTranspShow();
        else if (page == panel.stsSprav)
            stsSpravShow();
    });
    window_.Cards->CardLinks.TransportLink = [this](const platform::RichHit& hit) { TransportLink(hit); };
}

void TTransportView::SetHints()
{
    for (QComboBox* box : {scbStationA, scbStationB})
        placeholder(*box)->setHint(StopHint);
    placeholder(*scbMarshrut)->setHint(RouteHint);
}

TTown* TTransportView::town() const
{
    return world_.CurrentTown();
}

// A town with a TransportFailure yields null even when its Transport is loaded. Every caller
// therefore treats a failed database as no transport.
TTransport* TTransportView::transport() const
{
    TTown* t = town();
    return t && t->TransportFailure.isEmpty() ? t->Transport.get() : nullptr;
}

// Without a town, a base or a recorded failure, this returns null and shows nothing. With a
// failure, the view shows its text in mode 12. The message box appears only once per town, guarded
// by TransportFailureTold.
TTransport* TTransportView::usable()
{
    if (TTransport* tr = transport())
        return tr;
    TTown* t = town();
    if (!t || !t->Base || t->TransportFailure.isEmpty())
        return nullptr;
    const QString words = QStringLiteral("Транспорт не открылся: ") + t->TransportFailure;
    t->Base->TransportText = words;
    ShowTransport(TransportMode::Failed);
    if (!t->TransportFailureTold) {
        t->TransportFailureTold = true;
        platform::showMessage(words, platform::MessageIcon::Error);
    }
    return nullptr;
}

// Only a damaged database marks the town as failed. It is also marked told, because the message
// below is shown now. Other errors leave the transport open for the next try.
void TTransportView::failed(TTown& t, const QString& what, const platform::DbError& e)
{
    const QString why = DatabaseFailureText(e, QStringLiteral("transp.db"));
    if (e.damaged()) {
        if (DataModule1)
            DataModule1->Checks.NoteFailure(DataModule1->ADOTranspConnect.path(), e);
        t.TransportFailure = why;
        t.TransportFailureTold = true;
    }
    if (t.Base) {
        t.Base->TransportText = what + why;
        ShowTransport(TransportMode::Failed);
    }
    platform::showMessage(what + why, platform::MessageIcon::Error);
}

QString TTransportView::boxText(const QComboBox& box)
{
    return placeholder(box)->value();
}

bool TTransportView::eventFilter(QObject* watched, QEvent* e)
{
    const bool press = e->type() == QEvent::KeyPress, release = e->type() == QEvent::KeyRelease;
    // Only key presses and releases are handled; every other event passes through.
    if (!press && !release)
        return QObject::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    for (TTransportComboBox* box : {scbStationA, scbStationB, scbMarshrut}) {
        if (watched == box->view()) {
            // The list moves its highlight itself; every other key edits the
            // text, and every release reaches the box's key-up (a release may
            // come without the text its press had).
            const int k = key->key();
            const bool moves = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown;
            // Ctrl with a key is the text's own (select all, cut, paste, undo).
            const bool edits = isFilterKey(*key) || k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home ||
                               k == Qt::Key_End || (key->modifiers() & Qt::ControlModifier);
            // Presses that edit text, and every release except list movement, go to the box and
            // are kept from the list. Movement presses stay with the list, which moves its
            // highlight.
            if ((press && edits) || (release && !moves)) {
                QApplication::sendEvent(box, e);
                return true;
            }
            return false;
        }
        // The list acts on the release of a key, as the boxes always did.
        if (watched == box && release && !key->isAutoRepeat()) {
            if (box == scbMarshrut)
                scbMarshrutKeyUp(*key);
            else
                scbStationKeyUp(*box, *key);
            return false;
        }
    }
    if (watched == seStationFind && release && !key->isAutoRepeat())
        seStationFindKeyUp(*key);
    return QObject::eventFilter(watched, e);
}

// ---- the view ----

void TTransportView::ShowTransport(int mode)
{
    // Without a town and a base this does nothing. The mode is stored in the base so that
    // RouteRowClick can redraw in the same mode. The whole view is rebuilt with the scroll
    // position kept.
    TTown* t = town();
    if (!t || !t->Base)
        return;
    TBase& base = *t->Base;
    TDirectoryPanel& panel = *window_.Directory;
    if (panel.Hidden())
        panel.sSpeedButton5Click();
    base.TransportMode = mode;
    const TCardLook look = t->Options ? TCardLook::FromOptions(*t->Options) : TCardLook();
    BuildTransportPage(rvTransp->model().body, t->Transport.get(), base.TransportText, mode, look,
                       window_.Tools->TranspButton->grab().toImage());
    rvTransp->format(platform::RichView::Scroll::Keep);
    clearMapMarks();
    // Changing the tab fires stsTranspShow. Because TransportMode was set above and is no longer
    // -1, it does not replace this view with the hint.
    if (panel.spcNavigate->currentWidget() != panel.stsTransp)
        panel.spcNavigate->setCurrentWidget(panel.stsTransp);
}

void TTransportView::clearMapMarks()
{
    TTown* t = town();
    if (!t || !t->Map || !t->Base)
        return;
    window_.MapMarks->RemoveResultMarks(*t);
    redraw(*t->Map);
}

void TTransportView::redraw(TGeovant& map)
{
    // Marking the map for redraw before Redraw, then repaint, paints the change at once.
    map.NeedRedraw = true;
    map.Redraw();
    map.repaint();
}

TMarshrut* TTransportView::ChExpandedMarsh(int routeId)
{
    // Returns null, toggling nothing, when the id is unknown or the transport is unusable.
    TTransport* tr = transport();
    TMarshrut* route = tr ? tr->RouteById(routeId) : nullptr;
    if (route)
        route->Expanded = !route->Expanded;
    return route;
}

void TTransportView::RouteRowClick(int routeId)
{
    TTown* t = town();
    if (!t || !t->Base)
        return;
    // Stops are loaded only when a route opens. On a read error the route collapses again, so its
    // row never shows as open without stops.
    TMarshrut* route = ChExpandedMarsh(routeId);
    if (route && route->Expanded && transport()) {
        try {
            t->Transport->LoadRouteStops(*route);
        } catch (const platform::DbError& e) {
            route->Expanded = false;
            failed(*t, QStringLiteral("Остановки маршрута не прочитаны: "), e);
            return;
        }
    }
    // A mode of -1 means the view was never shown, so nothing is redrawn.
    if (t->Base->TransportMode != -1)
        ShowTransport(t->Base->TransportMode);
}

void TTransportView::TransportLink(const platform::RichHit& hit)
{
    TTown* t = town();
    TTransport* tr = transport();
    if (!t || !t->Map || !tr)
        return;
    TGeovant& map = *t->Map;
    // A stop item's tag is a platform Id: the platform is found on the map and blinked. A route
    // link's tag is a route Id: the route is drawn on the map.
    if (hit.textStyle == RVText::StationsOtstup) {
        if (TOst_pl* platform = tr->PlatformById(hit.tag); platform) {
            map.FindById(platform->IdMap.Value, false);
            showPlatforms(map.FoundObjects);
        }
    } else if (hit.textStyle == RVText::ShowRoute && t->Base) {
        if (TMarshrut* route = tr->RouteById(hit.tag)) {
            std::vector<int> pinned;
            try {
                pinned = tr->ShowRouteOnMap(*route, *t->Base, map);
            } catch (const platform::DbError& e) {
                failed(*t, QStringLiteral("Остановки маршрута не прочитаны: "), e);
                return;
            }
            // The map zooms only when some objects were pinned, but it is redrawn either way.
            if (!pinned.empty())
                window_.ViewMapObj(pinned, map);
            redraw(map);
        }
    }
}

void TTransportView::showPlatforms(const std::vector<int>& indexes)
{
    TTown* t = town();
    if (!t || !t->Map || indexes.empty())
        return;
    // The map is first moved to show the objects, then they blink.
    window_.ViewMapObj(indexes, *t->Map);
    window_.StartBlink(indexes, *t->Map);
}

void TTransportView::stsTranspShow()
{
    for (QWidget* w : window_.Cards->ListButtons())
        w->setEnabled(false);
    TTown* t = town();
    // Shown the first time, the page of a city whose transp.db gave nothing says why.
    if (t && t->Base && t->Base->TransportMode == -1 && (usable() || t->TransportFailure.isEmpty()))
        ShowTransport(TransportMode::Hint);
    // Result marks are cleared every time the page is shown.
    clearMapMarks();
}

void TTransportView::stsSpravShow()
{
    for (QWidget* w : window_.Cards->ListButtons())
        w->setEnabled(true);
    // The pins and logos of the results come back in place of the transport's.
    if (TTown* t = town())
        window_.MapMarks->RenewResultLayer(*t);
}

// ---- the transport base's page ----

void TTransportView::FilterStations(const QString& text, QComboBox& box)
{
    TTransport* tr = transport();
    // The names are sorted with a case-insensitive, locale-aware stable sort. The "nowhere" item
    // is added only for nonempty text, so empty text with no matches leaves the box empty.
    QStringList names = tr ? tr->FilterStations(text) : QStringList();
    // The stop boxes list their items in alphabetical order.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), collator);
    if (names.isEmpty() && !text.isEmpty())
        names << nowhereItem(text);
    // Updates are paused while the items are replaced. Index -1 keeps any item from being chosen
    // while the user types.
    box.setUpdatesEnabled(false);
    box.clear();
    box.addItems(names);
    box.setCurrentIndex(-1);
    box.setUpdatesEnabled(true);
}

void TTransportView::restoreText(QComboBox& box, const QString& text)
{
    // Clearing and refilling the box can replace the edit's text, so the typed text is put back
    // with the cursor at its end.
    TPlaceholderEdit* edit = placeholder(box);
    if (edit->Tag() == 0 && !text.isEmpty())
        edit->enterRule();
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
    box.update();
}

void TTransportView::dropDown(QComboBox& box, bool emptyFirst, const QString& text)
{
    // Eight empty rows are added and hidden: before the matches when emptyFirst is set, after them
    // otherwise. For example, with 3 matches and emptyFirst set, rows 0 to 7 are hidden and the
    // matches are rows 8 to 10. The popup then fits those 3 rows.
    const QStringList empties(kDropDownRows, QString());
    const int first = emptyFirst ? 0 : box.count();
    if (emptyFirst)
        box.insertItems(0, empties);
    else
        box.addItems(empties);
    // The empty items stay out of sight: the list opens on the matches, sized
    // to them.
    if (auto* list = qobject_cast<QListView*>(box.view()))
        for (int row = first; row < first + kDropDownRows; ++row)
            list->setRowHidden(row, true);
    box.setCurrentIndex(-1);
    box.setMaxVisibleItems(kDropDownRows);
    box.showPopup();
    restoreText(box, text);
}

void TTransportView::scbStationKeyUp(TTransportComboBox& box, QKeyEvent& key)
{
    TTown* t = town();
    // A box emptied by deleting its text is left as Escape leaves it: a list
    // of every stop is no answer to an empty box.
    const bool deleted = key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
    // Escape, or deleting down to an empty box, is handled before the failure check, so it works
    // even when transp.db failed.
    if (key.key() == Qt::Key_Escape || (deleted && boxText(box).isEmpty())) {
        box.clear();
        box.lineEdit()->clear();
        box.hidePopup();
        // What is typed next filters anew, also the text filtered last.
        if (t && t->Find)
            t->Find->StopText.clear();
        return;
    }
    TTransport* tr = usable();
    // A failed town stops here; usable() has already shown why.
    if (!tr && t && !t->TransportFailure.isEmpty())
        return;
    if (isEnter(key)) {
        // An open list closes; its close-up chooses the stop of the text.
        if (box.view()->isVisible()) {
            box.hidePopup();
            return;
        }
        // With the list closed, Enter picks the stop that StationByName finds for the box text, if
        // there is one.
        if (TStations* stop = tr ? tr->StationByName(boxText(box)) : nullptr)
            ChooseStop(*stop, &box == scbStationA);
        return;
    }
    if (!t || !t->Find)
        return;
    const QString text = boxText(box);
    // StopText is shared by both stop boxes and the map-stops search, so typing the same text in
    // another box does not filter again.
    if (!filters(key, text, t->Find->StopText))
        return;
    const bool open = box.view()->isVisible();
    FilterStations(text, box);
    t->Find->StopText = text;
    // A closed list opens padded through dropDown. An open one is resized to its new items. When
    // tr is null, the list is filtered but not opened.
    if (!open && tr && !tr->SelectedStations.empty())
        dropDown(box, true, text);
    else if (open)
        box.showPopup(); // an open list takes the size of its new items
    restoreText(box, t->Find->StopText);
}

void TTransportView::scbStationCloseUp(TTransportComboBox& box)
{
    // A chosen row's text replaces the typed text before the lookup. With no row chosen, the typed
    // text is used.
    if (box.currentIndex() >= 0)
        restoreText(box, box.currentText());
    TTransport* tr = usable();
    if (TStations* stop = tr ? tr->StationByName(boxText(box)) : nullptr)
        ChooseStop(*stop, &box == scbStationA);
}

void TTransportView::sbStationClick(QToolButton& button)
{
    TTransport* tr = usable();
    // The button's Tag property picks its box: 1 is A and anything else is B.
    const bool sideA = button.property("Tag").toInt() == 1;
    if (TStations* stop = tr ? tr->StationByName(boxText(*(sideA ? scbStationA : scbStationB))) : nullptr)
        ChooseStop(*stop, sideA);
}

void TTransportView::ChooseStop(TStations& stop, bool sideA)
{
    TTown* t = town();
    TTransport* tr = transport();
    if (!t || !tr || !t->Base)
        return;
    // Map indexes of the stop's platforms are collected before the search. Platforms not found on
    // the map are skipped.
    std::vector<int> indexes;
    if (t->Map)
        for (const auto& platform : stop.Platforms)
            if (const int index = t->Map->FindById(platform->IdMap.Value, false); index >= 0)
                indexes.push_back(index);
    tr->ClearStationHits();
    tr->ClearPlatformHits();
    // On a read error this returns before StopA or StopB is set, so the previous choice remains.
    try {
        tr->FindRoutesByStation(stop);
    } catch (const platform::DbError& e) {
        failed(*t, QStringLiteral("Маршруты через остановку ") + platform::quotedName(stop.Name) + QStringLiteral(" не найдены: "), e);
        return;
    }
    (sideA ? tr->StopA : tr->StopB) = &stop;
    tr->ClearExpanded();
    t->Base->TransportText = QStringLiteral("Остановка: ") + stop.Name;
    ShowTransport(TransportMode::StopRoutes);
    showPlatforms(indexes);
}

void TTransportView::findPassage(TStations& a, TStations& b)
{
    TTown* t = town();
    TTransport* tr = transport();
    if (!t || !t->Base || !tr)
        return;
    try {
        tr->FindPassage(a, b);
    } catch (const platform::DbError& e) {
        // No route read is not "no route".
        failed(*t, QStringLiteral("Проезд между остановками ") + platform::quotedName(a.Name) + QStringLiteral(" и ") +
                       platform::quotedName(b.Name) + QStringLiteral(" не найден: "), e);
        return;
    }
    // The heading is set only after a successful search, so a failure leaves mode 12 from failed()
    // in the view.
    t->Base->TransportText = TTransport::PassageHeading(a, b);
    ShowTransport(TransportMode::RouteList);
}

void TTransportView::sbFindMarshrutClick()
{
    TTransport* tr = usable();
    if (!tr)
        return;
    // The boxes are read only while a side is unset. Once both sides are set, the box text is
    // ignored and the stored pair is searched. A box whose text names no stop leaves its side as
    // it was.
    if (!tr->StopA || !tr->StopB) {
        if (TStations* a = tr->StationByName(boxText(*scbStationA)))
            tr->StopA = a;
        if (TStations* b = tr->StationByName(boxText(*scbStationB)))
            tr->StopB = b;
    }
    if (tr->StopA && tr->StopB)
        findPassage(*tr->StopA, *tr->StopB);
}

void TTransportView::showRouteList(const QString& heading)
{
    TTown* t = town();
    TTransport* tr = transport();
    // When the filter left no routes, nothing happens. Otherwise every hit, shown flag and
    // expanded flag is cleared before the filtered routes are marked shown.
    if (!t || !t->Base || !tr || tr->FilteredRoutes.empty())
        return;
    tr->ClearStationHits();
    tr->ClearPlatformHits();
    tr->ClearRouteShown();
    tr->ClearExpanded();
    tr->ShowFilteredRoutes();
    t->Base->TransportText = heading;
    ShowTransport(TransportMode::RouteList);
}

void TTransportView::scbMarshrutKeyUp(QKeyEvent& key)
{
    // Enter lists the filtered routes before any failure check. showRouteList uses transport(), so
    // nothing appears for a failed town.
    if (isEnter(key)) {
        scbMarshrut->hidePopup();
        sSpeedButton36Click();
        return;
    }
    TTown* t = town();
    TTransport* tr = usable();
    if (!t || !t->Find || !tr)
        return;
    QComboBox& box = *scbMarshrut;
    const QString text = boxText(box);
    if (!filters(key, text, t->Find->RouteText))
        return;
    const bool open = box.view()->isVisible();
    // FilterRoutes also fills FilteredRoutes, which the drop-down check and showRouteList read.
    // Unlike the stop boxes, this list has no "nowhere" item. RouteText is kept apart from
    // StopText.
    const QStringList labels = tr->FilterRoutes(text);
    box.setUpdatesEnabled(false);
    box.clear();
    box.addItems(labels);
    box.setCurrentIndex(-1);
    box.setUpdatesEnabled(true);
    t->Find->RouteText = text;
    if (!open && !tr->FilteredRoutes.empty())
        dropDown(box, false, text);
    else if (open)
        box.showPopup();
    restoreText(box, t->Find->RouteText);
}

void TTransportView::sSpeedButton36Click()
{
    showRouteList(QStringLiteral("Маршруты: "));
}

// ---- the map-stops page ----

void TTransportView::LoadStopNames()
{
    if (TTown* t = town())
        loadStopNames(*t);
}

void TTransportView::loadStopNames(TTown& t)
{
    if (!t.Base || !t.Map)
        return;
    TBase& base = *t.Base;
    // StopNames is collected once per base from the map's street dictionary.
    if (base.StopNames.isEmpty())
        for (const TZybDictEntry& street : t.Map->Data().GetStreets())
            if (isStopName(street.Name))
                base.StopNames << street.Name;
    // The list keeps what the user filtered until another city takes it.
    if (stopListTown_ == &t && slbStations->count() > 0)
        return;
    stopListTown_ = &t;
    slbStations->clear();
    slbStations->addItems(base.StopNames);
}

void TTransportView::FilterStopNames(const QString& text)
{
    TTown* t = town();
    if (!t || !t->Base)
        return;
    TBase& base = *t->Base;
    // The match is a case-insensitive substring test, and empty text keeps every name. Recording
    // the town makes loadStopNames keep this filtered list.
    const QString part = platform::lowerText(text);
    base.FilteredStopNames.clear();
    for (const QString& name : base.StopNames)
        if (part.isEmpty() || platform::lowerText(name).contains(part))
            base.FilteredStopNames << name;
    slbStations->clear();
    if (base.FilteredStopNames.isEmpty())
        slbStations->addItem(nowhereItem(text));
    else
        slbStations->addItems(base.FilteredStopNames);
    stopListTown_ = t;
}

void TTransportView::seStationFindKeyUp(QKeyEvent& key)
{
    TTown* t = town();
    if (!t || !t->Find)
        return;
    const QString text = seStationFind->value();
    // Unlike the boxes, this filters on any filter key, even when the text has not changed. It
    // writes the StopText the stop boxes compare with.
    if (isFilterKey(key) || text != t->Find->StopText) {
        FilterStopNames(text);
        t->Find->StopText = text;
    }
    // Down moves focus to the list's first row, if the list has any rows.
    if (key.key() == Qt::Key_Down && slbStations->count() > 0) {
        slbStations->setFocus();
        slbStations->setCurrentRow(0);
    } else if (key.key() == Qt::Key_Escape) {
        seStationFind->clear();
    }
}

void TTransportView::slbStationsClick()
{
    TTown* t = town();
    QListWidgetItem* item = slbStations->currentItem();
    if (!t || !t->Map || !item)
        return;
    TGeovant& map = *t->Map;
    // The item's text is searched as a street name. The found objects are copied before
    // showPlatforms uses them.
    if (map.FindAddress(-1, QString(), item->text(), QString()) >= 0) {
        const std::vector<int> found = map.FoundObjects;
        showPlatforms(found);
    }
}

// ---- elsewhere in the window ----

bool TTransportView::StopClick(int clicked, int x, int y)
{
    TTown* t = town();
    // Returns true when the click was a stop handled here, including a stop of a failed town,
    // whose failure usable() reports. Only a town with the Transp option and VerTrnsp 2 takes
    // part.
    if (!t || !t->Options || !t->Map || !t->Base || clicked == -1)
        return false;
    if (!t->Options->Transp || t->Options->VerTrnsp != 2 || (!t->Transport && t->TransportFailure.isEmpty()))
        return false;
    TGeovant& map = *t->Map;
    map.EditObject(clicked);
    // This test and the platform match below read map.BufferStreet and map.Buffer.ID after
    // EditObject(clicked).
    if (!isStopName(map.BufferStreet))
        return false;
    // A stop of a city whose transp.db gave nothing says why.
    TTransport* usableTransport = usable();
    if (!usableTransport)
        return true;
    TTransport& tr = *usableTransport;
    const TMapObjectId id(map.Buffer.ID);
    bool handled = false;
    // The break leaves only the platform loop, so later stations are still checked.
    for (const auto& station : tr.Stations)
        for (const auto& platform : station->Platforms) {
            if (platform->IdMap != id)
                continue;
            tr.ClearStationHits();
            tr.ClearPlatformHits();
            tr.ClearRouteShown();
            try {
                tr.FindRoutesByPlatform(*platform);
            } catch (const platform::DbError& e) {
                failed(*t, QStringLiteral("Маршруты через остановку ") + platform::quotedName(station->Name) + QStringLiteral(" не найдены: "), e);
                return true;
            }
            tr.ClearExpanded();
            t->Base->TransportText = QStringLiteral("Остановка: ") + station->Name;
            ShowTransport(TransportMode::PlatformRoutes);
            map.StopBlink();
            window_.Balloon->ShowObjectInfo(x, y, map, *t);
            // Only the clicked object blinks, passed as a one-element span.
            window_.StartBlink({&clicked, 1}, map);
            handled = true;
            break;
        }
    return handled;
}

void TTransportView::N13Click()
{
    TTown* t = town();
    // The timetable opens only for a town with the Rasp option that is also the data module's info
    // town.
    if (!t || !t->Options || !t->Base || !t->Options->Rasp || !DataModule1 || DataModule1->InfoTown() != t)
        return;
    std::optional<QByteArray> help;
    try {
        DataModule1->RequireWholeInfo();
        help = ReadTimetable(DataModule1->ADOConnection1);
    } catch (const platform::DbError& e) {
        DataModule1->NoteInfoFailure(e);
        platform::showMessage(QStringLiteral("Расписание транспорта не открылось: ") +
                                  DatabaseFailureText(e, QStringLiteral("info.db")),
                              platform::MessageIcon::Error);
        return;
    }
    // When no timetable is stored, this returns without a message.
    if (!help)
        return;
    const QString folder = platform::privateTempFolder();
    QTemporaryFile file(folder + QStringLiteral("/tmprXXXXXX.chm"));
    // The file outlives this object and is recorded in the base's TempFiles. On a failed write it
    // is removed, and nothing is opened.
    file.setAutoRemove(false);
    if (folder.isEmpty() || !file.open() || file.write(*help) != help->size() || !file.flush()) {
        file.remove();
        platform::showMessage(QStringLiteral("Не удалось записать расписание транспорта во временную папку."),
                              platform::MessageIcon::Error);
        return;
    }
    const QString path = file.fileName();
    file.close();
    t->Base->TempFiles << path;
    platform::openDocument(path, QStringLiteral("Расписание транспорта"));
}

void TTransportView::sSpeedButton13Click()
{
    window_.Search->sEMegaFind->showHint();
}

void TTransportView::ResetTransportPage(TTown& town)
{
    // Boxes can be null before AddToolTabs runs. They are emptied whichever town is given.
    for (TTransportComboBox* box : {scbStationA, scbStationB, scbMarshrut}) {
        if (!box)
            continue;
        box->clear();
        box->lineEdit()->clear();
        placeholder(*box)->exitRule();
    }
    // The map-stops list is kept when it already belongs to this town. Otherwise it is emptied,
    // and refilled only for VerTrnsp 1.
    if (!slbStations || stopListTown_ == &town)
        return;
    slbStations->clear();
    stopListTown_ = nullptr;
    if (town.Options && town.Options->VerTrnsp == 1)
        loadStopNames(town);
}

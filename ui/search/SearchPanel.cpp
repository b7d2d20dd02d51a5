/*
 * Builds the search tab of the tool panel: the keyword box, seven field boxes with clear buttons,
 * a progress bar, and the hint, clear and find buttons. AddDropDowns, which must follow the
 * constructor, adds the three drop-down lists as children of the window and connects everything.
 * Each box's text is mirrored into the current city's TFind as it changes, and RestoreSearchFields
 * puts the stored texts back into the boxes. ListEvent receives focus and key events of boxes and
 * lists and turns them into calls on the window-free TSearchLists. That object answers through the
 * hooks set in buildSearchListEvents and buildPickerEvents, and showDropDown draws its models.
 * sBFindClick runs the search for the current city and afterwards restores the placeholders, the
 * button and the keyboard.
 */
#include "ui/search/SearchPanel.h"

#include "directory/DataModule.h"
#include "directory/World.h"
#include "directory/search/QueryBuilder.h"
#include "directory/search/StreetHouses.h"
#include "map/control/Geovant.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/RichStyles.h"
#include "ui/MainWindow.h"
#include "ui/widgets/FormControls.h"
#include "ui/widgets/KeyboardFlush.h"
#include "ui/widgets/PlaceholderEdit.h"
#include "ui/widgets/WhileAlive.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The drop-down lists show this much at most; more lines scroll.
constexpr int kMaxListHeight = 200;

} // namespace

TSearchPanel::TSearchPanel(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    using namespace formcontrols;
    // The tab sheet of the tool panel must already exist; every control here is created as its
    // child.
    QWidget* tab = window.Tools->sTabSheet2;
    auto* grid = new QGridLayout(tab);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);

    sSpeedButton13 = toolButton(tab, "sSpeedButton13", QStringLiteral("⌕"));
    sEMegaFind = searchBox(tab, "sEMegaFind", QStringLiteral("Поиск по ключевому слову.."));
    sEMegaFind->setHintBackground(window.palette().color(QPalette::Midlight));
    grid->addWidget(sSpeedButton13, 0, 0);
    grid->addWidget(sEMegaFind, 0, 1, 1, 3);

    struct Row {
        TPlaceholderEdit** box;
        const char* name;
        const char* hint;
        QToolButton** clear;
        const char* clearName;
    };
    // The row order matches the place table: entry i of rows goes where entry i of place puts it.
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
    const QColor hintBack = platform::colorFromBgr(16511722);
    // Each row i goes to grid row place[i][0], column place[i][1], spanning place[i][2] columns.
    // For example, sEPhone (i = 1) sits at row 1, column 3, beside sETitle in column 1.
    for (int i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        *r.box = searchBox(tab, r.name, QString::fromUtf8(r.hint));
        (*r.box)->setHintBackground(hintBack);
        *r.clear = toolButton(tab, r.clearName, QStringLiteral("×"));
        auto* cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(*r.box);
        cell->addWidget(*r.clear);
        grid->addLayout(cell, place[i][0], place[i][1], 1, place[i][2]);
        TPlaceholderEdit* box = *r.box;
        // The × button empties its box back to its hint through showHint.
        connect(*r.clear, &QToolButton::clicked, box, &TPlaceholderEdit::showHint);
    }
    // Columns 1 and 3, the two box columns, share the spare width in the ratio 3:2.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);

    scbFindInArea = checkBox(tab, "scbFindInArea", QStringLiteral("Искать в выделенной области"));
    scbFindInArea->hide();
    sProgressBar1 = new QProgressBar(tab);
    sProgressBar1->setObjectName(QStringLiteral("sProgressBar1"));
    sProgressBar1->setTextVisible(false);
    sProgressBar1->setFixedHeight(6);
    sProgressBar1->hide();
    grid->addWidget(sProgressBar1, 6, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    sSpeedButton4 = toolButton(tab, "sSpeedButton4", QStringLiteral("?"), QStringLiteral("Показать подсказки"));
    sBClear = pushButton(tab, "sBClear", QStringLiteral("Очистить"));
    sBFind = pushButton(tab, "sBFind", QStringLiteral("Найти"));
    buttons->addWidget(sSpeedButton4);
    buttons->addStretch();
    buttons->addWidget(sBClear);
    buttons->addWidget(sBFind);
    grid->addLayout(buttons, 7, 0, 1, 4);
    // The empty stretching row keeps the controls at the top of the tab.
    grid->setRowStretch(8, 1);
}

void TSearchPanel::AddDropDowns()
{
    // Children of the window, not popups: a popup would take the focus from
    // the box the user is typing into.
    auto make = [this](const char* name) {
        QListWidget* l = formcontrols::listBox(&window_, name);
        l->setUniformItemSizes(true);
        l->setFocusPolicy(Qt::StrongFocus);
        l->hide();
        return l;
    };
    sLTopicBox = make("sLTopicBox");
    sLStreetBox = make("sLStreetBox");
    sLNumberBox = make("sLNumberBox");
    // The actions come after the lists because buildSearchListEvents connects the lists' clicks.
    buildSearchActions();
}

void TSearchPanel::SetHints()
{
    sEMegaFind->setHint(QStringLiteral("Введите слово для поиска.."), true);
    sETitle->setHint(QStringLiteral("Поиск по названию.."));
    sEPhone->setHint(QStringLiteral("№ телефона.."));
    sETopic->setHint(QStringLiteral("Поиск по рубрике.."));
    sEStreet->setHint(QStringLiteral("Поиск по улице.."));
    sENumber->setHint(QStringLiteral("№ дома.."));
    sEWWW->setHint(QStringLiteral("Адрес сайта.."));
    sEEmail->setHint(QStringLiteral("E-mail.."));
}

// boxOf and the loops over AllSearchBoxes index this list by position, so its order must follow
// AllSearchBoxes.
QList<TPlaceholderEdit*> TSearchPanel::SearchBoxes() const
{
    return {sEMegaFind, sETitle, sEPhone, sETopic, sEStreet, sENumber, sEWWW, sEEmail};
}

void TSearchPanel::buildSearchActions()
{
    const QList<TPlaceholderEdit*> boxes = SearchBoxes();
    for (std::size_t i = 0; i < AllSearchBoxes.size(); ++i) {
        const TSearchBox kind = AllSearchBoxes[i];
        // Each edit writes the box's value into the TFind of whichever city is current at that
        // moment.
        connect(boxes[int(i)], &TPlaceholderEdit::valueChanged, this, [this, kind](const QString& text) {
            if (TTown* town = world_.CurrentTown(); town && town->Find)
                town->Find->StoreBoxText(kind, text);
        });
    }
    buildSearchListEvents();
    connect(sBFind, &QPushButton::clicked, this, &TSearchPanel::sBFindClick);
    connect(sBClear, &QPushButton::clicked, this, &TSearchPanel::sBClearClick);
    connect(sSpeedButton4, &QToolButton::clicked, this, &TSearchPanel::sSpeedButton4Click);
    // The window's default and cancel buttons, while the search tab is shown.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* find = new QShortcut(QKeySequence(key), window_.Tools->sTabSheet2);
        find->setContext(Qt::WidgetWithChildrenShortcut);
        connect(find, &QShortcut::activated, this, &TSearchPanel::sBFindClick);
    }
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), window_.Tools->sTabSheet2);
    clear->setContext(Qt::WidgetWithChildrenShortcut);
    connect(clear, &QShortcut::activated, this, &TSearchPanel::sBClearClick);
}

void TSearchPanel::ClearPlaceholders()
{
    // Placeholders are taken out before a search, so the search reads no hint text as input.
    for (TPlaceholderEdit* box : SearchBoxes())
        if (box->Tag() == 0)
            box->enterRule();
    // A box that showed its placeholder holds nothing of the user's.
    if (TTown* town = world_.CurrentTown(); town && town->Find) {
        const QList<TPlaceholderEdit*> boxes = SearchBoxes();
        for (std::size_t i = 0; i < AllSearchBoxes.size(); ++i)
            if (boxes[int(i)]->text().isEmpty())
                town->Find->ClearBox(AllSearchBoxes[i]);
    }
}

void TSearchPanel::RestorePlaceholders()
{
    for (TPlaceholderEdit* box : {sEMegaFind, sETitle, sEStreet, sENumber, sEPhone, sEEmail, sEWWW, sETopic})
        box->exitRule();
}

void TSearchPanel::RestoreSearchFields()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Find)
        return;
    // Read all texts first: setting a box stores its text back into the city.
    const TFind stored = *town->Find;
    const QList<TPlaceholderEdit*> boxes = SearchBoxes();
    for (std::size_t i = 0; i < AllSearchBoxes.size(); ++i)
        boxes[int(i)]->setValue(stored.RestoreText(AllSearchBoxes[i]));
    RestorePlaceholders();
}

void TSearchPanel::sBFindClick()
{
    TTown* town = world_.CurrentTown();
    // A missing data module or a city that is not open starts no search at all.
    if (!town || !town->Opened || !town->Find || !town->Base || !DataModule1)
        return;
    // An Enter that chooses a line of a drop-down list belongs to the list.
    if (searchLists_.AnyVisible())
        return;
    sBFind->hide();
    // Busy until the list is read and its length known.
    sProgressBar1->setRange(0, 0);
    sProgressBar1->show();
    // The search runs synchronously, so the repaint makes the bar appear before the work begins.
    sBFind->parentWidget()->repaint();
    // The button and the boxes come back however the search ends.
    const auto restore = qScopeGuard([this] {
        sProgressBar1->hide();
        sBFind->show();
        RestorePlaceholders();
        // Keys typed while the search ran do not land in the boxes afterwards.
        FlushKeyboard();
    });
    ClearPlaceholders();
    // The run goes to the cards with 6 as its second argument.
    window_.Cards->ShowSearchRun(RunSearch(*DataModule1, *town), 6);
}

void TSearchPanel::BindProgress(TDataModuleEvents& events)
{
    events.ProgressStart = WhileAlive(this, [this](int maximum) {
        // A negative maximum becomes 0, which shows the busy bar again.
        sProgressBar1->setRange(0, std::max(maximum, 0));
        sProgressBar1->setValue(0);
        sProgressBar1->show();
    });
    events.Progress = WhileAlive(this, [this](int position) { sProgressBar1->setValue(position); });
    events.ProgressEnd = WhileAlive(this, [this] { sProgressBar1->hide(); });
}

void TSearchPanel::sBClearClick()
{
    ClearPlaceholders();
    for (TPlaceholderEdit* box : SearchBoxes())
        box->setText(QString());
    // Clearing ends with the hints shown again and the rubric list hidden.
    sSpeedButton4Click();
}

QListWidget* TSearchPanel::dropDown(TDropKind kind) const
{
    switch (kind) {
    case TDropKind::Topics:
        return sLTopicBox;
    case TDropKind::Streets:
        return sLStreetBox;
    case TDropKind::Houses:
        break;
    }
    return sLNumberBox;
}

TPlaceholderEdit* TSearchPanel::boxOf(TSearchBox box) const
{
    // QList::value returns nullptr for an index outside the list.
    return SearchBoxes().value(int(box));
}

void TSearchPanel::buildSearchListEvents()
{
    // The lines come in the order the lists' rows are counted in.
    sLStreetBox->setSortingEnabled(false);
    TSearchListEvents& ev = searchLists_.Events;
    ev.SetBoxText = [this](TSearchBox kind, const QString& text) {
        TPlaceholderEdit* box = boxOf(kind);
        // A box with Tag 0 has enterRule applied before the text goes in, as ClearPlaceholders
        // does.
        if (box->Tag() == 0)
            box->enterRule();
        box->setText(text);
    };
    ev.FocusBox = [this](TSearchBox kind) { boxOf(kind)->setFocus(); };
    ev.FocusList = [this](TDropKind kind) { dropDown(kind)->setFocus(); };
    ev.ListChanged = [this](TDropKind kind) { showDropDown(kind); };
    ev.Find = [this] { sBFindClick(); };
    ev.FlushKeyboard = [] { FlushKeyboard(); };
    for (const TDropKind kind : {TDropKind::Topics, TDropKind::Streets, TDropKind::Houses})
        connect(dropDown(kind), &QListWidget::itemClicked, this, [this, kind](QListWidgetItem* item) {
            if (TTown* town = world_.CurrentTown())
                searchLists_.ListClick(*town, kind, dropDown(kind)->row(item));
        });
    buildPickerEvents();
}

void TSearchPanel::showDropDown(TDropKind kind)
{
    const TDropDown& model = searchLists_.List(kind);
    QListWidget* list = dropDown(kind);
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(model.Lines);
    // A Selected of -1 leaves the widget with no current row.
    list->setCurrentRow(model.Selected);
    if (!model.Visible) {
        // A list that goes with the focus (a line chosen with the mouse) hands
        // it to its box, where the keys and the window's Escape are heard.
        if (list->hasFocus())
            boxOf(ListBox(kind))->setFocus();
        list->hide();
        return;
    }
    // Under its box, over everything else: as wide as the box, or as its
    // widest line in the running system's font while the window has room, and
    // as high as its lines up to a limit.
    const TPlaceholderEdit* box = boxOf(ListBox(kind));
    const QPoint at = box->mapTo(&window_, QPoint(0, box->height() + 2));
    const int frame = 2 * list->frameWidth();
    const int rows = int(model.Lines.size());
    const int rowHeight = std::max(13, list->sizeHintForRow(0));
    // For example, 10 lines of 16 pixels with a frame of 2 give 162. 20 such lines would need 322,
    // are capped at 200 and scroll, and the scroll bar's width is then added to the line width.
    const int height = std::min(kMaxListHeight, rowHeight * rows + frame);
    const bool scrolls = rowHeight * rows + frame > height;
    const int lineWidth = list->sizeHintForColumn(0) + frame + (scrolls ? list->verticalScrollBar()->sizeHint().width() : 0);
    const int room = std::max(box->width(), window_.width() - at.x() - 4);
    // room is at least the box's width, so the clamp's bounds never cross; the list is never
    // narrower than its box.
    const int width = std::clamp(lineWidth, box->width(), room);
    // A line wider than the window: the horizontal scroll bar gets a place of its own.
    const int bar = lineWidth > width ? list->horizontalScrollBar()->sizeHint().height() : 0;
    list->setGeometry(at.x(), at.y(), width, height + bar);
    list->show();
    list->raise();
}

void TSearchPanel::ListEvent(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && (watched == sEMegaFind || watched == sETitle)) {
        // Entering the keyword or name box closes the rubric list and redraws it hidden.
        searchLists_.HideTopics();
        showDropDown(TDropKind::Topics);
        return;
    }
    // A list moves its current line on the key's press; the key acts on the
    // line it was pressed on.
    if (e->type() == QEvent::KeyPress) {
        for (const TDropKind kind : {TDropKind::Topics, TDropKind::Streets, TDropKind::Houses})
            if (watched == dropDown(kind))
                pressedRows_[std::size_t(kind) - 1] = {static_cast<QKeyEvent*>(e)->key(), dropDown(kind)->currentRow()};
        return;
    }
    if (e->type() != QEvent::KeyRelease && e->type() != QEvent::FocusOut)
        return;
    TTown* town = world_.CurrentTown();
    if (!town)
        return;
    for (const TDropKind kind : {TDropKind::Topics, TDropKind::Streets, TDropKind::Houses}) {
        const TSearchBox boxKind = ListBox(kind);
        TPlaceholderEdit* box = boxOf(boxKind);
        QListWidget* list = dropDown(kind);
        if (watched != box && watched != list)
            continue;
        if (e->type() == QEvent::FocusOut) {
            // When FocusOut is delivered, focusWidget already names the widget receiving the
            // focus, so it tells whether the list and its box handed focus to each other.
            QWidget* to = QApplication::focusWidget();
            if (watched == box)
                searchLists_.BoxFocusLost(kind, to == list);
            else
                searchLists_.ListFocusLost(kind, to == box);
            return;
        }
        const auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->isAutoRepeat())
            return;
        const TListKey key = ClassifyListKey(boxKind, ke->key(), ke->text());
        if (watched == list) {
            // The recorded press is used only when it was the same key; otherwise the current row
            // counts as the row it was pressed on. std::exchange empties the slot for the next
            // press.
            const TPressedRow pressed = std::exchange(pressedRows_[std::size_t(kind) - 1], {});
            const int row = list->currentRow();
            searchLists_.ListKey(*town, kind, key, row, pressed.Key == ke->key() ? pressed.Row : row);
        } else if (kind == TDropKind::Topics) {
            searchLists_.TopicBoxKey(*town, key, box->value());
        } else if (kind == TDropKind::Streets) {
            searchLists_.StreetBoxKey(*town, key, box->value());
        } else {
            searchLists_.HouseBoxKey(*town, key, box->value());
        }
        return;
    }
}

void TSearchPanel::sSpeedButton4Click()
{
    sLTopicBox->hide();
    for (TPlaceholderEdit* box : SearchBoxes())
        if (box->Tag() == 1)
            box->showHint();
}

void TSearchPanel::StreetClick()
{
    TTown* town = world_.CurrentTown();
    // With no street lines there is nothing to choose; otherwise the selected row, or the first
    // line when none is selected, is taken.
    if (!town || searchLists_.Streets.Lines.isEmpty())
        return;
    // Choosing a line shows the street, collects its houses and fills the
    // house list, whether by Enter or by the mouse.
    searchLists_.ListClick(*town, TDropKind::Streets, searchLists_.Streets.Selected);
}

void TSearchPanel::HouseClick()
{
    TTown* town = world_.CurrentTown();
    TDropDown& list = searchLists_.Houses;
    if (!town || !town->Find || list.Lines.isEmpty())
        return;
    try {
        // With no valid selection the first house is taken, as Enter does in the other lists.
        if (list.Selected < 0 || list.Selected >= list.Lines.size())
            list.Selected = 0;
        const QString house = list.Lines[list.Selected];
        searchLists_.Events.SetBoxText(TSearchBox::Number, house);
        if (TGeovant* map = town->Map) {
            // FindAddress returns -1 when the street and house are not found; the map then stays
            // as it is, but the search still runs.
            if (map->FindAddress(-1, QString(), sEStreet->value(), house) != -1) {
                // The found objects are copied before the window uses them.
                const std::vector<int> found = map->FoundObjects;
                window_.ViewMapObj(found, *map);
                window_.StartBlink(found, *map);
            }
        }
        // The list is hidden in the model directly and redrawn, then the search runs with the
        // house filled in.
        list.Visible = false;
        showDropDown(TDropKind::Houses);
        sBFindClick();
    } catch (const platform::Error& e) {
        qCWarning(lcUi) << "the house chosen cannot be shown:" << e.what();
    }
}

void TSearchPanel::showStreetOnMap(const QString& street)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Map)
        return;
    TGeovant& map = *town->Map;
    // An empty house text searches the whole street; -1 means nothing was found.
    if (map.FindAddress(-1, QString(), street, QString()) == -1)
        return;
    const std::vector<int> found = map.FoundObjects;
    window_.ViewMapObj(found, map);
    window_.StartBlink(found, map);
}

void TSearchPanel::buildPickerEvents()
{
    TSearchListEvents& ev = searchLists_.Events;
    ev.StreetClick = [this] { StreetClick(); };
    ev.HouseClick = [this] { HouseClick(); };
    ev.CollectHouses = [this](TStreet& street) {
        TTown* town = world_.CurrentTown();
        if (!town || !town->Map || !town->Base)
            return;
        const auto& streets = town->Base->Streets;
        // The street is located by address, so only a TStreet stored in the current city's
        // Base->Streets gets houses. Its index is passed on with it.
        const auto at = std::find_if(streets.begin(), streets.end(), [&](const TStreet& s) { return &s == &street; });
        if (at != streets.end())
            FindAllHousesGeovant(*town->Base, street.Name, int(at - streets.begin()), *town->Map);
    };
    ev.ShowStreet = [this](const QString& street) { showStreetOnMap(street); };
}


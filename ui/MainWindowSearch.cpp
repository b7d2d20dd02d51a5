// The window's side of the search panel: the boxes and the city's stored
// texts, "Найти" and "Очистить", which shows what a search found as cards.
#include "directory/DataModule.h"
#include "directory/World.h"
#include "platform/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/PlaceholderEdit.h"
#include "ui/QueryBuilder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include <array>

namespace {

// Restores the button and the boxes however the search ends.
class TSearchScope {
public:
    // Hides the Find button and shows the progress bar in its place, then repaints the button's
    // parent at once. The search runs inside sBFindClick, so without the repaint the swap would
    // not be seen until the search had already ended.
    explicit TSearchScope(TForm1& form) : form_(form)
    {
        form_.sBFind->hide();
        form_.sProgressBar1->show();
        form_.sBFind->parentWidget()->repaint();
    }
    // Runs on every exit from sBFindClick once the scope exists, including when RunSearch throws.
    // It brings the button back and calls RestorePlaceholders to undo what ClearPlaceholders did
    // before the search.
    ~TSearchScope()
    {
        form_.sProgressBar1->hide();
        form_.sBFind->show();
        form_.RestorePlaceholders();
    }
    // Copying is deleted so that only one object restores the widgets.
    TSearchScope(const TSearchScope&) = delete;
    TSearchScope& operator=(const TSearchScope&) = delete;

private:
    TForm1& form_;
};

} // namespace

// Box i of SearchBoxes() is paired with AllSearchBoxes[i], so both lists must keep the same order.
// Each box's valueChanged writes its text into the current city's search record. Edits made while
// no city or no Find record exists are not stored.
void TForm1::buildSearchActions()
{
    const QList<TPlaceholderEdit*> boxes = SearchBoxes();
    for (std::size_t i = 0; i < AllSearchBoxes.size(); ++i) {
        const TSearchBox kind = AllSearchBoxes[i];
        // The lambda captures kind by value, so each box keeps its own kind after the loop ends.
        // The city is looked up on every change, so a text goes to whichever city is current at
        // that moment.
        connect(boxes[int(i)], &TPlaceholderEdit::valueChanged, this, [this, kind](const QString& text) {
            if (TTown* town = world_.CurrentTown(); town && town->Find)
                town->Find->StoreBoxText(kind, text);
        });
    }
    buildSearchListEvents();
    connect(sBFind, &QPushButton::clicked, this, &TForm1::sBFindClick);
    connect(sBClear, &QPushButton::clicked, this, &TForm1::sBClearClick);
    // The window's default and cancel buttons, while the search tab is shown.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // The shortcuts belong to sTabSheet2 with WidgetWithChildrenShortcut. Enter and Escape
        // therefore act only while the focus is inside the search page.
        auto* find = new QShortcut(QKeySequence(key), sTabSheet2);
        find->setContext(Qt::WidgetWithChildrenShortcut);
        connect(find, &QShortcut::activated, this, &TForm1::sBFindClick);
    }
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), sTabSheet2);
    clear->setContext(Qt::WidgetWithChildrenShortcut);
    connect(clear, &QShortcut::activated, this, &TForm1::sBClearClick);
}

// enterRule runs on every box whose Tag is 0 before any text is read. Only after that are the
// boxes tested for emptiness, index by index against AllSearchBoxes as in buildSearchActions.
void TForm1::ClearPlaceholders()
{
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

// The eight boxes are named here directly rather than taken from SearchBoxes(), and exitRule runs
// on each of them.
void TForm1::RestorePlaceholders()
{
    for (TPlaceholderEdit* box : {sEMegaFind, sETitle, sEStreet, sENumber, sEPhone, sEEmail, sEWWW, sETopic})
        box->exitRule();
}

void TForm1::RestoreSearchFields()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Find)
        return;
    // Read all texts first: setting a box stores its text back into the city.
    const TFind stored = *town->Find;
    const QList<TPlaceholderEdit*> boxes = SearchBoxes();
    // setValue can fire valueChanged, which rewrites town->Find. Reading from the copy means
    // restoring one box cannot change the text the next box gets.
    for (std::size_t i = 0; i < AllSearchBoxes.size(); ++i)
        boxes[int(i)]->setValue(stored.RestoreText(AllSearchBoxes[i]));
    // Placeholders come back only after all texts are set.
    RestorePlaceholders();
}

void TForm1::sBFindClick()
{
    TTown* town = world_.CurrentTown();
    // Nothing happens unless a city is current and opened and has a search record, a base and the
    // data module.
    if (!town || !town->Opened || !town->Find || !town->Base || !DataModule1)
        return;
    // An Enter that chooses a line of a drop-down list belongs to the list.
    if (searchLists_.AnyVisible())
        return;
    // The scope is made after the early returns, so a refused search leaves the button as it is.
    // ClearPlaceholders then runs before RunSearch reads the city's stored texts.
    const TSearchScope scope(*this);
    ClearPlaceholders();
    const TSearchRun run = RunSearch(*DataModule1, *town);
    // Found and NothingFound pass different numbers to ShowResults. Failed shows run.Error in an
    // error box. NotRun leaves the window unchanged.
    switch (run.Outcome) {
    case TSearchOutcome::Found:
        ShowResults(1);
        break;
    case TSearchOutcome::NothingFound:
        ShowResults(6);
        break;
    case TSearchOutcome::Failed:
        platform::showMessage(run.Error, platform::MessageIcon::Error);
        break;
    case TSearchOutcome::NotRun:
        break;
    }
}

// ClearPlaceholders runs before the boxes are emptied. sSpeedButton4Click then hides the topic
// list and shows the hints again.
void TForm1::sBClearClick()
{
    ClearPlaceholders();
    for (TPlaceholderEdit* box : SearchBoxes())
        box->setText(QString());
    sSpeedButton4Click();
}

// TDropKind::Houses, and any value outside the three named ones, falls through to sLNumberBox, so
// the function never returns null.
QListWidget* TForm1::dropDown(TDropKind kind) const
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

static TPlaceholderEdit* boxOf(const TForm1& form, TSearchBox box)
{
    // The TSearchBox value is used as an index into SearchBoxes(), so the enum's numbers must
    // follow that list's order. QList::value gives nullptr for an index outside the list.
    return form.SearchBoxes().value(int(box));
}

void TForm1::buildSearchListEvents()
{
    // The lines come in the order the lists' rows are counted in.
    sLStreetBox->setSortingEnabled(false);
    // These callbacks let searchLists_ act on the window's widgets. The window only carries out
    // what searchLists_ asks for.
    TSearchListEvents& ev = searchLists_.Events;
    ev.SetBoxText = [this](TSearchBox kind, const QString& text) {
        TPlaceholderEdit* box = boxOf(*this, kind);
        // A Tag 0 box gets enterRule before its text is set, as in ClearPlaceholders.
        if (box->Tag() == 0)
            box->enterRule();
        box->setText(text);
    };
    ev.FocusBox = [this](TSearchBox kind) { boxOf(*this, kind)->setFocus(); };
    ev.FocusList = [this](TDropKind kind) { dropDown(kind)->setFocus(); };
    ev.ListChanged = [this](TDropKind kind) { showDropDown(kind); };
    ev.Find = [this] { sBFindClick(); };
    for (const TDropKind kind : {TDropKind::Topics, TDropKind::Streets, TDropKind::Houses})
        connect(dropDown(kind), &QListWidget::itemClicked, this, [this, kind](QListWidgetItem* item) {
            if (TTown* town = world_.CurrentTown())
                searchLists_.ListClick(*town, kind, dropDown(kind)->row(item));
        });
    buildPickerEvents();
}

void TForm1::showDropDown(TDropKind kind)
{
    const TDropDown& model = searchLists_.List(kind);
    QListWidget* list = dropDown(kind);
    // Signals are blocked while the list is rebuilt. Without the blocker, clear, addItems and
    // setCurrentRow would emit signals as if the user had acted.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(model.Lines);
    list->setCurrentRow(model.Selected);
    if (!model.Visible) {
        list->hide();
        return;
    }
    // Under its box, as wide as the box, over everything else.
    const TPlaceholderEdit* box = boxOf(*this, ListBox(kind));
    // The list is a child of the window, so the box's corner is mapped into window coordinates, 2
    // pixels below the box's bottom edge.
    const QPoint at = box->mapTo(this, QPoint(0, box->height() + 2));
    // The height is 13 pixels per line plus 4, capped at 200. For example, 5 lines give 69 pixels,
    // while 20 lines would give 264 and so are cut to 200.
    list->setGeometry(at.x(), at.y(), box->width(), std::min(200, 13 * int(model.Lines.size()) + 4));
    list->show();
    list->raise();
}

void TForm1::searchListEvent(QObject* watched, QEvent* e)
{
    // Focus entering the keyword or title box closes the topic list.
    if (e->type() == QEvent::FocusIn && (watched == sEMegaFind || watched == sETitle)) {
        searchLists_.HideTopics();
        showDropDown(TDropKind::Topics);
        return;
    }
    if (e->type() != QEvent::KeyRelease && e->type() != QEvent::FocusOut)
        return;
    TTown* town = world_.CurrentTown();
    if (!town)
        return;
    for (const TDropKind kind : {TDropKind::Topics, TDropKind::Streets, TDropKind::Houses}) {
        const TSearchBox boxKind = ListBox(kind);
        TPlaceholderEdit* box = boxOf(*this, boxKind);
        QListWidget* list = dropDown(kind);
        if (watched != box && watched != list)
            continue;
        if (e->type() == QEvent::FocusOut) {
            // The focused widget is compared with the partner widget. This tells searchLists_
            // whether the focus moved between a box and its own list.
            QWidget* to = QApplication::focusWidget();
            if (watched == box)
                searchLists_.BoxFocusLost(kind, to == list);
            else
                searchLists_.ListFocusLost(kind, to == box);
            return;
        }
        const auto* ke = static_cast<QKeyEvent*>(e);
        // Auto-repeated releases are skipped, so holding a key is handled as one key.
        if (ke->isAutoRepeat())
            return;
        // The key is classified by the box's kind. A key in the list goes to ListKey with the
        // current row; a key in a box goes to that box's own handler with box->value().
        const TListKey key = ClassifyListKey(boxKind, ke->key(), ke->text());
        if (watched == list) {
            searchLists_.ListKey(*town, kind, key, list->currentRow());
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

/*
 * Builds and drives the result cards of the current town's base in rvFull. The constructor makes
 * the view, the card and history buttons and the card menu, and wires them to the click handlers.
 * Searches, history steps and the expand and collapse buttons all end in showResults. showResults
 * rebuilds either the whole page or, when one card changed in a list already shown in the same
 * mode, only that card's row. Clicks reach SelectCell and rvFullJump through BindView, and work
 * for other parts of the window goes out through the CardLinks hooks.
 */
#include "ui/cards/ResultCardsView.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/FindResult.h"
#include "directory/ErrorMessages.h"
#include "directory/ServerRequests.h"
#include "directory/Startup.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "platform/Dialogs.h"
#include "platform/OffThread.h"
#include "platform/RichView.h"
#include "platform/Shell.h"
#include "platform/Termination.h"
#include "platform/TextUtil.h"
#include "ui/MainWindow.h"
#include "ui/RVStyle1.h"
#include "ui/cards/ResultCards.h"
#include "ui/cards/WorkHoursDisplay.h"
#include "ui/realestate/NedvDocument.h"
#include "ui/transport/TransportPage.h"
#include "ui/widgets/FormControls.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// window.Directory is dereferenced at once, so the panel must exist before this view is made; zero
// margins let rvFull fill the organisations page.
TResultCardsView::TResultCardsView(TForm1& window, TWorld& world) : window_(window), world_(world)
{
    using namespace formcontrols;
    TDirectoryPanel& panel = *window.Directory;
    auto* sl = new QVBoxLayout(panel.stsSprav);
    sl->setContentsMargins(0, 0, 0, 0);
    rvFull = resultView(panel.stsSprav, "rvFull", window.RVStyle1);
    sl->addWidget(rvFull);

    QWidget* row = panel.sSpravBtnPanel;
    SpeedButton2 = toolButton(row, "SpeedButton2", QStringLiteral("▲"), QStringLiteral("Свернуть все карточки"));
    SpeedButton1 = toolButton(row, "SpeedButton1", QStringLiteral("▼"), QStringLiteral("Развернуть все карточки"));
    sBHistoryBack = toolButton(row, "sBHistoryBack", QStringLiteral("◄"), QStringLiteral("История: назад"));
    sBHistoryNext = toolButton(row, "sBHistoryNext", QStringLiteral("►"), QStringLiteral("История: вперед"));
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton2, SpeedButton1, sBHistoryBack, sBHistoryNext})
        panel.AddRowButton(w);

    PopupMenu1 = new QMenu(&window);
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
    // The copy and rubric items start hidden; the other items stay visible.
    for (QAction* a : {N6, N7, N11, N16})
        a->setVisible(false);

    // The server list is read once here; rvFullJump picks a server from it on every link click.
    DataServers = DataServerUrls();
    // The menu items and the row buttons share handlers, so expanding or collapsing from either
    // place behaves alike.
    connect(N9, &QAction::triggered, this, &TResultCardsView::SpeedButton1Click);
    connect(N10, &QAction::triggered, this, &TResultCardsView::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TResultCardsView::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TResultCardsView::SpeedButton2Click);
    connect(sBHistoryBack, &QToolButton::clicked, this, &TResultCardsView::sBHistoryBackClick);
    connect(sBHistoryNext, &QToolButton::clicked, this, &TResultCardsView::sBHistoryNextClick);
}

QList<QWidget*> TResultCardsView::ListButtons() const
{
    // History buttons come first here, unlike the order in which the constructor adds them to the
    // row.
    return {sBHistoryBack, sBHistoryNext, SpeedButton1, SpeedButton2};
}

void TResultCardsView::BindView(platform::RichView& view)
{
    // Only left and right mouse releases do anything; other buttons are ignored.
    connect(&view, &platform::RichView::jump, this, &TResultCardsView::rvFullJump);
    connect(&view, &platform::RichView::mouseUp, this,
            [this](const platform::RichHit& hit, Qt::MouseButton button, const QPoint& globalPos) {
                if (button == Qt::LeftButton)
                    SelectCell(hit);
                else if (button == Qt::RightButton)
                    SelectCellRight(hit, globalPos);
            });
}

void TResultCardsView::ShowResults(int mode)
{
    // The public entry never passes a changed card, so it always rebuilds the whole page and
    // scrolls to the top.
    showResults(mode, false);
}

void TResultCardsView::Clear()
{
    // Only the drawn items go; the town's results stay in its base, so ShowResults can draw them
    // again.
    rvFull->model().body.items.clear();
    rvFull->format();
}

void TResultCardsView::ShowSearchRun(const TSearchRun& run, int emptyMode)
{
    // Example: a search with no hits and emptyMode 2 draws the empty-list message of mode 2;
    // NotRun leaves the view untouched.
    switch (run.Outcome) {
    case TSearchOutcome::Found:
        ShowResults(1);
        break;
    case TSearchOutcome::NothingFound:
        ShowResults(emptyMode);
        break;
    case TSearchOutcome::Failed:
        platform::showMessage(run.Error, platform::MessageIcon::Error);
        break;
    case TSearchOutcome::NotRun:
        break;
    }
}

void TResultCardsView::showResults(int mode, bool keepScroll, const TResult* changed)
{
    // Each call takes a new number; a whole-list rebuild compares it after yielding to the window
    // system and stops if a later call has started.
    const quint64 call = ++showCalls_;
    TTown* town = world_.CurrentTown();
    // Without a town or base nothing is drawn and no mode is recorded.
    if (!town || !town->Base)
        return;
    TBase& base = *town->Base;
    // The page's head and the cards' look as they are when the cards are built.
    TResultsPage page;
    TCardLook look;
    // setUp resets page on each run and reads the clock, so it runs only once a build is sure to
    // go ahead, close to the moment the cards are built.
    const auto setUp = [&] {
        const QDateTime now = Clock();
        page = {};
        page.Mode = mode;
        page.Caption = base.ResultCaption;
        page.ProgramName = ProgramName;
        page.Now = now;
        // When DataOutdated gives no answer, error message 8 is shown and Outdated and TownWWW
        // keep their reset values.
        if (const std::optional<bool> outdated = DataOutdated(town->Year, town->Month, now)) {
            page.Outdated = *outdated;
            page.TownWWW = town->Options ? town->Options->WWW : QString();
        } else {
            ShowErrorMessage(8);
        }
        // A town without options gets the default card look.
        look = town->Options ? TCardLook::FromOptions(*town->Options) : TCardLook();
        if (!PdfReportCaption.isEmpty())
            look.PdfReportCaption = PdfReportCaption;
    };

    // One card opened or closed in the list shown: the same list keeps its
    // map marks, and only that card is built anew.
    int row = -1;
    // A changed card with a different mode, or a negative row from RebuildResultCard, leads to the
    // full rebuild below.
    if (changed && base.ResultMode == mode) {
        setUp();
        row = RebuildResultCard(rvFull->model().body, base.Results, *changed, page, look, *window_.RVStyle1);
    }
    if (row < 0) {
        // A whole list is long work for a long list: the window answers
        // before the map's marks and before the cards. What shows meanwhile
        // is the list before; a list shown meanwhile is the newer one, and a
        // program asked to end (SIGTERM) builds nothing more.
        const auto answered = [&] {
            // After pending events run, the build goes on only if this is still the latest call,
            // no end was requested, and the same town and base object are current.
            platform::answerWindowSystem();
            return showCalls_ == call && !platform::termRequested() && world_.CurrentTown() == town &&
                   town->Base.get() == &base;
        };
        // The check runs twice: before renewing the map layer and again after it, since events can
        // arrive during that call as well.
        if (!answered())
            return;
        window_.MapMarks->RenewResultLayer(*town);
        if (!answered())
            return;
        // setUp comes after the map so page.Now is the time the cards themselves are built.
        setUp();
    }
    TDirectoryPanel& panel = *window_.Directory;
    // The tab caption carries the result count, e.g. ResultsTabCaption(12) for twelve results, on
    // both the full and the single-card path.
    panel.spcNavigate->setTabText(panel.spcNavigate->indexOf(panel.stsSprav), ResultsTabCaption(base.Results.size()));
    // A hidden panel is brought back through its own button handler before anything is drawn.
    if (panel.Hidden())
        panel.sSpeedButton5Click();
    // The mode is recorded only after every early return, so an abandoned rebuild keeps the old
    // mode and the next single-card check matches what is drawn.
    base.ResultMode = mode;
    if (row >= 0) {
        // Only the rebuilt row is laid out again; the rest of the view keeps its layout.
        rvFull->formatRow(row);
    } else {
        BuildResultsPage(rvFull->model().body, base.Results, page, look, *window_.RVStyle1);
        rvFull->format(keepScroll ? platform::RichView::Scroll::Keep : platform::RichView::Scroll::Top);
    }
    // Every completed call brings the organisations page to the front.
    panel.spcNavigate->setCurrentWidget(panel.stsSprav);
}

void TResultCardsView::SelectCellRight(const platform::RichHit& hit, const QPoint& globalPos)
{
    // The menu pops up at the cursor whether or not the hook is set.
    if (CardLinks.PrepareCardMenu)
        CardLinks.PrepareCardMenu(CardIdOfHit(hit));
    PopupMenu1->popup(globalPos);
}

TResult* TResultCardsView::ChExpanded(const QString& idText)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base)
        return nullptr;
    // The match is on the decimal text of Main->Id, e.g. idText "42" finds the result with Id 42;
    // only the first match flips, and null entries are skipped.
    for (const TResultPtr& r : town->Base->Results)
        if (r && QString::number(r->Main->Id) == idText) {
            r->Expanded = !r->Expanded;
            return r.get();
        }
    return nullptr;
}

void TResultCardsView::SelectCell(const platform::RichHit& hit)
{
    // The innermost cell decides: a click inside a card's inner tables is no toggle.
    if (hit.cells.isEmpty())
        return;
    // Only the first cell of hit.cells is read, as the innermost one.
    const int table = hit.cells.front().tableTag;
    // Route rows of the transport tables go to the transport page, keyed by the cell's first item
    // tag.
    if (table == TransportTable::StopRoutes || table == TransportTable::PlatformRoutes) {
        window_.Transport->RouteRowClick(hit.cells.front().firstItemTag);
        return;
    }
    if (table == NedvTable::Summary) {
        if (CardLinks.NedvCell)
            CardLinks.NedvCell(hit);
        return;
    }
    // Any other table, such as a work-hours table inside an open card, is ignored.
    if (table != CardTable::Results)
        return;
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base)
        return;
    // The first item tag of a card-table cell is the organisation id; ChExpanded flips Expanded
    // before any check.
    TResult* card = ChExpanded(QString::number(hit.cells.front().firstItemTag));
    if (!card)
        return;
    // A card opens with its details or not at all.
    if (card->Expanded && !detailsReadable()) {
        card->Expanded = false;
        return;
    }
    // Details load before the redraw so the opened card shows them; closing a card loads nothing.
    if (card->Expanded) {
        TMain& main = *card->Main;
        if (DataModule1)
            DataModule1->LoadMainDetails(*town, main);
        if (!main.FileName.isEmpty() && CardLinks.ShowArticle)
            CardLinks.ShowArticle(*town, main);
    }
    // Passing the card lets showResults rebuild just this row when the list shown is already in
    // mode 1.
    showResults(1, true, card);
}

bool TResultCardsView::detailsReadable() const
{
    // Without a data module, details count as unreadable and no message is shown.
    if (!DataModule1)
        return false;
    // A refusal value names why info.db can't be read; the user sees it after the prefix and the
    // call returns false.
    const auto refusal = DataModule1->InfoRefusal();
    if (refusal)
        platform::showMessage(QStringLiteral("Карточка не открыта: ") + DatabaseFailureText(*refusal, QStringLiteral("info.db")),
                              platform::MessageIcon::Error);
    return !refusal;
}

void TResultCardsView::SpeedButton1Click()
{
    TTown* town = world_.CurrentTown();
    // The readability check runs before the loop, so its message appears once for the whole list,
    // not once per card.
    if (!town || !town->Base || town->Base->Results.empty() || !detailsReadable())
        return;
    // The loop runs over a local copy of the list, so changes to the base's results during loading
    // do not affect it.
    const TResults results = town->Base->Results;
    QProgressBar* progress = window_.Search->sProgressBar1;
    // Each result is worth 10 steps, e.g. 30 results give 300; results outside the area are
    // skipped without a step, so the bar can stop short of full.
    progress->setMaximum(10 * int(results.size()));
    progress->setValue(0);
    progress->show();
    for (const TResultPtr& r : results) {
        // Only results in the area are opened; the others keep their state.
        if (!r || !r->InArea)
            continue;
        r->Expanded = true;
        if (DataModule1)
            DataModule1->LoadMainDetails(*town, *r->Main);
        progress->setValue(progress->value() + 10);
    }
    // The bar stays visible until the redraw finishes.
    showResults(1, true);
    progress->hide();
}

void TResultCardsView::SpeedButton2Click()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base || town->Base->Results.empty())
        return;
    // Collapsing reads nothing from the database, so no readability check is needed.
    for (const TResultPtr& r : town->Base->Results)
        if (r)
            r->Expanded = false;
    showResults(1, true);
}

void TResultCardsView::sBHistoryBackClick()
{
    TTown* town = world_.CurrentTown();
    // Back and Next report whether a step was made; only then is the list redrawn from the top.
    if (town && town->History && town->Base && town->History->Back(*town->Base))
        ShowResults(1);
}

void TResultCardsView::sBHistoryNextClick()
{
    TTown* town = world_.CurrentTown();
    if (town && town->History && town->Base && town->History->Next(*town->Base))
        ShowResults(1);
}

void TResultCardsView::openLink(const QUrl& url, const QString& shown)
{
    // Links that IsOpenableLink refuses are dropped with no message.
    if (IsOpenableLink(url))
        platform::openLink(url, shown);
}

void TResultCardsView::rvFullJump(const platform::RichHit& hit)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base || !hit.onItem())
        return;
    TBase& base = *town->Base;
    // The town key is empty for a town without options.
    const QString townKey = town->Options ? town->Options->Town : QString();
    // Centres the map on the objects and makes them blink; nothing happens without the town's map
    // or with an empty list.
    const auto showOnMap = [&](std::span<const int> objects) {
        if (town->Map && !objects.empty()) {
            window_.ViewMapObj(objects, *town->Map);
            window_.StartBlink(objects, *town->Map);
        }
    };
    // The server is chosen anew on every link click from DataServers and the program name.
    const QString server = GetServerUrl(ProgramName, DataServers);
    switch (hit.textStyle) {
    case RVText::URL:
        // Without a data server there is no redirect to count the click: the
        // link opens the address itself. A redirect the desktop does not open
        // is named by the site it leads to, which is what the user may copy.
        if (platform::trimText(server).isEmpty())
            openLink(WebSiteUrl(hit.text));
        else
            openLink(SiteClickRequest(server, hit.text, townKey, world_.UserId, hit.tag, town->Year, town->Month),
                     WithWebScheme(platform::trimText(hit.text)));
        break;
    case RVText::OnlineCatalogue:
        // The catalogue id is the link tag plus the town id, e.g. tag 5 in town 3 gives 8.
        openLink(CatalogueRequest(server, townKey, world_.UserId, hit.tag + town->IdTown, town->Year, town->Month));
        break;
    case RVText::EMail:
        openLink(MailtoUrl(hit.text));
        break;
    case RVText::Topics:
        if (CardLinks.FindTopicByName) {
            // The caption is set before the search runs, so the page it draws starts with
            // "Рубрика: " and the rubric name.
            base.ResultCaption = QStringLiteral("Рубрика: ") + hit.text;
            CardLinks.FindTopicByName(hit.text);
            rvFull->scrollToTop();
        }
        break;
    case RVText::UTopics:
        if (CardLinks.ShowUserTopic) {
            base.ResultCaption = QStringLiteral("Рубрика: ") + hit.text;
            CardLinks.ShowUserTopic(hit.tag);
            rvFull->scrollToTop();
        }
        break;
    case RVText::Addr:
        // A tag of -1 marks an address with no map object.
        if (hit.tag != -1) {
            const int object = hit.tag;
            showOnMap(std::span<const int>(&object, 1));
        }
        break;
    case RVText::AddrIdMap:
        if (hit.tag != -1 && town->Map) {
            // FoundObjects is copied into a local vector, and the span passed to showOnMap points
            // into that copy.
            town->Map->FindById(hit.tag, false);
            const std::vector<int> found = town->Map->FoundObjects;
            showOnMap(found);
        }
        break;
    case RVText::Article:
        // An article opens only for a found organisation that has a file name.
        if (TMain* m = FindResult(base, hit.tag); m && !m->FileName.isEmpty() && CardLinks.ShowArticle)
            CardLinks.ShowArticle(*town, *m);
        break;
    case RVText::Discont:
        if (TMain* m = FindResult(base, hit.tag); m && CardLinks.ShowDiscont)
            CardLinks.ShowDiscont(*town, *m);
        break;
    case RVText::HoursShow:
        // The first address whose id matches and whose week table can be made is marked shown, and
        // only its card is rebuilt; the search stops there.
        for (const TResultPtr& r : base.Results) {
            if (!r)
                continue;
            for (TAdr& a : r->Main->Addresses)
                if (a.Id == hit.tag && a.WorkTime && MakeWorkTimeTable(a, Clock())) {
                    a.Shown = true;
                    showResults(1, true, r.get());
                    return;
                }
        }
        break;
    case RVText::StationsOtstup:
    case RVText::ShowRoute:
    case RVText::CoverageZone:
        // Transport and real-estate links are passed on whole; the hooks read the hit themselves.
        if (CardLinks.TransportLink)
            CardLinks.TransportLink(hit);
        break;
    case RVText::AgencyShow:
    case RVText::AgencyLoad:
    case RVText::AllAgencies:
    case RVText::AllOffers:
        if (CardLinks.NedvLink)
            CardLinks.NedvLink(hit);
        break;
    default:
        break;
    }
}

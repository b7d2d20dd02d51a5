// The window's side of the result cards: drawing the current city's results
// into rvFull, toggling cards, expanding and collapsing all, the history
// buttons, and what every link of the result views does.
#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/ServerRequests.h"
#include "directory/Startup.h"
#include "directory/World.h"
#include "map/control/Geovant.h"
#include "platform/RichView.h"
#include "platform/Shell.h"
#include "ui/MainWindow.h"
#include "ui/RVStyle1.h"
#include "ui/ResultCards.h"
#include "ui/WorkHoursDisplay.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Walks the results in order, skipping null entries, and returns the first whose Id equals the id;
// nullptr when none matches, for example a tag of -1.
TMain* resultById(TBase& base, int id)
{
    for (const TMainPtr& m : base.Results)
        if (m && m->Id == id)
            return m.get();
    return nullptr;
}

} // namespace

// The three result views share one jump handler and one click handler, so a link in rvNedvView or
// rvTransp is also resolved against the current city's base by rvFullJump. DataServers is read
// once here and later used by rvFullJump to pick the server.
void TForm1::buildResultEvents()
{
    DataServers = DataServerUrls();
    for (platform::RichView* view : {rvFull, rvNedvView, rvTransp}) {
        connect(view, &platform::RichView::jump, this, &TForm1::rvFullJump);
        connect(view, &platform::RichView::mouseUp, this,
                [this](const platform::RichHit& hit, Qt::MouseButton button, const QPoint& globalPos) {
                    // Only the left and right buttons act; any other button is ignored.
                    if (button == Qt::LeftButton)
                        SelectCell(hit);
                    else if (button == Qt::RightButton)
                        SelectCellRight(hit, globalPos);
                });
    }
    connect(N9, &QAction::triggered, this, &TForm1::SpeedButton1Click);
    connect(N10, &QAction::triggered, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(sBHistoryBack, &QToolButton::clicked, this, &TForm1::sBHistoryBackClick);
    connect(sBHistoryNext, &QToolButton::clicked, this, &TForm1::sBHistoryNextClick);
}

void TForm1::ShowResults(int mode)
{
    showResults(mode, false);
}

// Does nothing without a current city and its base. With keepScroll the view stays where it was,
// as after toggling a card; otherwise it goes to the top.
void TForm1::showResults(int mode, bool keepScroll)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base)
        return;
    TBase& base = *town->Base;
    spcNavigate->setTabText(spcNavigate->indexOf(stsSprav), ResultsTabCaption(base.Results.size()));

    const QDateTime now = Clock();
    TResultsPage page;
    page.Mode = mode;
    page.Caption = base.ResultCaption;
    page.ProgramName = ProgramName;
    page.Now = now;
    // When DataOutdated gives no answer, error 8 is shown and the page keeps its default Outdated
    // flag and an empty TownWWW.
    if (const std::optional<bool> outdated = DataOutdated(town->Year, town->Month, now)) {
        page.Outdated = *outdated;
        page.TownWWW = town->Options ? town->Options->WWW : QString();
    } else {
        ShowErrorMessage(8);
    }
    // A non-empty PdfReportCaption overrides the one that comes from the city's options.
    TCardLook look = town->Options ? TCardLook::FromOptions(*town->Options) : TCardLook();
    if (!PdfReportCaption.isEmpty())
        look.PdfReportCaption = PdfReportCaption;

    if (panelHidden_)
        sSpeedButton5Click();
    base.ResultMode = mode;
    // The body is rebuilt first and only then formatted, since format lays out whatever the model
    // holds at that moment.
    BuildResultsPage(rvFull->model().body, base.Results, page, look, *RVStyle1);
    rvFull->format(keepScroll ? platform::RichView::Scroll::Keep : platform::RichView::Scroll::Top);
    spcNavigate->setCurrentWidget(stsSprav);
}

void TForm1::SelectCellRight(const platform::RichHit& hit, const QPoint& globalPos)
{
    // The menu pops up even when PrepareCardMenu is unset.
    if (CardLinks.PrepareCardMenu)
        CardLinks.PrepareCardMenu(CardIdOfHit(hit));
    PopupMenu1->popup(globalPos);
}

// Compares the decimal text of each Id with idText. It flips Expanded on the first match and
// returns that result. It returns nullptr without touching anything when there is no city base or
// no match.
TMain* TForm1::ChExpanded(const QString& idText)
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base)
        return nullptr;
    for (const TMainPtr& m : town->Base->Results)
        if (m && QString::number(m->Id) == idText) {
            m->Expanded = !m->Expanded;
            return m.get();
        }
    return nullptr;
}

// Cards are redrawn in mode 1 whatever mode the page had before.
void TForm1::SelectCell(const platform::RichHit& hit)
{
    // The innermost cell decides: a click inside a card's inner tables is no toggle.
    if (hit.cells.isEmpty() || hit.cells.front().tableTag != CardTable::Results)
        return;
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base)
        return;
    TMain* main = ChExpanded(QString::number(hit.cells.front().firstItemTag));
    if (!main)
        return;
    // Only expanding loads the details and the article; collapsing just redraws.
    if (main->Expanded) {
        if (DataModule1)
            DataModule1->LoadMainDetails(*town, *main);
        if (!main->FileName.isEmpty() && CardLinks.ShowArticle)
            CardLinks.ShowArticle(*town, *main);
    }
    showResults(1, true);
}

void TForm1::SpeedButton1Click()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base || town->Base->Results.empty())
        return;
    // The loop walks a copy of the list, so it does not rely on base.Results staying unchanged
    // while details load.
    const TResults results = town->Base->Results;
    // The bar gets 10 per result, so 4 results give a maximum of 40. Results outside the area add
    // nothing, so the bar may hide before it is full.
    sProgressBar1->setMaximum(10 * int(results.size()));
    sProgressBar1->setValue(0);
    sProgressBar1->show();
    for (const TMainPtr& m : results) {
        if (!m || !m->InArea)
            continue;
        m->Expanded = true;
        if (DataModule1)
            DataModule1->LoadMainDetails(*town, *m);
        sProgressBar1->setValue(sProgressBar1->value() + 10);
    }
    showResults(1, true);
    sProgressBar1->hide();
}

// Collapses every result, whether it is in the area or not, and loads no details.
void TForm1::SpeedButton2Click()
{
    TTown* town = world_.CurrentTown();
    if (!town || !town->Base || town->Base->Results.empty())
        return;
    for (const TMainPtr& m : town->Base->Results)
        if (m)
            m->Expanded = false;
    showResults(1, true);
}

void TForm1::sBHistoryBackClick()
{
    TTown* town = world_.CurrentTown();
    // The page is redrawn from the top only when Back or Next reports that it moved.
    if (town && town->History && town->Base && town->History->Back(*town->Base))
        ShowResults(1);
}

void TForm1::sBHistoryNextClick()
{
    TTown* town = world_.CurrentTown();
    if (town && town->History && town->Base && town->History->Next(*town->Base))
        ShowResults(1);
}

void TForm1::openLink(const QUrl& url)
{
    // Links that IsOpenableLink rejects are dropped silently.
    if (IsOpenableLink(url))
        platform::openUrl(url);
}

void TForm1::rvFullJump(const platform::RichHit& hit)
{
    TTown* town = world_.CurrentTown();
    // A hit must be on an item; a jump outside any item does nothing.
    if (!town || !town->Base || !hit.onItem())
        return;
    TBase& base = *town->Base;
    const QString townKey = town->Options ? town->Options->Town : QString();
    // First brings the objects into view, then blinks them. It does nothing without a map or with
    // an empty list.
    const auto showOnMap = [&](std::span<const int> objects) {
        if (town->Map && !objects.empty()) {
            ViewMapObj(objects, *town->Map);
            StartBlink(objects, *town->Map);
        }
    };
    const QString server = GetServerUrl(ProgramName, DataServers);
    switch (hit.textStyle) {
    case RVText::URL:
        openLink(SiteClickRequest(server, hit.text, townKey, world_.UserId, hit.tag, town->Year, town->Month));
        break;
    case RVText::OnlineCatalogue:
        // The tag is offset by the city's IdTown: tag 5 with IdTown 100 sends 105.
        openLink(CatalogueRequest(server, townKey, world_.UserId, hit.tag + town->IdTown, town->Year, town->Month));
        break;
    case RVText::EMail:
        openLink(MailtoUrl(hit.text));
        break;
    case RVText::Topics:
        if (CardLinks.FindTopicByName) {
            // The caption is set before the lookup, so any page drawn from it already carries it.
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
        // A tag of -1 means the address has no map object.
        if (hit.tag != -1) {
            const int object = hit.tag;
            showOnMap(std::span<const int>(&object, 1));
        }
        break;
    case RVText::AddrIdMap:
        if (hit.tag != -1 && town->Map) {
            // FindById fills the map's FoundObjects; the list is copied out before the map is
            // moved and made to blink.
            town->Map->FindById(hit.tag, false);
            const std::vector<int> found = town->Map->FoundObjects;
            showOnMap(found);
        }
        break;
    case RVText::Article:
        if (TMain* m = resultById(base, hit.tag); m && !m->FileName.isEmpty() && CardLinks.ShowArticle)
            CardLinks.ShowArticle(*town, *m);
        break;
    case RVText::Discont:
        if (TMain* m = resultById(base, hit.tag); m && CardLinks.ShowDiscont)
            CardLinks.ShowDiscont(*town, *m);
        break;
    // Across all results, the first address with this Id that has work hours and a table
    // MakeWorkTimeTable can build is marked shown and redrawn in place. The early return stops
    // after that one; if none qualifies, nothing changes.
    case RVText::HoursShow:
        for (const TMainPtr& m : base.Results) {
            if (!m)
                continue;
            for (TAdr& a : m->Addresses)
                if (a.Id == hit.tag && a.WorkTime && MakeWorkTimeTable(a, Clock())) {
                    a.Shown = true;
                    showResults(1, true);
                    return;
                }
        }
        break;
    // Transport and real-estate links go whole to their hooks; when a hook is unset the click does
    // nothing.
    case RVText::StationsOtstup:
    case RVText::ShowRoute:
    case RVText::CoverageZone:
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

#pragma once
// The result cards in rvFull: drawing the current city's results, toggling a
// card, expanding and collapsing all, the history buttons, the card menu, and
// what every link of the result views (rvFull, rvNedvView, rvTransp) does.
#include "directory/search/SearchRun.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QPoint;
class QToolButton;
class QUrl;
class QWidget;
class TForm1;
class TTown;
class TWorld;
struct TMain;
struct TResult;

namespace platform {
class RichView;
struct RichHit;
} // namespace platform

// Where the card links hand on what other parts of the window act on. A link
// whose hook is unset does nothing.
struct TCardLinkHooks {
    // A rubric link: shows the rubric whose name equals the link text.
    std::function<void(const QString& name)> FindTopicByName;
    // A user-rubric link: shows the user rubric of that id.
    std::function<void(int id)> ShowUserTopic;
    // Opens the organisation's article (the article link, and opening a card).
    std::function<void(TTown&, TMain&)> ShowArticle;
    // The discount link: the discount window for the organisation.
    std::function<void(TTown&, TMain&)> ShowDiscont;
    // Links of the transport view (stops, routes) and the coverage-zone link.
    std::function<void(const platform::RichHit&)> TransportLink;
    // Links of the real-estate view (agencies, all offers).
    std::function<void(const platform::RichHit&)> NedvLink;
    // A click on an offer's summary in the real-estate view (table 800).
    std::function<void(const platform::RichHit&)> NedvCell;
    // Before the card menu opens: the organisation id of the card, -1 outside one.
    std::function<void(int id)> PrepareCardMenu;
};

class TResultCardsView : public QObject {
public:
    // rvFull goes on the panel's organisations page, the card and history
    // buttons into its button row.
    TResultCardsView(TForm1& window, TWorld& world);

    TCardLinkHooks CardLinks;
    // The one clock of the cards and the working hours; tests put their own.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    platform::RichView* rvFull = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* sBHistoryBack = nullptr;
    QToolButton* sBHistoryNext = nullptr;

    // ---- context menu of the result views ----
    QMenu* PopupMenu1 = nullptr;
    QAction* N6 = nullptr;  // "Копировать выделенное"
    QAction* N7 = nullptr;  // "Копировать всю карточку"
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N8 = nullptr;
    QAction* N11 = nullptr; // "Д&обавить рубрику"
    QAction* N16 = nullptr; // "И&зменить рубрику"
    QAction* N15 = nullptr;
    QAction* N9 = nullptr;
    QAction* N10 = nullptr;

    // The edition servers the web links and the catalogue go through.
    QStringList DataServers;
    // Caption of the article link of a card whose article is a PDF report;
    // empty for the cards' own caption.
    QString PdfReportCaption;

    // The history buttons and "Развернуть", "Свернуть" all cards.
    QList<QWidget*> ListButtons() const;
    // The view's links and clicks come here.
    void BindView(platform::RichView& view);

    // Rebuilds rvFull from the current city's results: mode 1 the cards, the
    // others the message of an empty list. A new list starts at the top.
    void ShowResults(int mode);
    // Empties rvFull: the cards of a city whose tab closed are not kept.
    void Clear();
    // What a search found in mode 1, nothing found in `emptyMode`; a failed
    // search shows the database's message and leaves the cards.
    void ShowSearchRun(const TSearchRun& run, int emptyMode);
    // A left click on a cell of a result view: a card's head toggles the card,
    // an offer's summary goes to the real-estate view.
    void SelectCell(const platform::RichHit& hit);
    // A right click on a result view: the card menu for the card under it.
    void SelectCellRight(const platform::RichHit& hit, const QPoint& globalPos);
    // Flips the card of the result whose id, in decimal, is `idText`; the
    // card, or null when there is none.
    TResult* ChExpanded(const QString& idText);
    // "Развернуть все карточки" and "Свернуть все карточки".
    void SpeedButton1Click();
    void SpeedButton2Click();
    // The history buttons: the previous or next result list.
    void sBHistoryBackClick();
    void sBHistoryNextClick();
    // A link of rvFull, rvNedvView or rvTransp was clicked.
    void rvFullJump(const platform::RichHit& hit);

private:
    // ShowResults keeping the scroll position: a card toggled, the hours
    // shown; `changed` names the one card that differs from the list shown.
    void showResults(int mode, bool keepScroll, const TResult* changed = nullptr);
    // Opens the web page or mail address; nothing else leaves the program.
    // `shown` as for platform::openLink.
    void openLink(const QUrl& url, const QString& shown = {});
    // Whether the details of cards may be read from the city's info.db; the
    // user is told why not.
    bool detailsReadable() const;

    TForm1& window_;
    TWorld& world_;
    quint64 showCalls_ = 0; // showResults calls so far: a newer one ends an older one
};

#pragma once
// The result list of the directory panel as a document model: the outdated-data
// warning, the caption, then the collapsible organisation cards or the text of
// an empty list. Also the addresses the card links open. Everything here takes
// the current moment from its caller, so the cards are the same for a given
// clock.
#include "directory/Records.h"
#include "platform/RichDocument.h"
#include "platform/RichView.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <optional>

struct TOptions;

// Text tags of the result list's tables.
namespace CardTable {
enum : int {
    Results = 100,  // one row per card
    Inner = 200,    // memo and details of an open card
    Contacts = 400, // web and e-mail lines, and the address rows
    Comment = 1001, // the user's comment
    WeekHours = 1002,
};
}

// Numbers of the card icons (CardIcons.h) on the cards.
namespace CardIconNo {
enum : int {
    Phone = 2,     // telephone kind "т"
    Fax = 3,       // "ф"
    EMail = 4,     // the e-mail line and kind "@"
    Article = 5,   // the organisation has an article
    WWW = 8,       // the web line and kind "w"
    Address = 9,
    Memo = 10,     // the organisation has a memo
    Commented = 11, // the user commented the organisation
    Mobile = 12,   // "м"
    KindI = 13,    // "i"
    KindS = 14,    // "s"
};
}

// The city's colours and switches the cards are drawn with.
struct TCardLook {
    QColor CC, CC2; // rows of odd and even positions in the result set
    QColor CM;      // inner cells of an open card
    QColor CEV, CO; // address rows (second, fourth ... and first, third ...), the comment block
    bool Discont = false; // the city's discount module is on
    // The article link of a card without memo whose article is a PDF report.
    QString PdfReportCaption = QStringLiteral("Показать отчёт (.pdf)");

    static TCardLook FromOptions(const TOptions& options);
};

// Everything of the page beside the result records.
struct TResultsPage {
    int Mode = 1;            // 0..8; 1 shows the cards, the others a message
    QString Caption;         // the result caption
    bool Outdated = false;   // show the outdated-data warning
    QString ProgramName;     // named by the warning
    QString TownWWW;         // the city's web address, the warning's link
    QDateTime Now;           // for the working hours
};

// Whether data of `year`/`month` count as outdated at `now`: later than 00:00
// local time of the first day of the month two months on. None when the data
// month is no date.
std::optional<bool> DataOutdated(int year, int month, const QDateTime& now);

// "Организации (" + count + ")".
QString ResultsTabCaption(std::size_t count);

// The lines of the message a mode other than 1 shows; empty for 1 or an
// unknown mode.
QStringList ResultMessageLines(int mode);

// The header picture as a GIF; a null image (shown as the invalid-picture
// image) when it does not decode.
QImage HeaderPictureImage(const QByteArray& bytes);

// The address line of a card, a coupon or a printed card: the street and
// number as a link to the building (plain "addr No Jump" without one), the
// texts before and after unless `withParts` is off; returns the text added.
QString AddAddressText(platform::RichContent& cell, const TAdr& address, bool withParts = true);

// Replaces `body` with the page.
void BuildResultsPage(platform::RichContent& body, const TResults& results, const TResultsPage& page,
                      const TCardLook& look, platform::RichStyleSheet& sheet);

// Builds anew, in a page of cards that `BuildResultsPage` built from
// `results`, the head of the page and the card `card` of that list alone (a
// card opened or closed); the row of the card, or -1 when the page shows no
// such card, which then needs building whole.
int RebuildResultCard(platform::RichContent& body, const TResults& results, const TResult& card,
                      const TResultsPage& page, const TCardLook& look, platform::RichStyleSheet& sheet);

// The rubric names as "Topics" links, the first beginning paragraph
// "Рубрики", each followed by two blanks.
void AddTopicLinks(platform::RichContent& c, const QStringList& topics);

// Appends the card of record number `index` (counted over all records) to the
// results table.
void AddResultCard(platform::RichTable& list, std::size_t index, const TResult& card, const TCardLook& look,
                   const QDateTime& now, platform::RichStyleSheet& sheet);

// The organisation id of the card a click landed in: the tag of the first item
// of its cell in the results table, reached from any of the card's inner
// tables; -1 for a click outside every card.
int CardIdOfHit(const platform::RichHit& hit);

// ---- the addresses card links open ----

// `address` with "http://" in front unless it begins with a scheme of its own
// ("https://", "HTTP://" ...).
QString WithWebScheme(const QString& address);

// The data version the server is told: year, month without leading zero, "00".
QString DataVersionValue(int year, int month);

// The web-link redirect through the edition's server: base + "/click/" with
// www, town, userid, mainid and ver, every value percent-encoded (the city key
// as its Windows-1251 bytes, as the server's other requests send it). Invalid
// when there is no server.
QUrl SiteClickRequest(const QString& server, const QString& www, const QString& town, const QString& userId,
                      int mainId, int year, int month);
// An organisation's own web address as a link: "http://" in front when it
// names no scheme; invalid unless it is an http or https address with a host
// and no user name.
QUrl WebSiteUrl(const QString& www);
// The catalogue request: base + "/show/" with town, userid, mainid and ver.
QUrl CatalogueRequest(const QString& server, const QString& town, const QString& userId, int mainId, int year,
                      int month);
// "mailto:" and the address; anything from a "?" on is dropped, so that no
// header or attachment rides along. Invalid for an empty address.
QUrl MailtoUrl(const QString& address);
// Only web pages and mail addresses leave the program.
bool IsOpenableLink(const QUrl& url);

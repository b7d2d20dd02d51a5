/*
 * Builds the directory panel's result page as rich-content items and tables, and makes the URLs
 * that card links open. BuildResultsPage clears the body and adds the warning and the caption. It
 * then adds either a message or one Results table with a row for each in-area record, filled by
 * AddResultCard through the private helpers. RebuildResultCard depends on that same layout, the
 * Results table as the last item with rows in record order, to replace one row in place.
 * CardIdOfHit reads back the id tag that each card row starts with.
 */
#include "ui/cards/ResultCards.h"

#include "directory/TownOptions.h"
#include "directory/rubrics/RubricLists.h"
#include "platform/Cp1251.h"
#include "platform/TextUtil.h"
#include "ui/MarkupWriters.h"
#include "ui/RVStyle1.h"
#include "ui/cards/CardIcons.h"
#include "ui/cards/WorkHoursDisplay.h"

#include <QRegularExpression>
#include <QUrlQuery>

using platform::colorFromBgr;
using platform::kRichContinue;
using platform::RichCell;
using platform::RichContent;
using platform::RichLength;
using platform::RichStyleSheet;
using platform::RichTable;

namespace {

// The least height of a card's row, borders included, in pixels.
constexpr int CardRowHeight = 19;

// The icon of a telephone kind; -1 for a kind that has none.
int phoneIcon(const QString& kind)
{
    static const std::pair<char16_t, int> kinds[] = {
        {u'т', CardIconNo::Phone}, {u'ф', CardIconNo::Fax},   {u'м', CardIconNo::Mobile}, {u'i', CardIconNo::KindI},
        {u's', CardIconNo::KindS}, {u'@', CardIconNo::EMail}, {u'w', CardIconNo::WWW},
    };
    // Only a one-character kind can match; an empty kind, a longer one such as "тт", or a letter
    // outside the table gives -1.
    if (kind.size() != 1)
        return -1;
    for (const auto& [letter, icon] : kinds)
        if (kind.front() == QChar(letter))
            return icon;
    return -1;
}

void addTitleLine(RichContent& c, const TMain& m)
{
    // The empty item opens the Title paragraph and carries m.Id, so a title line starts with an
    // item tagged with the organisation id even when no icon or text follows.
    c.addEmpty(RVText::Heading, RVPara::Title, m.Id, QStringLiteral("empty"));
    const int before = c.count();
    if (!m.Memo.isEmpty())
        AddCardIcon(c, CardIconNo::Memo, kRichContinue, m.Id);
    if (!m.FileName.isEmpty())
        AddCardIcon(c, CardIconNo::Article, kRichContinue, m.Id);
    if (m.Commented)
        AddCardIcon(c, CardIconNo::Commented, kRichContinue, m.Id);
    // The icons keep a little room from the title.
    if (c.count() > before)
        c.addText(QStringLiteral(" "), RVText::Heading, kRichContinue, m.Id);
    c.addText(m.Title, RVText::Heading, kRichContinue, m.Id);
}

void addHeaderPicture(RichContent& c, const TMain& m)
{
    // HeaderPicture is dereferenced, so callers add the picture only when the optional holds
    // bytes.
    c.addEncodedPicture(*m.HeaderPicture, "GIF", RVPara::Banner, m.Id, platform::RichVAlign::Middle);
}

void addContacts(RichContent& d, const TMain& m, const TCardLook& look)
{
    // A one-row, two-column table whose cells are merged into one, coloured CM. It holds the web
    // line and then the e-mail line, and each line opens its own paragraph.
    RichTable t(2, 1);
    t.tag = CardTable::Contacts;
    t.color = look.CM;
    t.mergeCells(0, 0, 1, 2);
    RichCell& cell = t.cell(0, 0);
    cell.color = look.CM;
    RichContent& c = cell.content;
    if (!m.WWW.isEmpty()) {
        AddCardIcon(c, CardIconNo::WWW, RVPara::WWW);
        c.addText(QStringLiteral(" "), RVText::NormalText);
        c.addLink(m.WWW, RVText::URL, m.Id);
    }
    if (!m.Mail.isEmpty()) {
        AddCardIcon(c, CardIconNo::EMail, RVPara::EMail);
        c.addText(QStringLiteral(" "), RVText::NormalText);
        c.addLink(m.Mail, RVText::EMail, 0);
    }
    d.addTable(std::move(t));
}

void addPhone(RichContent& c, const TPhone& p, int organisationId)
{
    // A blank number gets no icon whatever its kind.
    const int icon = platform::trimText(p.Number).isEmpty() ? -1 : phoneIcon(p.Kind);
    bool begun = false;
    // `begun` records that the comment opened the Phone paragraph, so the icon then continues that
    // paragraph instead of opening a second one.
    if (!p.Comment.isEmpty()) {
        c.addText(p.Comment + u' ', RVText::PhoneComment, RVPara::Phone);
        begun = true;
    }
    if (icon >= 0)
        AddCardIcon(c, icon, begun ? kRichContinue : RVPara::Phone);
    // A kind without an icon and without a comment runs on in the line before;
    // an icon stays with its number.
    c.addText(QStringLiteral(" "), RVText::Phone).joinsNext = icon >= 0;
    // Kinds "@" and "w" become mail and web links. Any other number is plain text with a trailing
    // blank before the next phone.
    if (p.Kind == QStringLiteral("@"))
        c.addLink(p.Number, RVText::EMail, 0);
    else if (p.Kind == QStringLiteral("w"))
        c.addLink(p.Number, RVText::URL, organisationId);
    else
        c.addText(p.Number + u' ', RVText::Phone);
}

void addAddressCell(RichContent& c, const TAdr& a, int organisationId, const QDateTime& now)
{
    AddAddressText(c, a);
    for (const TPhone& p : a.Phones)
        addPhone(c, p, organisationId);
    if (!a.WorkTime)
        return;
    // A shown address tries the week table first. When MakeWorkTimeTable yields none, or the
    // address is not shown, the one-line summary is used instead.
    if (a.Shown) {
        if (std::optional<RichTable> week = MakeWorkTimeTable(a, now)) {
            c.addTable(std::move(*week));
            c.addText(QString(), RVText::NormalText, RVPara::NormalText);
            return;
        }
    }
    AddWorkTimeSummary(a, c, now);
}

void addAddresses(RichContent& d, const TMain& m, const TCardLook& look, const QDateTime& now)
{
    // The table starts with no rows. Each address adds a 2% icon cell and a 98% text cell, and the
    // row colours alternate starting with CO.
    RichTable t(2, 0);
    t.tag = CardTable::Contacts;
    for (std::size_t i = 0; i < m.Addresses.size(); ++i) {
        const int row = t.addRow();
        const QColor colour = i % 2 == 0 ? look.CO : look.CEV;
        RichCell& iconCell = t.cell(row, 0);
        iconCell.width = RichLength::percent(2);
        iconCell.color = colour;
        AddCardIcon(iconCell.content, CardIconNo::Address, RVPara::NormalText);
        RichCell& cell = t.cell(row, 1);
        cell.width = RichLength::percent(98);
        cell.color = colour;
        addAddressCell(cell.content, m.Addresses[i], m.Id, now);
    }
    d.addTable(std::move(t));
}

void addCommentBlock(RichContent& c, const TMain& m, const TCardLook& look)
{
    RichTable t(1, 1);
    t.tag = CardTable::Comment;
    t.color = look.CEV;
    RichCell& cell = t.cell(0, 0);
    cell.color = look.CEV;
    cell.content.addText(QStringLiteral("Комментарий: "), RVText::Comment, RVPara::Justified);
    cell.content.addText(m.Comment, RVText::Comment);
    c.addTable(std::move(t));
}

void addDetails(RichContent& d, const TMain& m, const TCardLook& look, const QDateTime& now)
{
    if (!m.FileName.isEmpty()) {
        // The PDF caption is used only with no memo and ".pdf" anywhere in the file name, in any
        // case. For example, "Report.PDF" gets PdfReportCaption, but with a memo it gets the
        // article caption.
        const bool report = m.Memo.isEmpty() && m.FileName.contains(QStringLiteral(".pdf"), Qt::CaseInsensitive);
        d.addLink(report ? look.PdfReportCaption : QStringLiteral("Показать статью"), RVText::Article, m.Id,
                  QString(), RVPara::Centered);
    }
    AddTopicLinks(d, m.TopicNames);
    // The coupon needs the city switch on, a discount record, and a discount Id other than -1.
    if (look.Discont && m.Discont && m.Discont->Id != -1)
        d.addLink(QStringLiteral("% Купон на скидку %"), RVText::Discont, m.Id, QString(), RVPara::Centered);
    if (!m.WWW.isEmpty() || !m.Mail.isEmpty())
        addContacts(d, m, look);
    if (!m.Addresses.empty())
        addAddresses(d, m, look, now);
}

void addMessage(RichContent& body, const QStringList& lines)
{
    RichTable t(1, 1);
    for (const QString& line : lines)
        t.cell(0, 0).content.addText(line, RVText::Comment, RVPara::Title);
    body.addTable(std::move(t));
    body.items.back().name = QStringLiteral("empty");
}

} // namespace

QString AddAddressText(RichContent& c, const TAdr& a, bool withParts)
{
    // For example, Street "S", Number "5", AdrPre "P" and AdrPost "Q" return "S, 5 (P)  - Q", with
    // two blanks where " (P) " meets " - ". Only "S, 5" becomes the link.
    QString line = a.Street;
    if (!a.Number.isEmpty())
        line += QStringLiteral(", ") + a.Number;
    // Each part of the address keeps together on its line (a street with its
    // house, "офис 15"), whatever follows it.
    if (a.IdMap.isValid())
        c.addLink(line, RVText::Addr, a.IdMap.Value, QString(), RVPara::Address).unbroken = true;
    else
        c.addText(line, RVText::AddrNoJump, RVPara::Address, -1).unbroken = true;
    if (!withParts)
        return line;
    if (!a.AdrPre.isEmpty()) {
        const QString pre = QStringLiteral(" (") + a.AdrPre + QStringLiteral(") ");
        c.addText(pre, RVText::AddrNoJump).unbroken = true;
        line += pre;
    }
    if (!a.AdrPost.isEmpty()) {
        const QString post = QStringLiteral(" - ") + a.AdrPost;
        c.addText(post, RVText::AddrNoJump).unbroken = true;
        line += post;
    }
    return line;
}

TCardLook TCardLook::FromOptions(const TOptions& o)
{
    TCardLook look;
    look.CC = colorFromBgr(std::uint32_t(o.CC));
    look.CC2 = colorFromBgr(std::uint32_t(o.CC2));
    look.CM = colorFromBgr(std::uint32_t(o.CM));
    look.CEV = colorFromBgr(std::uint32_t(o.CEV));
    look.CO = colorFromBgr(std::uint32_t(o.CO));
    // Any option value other than exactly 1 leaves the switch off.
    look.Discont = o.Discont == 1;
    return look;
}

std::optional<bool> DataOutdated(int year, int month, const QDateTime& now)
{
    const QDate first(year, month, 1);
    if (!first.isValid() || !now.isValid())
        return std::nullopt;
    // addMonths carries into the next year: month 11 gives a limit at the start of month 1, and
    // month 12 a limit at month 2. A `now` equal to the limit is not yet outdated.
    const QDateTime limit(first.addMonths(2), QTime(0, 0)); // local time
    return now > limit;
}

QString ResultsTabCaption(std::size_t count)
{
    return QStringLiteral("Организации (%1)").arg(count);
}

QStringList ResultMessageLines(int mode)
{
    switch (mode) {
    case 0:
        return {QStringLiteral("В этом строении нет организаций")};
    case 2:
        return {QStringLiteral("Рубрика автозагрузка пустая")};
    case 3:
        return {QStringLiteral("В данной рубрике нет карточек")};
    case 4:
        return {QStringLiteral("В этой рубрике нет ни одной карточки"),
                QStringLiteral("Вы можете создавать собственные рубрики и добавлять в них карточки предприятий!")};
    case 5:
        return {QStringLiteral("Карточка не найдена")};
    case 6:
        return {QStringLiteral("0 карточек удовлетворяет критериям поиска"), QString(),
                QStringLiteral("Уточните параметры поиска."), QString()};
    case 7:
        return {QStringLiteral("В заданном перимерте нет организаций")};
    case AutoLoadFailedMode:
        return {QStringLiteral("Рубрика автозагрузка не открылась")};
    default:
        return {};
    }
}

QImage HeaderPictureImage(const QByteArray& bytes)
{
    return platform::decodedPicture(bytes, "GIF");
}

void AddTopicLinks(RichContent& c, const QStringList& topics)
{
    for (qsizetype k = 0; k < topics.size(); ++k) {
        c.addLink(topics[k], RVText::Topics, 0, QString(), k == 0 ? RVPara::Topics : kRichContinue);
        c.addText(QStringLiteral("  "), RVText::NormalText);
    }
}

void AddResultCard(RichTable& list, std::size_t index, const TResult& card, const TCardLook& look,
                   const QDateTime& now, RichStyleSheet& sheet)
{
    // Dereferences card.Main. In every branch the cell's first item, either the header picture or
    // the title's empty item, is given m.Id, which CardIdOfHit and RebuildResultCard read back.
    const TMain& m = *card.Main;
    const int row = list.addRow();
    RichCell& cell = list.cell(row, 0);
    // Parity comes from `index` over all records, so a record skipped earlier does not shift the
    // colours of later rows.
    cell.color = index % 2 == 0 ? look.CC2 : look.CC;
    // Title lines with and without the memo icon keep one height.
    cell.minHeight = CardRowHeight;
    cell.vAlign = Qt::AlignVCenter;
    RichContent& c = cell.content;
    if (!card.Expanded) {
        // A collapsed card shows the picture only with both a Header text and picture bytes. The
        // open branch below needs only the bytes.
        const bool picture = !m.Header.isEmpty() && m.HeaderPicture.has_value();
        if (picture)
            addHeaderPicture(c, m);
        // A card with nothing else to show keeps its title, so it can be opened.
        if (card.Expandable || !picture)
            addTitleLine(c, m);
        return;
    }
    if (m.HeaderPicture)
        addHeaderPicture(c, m);
    addTitleLine(c, m);
    if (!m.Comment.isEmpty())
        addCommentBlock(c, m, look);

    const bool memo = !m.Memo.isEmpty();
    // One column, with two rows when there is a memo: the memo goes in row 0 and the details are
    // always in the last row.
    RichTable inner(1, memo ? 2 : 1);
    inner.tag = CardTable::Inner;
    if (memo) {
        inner.cell(0, 0).color = look.CM;
        AddMarkupText(m.Memo, inner.cell(0, 0).content, sheet);
    }
    RichCell& details = inner.cell(inner.rows() - 1, 0);
    details.color = look.CM;
    addDetails(details.content, m, look, now);
    details.content.addEmpty(RVText::Spacer, RVPara::NormalText);
    c.addTable(std::move(inner));
}

namespace {

// The warning and the caption above the list.
void addPageHead(RichContent& body, const TResultsPage& page)
{
    if (page.Outdated) {
        body.addText(QStringLiteral("Внимание! "), RVText::Warning, RVPara::Title);
        body.addText(QStringLiteral("Информация в справочнике может быть устаревшей. Обновите ") + page.ProgramName +
                         QStringLiteral(" с сайта "),
                     RVText::Warning);
        body.addLink(page.TownWWW, RVText::URL, 0);
    }
    body.addText(page.Caption, RVText::LastCaption, RVPara::Title);
}

} // namespace

void BuildResultsPage(RichContent& body, const TResults& results, const TResultsPage& page, const TCardLook& look,
                      RichStyleSheet& sheet)
{
    body.items.clear();
    addPageHead(body, page);
    // Any mode other than 1 ends with the message. An unknown mode shows only the head, because
    // ResultMessageLines returns no lines for it.
    if (page.Mode != 1) {
        const QStringList lines = ResultMessageLines(page.Mode);
        if (!lines.isEmpty())
            addMessage(body, lines);
        return;
    }
    RichTable list(1, 0);
    list.tag = CardTable::Results;
    list.borderWidth = 1;
    list.horizontalRules = Qt::gray;
    list.cellSpacingY = 1;
    // Rows are reserved for every record, but only non-null, in-area records get one, in `results`
    // order.
    list.reserveRows(static_cast<int>(results.size()));
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i] && results[i]->InArea)
            AddResultCard(list, i, *results[i], look, page.Now, sheet);
    body.addTable(std::move(list));
}

int RebuildResultCard(RichContent& body, const TResults& results, const TResult& card, const TResultsPage& page,
                      const TCardLook& look, RichStyleSheet& sheet)
{
    if (page.Mode != 1 || body.items.empty() || !body.items.back().table()
        || body.items.back().table()->tag != CardTable::Results)
        return -1;
    RichTable& list = *body.items.back().table();
    int row = -1;
    int shown = 0;
    std::size_t index = 0;
    // `row` counts the in-area records before the first entry pointing at `card`. That matches its
    // table row because BuildResultsPage adds rows with the same filter and order.
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].get() == &card && row < 0) {
            row = shown;
            index = i;
        }
        if (results[i] && results[i]->InArea)
            ++shown;
    }
    // For example, with records A (in area), B (not) and C, rebuilding C gives row 1 and needs
    // exactly 2 table rows whose row-1 first tag is C's id. Any mismatch returns -1.
    if (row < 0 || !card.InArea || shown != list.rows() || list.cell(row, 0).content.firstTag() != card.Main->Id)
        return -1;
    RichTable built(1, 0);
    AddResultCard(built, index, card, look, page.Now, sheet);
    list.cell(row, 0) = std::move(built.cell(0, 0));
    // The table is taken out before the body is cleared, so the head is rebuilt from `page` and
    // the list goes back as the last item.
    platform::RichItem table = std::move(body.items.back());
    body.items.clear();
    addPageHead(body, page);
    body.items.push_back(std::move(table));
    return row;
}

int CardIdOfHit(const platform::RichHit& hit)
{
    // The cells run from the innermost outwards; only the card tables lead to a card.
    for (const platform::RichCellHit& cell : hit.cells) {
        if (cell.tableTag == CardTable::Results)
            return cell.firstItemTag;
        // Only the tables that nest inside a card are passed through; any other tag stops the walk
        // with -1.
        if (cell.tableTag != CardTable::Inner && cell.tableTag != CardTable::Contacts &&
            cell.tableTag != CardTable::Comment && cell.tableTag != CardTable::WeekHours)
            return -1;
    }
    return -1;
}

QString WithWebScheme(const QString& address)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(address).hasMatch() ? address : QStringLiteral("http://") + address;
}

QString DataVersionValue(int year, int month)
{
    // The month is not padded: year Y with month 5 gives Y then "500", and with month 11 it gives
    // Y then "1100".
    return QString::number(year) + QString::number(month) + QStringLiteral("00");
}

namespace {

// Fully percent-encoded, so that the query keeps its keys whatever the value holds.
QString encodedValue(const QByteArray& bytes)
{
    // toPercentEncoding leaves only letters, digits, "-", ".", "_" and "~" as they are; "&" and
    // "=" become %26 and %3D.
    return QString::fromLatin1(bytes.toPercentEncoding());
}

QUrl serverRequest(const QString& server, const QString& path, const QList<std::pair<QString, QString>>& items)
{
    if (platform::trimText(server).isEmpty())
        return {};
    // StrictMode makes malformed text give an invalid URL, which is then returned empty.
    QUrl url(WithWebScheme(server) + path, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    QUrlQuery query;
    for (const auto& [key, value] : items)
        query.addQueryItem(key, value);
    url.setQuery(query);
    return url;
}

} // namespace

QUrl SiteClickRequest(const QString& server, const QString& www, const QString& town, const QString& userId,
                      int mainId, int year, int month)
{
    // www gets its scheme before encoding. mainid and ver are plain digits and need no encoding.
    return serverRequest(server, QStringLiteral("/click/"),
                         {{QStringLiteral("www"), encodedValue(WithWebScheme(www).toUtf8())},
                          {QStringLiteral("town"), encodedValue(platform::toCp1251(town))},
                          {QStringLiteral("userid"), encodedValue(userId.toUtf8())},
                          {QStringLiteral("mainid"), QString::number(mainId)},
                          {QStringLiteral("ver"), DataVersionValue(year, month)}});
}

QUrl WebSiteUrl(const QString& www)
{
    const QString address = platform::trimText(www);
    if (address.isEmpty())
        return {};
    const QUrl url(WithWebScheme(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A user name in front of the host would make "mailto:a@b.ru" a page of b.ru.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return {};
    return url;
}

QUrl CatalogueRequest(const QString& server, const QString& town, const QString& userId, int mainId, int year,
                      int month)
{
    return serverRequest(server, QStringLiteral("/show/"),
                         {{QStringLiteral("town"), encodedValue(platform::toCp1251(town))},
                          {QStringLiteral("userid"), encodedValue(userId.toUtf8())},
                          {QStringLiteral("mainid"), QString::number(mainId)},
                          {QStringLiteral("ver"), DataVersionValue(year, month)}});
}

QUrl MailtoUrl(const QString& address)
{
    // Without a "?", indexOf gives -1 and left(-1) returns the whole string, so
    // "name@host?subject=x" keeps only "name@host" before trimming.
    const QString plain = platform::trimText(address.left(address.indexOf(u'?')));
    if (plain.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(plain, QUrl::DecodedMode);
    return url;
}

bool IsOpenableLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // mailto needs an address in its path, and web links need http or https with a host. Every
    // other scheme is refused.
    if (scheme == QStringLiteral("mailto"))
        return !url.path().isEmpty();
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

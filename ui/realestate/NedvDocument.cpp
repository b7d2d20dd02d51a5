/*
 * Builds the rich-text page of the real-estate section from a TNedvPage. BuildNedvPage clears the
 * body, adds the optional heading and, by page.Mode, adds the offers list (0), a notice that
 * nothing was found (1) or the agencies page (2); any other mode leaves only the heading. The
 * offers form a one-column table with one row per visible offer. Each row holds a summary table
 * and, when the offer is expanded, a details table. NedvRoomsWord, NedvPriceText and
 * NedvAgentImage turn room codes, prices and stored PNG bytes into display values.
 */
#include "ui/realestate/NedvDocument.h"

#include "directory/realestate/NedvBase.h"
#include "platform/DateUtil.h"
#include "ui/RVStyle1.h"

#include <QBuffer>
#include <QImageReader>

using platform::RichCell;
using platform::RichContent;
using platform::RichLength;
using platform::RichTable;

namespace {

// Agency pictures come with a downloaded base: a picture larger than this is
// not decoded.
constexpr int kPictureAllocationMb = 16;

RichTable oneCellTable()
{
    // The table starts with no rows; the single row added next gives the one cell the callers
    // fill.
    RichTable t(1, 0);
    t.addRow();
    return t;
}

void addEmptyPage(RichContent& body)
{
    RichTable t = oneCellTable();
    t.cell(0, 0).content.addText(QStringLiteral("Не найдено ни одного объявления"), RVText::Comment, RVPara::NormalText);
    body.addTable(std::move(t));
}

void addAgenciesPage(RichContent& body, const TNedvPage& page)
{
    RichTable t = oneCellTable();
    RichContent& c = t.cell(0, 0).content;
    c.addText(QStringLiteral("Для поиска недвижимости нажмите соответсвующую кнопку на панели инструментов ("),
              RVText::Comment, RVPara::NormalText);
    c.addPicture(page.Hint, platform::kRichContinue, 0, platform::RichVAlign::Middle).name = QStringLiteral("Подсказка");
    c.addText(QStringLiteral(")"), RVText::Comment);
    // An empty text that opens a paragraph leaves an empty line.
    c.addText(QString(), RVText::NormalText, RVPara::NormalText);
    // The heading and list appear only when agents are present and the list is not empty.
    if (page.Agents && !page.Agents->empty()) {
        c.addText(QStringLiteral("Агентства недвижимости:"), RVText::BoldGreen, RVPara::NormalText);
        for (const TNedvAgent& a : *page.Agents) {
            // An agent without a picture, or with one that does not decode, gets only the link.
            if (a.Picture)
                if (const QImage picture = NedvAgentImage(*a.Picture); !picture.isNull())
                    c.addPicture(picture, RVPara::NormalText);
            // The link reads "Name (Count)", for example "X (12)", and carries the agent's Id.
            c.addLink(a.Name + QStringLiteral(" (") + QString::number(a.Count) + u')', RVText::AgencyLoad, a.Id, QString(),
                      RVPara::NormalText);
            c.addText(QString(), RVText::NormalText, RVPara::NormalText);
        }
    }
    c.addText(QString(), RVText::NormalText, RVPara::NormalText);
    c.addLink(QStringLiteral("Показать все объявления"), RVText::AllOffers, 0, QString(), RVPara::NormalText);
    body.addTable(std::move(t));
}

const TNedvType* typeAt(const TNedvPage& page, int position)
{
    // Returns null for a missing type list or for a position outside it, so callers fall back to a
    // blank label.
    if (!page.Types || position < 0 || std::size_t(position) >= page.Types->size())
        return nullptr;
    return &(*page.Types)[std::size_t(position)];
}

void addSummary(RichContent& cell, const TNedv& n, const TNedvPage& page, const QColor& colour)
{
    // One row with two cells; the right cell, which holds the price, takes 30 per cent of the
    // width.
    RichTable t(2, 1);
    t.tag = NedvTable::Summary;
    RichCell& left = t.cell(0, 0);
    left.color = colour;
    RichContent& l = left.content;
    const TNedvType* type = typeAt(page, n.Types);
    // An unknown type prints a single space in place of "Type: ", and the offer's Id is still
    // attached.
    l.addText(type ? type->NameA + QStringLiteral(": ") : QStringLiteral(" "), RVText::Heading, RVPara::NormalText, n.Id);
    // Special room codes print as a green word; any other count prints as a number, so 3 gives "3к
    // ".
    if (const QString word = NedvRoomsWord(n.Komnat); !word.isEmpty())
        l.addText(word, RVText::Green);
    else
        l.addText(QString::number(n.Komnat) + QStringLiteral("к "), RVText::NormalText);
    l.addText(QStringLiteral(" (") + n.S + u')', RVText::NormalText);
    l.addText(n.Adress, RVText::Heading, RVPara::NormalText);
    // "Подробнее.." is shown only while the details are collapsed.
    if (!n.Expanded)
        l.addText(QStringLiteral("Подробнее.. "), RVText::Green, RVPara::NormalText);

    RichCell& right = t.cell(0, 1);
    right.color = colour;
    right.width = RichLength::percent(30);
    right.content.addText(QStringLiteral("Цена: "), RVText::NormalText, RVPara::NormalText, n.Id);
    right.content.addText(NedvPriceText(n.Price, page.Locale), RVText::Heading, RVPara::NormalText);
    cell.addTable(std::move(t));
}

// One labelled line of the details: the label in `labelStyle` opening a
// paragraph, the value beside it.
void detailLine(RichContent& c, const QString& label, const QString& value, int labelStyle = RVText::BoldGreen,
                int para = RVPara::StopsIndent)
{
    c.addText(label, labelStyle, para);
    c.addText(value, RVText::Green);
}

void addDetails(RichContent& cell, const TNedv& n, const TNedvPage& page)
{
    RichTable t = oneCellTable();
    t.tag = NedvTable::Details;
    t.borderWidth = 1;
    t.cellSpacingX = 2;
    t.cellSpacingY = 1;
    RichContent& c = t.cell(0, 0).content;
    if (!n.Comment.isEmpty())
        c.addText(n.Comment, RVText::Green, RVPara::NormalText);
    c.addText(QStringLiteral("Здание: "), RVText::BlueHeadings, RVPara::NormalText);
    if (!n.Pl.isEmpty())
        detailLine(c, QStringLiteral("Тип: "), n.Pl);
    if (!n.Etazh.isEmpty())
        detailLine(c, QStringLiteral("Этаж: "), n.Etazh);
    c.addText(QStringLiteral("Адрес: "), RVText::BoldGreen, RVPara::StopsIndent);
    // IdMap2 other than -1 wins. Otherwise a valid IdMap is linked when MapObjects is negative or
    // above it; with MapObjects 500, IdMap 730 prints as plain text.
    if (n.IdMap2 != -1)
        c.addLink(n.Adress, RVText::AddrIdMap, n.IdMap2);
    else if (n.IdMap.isValid() && (page.MapObjects < 0 || n.IdMap.Value < page.MapObjects))
        c.addLink(n.Adress, RVText::Addr, n.IdMap.Value);
    else
        c.addText(n.Adress, RVText::AddrNoJump);

    c.addText(QStringLiteral("Помещение: "), RVText::BlueHeadings, RVPara::NormalText);
    const QString word = NedvRoomsWord(n.Komnat);
    // The room line is always printed, as a word for the special codes and as a number otherwise.
    detailLine(c, QStringLiteral("Комнат: "), word.isEmpty() ? QString::number(n.Komnat) : word);
    detailLine(c, QStringLiteral("Площадь: "), n.S);
    if (!n.Su.isEmpty())
        detailLine(c, QStringLiteral("Санузел: "), n.Su);
    if (!n.Bl.isEmpty())
        detailLine(c, QStringLiteral("Балкон: "), n.Bl);
    if (!n.T.isEmpty())
        detailLine(c, QStringLiteral("Телефон: "), n.T);

    // An agency offer shows the agency, its phone and its picture; without an agency, only a
    // non-empty phone is shown.
    if (!n.IdAgent.isEmpty()) {
        c.addText(QStringLiteral("Агентство: "), RVText::BlueHeadings, RVPara::NormalText);
        c.addLink(n.IdAgent, RVText::AgencyShow, 0, n.IdAgent);
        c.addText(QStringLiteral(", телефон: ") + n.Tel, RVText::Green);
        if (page.Agents)
            if (const TNedvAgent* a = NedvAgentPicture(*page.Agents, n.IdAgent))
                if (const QImage picture = NedvAgentImage(*a->Picture); !picture.isNull())
                    c.addPicture(picture, RVPara::NormalText);
    } else if (!n.Tel.isEmpty()) {
        detailLine(c, QStringLiteral("Контактный телефон: "), n.Tel, RVText::BlueHeadings, RVPara::NormalText);
    }
    if (!n.Source.isEmpty())
        detailLine(c, QStringLiteral("Источник: "), n.Source, RVText::BlueHeadings, RVPara::NormalText);
    // The date is shown only for a positive day number, formatted in the page's locale.
    if (n.DateAdd > 0)
        detailLine(c, QStringLiteral("Дата добавления: "),
                   platform::dateText(platform::dateFromDayNumber(n.DateAdd), page.Locale),
                   RVText::BlueHeadings, RVPara::NormalText);
    cell.addTable(std::move(t));
}

void addOffersPage(RichContent& body, const TNedvPage& page)
{
    // The link back to the agencies sits above the offers table, in the Title paragraph style.
    body.addLink(QStringLiteral("Показать агентства недвижимости"), RVText::AllAgencies, 0, QString(), RVPara::Title);
    RichTable t(1, 0);
    t.tag = NedvTable::Offers;
    t.horizontalRules = Qt::gray;
    t.borderWidth = 1;
    t.cellSpacingX = 2;
    t.cellSpacingY = 1;
    t.cellPadding = 0;
    if (page.Offers)
        for (const TNedv& n : *page.Offers) {
            // Hidden offers are skipped and do not count toward the striping.
            if (!n.Visible)
                continue;
            const int row = t.addRow();
            // Counted with the new row: the first row is odd.
            const QColor colour = t.rows() % 2 == 0 ? page.CE : page.CC;
            RichCell& cell = t.cell(row, 0);
            cell.color = colour;
            // The summary's cells get the same colour as the row, so the stripe runs across them.
            addSummary(cell.content, n, page, colour);
            if (n.Expanded)
                addDetails(cell.content, n, page);
        }
    body.addTable(std::move(t));
}

} // namespace

QString NedvRoomsWord(int komnat)
{
    // The codes 0 to -4 have words; any other value gives an empty string, and the callers then
    // print the number.
    switch (komnat) {
    case 0: return QStringLiteral("Дом");
    case -1: return QStringLiteral("КСС");
    case -2: return QStringLiteral("СРТ");
    case -3: return QStringLiteral("КГТ");
    case -4: return QStringLiteral("СОТ");
    default: return {};
    }
}

QString NedvPriceText(double price, const QLocale& locale)
{
    // A non-positive price reads "дог.".
    if (price <= 0)
        return QStringLiteral("дог.");
    QLocale l = locale;
    // Grouping is off and the shortest exact form is used: 2500.5 becomes "2500.5 т.р.", or
    // "2500,5 т.р." in a Russian locale.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(price, 'f', QLocale::FloatingPointShortest) + QStringLiteral(" т.р.");
}

QImage NedvAgentImage(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // With the limit, an image too large to decode comes back null, just as unreadable data does.
    reader.setAllocationLimit(kPictureAllocationMb);
    return reader.read();
}

void BuildNedvPage(RichContent& body, const TNedvPage& page)
{
    // Clearing first makes each build replace the previous page instead of appending to it.
    body.items.clear();
    if (!page.Heading.isEmpty())
        body.addText(page.Heading, RVText::LastCaption, RVPara::Title);
    switch (page.Mode) {
    case 0: addOffersPage(body, page); break;
    case 1: addEmptyPage(body); break;
    case 2: addAgenciesPage(body, page); break;
    default: break;
    }
}

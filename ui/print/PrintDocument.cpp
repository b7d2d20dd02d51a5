/*
 * Builds the printed form of the results: a style sheet, a title line under a header rule, an
 * optional map picture with its print area and scale, and a list of the open result cards.
 * AddPrintedCards drives the card path: it makes one bordered single-column table and, for each
 * expanded result, addCard fills one row with the banner, title, an inner table of memo and
 * details (topic links, then a contacts table and an addresses table), and a comment table when
 * there is a comment. The helpers share no state; the style sheet is passed in and the markup of
 * each memo is added to it.
 */
#include "ui/print/PrintDocument.h"

#include "platform/TextUtil.h"
#include "ui/MarkupWriters.h"
#include "ui/RVStyle1.h"
#include "ui/cards/ResultCards.h"

#include <algorithm>
#include <cmath>

using platform::kRichContinue;
using platform::RichCell;
using platform::RichContent;
using platform::RichLength;
using platform::RichParaStyle;
using platform::RichStyleSheet;
using platform::RichTable;
using platform::RichTextStyle;

namespace {

// The shown width of the map picture and the scale at which the view's
// width spans about twice as many pixels.
constexpr double MapShownWidth = 650;
constexpr double MapSpan = 653.0 * 2;
// The proportions of a portrait sheet.
constexpr double SheetHeightPerWidth = 1.41;
// Contacts longer than this together share one cell.
constexpr qsizetype ContactsOneCell = 41;
// A number and an address longer than this together share one cell.
constexpr qsizetype PhonesOneCell = 40;

RichTextStyle textStyle(const char* name, const QColor& color = Qt::black)
{
    RichTextStyle s;
    s.name = QString::fromUtf8(name);
    s.fontName = QStringLiteral("Arial");
    s.size = 10;
    s.color = color;
    return s;
}

// The address in the second cell of its row, its parts kept together as on
// the card; returns the printed text.
QString addAddress(RichContent& c, const TAdr& a, const QString& homeTown)
{
    // A street that is just the home town's name and a dot, e.g. "Town." for home town "Town",
    // prints as one unbroken piece and skips the usual address parts.
    if (!homeTown.isEmpty() && a.Street == homeTown + u'.') {
        c.addText(a.Street, RVText::AddrNoJump, RVPara::Address, -1).unbroken = true;
        return a.Street;
    }
    // The texts before and after go with a building on the map only.
    return AddAddressText(c, a, a.IdMap.isValid());
}

// Paper has no kind icons: the kind of a telephone or a fax is written out.
QString kindPrefix(const QString& kind)
{
    if (kind == QStringLiteral("т"))
        return QStringLiteral("т. ");
    if (kind == QStringLiteral("ф"))
        return QStringLiteral("ф. ");
    return {};
}

// The telephones of an address; `fresh` when they begin a cell of their own,
// else they follow the address.
void addPhones(RichContent& c, const std::vector<TPhone>& phones, bool fresh)
{
    for (const TPhone& p : phones) {
        // Only the first number of a fresh cell opens a Phone paragraph; every later piece
        // continues the paragraph it is in.
        int para = fresh ? RVPara::Phone : kRichContinue;
        // An uncommented first number after an address needs a space to part it from the address;
        // a commented one starts its own paragraph instead.
        if (!fresh && p.Comment.isEmpty() && &p == &phones.front())
            c.addText(QStringLiteral(" "), RVText::Phone);
        fresh = false;
        if (!p.Comment.isEmpty()) {
            // A comment always opens a new Phone paragraph, even in the middle of a list, so the
            // number after it continues that paragraph.
            c.addText(p.Comment + u' ', RVText::PhoneComment, RVPara::Phone);
            para = kRichContinue;
        }
        if (const QString prefix = kindPrefix(p.Kind); !prefix.isEmpty()) {
            // The label stays with its number.
            c.addText(prefix, RVText::PhoneComment, para).joinsNext = true;
            para = kRichContinue;
        }
        c.addText(p.Number + u' ', RVText::Phone, para);
    }
}

void addAddresses(RichContent& d, const std::vector<TAdr>& addresses, const QString& homeTown)
{
    RichTable t(3, 0);
    t.tag = CardTable::Contacts;
    for (const TAdr& a : addresses) {
        const int row = t.addRow();
        t.cell(row, 0).width = RichLength::percent(2);
        RichCell& cell = t.cell(row, 1);
        const QString printed = addAddress(cell.content, a, homeTown);
        qsizetype longest = 0;
        bool commented = false;
        for (const TPhone& p : a.Phones) {
            longest = std::max(longest, p.Number.size());
            commented = commented || !p.Comment.isEmpty();
        }
        // The phones join the address cell when there are none, when any has a comment, or when
        // the text is too long: e.g. a 30-character address and a 12-character number give 42 >
        // 40, so one cell spans columns 1 and 2 at 98%.
        const bool merged = a.Phones.empty() || commented || longest + printed.size() > PhonesOneCell;
        if (merged) {
            t.mergeCells(row, 1, 1, 2);
            cell.width = RichLength::percent(98);
            addPhones(cell.content, a.Phones, false);
            continue;
        }
        RichCell& phones = t.cell(row, 2);
        // Numbers of 1 to 8 characters get a 27% column and 9 to 15 a 42% one; longer numbers
        // leave the width unset.
        if (longest >= 1 && longest <= 8)
            phones.width = RichLength::percent(27);
        else if (longest >= 9 && longest <= 15)
            phones.width = RichLength::percent(42);
        addPhones(phones.content, a.Phones, true);
    }
    d.addTable(std::move(t));
}

void addContacts(RichContent& d, const TMain& m)
{
    RichTable t(2, 1);
    t.tag = CardTable::Contacts;
    const bool both = !m.WWW.isEmpty() && !m.Mail.isEmpty();
    const auto web = [&](RichContent& c) { c.addText(m.WWW, RVText::URL, RVPara::WWW, m.Id); };
    const auto mail = [&](RichContent& c) { c.addText(m.Mail, RVText::EMail, RVPara::EMail); };
    // One merged cell when only one of the two is present or their lengths add up to more than 41,
    // e.g. 25 + 20 = 45.
    if (!both || m.WWW.size() + m.Mail.size() > ContactsOneCell) {
        t.mergeCells(0, 0, 1, 2);
        RichContent& c = t.cell(0, 0).content;
        if (!m.WWW.isEmpty())
            web(c);
        if (!m.Mail.isEmpty())
            mail(c);
    } else {
        web(t.cell(0, 0).content);
        mail(t.cell(0, 1).content);
        // Equal lengths leave both widths unset; otherwise only the longer text's cell gets a
        // width from ContactsCellWidth.
        if (m.WWW.size() != m.Mail.size()) {
            const int longer = m.WWW.size() > m.Mail.size() ? 0 : 1;
            t.cell(0, longer).width = RichLength::percent(
                ContactsCellWidth(std::max(m.WWW.size(), m.Mail.size()), std::min(m.WWW.size(), m.Mail.size())));
        }
    }
    d.addTable(std::move(t));
}

void addCard(RichTable& list, const TMain& m, const TPrintCardLook& look, RichStyleSheet& sheet)
{
    RichCell& cell = list.cell(list.addRow(), 0);
    cell.minHeight = 19;
    RichContent& c = cell.content;
    if (!m.Header.isEmpty() && m.HeaderPicture)
        c.addPicture(HeaderPictureImage(*m.HeaderPicture), RVPara::Banner, m.Id, platform::RichVAlign::Middle);
    c.addText(m.Title, RVText::Heading, RVPara::Title, m.Id);

    const bool memo = !m.Memo.isEmpty();
    // With a memo the inner table has two rows, memo first; the details always go in the last row.
    RichTable inner(1, memo ? 2 : 1);
    inner.tag = CardTable::Inner;
    inner.borderWidth = look.CardBorder ? 1 : 0;
    if (memo)
        AddMarkupText(m.Memo, inner.cell(0, 0).content, sheet);
    RichContent& details = inner.cell(inner.rows() - 1, 0).content;
    AddTopicLinks(details, m.TopicNames);
    if (!m.WWW.isEmpty() || !m.Mail.isEmpty())
        addContacts(details, m);
    if (!m.Addresses.empty())
        addAddresses(details, m.Addresses, look.HomeTown);
    // A spacer keeps the details cell from being left with no content.
    if (details.empty())
        details.addEmpty(RVText::Spacer, RVPara::NormalText);
    c.addTable(std::move(inner));

    if (!m.Comment.isEmpty()) {
        RichTable comment(1, 1);
        comment.tag = CardTable::Comment;
        RichContent& cc = comment.cell(0, 0).content;
        cc.addText(QStringLiteral("Коментарий: "), RVText::Comment, RVPara::NormalText);
        cc.addText(m.Comment, RVText::Comment);
        c.addTable(std::move(comment));
    }
}

} // namespace

std::shared_ptr<RichStyleSheet> MakePrintStyles()
{
    auto sheet = std::make_shared<RichStyleSheet>();
    sheet->addTextStyle(textStyle("Normal text"));
    RichTextStyle heading = textStyle("Heading");
    heading.bold = true;
    sheet->addTextStyle(heading);
    RichTextStyle sub = textStyle("Subheading", QColor(0, 0, 128));
    sub.bold = true;
    sheet->addTextStyle(sub);
    RichTextStyle keywords = textStyle("Keywords", QColor(128, 0, 0));
    keywords.italic = true;
    sheet->addTextStyle(keywords);
    for (const char* name : {"Jump 1", "Jump 2"}) {
        RichTextStyle jump = textStyle(name, QColor(0, 128, 0));
        jump.underline = true;
        jump.jump = true;
        sheet->addTextStyle(jump);
    }
    RichParaStyle plain;
    plain.name = QStringLiteral("Paragraph Style");
    sheet->addParaStyle(plain);
    RichParaStyle centred;
    centred.name = QStringLiteral("Centered");
    centred.leftIndent = 5;
    centred.rightIndent = 5;
    centred.alignment = Qt::AlignHCenter;
    sheet->addParaStyle(centred);
    return sheet;
}

QString PrintTitleLine(const QString& programName, const QString& townName, const QString& phoneKode,
                       const QString& dataDate)
{
    const QString head = QStringLiteral("Электронный справочник организаций и карта города ") + programName + u' ' +
                         townName;
    // A phone code that is empty after trimming drops the bracketed part from the title.
    if (platform::trimText(phoneKode).isEmpty())
        return head + QStringLiteral(" за ") + dataDate;
    return head + QStringLiteral(" [телефонный код: ") + phoneKode + QStringLiteral("] за ") + dataDate;
}

void BuildPrintHeader(RichContent& header, const QString& title)
{
    // Clearing first makes a repeated call replace the header instead of adding a second one.
    header.items.clear();
    header.addText(title, PrintText::Heading, PrintPara::Centered);
    header.addRule(2, Qt::black);
}

std::optional<TPrintMapArea> PrintMapArea(float xWind, float yWind, float viewWidth, float viewHeight, bool fullSheet)
{
    // The negated test also rejects a NaN width, and zero or negative widths give no area.
    if (!(viewWidth > 0) || !std::isfinite(viewWidth) || !std::isfinite(viewHeight))
        return std::nullopt;
    // The scale is MapSpan per view width times 100: a view 1000 units wide gives 1306 / 1000 *
    // 100 = 130.6, truncated to 130.
    const double exact = MapSpan / viewWidth * 100;
    // A view wider than some 130,000 map units truncates to a scale of 0.
    const double truncated = std::trunc(exact);
    TPrintMapArea area;
    // When truncation gives 0, the unrounded fraction is kept so the scale stays above zero.
    area.Scale = truncated > 0 ? truncated : exact;
    area.X1 = xWind;
    area.Y1 = yWind;
    area.X2 = xWind + viewWidth;
    // On a full sheet the height follows the portrait proportion, 1.41 times the width, instead of
    // the view's own height.
    area.Y2 = fullSheet ? float(yWind + SheetHeightPerWidth * viewWidth) : yWind + viewHeight;
    return area;
}

void AddPrintedMap(RichContent& body, const QImage& map)
{
    if (map.isNull() || map.width() <= 0)
        return;
    platform::RichItem& picture = body.addPicture(map, RVPara::NormalText);
    // The picture shows 650 wide with its height scaled to match: an 800 by 600 image shows as 650
    // by 488 (487.5 rounded up).
    picture.displaySize = QSizeF(MapShownWidth, std::round(map.height() * MapShownWidth / map.width()));
    // An empty paragraph follows the picture so that later content starts below it.
    body.addText(QString(), RVText::NormalText, RVPara::NormalText);
}

int CountOpenCards(const TResults& results)
{
    return int(std::count_if(results.begin(), results.end(), [](const TResultPtr& r) { return r && r->Expanded; }));
}

int ContactsCellWidth(qsizetype longer, qsizetype shorter)
{
    // The longer cell's percentage grows by half the length difference from 52: lengths 30 and 10
    // give 20 / 100 * 50 + 52 = 62, with halves rounded to even.
    return int(std::nearbyint(double(longer - shorter) / 100 * 50 + 52));
}

void AddPrintedCards(RichContent& body, const TResults& results, const TPrintCardLook& look, RichStyleSheet& sheet)
{
    // With no expanded result no card table is added at all.
    if (CountOpenCards(results) == 0)
        return;
    RichTable list(1, 0);
    list.tag = CardTable::Results;
    list.borderWidth = 1;
    list.horizontalRules = Qt::gray;
    list.width = RichLength::pixels(280);
    // Null results and collapsed cards are skipped; only expanded ones print.
    for (const TResultPtr& r : results)
        if (r && r->Expanded)
            addCard(list, *r->Main, look, sheet);
    body.addTable(std::move(list));
}

// The result list as a document model: which items, styles, tags and tables a
// small set of organisations gives, the links each card carries, bad input in
// memos and pictures, the outdated-data check and the addresses links open.
#include "directory/rubrics/RubricLists.h"
#include "tests/support/GifWriter.h"
#include "tests/ui/CardModelUtil.h"
#include "ui/RVStyle1.h"
#include "ui/cards/ResultCards.h"

#include <QBuffer>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using platform::kRichContinue;
using platform::RichContent;
using platform::RichItem;
using platform::RichItemKind;
using platform::RichTable;

namespace {

// The smallest GIF: one transparent pixel.
const QByteArray kGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// One fixed time for every build, so the hours and outdated checks do not depend on when the tests
// run.
const QDateTime kNow(QDate(2024, 3, 13), QTime(10, 0)); // a Wednesday

// Each colour field gets its own value, so every colour check shows which field a cell took.
TCardLook look()
{
    TCardLook l;
    l.CC = QColor(1, 1, 1);
    l.CC2 = QColor(2, 2, 2);
    l.CM = QColor(3, 3, 3);
    l.CEV = QColor(4, 4, 4);
    l.CO = QColor(5, 5, 5);
    // Discont must be on for the coupon link to appear at all.
    l.Discont = true;
    return l;
}

// Days 0 to 4 are open from 9 to 18, as fractions of a day (9/24 = 0.375, 18/24 = 0.75); the other
// days keep their default.
std::shared_ptr<TWorkTime> nineToSix()
{
    auto w = std::make_shared<TWorkTime>();
    w->Id = 1;
    for (int d = 0; d < 5; ++d)
        w->Days[std::size_t(d)] = {true, 9.0 / 24, 18.0 / 24, false, 0, 0};
    return w;
}

// A collapsed card with memo, article and comment mark; one outside the area;
// an open card with everything a card can show.
TResults fixture()
{
    auto a = std::make_shared<TMain>();
    a->Id = 11;
    a->Title = QStringLiteral("Аптека «Заря»");
    a->Memo = QStringLiteral("Дежурная аптека");
    a->FileName = QStringLiteral("zarya.chm");
    // The memo, file name and Commented each add an icon to the collapsed head: memo, article and
    // comment mark.
    a->Commented = true;

    // This record has nothing of its own; it is set outside the area below and must then get no
    // row.
    auto out = std::make_shared<TMain>();
    out->Id = 12;
    out->Title = QStringLiteral("За городом");

    auto b = std::make_shared<TMain>();
    b->Id = 13;
    b->Title = QStringLiteral("Оптика «Лотос»");
    // Lower-case tags send this memo through the tag writer, which turns the inner part bold.
    b->Memo = QStringLiteral("Очки <b>за час</b>");
    b->DetailsLoaded = true;
    b->WWW = QStringLiteral("www.lotos.ru");
    b->Mail = QStringLiteral("info@lotos.ru");
    b->TopicNames = {QStringLiteral("Оптика"), QStringLiteral("Медицина")};
    b->Discont = TDiscont{5, 13, QStringLiteral("10%"), QStringLiteral("На всё")};
    b->Comment = QStringLiteral("Хорошие мастера");
    TAdr first;
    first.Id = 101;
    first.Street = QStringLiteral("ул. Ленина");
    first.Number = QStringLiteral("5");
    first.IdMap = TMapObjectIndex(42);
    // Each phone entry is text, kind and comment. The four cover a comment with a "т" number, a
    // "w" web line, an "@" mail line and a "z" kind with neither icon nor comment.
    first.Phones = {{QStringLiteral("12-34-56  "), QStringLiteral("т"), QStringLiteral("приёмная")},
                    {QStringLiteral("www.lotos-shop.ru"), QStringLiteral("w"), QString()},
                    {QStringLiteral("zakaz@lotos.ru"), QStringLiteral("@"), QString()},
                    {QStringLiteral("доб. 7"), QStringLiteral("z"), QString()}};
    first.WorkTime = nineToSix();
    TAdr second;
    second.Id = 102;
    second.Street = QStringLiteral("пр. Мира");
    second.AdrPre = QStringLiteral("ТЦ «Орбита»");
    second.AdrPost = QStringLiteral("офис 3");
    b->Addresses = {first, second};
    // Card 0 is closed but expandable, card 1 lies outside the area, and card 2 is open.
    TResults list{MakeResult(a), MakeResult(out), MakeResult(b)};
    list[0]->Expandable = true;
    list[1]->InArea = false;
    list[2]->Expanded = true;
    list[2]->Expandable = true;
    return list;
}

struct Built {
    // The style sheet is kept beside the content, because item styles are indexes into it and the
    // tests look them up.
    std::shared_ptr<platform::RichStyleSheet> sheet = MakeRVStyle1();
    RichContent body;
};

// The page fields are fixed, so tests vary only the mode and the outdated flag; mode 1 gives the
// card list.
Built build(const TResults& results, int mode = 1, bool outdated = false)
{
    Built b;
    TResultsPage page;
    page.Mode = mode;
    page.Caption = QStringLiteral("Вы искали: ключевое слово оптика");
    page.Outdated = outdated;
    page.ProgramName = QStringLiteral("Мирв-ТЛ");
    page.TownWWW = QStringLiteral("www.town-spravka.ru");
    page.Now = kNow;
    BuildResultsPage(b.body, results, page, look(), *b.sheet);
    return b;
}

const RichTable& cardList(const Built& b)
{
    const RichTable* t = cardmodel::findTable(b.body, CardTable::Results);
    // Throws instead of returning null, so a test whose page has no list fails at this call rather
    // than dereferencing null.
    if (!t)
        throw std::runtime_error("no card list");
    return *t;
}

// kind, style, tag, text of the items of a content (not of its tables).
using Shape = std::tuple<RichItemKind, int, int, QString>;
// Pictures report their image index in the style column. Only text items carry text, so a picture
// compares with an empty string.
std::vector<Shape> shape(const RichContent& c)
{
    std::vector<Shape> out;
    for (const RichItem& it : c.items)
        out.emplace_back(it.kind, it.kind == RichItemKind::Picture ? it.imageIndex : it.textStyle, it.tag,
                         it.kind == RichItemKind::Text ? it.text : QString());
    return out;
}

TEST(ResultCards, CardsFollowTheRecordsInResultOrder)
{
    const Built b = build(fixture());
    ASSERT_FALSE(b.body.items.empty());
    EXPECT_EQ(b.body.items[0].text, QStringLiteral("Вы искали: ключевое слово оптика"));
    EXPECT_EQ(b.body.items[0].textStyle, RVText::LastCaption);
    EXPECT_EQ(b.body.items[0].paraStyle, RVPara::Title);

    const RichTable& list = cardList(b);
    EXPECT_EQ(list.borderWidth, 1);
    EXPECT_EQ(list.cellSpacingX, 0);
    EXPECT_EQ(list.cellSpacingY, 1);
    // The record outside the area has no row; colours follow the position in
    // the whole result set, so both shown cards get the even colour.
    ASSERT_EQ(list.rows(), 2);
    // The record outside the area is skipped in rows but still counts in the colour order:
    // positions 0 and 2 are both even.
    EXPECT_EQ(list.cell(0, 0).color, look().CC2);
    EXPECT_EQ(list.cell(1, 0).color, look().CC2);

    // Collapsed: the title line only, every item tagged with the id.
    const RichContent& a = list.cell(0, 0).content;
    EXPECT_EQ(shape(a), (std::vector<Shape>{{RichItemKind::Text, RVText::Heading, 11, QString()},
                                            {RichItemKind::Picture, CardIconNo::Memo, 11, QString()},
                                            {RichItemKind::Picture, CardIconNo::Article, 11, QString()},
                                            {RichItemKind::Picture, CardIconNo::Commented, 11, QString()},
                                            {RichItemKind::Text, RVText::Heading, 11, QStringLiteral(" ")},
                                            {RichItemKind::Text, RVText::Heading, 11,
                                             QStringLiteral("Аптека «Заря»")}}));
    // The first heading item has no text; it is named empty and opens the title paragraph.
    EXPECT_EQ(a.items[0].name, QStringLiteral("empty"));
    EXPECT_EQ(a.items[0].paraStyle, RVPara::Title);
    // The cell's first tag is the id, which CardIdOfHit reads to find the card under a click.
    EXPECT_EQ(a.firstTag(), 11);

    // Open: title, then the comment block, then the inner table of memo and details.
    const RichContent& c = list.cell(1, 0).content;
    // Six items: the empty heading, the memo icon, the space, the title, the comment table and the
    // inner table. There is no article or comment icon, since this record has neither.
    ASSERT_EQ(c.count(), 6);
    EXPECT_EQ(c.items[1].imageIndex, CardIconNo::Memo);
    EXPECT_EQ(c.items[3].text, QStringLiteral("Оптика «Лотос»"));
    ASSERT_TRUE(c.items[4].table());
    const RichTable& comment = *c.items[4].table();
    EXPECT_EQ(comment.tag, CardTable::Comment);
    EXPECT_EQ(comment.cell(0, 0).color, look().CEV);
    EXPECT_EQ(shape(comment.cell(0, 0).content),
              (std::vector<Shape>{{RichItemKind::Text, RVText::Comment, 0, QStringLiteral("Комментарий: ")},
                                  {RichItemKind::Text, RVText::Comment, 0, QStringLiteral("Хорошие мастера")}}));
    EXPECT_EQ(comment.cell(0, 0).content.items[0].paraStyle, RVPara::Justified);

    ASSERT_TRUE(c.items[5].table());
    const RichTable& inner = *c.items[5].table();
    EXPECT_EQ(inner.tag, CardTable::Inner);
    ASSERT_EQ(inner.rows(), 2);
    EXPECT_EQ(inner.cell(0, 0).color, look().CM);
    EXPECT_EQ(inner.cell(1, 0).color, look().CM);
    // The memo with lower-case tags goes through the tag writer.
    const RichContent& memo = inner.cell(0, 0).content;
    // Two items: the plain start of the memo and its bold part.
    ASSERT_EQ(memo.count(), 2);
    EXPECT_EQ(memo.items[1].text, QStringLiteral("за час"));
    EXPECT_TRUE(b.sheet->textStyle(memo.items[1].textStyle).bold);

    const RichContent& details = inner.cell(1, 0).content;
    // The details cell ends with an empty spacer item and starts with the rubric paragraph.
    EXPECT_EQ(details.items.back().textStyle, RVText::Spacer);
    EXPECT_TRUE(details.items.back().text.isEmpty());
    EXPECT_EQ(details.items[0].paraStyle, RVPara::Topics);

    // Web and e-mail lines, then one address row per address in CO, CEV.
    const RichTable* contacts = nullptr;
    const RichTable* addresses = nullptr;
    // The first table met is the web and mail block, the next the address rows; the conditional
    // picks contacts until it is set.
    for (const RichItem& it : details.items)
        if (it.table())
            (contacts ? addresses : contacts) = it.table();
    ASSERT_TRUE(contacts && addresses);
    EXPECT_EQ(contacts->tag, CardTable::Contacts);
    EXPECT_EQ(contacts->cell(0, 0).colSpan, 2);
    EXPECT_EQ(contacts->cell(0, 0).content.items[0].paraStyle, RVPara::WWW);
    EXPECT_EQ(addresses->tag, CardTable::Contacts);
    ASSERT_EQ(addresses->rows(), 2);
    // The address table splits the width 2 to 98 between the icon column and the text, and its
    // rows alternate CO and CEV.
    EXPECT_EQ(addresses->cell(0, 0).width, platform::RichLength::percent(2));
    EXPECT_EQ(addresses->cell(0, 1).width, platform::RichLength::percent(98));
    EXPECT_EQ(addresses->cell(0, 1).color, look().CO);
    EXPECT_EQ(addresses->cell(1, 1).color, look().CEV);
    EXPECT_EQ(addresses->cell(0, 0).content.items[0].imageIndex, CardIconNo::Address);

    // The second address has no map object and no hours.
    const RichContent& second = addresses->cell(1, 1).content;
    // Without a map object the street is a plain AddrNoJump item with tag -1. The text before the
    // address is wrapped as " (…) " and the text after it as " - …".
    EXPECT_EQ(shape(second),
              (std::vector<Shape>{{RichItemKind::Text, RVText::AddrNoJump, -1, QStringLiteral("пр. Мира")},
                                  {RichItemKind::Text, RVText::AddrNoJump, 0, QStringLiteral(" (ТЦ «Орбита») ")},
                                  {RichItemKind::Text, RVText::AddrNoJump, 0, QStringLiteral(" - офис 3")}}));
    EXPECT_EQ(second.items[0].paraStyle, RVPara::Address);
    // Each part of an address keeps together on its line.
    for (const RichItem& it : second.items)
        EXPECT_TRUE(it.unbroken) << it.text.toStdString();

    // Telephones: a comment begins its paragraph and the icon follows; an icon
    // begins one; a kind without icon or comment runs on in the line before.
    const RichContent& first = addresses->cell(0, 1).content;
    std::vector<std::pair<int, QString>> paragraphs; // paragraph style, its first text or icon number
    for (const RichItem& it : first.items)
        if (it.startsParagraph())
            paragraphs.emplace_back(it.paraStyle,
                                    it.kind == RichItemKind::Picture ? QString::number(it.imageIndex) : it.text);
    ASSERT_GE(paragraphs.size(), 5u);
    EXPECT_EQ(paragraphs[0], std::make_pair(int(RVPara::Address), QStringLiteral("ул. Ленина, 5")));
    EXPECT_EQ(paragraphs[1], std::make_pair(int(RVPara::Phone), QStringLiteral("приёмная ")));
    EXPECT_EQ(paragraphs[2], std::make_pair(int(RVPara::Phone), QString::number(CardIconNo::WWW)));
    EXPECT_EQ(paragraphs[3], std::make_pair(int(RVPara::Phone), QString::number(CardIconNo::EMail)));
    // The "z" kind runs on in the line before: its text gets a trailing space and starts no
    // paragraph.
    const RichItem* extension = cardmodel::findText(first, QStringLiteral("доб. 7 "));
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->textStyle, RVText::Phone);
    EXPECT_FALSE(extension->startsParagraph());
    // The number keeps its own two trailing spaces and gets one more: "12-34-56  " becomes
    // "12-34-56   ".
    const RichItem* number = cardmodel::findText(first, QStringLiteral("12-34-56   "));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->textStyle, RVText::Phone);
    // The working-hours summary follows the telephones, with its hours link.
    bool hoursLink = false;
    for (const RichItem& it : first.items)
        hoursLink |= it.textStyle == RVText::HoursShow && it.tag == 101;
    EXPECT_TRUE(hoursLink);
    // Hours not yet shown give only the summary line and its link, with no week table.
    EXPECT_FALSE(cardmodel::findTable(first, CardTable::WeekHours));
}

// Everything of a content a reader or a click meets, tables' cells included.
std::vector<std::tuple<RichItemKind, int, int, QString, int, QRgb>> deepShape(const RichContent& c)
{
    // For a table item, the fifth field is tag × 1000 + rows, so a table tagged 2 with 3 rows
    // gives 2003. The sixth is the colour of the first cell of its last row; other items give
    // their paragraph style and 0.
    std::vector<std::tuple<RichItemKind, int, int, QString, int, QRgb>> out;
    for (const RichItem* it : cardmodel::allItems(c)) {
        const RichTable* t = it->table();
        out.emplace_back(it->kind, it->kind == RichItemKind::Picture ? it->imageIndex : it->textStyle, it->tag,
                         it->text, t ? t->tag * 1000 + t->rows() : it->paraStyle,
                         t && t->rows() ? t->cell(t->rows() - 1, 0).color.rgb() : 0);
    }
    return out;
}

TEST(ResultCards, ACardToggledAloneIsBuiltAsTheWholePageWouldBe)
{
    const TResults results = fixture();
    // Built without the warning, so each rebuild below must also bring the warning up to date from
    // page.
    Built shown = build(results, 1, false);
    TResultsPage page;
    page.Caption = QStringLiteral("Вы искали: ключевое слово оптика");
    page.Outdated = true; // the clock moved on since
    page.ProgramName = QStringLiteral("Мирв-ТЛ");
    page.TownWWW = QStringLiteral("www.town-spravka.ru");
    page.Now = kNow;
    // Each toggle rebuilds only that card in shown. The whole body must then equal a page built
    // fresh with the warning, tables, colours and tags included.
    for (TResult* card : {results[0].get(), results[2].get()}) {
        card->Expanded = !card->Expanded;
        card->Main->DetailsLoaded = true;
        const int row = RebuildResultCard(shown.body, results, *card, page, look(), *shown.sheet);
        // The returned row counts shown cards only: card 0 is row 0, and card 2 is row 1, because
        // card 1 has no row.
        EXPECT_EQ(row, card == results[0].get() ? 0 : 1);
        EXPECT_EQ(deepShape(shown.body), deepShape(build(results, 1, true).body)) << card->Main->Title.toStdString();
    }
    // A card the page does not show, a list of another length or a page of
    // another kind is built whole.
    EXPECT_EQ(RebuildResultCard(shown.body, results, *results[1], page, look(), *shown.sheet), -1);
    const TResults longer = {results[0], results[1], results[2], results[0]};
    EXPECT_EQ(RebuildResultCard(shown.body, longer, *results[0], page, look(), *shown.sheet), -1);
    // Mode 3 builds a message page, not a card list, so there is no row to rebuild.
    Built message = build(results, 3);
    EXPECT_EQ(RebuildResultCard(message.body, results, *results[0], page, look(), *message.sheet), -1);
}

TEST(ResultCards, EveryLinkOfACardWithItsStyleAndTag)
{
    const Built b = build(fixture());
    const RichContent& open = cardList(b).cell(1, 0).content;
    std::vector<std::tuple<int, int, QString>> links;
    // A link is any text item whose style has jump set; items are walked in reading order, table
    // cells included.
    for (const RichItem* it : cardmodel::allItems(open))
        if (it->kind == RichItemKind::Text && b.sheet->textStyle(it->textStyle).jump)
            links.emplace_back(it->textStyle, it->tag, it->textStyle == RVText::HoursShow ? QString() : it->text);
    // The order follows the card: rubrics, coupon, site, mail, then the first address with its own
    // site, mail and hours. Web links carry the organisation id, the address its map object 42,
    // and the hours link the address id 101.
    EXPECT_EQ(links, (std::vector<std::tuple<int, int, QString>>{
                         {RVText::Topics, 0, QStringLiteral("Оптика")},
                         {RVText::Topics, 0, QStringLiteral("Медицина")},
                         {RVText::Discont, 13, QStringLiteral("% Купон на скидку %")},
                         {RVText::URL, 13, QStringLiteral("www.lotos.ru")},
                         {RVText::EMail, 0, QStringLiteral("info@lotos.ru")},
                         {RVText::Addr, 42, QStringLiteral("ул. Ленина, 5")},
                         {RVText::URL, 13, QStringLiteral("www.lotos-shop.ru")},
                         {RVText::EMail, 0, QStringLiteral("zakaz@lotos.ru")},
                         {RVText::HoursShow, 101, QString()},
                     }));
    // The collapsed card has none.
    for (const RichItem* it : cardmodel::allItems(cardList(b).cell(0, 0).content))
        EXPECT_FALSE(b.sheet->textStyle(it->textStyle).jump && it->kind == RichItemKind::Text)
            << it->text.toStdString();
}

TEST(ResultCards, ArticleDiscountAndHoursLinksFollowTheRecord)
{
    TResults r = fixture();
    TMain& open = *r[2]->Main;
    // A file with a memo still gives "Показать статью", centred at the top of details, even for a
    // PDF.
    open.FileName = QStringLiteral("lotos.pdf");
    // Shown switches the first address from the summary to the week table.
    open.Addresses[0].Shown = true;
    {
        const Built b = build(r);
        const RichTable* inner = cardmodel::findTable(cardList(b).cell(1, 0).content, CardTable::Inner);
        ASSERT_TRUE(inner);
        const RichContent& details = inner->cell(1, 0).content;
        EXPECT_EQ(shape(details)[0], Shape(RichItemKind::Text, RVText::Article, 13, QStringLiteral("Показать статью")));
        EXPECT_EQ(details.items[0].paraStyle, RVPara::Centered);
        // Shown hours: the week table and an empty line instead of the summary.
        EXPECT_TRUE(cardmodel::findTable(details, CardTable::WeekHours));
        for (const RichItem* it : cardmodel::allItems(details))
            EXPECT_FALSE(it->textStyle == RVText::HoursShow && it->kind == RichItemKind::Text);
    }
    // Without memo a PDF article is a report; a discount without id and a
    // switched-off module show no coupon.
    open.Memo.clear();
    // Id -1 marks a discount with no id, which together with an empty memo is built below.
    open.Discont->Id = -1;
    const Built b = build(r);
    EXPECT_TRUE(cardmodel::findText(b.body, QStringLiteral("Показать отчёт (.pdf)")));
    EXPECT_FALSE(cardmodel::findText(b.body, QStringLiteral("% Купон на скидку %")));
    // Without a memo the inner table keeps one row, the details.
    EXPECT_EQ(cardmodel::findTable(b.body, CardTable::Inner)->rows(), 1);
}

TEST(ResultCards, HeaderPicturesAndTheAutoloadList)
{
    auto m = std::make_shared<TMain>();
    m->Id = 7;
    m->Title = QStringLiteral("Окна «Север»");
    m->Header = QStringLiteral("Доставка бесплатно");
    const TResults results{MakeResult(m)};
    results[0]->Expandable = false; // an autoload record with a header

    // No picture: the title shows, so the card can still be opened.
    EXPECT_EQ(cardmodel::shownLines(build(results).body),
              (QStringList{QStringLiteral("Вы искали: ключевое слово оптика"), QStringLiteral("Окна «Север»")}));

    // A picture alone while collapsed, tagged with the id.
    m->HeaderPicture = kGif;
    {
        const Built b = build(results);
        const RichContent& c = cardList(b).cell(0, 0).content;
        ASSERT_EQ(c.count(), 1);
        EXPECT_EQ(c.items[0].kind, RichItemKind::Picture);
        EXPECT_EQ(c.items[0].paraStyle, RVPara::Banner);
        EXPECT_EQ(c.items[0].tag, 7);
        // Both the size reported for the item and the decoded picture give the one-pixel size of
        // kGif.
        EXPECT_EQ(c.items[0].pictureSize(), QSize(1, 1));
        EXPECT_EQ(c.items[0].picture().size(), QSize(1, 1));
    }
    // Open: the picture and the title line.
    results[0]->Expanded = true;
    {
        const Built b = build(results);
        const RichContent& c = cardList(b).cell(0, 0).content;
        EXPECT_EQ(c.items[0].kind, RichItemKind::Picture);
        EXPECT_EQ(c.items[1].name, QStringLiteral("empty"));
        EXPECT_EQ(c.items[2].text, QStringLiteral("Окна «Север»"));
    }
    // A picture that does not decode becomes the invalid-picture image; the card stays.
    m->HeaderPicture = QByteArray("GIF89a not really");
    const Built b = build(results);
    const RichContent& c = cardList(b).cell(0, 0).content;
    EXPECT_EQ(c.items[0].kind, RichItemKind::Picture);
    // The card keeps its layout: the picture slot, then the empty heading, then the title at item
    // 2.
    EXPECT_TRUE(c.items[0].picture().isNull());
    EXPECT_EQ(c.items[2].text, QStringLiteral("Окна «Север»"));
    // An empty byte array decodes to a null image too.
    EXPECT_TRUE(HeaderPictureImage(QByteArray()).isNull());

    // Header pictures are GIF only: the same picture as PNG is no header picture.
    QImage banner(241, 37, QImage::Format_RGB32);
    banner.fill(QColor(200, 220, 240));
    for (int x = 0; x < banner.width(); x += 7)
        banner.setPixelColor(x, x % banner.height(), QColor(20, 60, 120));
    const QImage decoded = HeaderPictureImage(writeGif(banner));
    ASSERT_EQ(decoded.size(), banner.size());
    // Compared after conversion, as the decoded image may come back in another format than the
    // banner.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), banner);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        banner.save(&buffer, "PNG");
    }
    EXPECT_TRUE(HeaderPictureImage(png).isNull());
}

TEST(ResultCards, MemosWithBadMarkupShowAllTheirText)
{
    struct Case {
        const char* memo;
        const char* shown;
    };
    const Case cases[] = {
        {"<b>жирный <i>курсив</b> хвост", "жирный курсив хвост"},
        // A backslash waits for the next one or a style letter; two keep the text.
        {"Файлы в C:\\Program\\ files", "Файлы в C:\\Program\\ files"},
        {"Только <B>прописные</B>", "Только <B>прописные</B>"},
        {"Цвет \\c12345 пять цифр", "Цвет \\c12345 пять цифр"},
        // Only opening tags choose the tag writer; the escape writer shows this as typed.
        {"</u>лишний конец", "</u>лишний конец"},
        {"обрыв в конце \\", "обрыв в конце \\"},
    };
    // Each memo goes into one open card. Its cell is the first row of the inner table, and the
    // items' texts joined give what is shown.
    for (const Case& k : cases) {
        auto m = std::make_shared<TMain>();
        m->Id = 1;
        m->Title = QStringLiteral("Т");
        m->Memo = QString::fromUtf8(k.memo);
        const TResults one{MakeResult(m)};
        one[0]->Expanded = true;
        const Built b = build(one);
        const RichTable* inner = cardmodel::findTable(b.body, CardTable::Inner);
        ASSERT_TRUE(inner) << k.memo;
        ASSERT_EQ(inner->rows(), 2) << k.memo;
        QString shown;
        for (const RichItem& it : inner->cell(0, 0).content.items)
            shown += it.text;
        EXPECT_EQ(shown, QString::fromUtf8(k.shown)) << k.memo;
    }
}

TEST(ResultCards, MessagesOfEmptyListsAndTheOutdatedWarning)
{
    // Every mode but 1, with no records, gives the caption and one message table named empty. Its
    // lines, all in Comment style and Title paragraphs, are ResultMessageLines of that mode.
    for (int mode : {0, 2, 3, 4, 5, 6, 7, AutoLoadFailedMode}) {
        const Built b = build({}, mode);
        ASSERT_EQ(b.body.count(), 2) << mode;
        const RichItem& message = b.body.items[1];
        EXPECT_EQ(message.name, QStringLiteral("empty"));
        ASSERT_TRUE(message.table());
        QStringList lines;
        for (const RichItem& it : message.table()->cell(0, 0).content.items) {
            EXPECT_EQ(it.textStyle, RVText::Comment);
            EXPECT_EQ(it.paraStyle, RVPara::Title);
            lines << it.text;
        }
        EXPECT_EQ(lines, ResultMessageLines(mode)) << mode;
        EXPECT_FALSE(lines.isEmpty());
    }
    EXPECT_EQ(ResultMessageLines(6).value(2), QStringLiteral("Уточните параметры поиска."));
    EXPECT_EQ(ResultMessageLines(AutoLoadFailedMode), QStringList{QStringLiteral("Рубрика автозагрузка не открылась")});

    // Mode 1 without records: an empty list under the caption.
    const Built empty = build({}, 1);
    ASSERT_EQ(empty.body.count(), 2);
    EXPECT_EQ(empty.body.items[1].table()->rows(), 0);

    // With the outdated flag, the warning comes first: "Внимание! ", the sentence, the town site
    // as a URL link, and then the caption.
    const Built warned = build({}, 1, true);
    ASSERT_GE(warned.body.count(), 4);
    EXPECT_EQ(shape(warned.body)[0], Shape(RichItemKind::Text, RVText::Warning, 0, QStringLiteral("Внимание! ")));
    EXPECT_EQ(warned.body.items[0].paraStyle, RVPara::Title);
    EXPECT_EQ(warned.body.items[1].text,
              QStringLiteral("Информация в справочнике может быть устаревшей. Обновите Мирв-ТЛ с сайта "));
    EXPECT_EQ(shape(warned.body)[2], Shape(RichItemKind::Text, RVText::URL, 0, QStringLiteral("www.town-spravka.ru")));
    EXPECT_EQ(warned.body.items[3].textStyle, RVText::LastCaption);
    // The tab caption puts the count in brackets.
    EXPECT_EQ(ResultsTabCaption(12), QStringLiteral("Организации (12)"));
}

TEST(ResultCards, DataCountAsOutdatedStrictlyAfterTwoMonths)
{
    struct Case {
        int year, month;
        QDateTime now;
        std::optional<bool> outdated;
    };
    // Data of month M count as outdated only after the first of month M+2 at midnight. For month
    // 3, the first of month 5 at 00:00:00 gives false and at 00:00:01 true; December and November
    // wrap into the next year, and month 13 or a zero year and month give no answer.
    const Case cases[] = {
        {2024, 3, QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59)), false},
        {2024, 3, QDateTime(QDate(2024, 5, 1), QTime(0, 0)), false},
        {2024, 3, QDateTime(QDate(2024, 5, 1), QTime(0, 0, 1)), true},
        {2024, 11, QDateTime(QDate(2024, 12, 31), QTime(23, 0)), false},
        {2024, 11, QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)), true},
        {2024, 12, QDateTime(QDate(2025, 2, 1), QTime(12, 0)), true},
        {2024, 13, QDateTime(QDate(2025, 2, 1), QTime(12, 0)), std::nullopt},
        {0, 0, QDateTime(QDate(2025, 2, 1), QTime(12, 0)), std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DataOutdated(k.year, k.month, k.now), k.outdated)
            << k.year << "-" << k.month << " at " << k.now.toString(Qt::ISODate).toStdString();
}

TEST(ResultCards, TheCardUnderAClickFromAnyOfItsTables)
{
    // Each pair becomes one hit cell, innermost table first, with the table tag and the cell's
    // first tag.
    const auto hit = [](std::initializer_list<std::pair<int, int>> cells) {
        platform::RichHit h;
        for (const auto& [table, firstTag] : cells)
            h.cells.append({table, 0, 0, firstTag, QString()});
        return h;
    };
    // The id comes from the cell of the Results table, however many card tables lie inside it.
    EXPECT_EQ(CardIdOfHit(hit({{CardTable::Results, 13}})), 13);
    EXPECT_EQ(CardIdOfHit(hit({{CardTable::Inner, 0}, {CardTable::Results, 13}})), 13);
    EXPECT_EQ(CardIdOfHit(hit({{CardTable::Comment, 0}, {CardTable::Results, 13}})), 13);
    EXPECT_EQ(CardIdOfHit(hit({{CardTable::Contacts, 42}, {CardTable::Inner, 0}, {CardTable::Results, 13}})), 13);
    EXPECT_EQ(CardIdOfHit(hit({{CardTable::WeekHours, 0},
                               {CardTable::Contacts, 42},
                               {CardTable::Inner, 0},
                               {CardTable::Results, 13}})),
              13);
    // A hit with no cells gives -1.
    EXPECT_EQ(CardIdOfHit(hit({})), -1);
    // A message table, or a route table of the transport view, is no card.
    EXPECT_EQ(CardIdOfHit(hit({{0, 0}})), -1);
    // A table of tag 700 in front of the list makes the whole hit no card, even with a Results
    // cell behind it.
    EXPECT_EQ(CardIdOfHit(hit({{700, 5}, {CardTable::Results, 13}})), -1);
}

TEST(CardLinks, RedirectAndCatalogueAddresses)
{
    const auto values = [](const QUrl& url) {
        QList<std::pair<QString, QString>> out;
        for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            out.push_back({k, v});
        return out;
    };
    const QUrl click = SiteClickRequest(QStringLiteral("stat.example.ru"), QStringLiteral("www.lotos.ru"),
                                        QStringLiteral("gorodok"), QStringLiteral("U-77"), 17, 2024, 3);
    EXPECT_EQ(click.scheme(), QStringLiteral("http"));
    EXPECT_EQ(click.host(), QStringLiteral("stat.example.ru"));
    EXPECT_EQ(click.path(), QStringLiteral("/click/"));
    EXPECT_EQ(values(click), (QList<std::pair<QString, QString>>{{"www", "http://www.lotos.ru"},
                                                                 {"town", "gorodok"},
                                                                 {"userid", "U-77"},
                                                                 {"mainid", "17"},
                                                                 {"ver", "2024300"}}));
    // The version joins year, month and "00": year 2024 and month 11 give "20241100", and month 3
    // gives "2024300".
    EXPECT_EQ(QUrlQuery(SiteClickRequest("https://s.ru", "x.ru", "t", "u", 0, 2024, 11).query())
                  .queryItemValue("ver"),
              QStringLiteral("20241100"));

    // A web address keeps a scheme of its own; "&", "#" and "+" stay inside the value.
    struct Case {
        const char* www;
        const char* sent;
    };
    for (const Case& k : {Case{"https://secure.ru", "https://secure.ru"}, Case{"HTTP://UP.RU", "HTTP://UP.RU"},
                          Case{"shop.ru/?a=1&b=2#top+", "http://shop.ru/?a=1&b=2#top+"},
                          Case{"мойсайт.рф", "http://мойсайт.рф"}}) {
        const QUrl url = SiteClickRequest("s.ru", QString::fromUtf8(k.www), "t", "u", 1, 2024, 1);
        const auto v = values(url);
        ASSERT_EQ(v.size(), 5) << k.www;
        EXPECT_EQ(v[0].second, QString::fromUtf8(k.sent)) << k.www;
        EXPECT_EQ(v[1].first, QStringLiteral("town")) << k.www;
        // The # stays inside the www value, so the request itself has no fragment.
        EXPECT_TRUE(url.fragment().isEmpty()) << k.www;
    }

    // The server's trailing slash gives a double slash in the path, and mainid 305 passes as
    // given.
    const QUrl show = CatalogueRequest("s.ru/", "gorodok", "U-77", 5 + 300, 2024, 3);
    EXPECT_EQ(show.path(), QStringLiteral("//show/"));
    EXPECT_EQ(values(show), (QList<std::pair<QString, QString>>{
                                {"town", "gorodok"}, {"userid", "U-77"}, {"mainid", "305"}, {"ver", "2024300"}}));
    // An empty server gives no valid request.
    EXPECT_FALSE(SiteClickRequest(QString(), "x.ru", "t", "u", 1, 2024, 1).isValid());
}

TEST(CardLinks, OnlyWebAndMailAddressesLeave)
{
    EXPECT_EQ(MailtoUrl(QStringLiteral("info@lotos.ru")).toString(), QStringLiteral("mailto:info@lotos.ru"));
    // Everything from ? on is dropped, so a mail link carries only the address.
    EXPECT_EQ(MailtoUrl(QStringLiteral("a@b.ru?attach=/home/u/.ssh/id")).toString(), QStringLiteral("mailto:a@b.ru"));
    // A space in the address is percent-encoded, not dropped.
    EXPECT_EQ(MailtoUrl(QStringLiteral("a b@c.ru")).toEncoded(), QByteArray("mailto:a%20b@c.ru"));
    // Text with no address before the query gives no valid URL.
    EXPECT_FALSE(MailtoUrl(QStringLiteral("?subject=x")).isValid());

    EXPECT_TRUE(IsOpenableLink(QUrl("https://a.ru/x")));
    EXPECT_TRUE(IsOpenableLink(QUrl("http://a.ru")));
    EXPECT_TRUE(IsOpenableLink(MailtoUrl("a@b.ru")));
    // Only http and https with a host, and mailto, pass; other schemes, a bare scheme and empty
    // text do not.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://a.ru", "http://", "smb://h/s", ""})
        EXPECT_FALSE(IsOpenableLink(QUrl(QString::fromLatin1(bad)))) << bad;
    // Surrounding spaces are trimmed and a missing scheme becomes http; an upper-case scheme
    // compares equal after parsing.
    EXPECT_EQ(WebSiteUrl(" shop.ru/?a=1&b=2 "), QUrl("http://shop.ru/?a=1&b=2"));
    EXPECT_EQ(WebSiteUrl("HTTPS://a.ru"), QUrl("https://a.ru"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://a.ru", "mailto:a@b.ru", "http://",
                            "", "  ", "a b.ru"})
        EXPECT_FALSE(WebSiteUrl(QString::fromLatin1(bad)).isValid()) << bad;
    EXPECT_EQ(WithWebScheme("a.ru"), QStringLiteral("http://a.ru"));
    EXPECT_EQ(WithWebScheme("Https://a.ru"), QStringLiteral("Https://a.ru"));
}

} // namespace

// The offers view as a document model: the offers table with its summaries
// and details, the line of an empty result and the agencies page.
#include "tests/ui/CardModelUtil.h"
#include "ui/RVStyle1.h"
#include "ui/realestate/NedvDocument.h"

#include <QBuffer>
#include "tests/support/PngBytes.h"

#include <gtest/gtest.h>

using cardmodel::allItems;
using cardmodel::findTable;
using cardmodel::findText;
using platform::RichContent;
using platform::RichItem;
using platform::RichTable;

namespace {

// The CRC of a PNG chunk.
quint32 crc32(const QByteArray& bytes)
{
    // The register starts with all bits set and is inverted again on return, the usual CRC-32
    // form; without both steps the sum would not match the one stored in a PNG chunk.
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // Each byte is folded into the low bits and then shifted out one bit at a time, eight
        // rounds per byte, with no lookup table.
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// Owns the offers, types and agents and points the page at them, so every build reads whatever the
// test has changed in the vectors since; keep each Page in place, since its page points into its
// own members.
struct Page {
    std::vector<TNedv> offers;
    std::vector<TNedvType> types{{1, QStringLiteral("Продажа"), 10}, {2, QStringLiteral("Аренда"), 20}};
    std::vector<TNedvAgent> agents;
    TNedvPage page;

    Page()
    {
        page.Offers = &offers;
        page.Types = &types;
        page.Agents = &agents;
        // CE and CC are the two row colours: the first shown row gets CC and the second CE, as the
        // offers test checks.
        page.CE = Qt::white;
        page.CC = QColor(215, 235, 250);
        // The C locale writes prices with a point, which the expected texts such as "2500.5 т.р."
        // rely on.
        page.Locale = QLocale::c();
    }
    // Mode 0 builds the offers table, mode 1 the empty-result line and mode 2 the agencies page,
    // as the tests below use them.
    RichContent build(int mode)
    {
        // The mode is set on each call, so one Page can be built again in another mode after its
        // vectors change.
        page.Mode = mode;
        RichContent body;
        BuildNedvPage(body, page);
        return body;
    }
};

// IdMap 40 is the object's index and IdMap2 77 its id; with IdMap2 set the details tag the address
// with 77, and with IdMap2 of -1 they fall back to 40.
TNedv flat(int id)
{
    TNedv n;
    n.Id = id;
    n.Komnat = 2;
    n.Adress = QStringLiteral("ул. Ленина, 5");
    n.S = QStringLiteral("54/32/9");
    n.Price = 2500.5;
    n.Etazh = QStringLiteral("3/9");
    n.Pl = QStringLiteral("кирпичный");
    n.IdMap = TMapObjectIndex(40);
    n.IdMap2 = 77;
    n.DateAdd = 45720.6; // 2025-03-04
    return n;
}

// The texts of a content in order, tables' cells included.
QStringList texts(const RichContent& c)
{
    QStringList out;
    // allItems also walks into the cells of tables; empty texts are skipped, but a lone space is
    // kept, as the house summary's " " shows.
    for (const RichItem* it : allItems(c))
        if (it->kind == platform::RichItemKind::Text && !it->text.isEmpty())
            out << it->text;
    return out;
}

} // namespace

TEST(NedvDocument, WordsAndPrices)
{
    EXPECT_EQ(NedvRoomsWord(0), QStringLiteral("Дом"));
    EXPECT_EQ(NedvRoomsWord(-1), QStringLiteral("КСС"));
    EXPECT_EQ(NedvRoomsWord(-2), QStringLiteral("СРТ"));
    EXPECT_EQ(NedvRoomsWord(-3), QStringLiteral("КГТ"));
    EXPECT_EQ(NedvRoomsWord(-4), QStringLiteral("СОТ"));
    // Only 0 and -1 to -4 have a word; positive counts and anything below -4 give an empty string.
    EXPECT_TRUE(NedvRoomsWord(3).isEmpty());
    EXPECT_TRUE(NedvRoomsWord(-5).isEmpty());

    // Zero and negative prices both read "дог." instead of a number.
    EXPECT_EQ(NedvPriceText(0, QLocale::c()), QStringLiteral("дог."));
    EXPECT_EQ(NedvPriceText(-3, QLocale::c()), QStringLiteral("дог."));
    EXPECT_EQ(NedvPriceText(2500.5, QLocale::c()), QStringLiteral("2500.5 т.р."));
    EXPECT_EQ(NedvPriceText(1000000, QLocale::c()), QStringLiteral("1000000 т.р."));
    EXPECT_EQ(NedvPriceText(0.1, QLocale::c()), QStringLiteral("0.1 т.р."));
    // The Russian locale writes a comma and no group separator, so 12345.25 becomes "12345,25".
    EXPECT_EQ(NedvPriceText(12345.25, QLocale(QLocale::Russian, QLocale::Russia)), QStringLiteral("12345,25 т.р."));
}

TEST(NedvDocument, AnOfferSummaryOpensIntoItsDetails)
{
    Page p;
    p.offers = {flat(7), flat(8), flat(9)};
    p.offers[1].Visible = false;
    p.offers[2].Komnat = 0;
    // An offer whose type is not in the list gets a lone space where the type name goes.
    p.offers[2].Types = 5; // no such type
    p.offers[2].Price = 0;
    p.offers[2].IdMap2 = -1;
    // The heading is taken as given; the builder does not count the shown offers.
    p.page.Heading = QStringLiteral("Найдено: 2");

    RichContent body = p.build(0);
    ASSERT_GE(body.count(), 3);
    EXPECT_EQ(body.items[0].text, QStringLiteral("Найдено: 2"));
    EXPECT_EQ(body.items[0].textStyle, RVText::LastCaption);
    EXPECT_EQ(body.items[1].text, QStringLiteral("Показать агентства недвижимости"));
    EXPECT_EQ(body.items[1].textStyle, RVText::AllAgencies);

    const RichTable* offers = findTable(body, NedvTable::Offers);
    ASSERT_TRUE(offers);
    // Offer 8 is hidden, so row 1 holds offer 9.
    ASSERT_EQ(offers->rows(), 2); // the hidden offer is left out
    // The first row is counted odd.
    EXPECT_EQ(offers->cell(0, 0).color, p.page.CC);
    EXPECT_EQ(offers->cell(1, 0).color, p.page.CE);

    const RichContent& first = offers->cell(0, 0).content;
    const RichTable* summary = findTable(first, NedvTable::Summary);
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->columns(), 2);
    // Both cells begin with the offer's id, which a click reads.
    EXPECT_EQ(summary->cell(0, 0).content.firstTag(), 7);
    EXPECT_EQ(summary->cell(0, 1).content.firstTag(), 7);
    // The price cell takes 30 percent of the summary's width.
    EXPECT_EQ(summary->cell(0, 1).width, platform::RichLength::percent(30));
    EXPECT_EQ(summary->cell(0, 0).color, p.page.CC);
    EXPECT_EQ(texts(summary->cell(0, 0).content),
              (QStringList{"Продажа: ", "2к ", " (54/32/9)", "ул. Ленина, 5", "Подробнее.. "}));
    EXPECT_EQ(texts(summary->cell(0, 1).content), (QStringList{"Цена: ", "2500.5 т.р."}));
    // A closed offer has no Details table.
    EXPECT_FALSE(findTable(first, NedvTable::Details));

    const RichContent& house = offers->cell(1, 0).content;
    const RichTable* houseSummary = findTable(house, NedvTable::Summary);
    EXPECT_EQ(texts(houseSummary->cell(0, 0).content),
              (QStringList{" ", "Дом", " (54/32/9)", "ул. Ленина, 5", "Подробнее.. "}));
    // Zero rooms show the word "Дом" in the green style in place of "2к ".
    EXPECT_EQ(findText(house, QStringLiteral("Дом"))->textStyle, RVText::Green);
    EXPECT_EQ(texts(houseSummary->cell(0, 1).content), (QStringList{"Цена: ", "дог."}));

    // Opened: the details below the summary, "Подробнее.. " gone.
    p.offers[0].Expanded = true;
    p.offers[0].Comment = QStringLiteral("Светлая квартира");
    p.offers[0].Su = QStringLiteral("раздельный");
    p.offers[0].IdAgent = QStringLiteral("АН «Ключ»");
    p.offers[0].Tel = QStringLiteral("20-30-40");
    p.offers[0].Source = QStringLiteral("Сайт агентства");
    p.offers[2].Expanded = true;
    p.offers[2].Tel = QStringLiteral("8-912-000-11-22");
    // Rebuilt because build reads the offers anew; the old body does not change.
    body = p.build(0);
    offers = findTable(body, NedvTable::Offers);
    const RichContent& open = offers->cell(0, 0).content;
    EXPECT_FALSE(findText(findTable(open, NedvTable::Summary)->cell(0, 0).content, QStringLiteral("Подробнее.. ")));
    const RichTable* details = findTable(open, NedvTable::Details);
    ASSERT_TRUE(details);
    // The C locale writes its dates the Russian way.
    const QString date = QStringLiteral("04.03.2025");
    // The details run in this order: comment, building, rooms, agency with telephone, source, date
    // added.
    EXPECT_EQ(texts(details->cell(0, 0).content),
              (QStringList{"Светлая квартира", "Здание: ", "Тип: ", "кирпичный", "Этаж: ", "3/9", "Адрес: ",
                           "ул. Ленина, 5", "Помещение: ", "Комнат: ", "2", "Площадь: ", "54/32/9", "Санузел: ",
                           "раздельный", "Агентство: ", "АН «Ключ»", ", телефон: 20-30-40", "Источник: ",
                           "Сайт агентства", "Дата добавления: ", date}));
    const RichItem* address = findText(details->cell(0, 0).content, QStringLiteral("ул. Ленина, 5"));
    EXPECT_EQ(address->textStyle, RVText::AddrIdMap);
    EXPECT_EQ(address->tag, 77);
    const RichItem* agency = findText(details->cell(0, 0).content, QStringLiteral("АН «Ключ»"));
    EXPECT_EQ(agency->textStyle, RVText::AgencyShow);
    // Field labels indent with stops; group heads such as "Здание: " stay in normal paragraphs.
    EXPECT_EQ(findText(details->cell(0, 0).content, QStringLiteral("Тип: "))->paraStyle, RVPara::StopsIndent);
    EXPECT_EQ(findText(details->cell(0, 0).content, QStringLiteral("Здание: "))->paraStyle, RVPara::NormalText);

    // A private offer: its contact telephone; the address by the object's index.
    const RichTable* privateDetails = findTable(offers->cell(1, 0).content, NedvTable::Details);
    ASSERT_TRUE(privateDetails);
    const QStringList privateTexts = texts(privateDetails->cell(0, 0).content);
    EXPECT_TRUE(privateTexts.contains(QStringLiteral("Контактный телефон: ")));
    EXPECT_TRUE(privateTexts.contains(QStringLiteral("Дом")));
    EXPECT_FALSE(privateTexts.contains(QStringLiteral("Агентство: ")));
    const RichItem* byIndex = findText(privateDetails->cell(0, 0).content, QStringLiteral("ул. Ленина, 5"));
    EXPECT_EQ(byIndex->textStyle, RVText::Addr);
    // With IdMap2 of -1 the tag is the object index 40 and the style plain Addr.
    EXPECT_EQ(byIndex->tag, 40);

    // Neither index nor id: the address does not jump.
    p.offers[2].IdMap = TMapObjectIndex();
    body = p.build(0);
    EXPECT_EQ(findText(findTable(findTable(body, NedvTable::Offers)->cell(1, 0).content, NedvTable::Details)->cell(0, 0).content,
                       QStringLiteral("ул. Ленина, 5"))
                  ->textStyle,
              RVText::AddrNoJump);
}

TEST(NedvDocument, TheAgencyPictureShowsBesideItsOffersAndOnTheAgenciesPage)
{
    Page p;
    // One agent has a decodable PNG, one bytes that are no picture, one no picture at all.
    p.agents = {{3, QStringLiteral("АН «Ключ»"), 12, pngBytes(40, 20, Qt::red)},
                {4, QStringLiteral("АН «Дом»"), 5, QByteArray("not a picture")},
                {5, QStringLiteral("Уют"), 0, std::nullopt}};
    p.offers = {flat(1)};
    p.offers[0].Expanded = true;
    p.offers[0].IdAgent = QStringLiteral("АН «Ключ»");
    // Counts only picture items that hold a decoded image.
    const auto pictures = [](const RichContent& c) {
        int n = 0;
        for (const RichItem* it : allItems(c))
            n += it->kind == platform::RichItemKind::Picture && !it->image.isNull();
        return n;
    };
    EXPECT_EQ(pictures(p.build(0)), 1);
    p.offers[0].IdAgent = QStringLiteral("АН «Дом»"); // a picture that does not decode
    // A picture that fails to decode is left out rather than shown empty.
    EXPECT_EQ(pictures(p.build(0)), 0);

    p.page.Hint = QImage(20, 16, QImage::Format_RGB32);
    const RichContent agencies = p.build(2);
    // Mode 2 shows the hint image and every agency logo that decodes; the agent whose bytes fail
    // adds none.
    EXPECT_EQ(pictures(agencies), 2); // the hint and the one picture that decodes
    bool hint = false;
    for (const RichItem* it : allItems(agencies))
        hint = hint || it->name == QStringLiteral("Подсказка");
    EXPECT_TRUE(hint);
    const QStringList t = texts(agencies);
    EXPECT_TRUE(t.contains(QStringLiteral("Агентства недвижимости:")));
    const RichItem* link = findText(agencies, QStringLiteral("АН «Дом» (5)"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->textStyle, RVText::AgencyLoad);
    // The link text is the name and the count in brackets; its tag is the agent's id, which a
    // click loads.
    EXPECT_EQ(link->tag, 4);
    EXPECT_EQ(findText(agencies, QStringLiteral("Показать все объявления"))->textStyle, RVText::AllOffers);

    p.agents.clear();
    // Without agents the agencies page drops its heading.
    EXPECT_FALSE(texts(p.build(2)).contains(QStringLiteral("Агентства недвижимости:")));
    // In mode 1, with no offers, the content is that one line and nothing else.
    EXPECT_EQ(texts(p.build(1)), (QStringList{"Не найдено ни одного объявления"}));
}

TEST(NedvDocument, AnOversizedOrDamagedAgencyPictureIsLeftOut)
{
    EXPECT_FALSE(NedvAgentImage(pngBytes(8, 8, Qt::red)).isNull());
    EXPECT_TRUE(NedvAgentImage(QByteArray()).isNull());
    QByteArray cut = pngBytes(64, 64, Qt::red);
    // A third of the file cuts into the image data, so decoding fails.
    cut.truncate(cut.size() / 3);
    EXPECT_TRUE(NedvAgentImage(cut).isNull());
    // A sound header that claims 40000 x 40000 pixels: past the allocation limit.
    QByteArray huge = pngBytes(8, 8, Qt::red);
    // Width then height, each a big-endian 32-bit value.
    const char size[] = {0, 0, char(0x9C), 0x40, 0, 0, char(0x9C), 0x40};
    // A PNG begins with an 8-byte signature, then the IHDR chunk's length and its type at 12;
    // width and height follow at 16.
    huge.replace(16, 8, QByteArray(size, 8));
    // A chunk's CRC covers its type and data: 4 plus 13 bytes of IHDR, starting at 12.
    const quint32 crc = crc32(huge.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = char(crc >> (24 - 8 * i));
    EXPECT_TRUE(NedvAgentImage(huge).isNull());
}

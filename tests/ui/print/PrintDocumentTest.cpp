// What the printed directory is made of: the title line, the map's area and
// scale, and the open cards laid out for paper.
#include "tests/ui/CardModelUtil.h"
#include "ui/RVStyle1.h"
#include "ui/print/PrintDocument.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

using namespace cardmodel;
using platform::RichContent;
using platform::RichItem;
using platform::RichItemKind;
using platform::RichLength;
using platform::RichTable;

namespace {

// Builds a TPhone in the field order number, kind, comment; the kind defaults to "т", which prints
// as the label "т. ", and the comment defaults to empty.
TPhone phone(const char* number, const char* kind = "т", const char* comment = "")
{
    return {QString::fromUtf8(number), QString::fromUtf8(kind), QString::fromUtf8(comment)};
}

// The tests pass -1 as idMap for an address with no map link; in the cases below such an address
// prints in RVText::AddrNoJump rather than RVText::Addr.
TAdr address(const char* street, const char* number, int idMap, std::vector<TPhone> phones = {})
{
    TAdr a;
    a.Street = QString::fromUtf8(street);
    a.Number = QString::fromUtf8(number);
    a.IdMap = TMapObjectIndex(idMap);
    a.Phones = std::move(phones);
    return a;
}

// Marks the details as loaded and sets Expanded, which is what makes a card count as open when
// printing; pass false to build a closed card that CountOpenCards and AddPrintedCards skip.
TResultPtr card(int id, const char* title, bool expanded = true)
{
    auto m = std::make_shared<TMain>();
    m->Id = id;
    m->Title = QString::fromUtf8(title);
    m->DetailsLoaded = true;
    TResultPtr r = MakeResult(m);
    r->Expanded = expanded;
    return r;
}

class PrintedCards : public ::testing::Test {
protected:
    // The printed body for the records; `look` as given.
    RichContent print(const TResults& results, const TPrintCardLook& look = {QStringLiteral("Берёзовск"), false})
    {
        // AddPrintedCards appends to the body it is given, so each call starts from an empty
        // RichContent to keep tests apart.
        RichContent body;
        AddPrintedCards(body, results, look, *sheet);
        return body;
    }
    // The address table of the only card: the table of three columns in its details.
    const RichTable& addresses(const RichContent& body)
    {
        // A static empty table is returned when nothing matches, so the caller's ASSERT_EQ on rows
        // or columns fails cleanly instead of dereferencing null.
        static const RichTable none;
        const RichTable* inner = findTable(body, CardTable::Inner);
        if (!inner)
            return none;
        // The card's details sit in the last row, column 0, of its inner table; the three-column
        // check picks the address table out from the web and mail table, which has two columns and
        // the same Contacts tag.
        for (const RichItem* it : allItems(inner->cell(inner->rows() - 1, 0).content))
            if (it->table() && it->table()->tag == CardTable::Contacts && it->table()->columns() == 3)
                return *it->table();
        return none;
    }
    static QStringList texts(const RichContent& c)
    {
        // Gathers every non-empty text item in document order, so spacer items and pictures do not
        // affect the comparisons.
        QStringList out;
        for (const RichItem* it : allItems(c))
            if (it->kind == RichItemKind::Text && !it->text.isEmpty())
                out << it->text;
        return out;
    }
    // One style sheet per test, passed by reference to each AddPrintedCards call.
    std::shared_ptr<platform::RichStyleSheet> sheet = MakeRVStyle1();
};

} // namespace

TEST(PrintDocumentTest, TheTitleLineNamesTheTelephoneCodeOnlyWhenThereIsOne)
{
    // A code that is given adds a bracketed "[телефонный код: …]" between the town and "за".
    EXPECT_EQ(PrintTitleLine("Мирв-ТЛ", "Берёзовск", "4993", "Май ' 2024"),
              QStringLiteral("Электронный справочник организаций и карта города Мирв-ТЛ Берёзовск "
                             "[телефонный код: 4993] за Май ' 2024"));
    // A code made only of whitespace counts as no code, so both the bracket and its leading space
    // are dropped.
    EXPECT_EQ(PrintTitleLine("Мирв-ТЛ", "Берёзовск", " \t", "Май ' 2024"),
              QStringLiteral("Электронный справочник организаций и карта города Мирв-ТЛ Берёзовск за Май ' 2024"));
    RichContent header;
    // The header is exactly two items: the centered Heading text, then a rule two units wide.
    BuildPrintHeader(header, QStringLiteral("Заголовок"));
    ASSERT_EQ(header.count(), 2);
    EXPECT_EQ(header.items[0].textStyle, PrintText::Heading);
    EXPECT_EQ(header.items[0].paraStyle, PrintPara::Centered);
    EXPECT_EQ(header.items[1].kind, RichItemKind::Rule);
    EXPECT_EQ(header.items[1].ruleWidth, 2);
    // The print style sheet resolves these style ids to named styles; Heading is bold and Centered
    // aligns horizontally to the center.
    const auto styles = MakePrintStyles();
    EXPECT_EQ(styles->textStyle(PrintText::Heading).name, QStringLiteral("Heading"));
    EXPECT_TRUE(styles->textStyle(PrintText::Heading).bold);
    EXPECT_EQ(styles->textStyle(PrintText::Jump2).name, QStringLiteral("Jump 2"));
    EXPECT_EQ(styles->paraStyle(PrintPara::Centered).alignment, Qt::AlignHCenter);
}

TEST(PrintDocumentTest, TheMapSpansAbout1306PixelsOfTheView)
{
    // With view x 100, y 200, width 800, height 600: X2 = 100 + 800 = 900, Y2 = 200 + 600 = 800,
    // and the scale 653 / 800 × 200 = 163.25 becomes 163.
    const auto area = PrintMapArea(100, 200, 800, 600, false);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->Scale, 163); // 653 / 800 × 200 = 163.25
    EXPECT_EQ(area->X2, 900);
    EXPECT_EQ(area->Y2, 800);
    // With the last argument true the height becomes 1.41 × the width, the proportion of a
    // portrait sheet: 200 + 1.41 × 800 = 1328.
    EXPECT_FLOAT_EQ(PrintMapArea(100, 200, 800, 600, true)->Y2, 200 + 1.41f * 800);
    // A view so wide that the scale truncates to 0 keeps its fraction.
    EXPECT_DOUBLE_EQ(PrintMapArea(0, 0, 200000, 150000, false)->Scale, 653.0 * 2 / 200000 * 100);
    // A zero or negative width yields no area, which also keeps the division by the width from
    // running.
    EXPECT_FALSE(PrintMapArea(0, 0, 0, 600, false));
    EXPECT_FALSE(PrintMapArea(0, 0, -5, 600, false));

    RichContent body;
    // A 1306 × 980 render is shown 650 wide, and its height follows the same ratio: 980 × 650 /
    // 1306 = 487.7, rounded to 488. A second, empty text item follows the picture.
    AddPrintedMap(body, QImage(1306, 980, QImage::Format_RGB16));
    ASSERT_EQ(body.count(), 2);
    EXPECT_EQ(body.items[0].displaySize, QSizeF(650, 488)); // 980 × 650 / 1306 = 487.7
    EXPECT_EQ(body.items[1].text, QString());
    AddPrintedMap(body, QImage());
    EXPECT_EQ(body.count(), 2) << "a render that failed adds nothing";
}

TEST(PrintDocumentTest, TheLongerContactGetsItsShareRoundedHalfToEven)
{
    // Every case here fits (first − second) / 2 + 52 rounded half to even. For example, 25 and 20
    // give 54.5, which becomes 54, while 27 and 20 give 55.5, which becomes 56.
    EXPECT_EQ(ContactsCellWidth(25, 20), 54); // 54.5
    EXPECT_EQ(ContactsCellWidth(27, 20), 56); // 55.5
    EXPECT_EQ(ContactsCellWidth(21, 20), 52); // 52.5
    EXPECT_EQ(ContactsCellWidth(30, 10), 62);
}

TEST_F(PrintedCards, OnlyOpenCardsInResultOrderWhetherInTheAreaOrNot)
{
    TResultPtr a = card(1, "Аптека «Заря»"), b = card(2, "Баня", false), c = card(3, "Кафе «Уют»");
    c->InArea = false;
    // The closed card b and the null entry are skipped, and c is printed even though it lies
    // outside the area. That leaves two rows, in the order of the results.
    const RichContent body = print({a, b, nullptr, c});
    const RichTable* list = findTable(body, CardTable::Results);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows(), 2);
    // The result list is a fixed 280-pixel table with a 1-unit border and gray horizontal rules
    // between the cards.
    EXPECT_EQ(list->width, RichLength::pixels(280));
    EXPECT_EQ(list->borderWidth, 1);
    EXPECT_EQ(list->horizontalRules, QColor(Qt::gray));
    EXPECT_EQ(list->cell(0, 0).content.items[0].text, a->Main->Title);
    EXPECT_EQ(list->cell(0, 0).content.items[0].textStyle, RVText::Heading);
    EXPECT_EQ(list->cell(0, 0).content.items[0].paraStyle, RVPara::Title);
    EXPECT_EQ(list->cell(1, 0).content.items[0].text, c->Main->Title);
    EXPECT_FALSE(list->cell(0, 0).color.isValid()) << "no colours on paper";
    // Each card's cell has no background colour and a minimum height of 19.
    EXPECT_EQ(list->cell(0, 0).minHeight, 19);
    EXPECT_EQ(CountOpenCards({a, b, nullptr, c}), 2);
    // With no open card nothing is added at all, not even an empty table.
    EXPECT_TRUE(print({b}).empty()) << "no table without an open card";
}

TEST_F(PrintedCards, TheCardsInnerTableHoldsMemoRubricsAndFrameAsSet)
{
    TResultPtr m = card(7, "Оптика");
    // The memo's markup is split into separate text items, so the bold part "за час" appears as a
    // text of its own.
    m->Main->Memo = QStringLiteral("Очки <b>за час</b>");
    m->Main->TopicNames = {QStringLiteral("Оптика"), QStringLiteral("Салоны")};
    m->Main->Comment = QStringLiteral("звонить после обеда");
    // The second field of the look turns on the frame, giving the inner table a border of 1; its
    // cells keep a border of 0.
    const RichContent body = print({m}, {QString(), true});
    const RichTable* inner = findTable(body, CardTable::Inner);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->rows(), 2);
    EXPECT_EQ(inner->borderWidth, 1);
    EXPECT_EQ(inner->cellBorderWidth, 0);
    EXPECT_TRUE(texts(inner->cell(0, 0).content).contains(QStringLiteral("за час")));
    const RichContent& details = inner->cell(1, 0).content;
    // The details start with the first topic name in the Topics paragraph style.
    EXPECT_EQ(details.items[0].text, QStringLiteral("Оптика"));
    EXPECT_EQ(details.items[0].paraStyle, RVPara::Topics);
    const RichTable* comment = findTable(body, CardTable::Comment);
    ASSERT_NE(comment, nullptr);
    // The comment gets its own table: the label "Коментарий: " followed by the comment text as a
    // separate item.
    EXPECT_EQ(texts(comment->cell(0, 0).content),
              (QStringList{QStringLiteral("Коментарий: "), QStringLiteral("звонить после обеда")}));
    const RichContent framed = print({m});
    EXPECT_EQ(findTable(framed, CardTable::Inner)->borderWidth, 0) << "no frame unless asked";
}

TEST_F(PrintedCards, WebAndMailShareACellWhenLongOrAlone)
{
    struct Case {
        const char* www;
        const char* mail;
        bool oneCell;
        int longerColumn;
        int width;
    };
    // In the first row the lengths are 19 and 13, giving 32 in total, so there are two cells. The
    // longer web cell gets (19 − 13) / 2 + 52 = 55 percent.
    const Case cases[] = {
        {"www.optika-lotos.ru", "info@lotos.ru", false, 0, 55}, // 19 + 13 = 32: 6 / 100 × 50 + 52
        {"www.zarya-zarechny.ru", "info@zarya-zarechny.ru", true, -1, 0}, // 21 + 22 = 43
        {"www.a.ru", "", true, -1, 0},
        {"", "post@mail.ru", true, -1, 0},
        {"www.abc.ru", "a@abcde.ru", false, -1, 0}, // equal lengths: no cell is longer
    };
    for (const Case& c : cases) {
        TResultPtr m = card(1, "Фирма");
        m->Main->WWW = QString::fromUtf8(c.www);
        m->Main->Mail = QString::fromUtf8(c.mail);
        const RichContent body = print({m});
        const RichTable* t = findTable(body, CardTable::Contacts);
        ASSERT_NE(t, nullptr) << c.www;
        // A colSpan of 2 means both texts share one cell spanning the table's two columns.
        EXPECT_EQ(t->cell(0, 0).colSpan == 2, c.oneCell) << c.www;
        QStringList shown = texts(t->cell(0, 0).content);
        if (!c.oneCell)
            shown += texts(t->cell(0, 1).content);
        // The expected texts come web first, then mail, with empty ones left out.
        QStringList expected;
        for (const char* s : {c.www, c.mail})
            if (*s)
                expected << QString::fromUtf8(s);
        EXPECT_EQ(shown, expected) << c.www;
        // Only the longer column carries a percent width; the other, or both when the lengths are
        // equal, keeps the default RichLength.
        for (int col = 0; col < 2 && !c.oneCell; ++col)
            EXPECT_EQ(t->cell(0, col).width,
                      col == c.longerColumn ? RichLength::percent(c.width) : RichLength()) << c.www;
    }
}

TEST_F(PrintedCards, AddressesPrintTheirMapLinkAndTheHomeTownRule)
{
    TResultPtr m = card(1, "Почта");
    TAdr home = address("Берёзовск.", "", -1);
    TAdr linked = address("ул. Ленина", "5", 42);
    linked.AdrPre = QStringLiteral("вход со двора");
    linked.AdrPost = QStringLiteral("2 этаж");
    TAdr unlinked = address("пер. Садовый", "7", -1);
    unlinked.AdrPost = QStringLiteral("не печатается");
    m->Main->Addresses = {home, linked, unlinked};
    const RichContent body = print({m});
    const RichTable& t = addresses(body);
    ASSERT_EQ(t.rows(), 3);
    ASSERT_EQ(t.columns(), 3);
    // Column 0 of each row is an empty cell 2 percent wide, used as an indent.
    EXPECT_EQ(t.cell(0, 0).width, RichLength::percent(2));
    EXPECT_TRUE(t.cell(0, 0).content.empty());
    EXPECT_EQ(texts(t.cell(0, 1).content), QStringList{QStringLiteral("Берёзовск.")});
    EXPECT_EQ(t.cell(0, 1).content.items[0].textStyle, RVText::AddrNoJump);
    const RichContent& l = t.cell(1, 1).content;
    // A linked address prints "street, number", then AdrPre in parentheses, then AdrPost after " -
    // ". The unlinked address below leaves its AdrPost out.
    EXPECT_EQ(texts(l), (QStringList{QStringLiteral("ул. Ленина, 5"), QStringLiteral(" (вход со двора) "),
                                     QStringLiteral(" - 2 этаж")}));
    EXPECT_EQ(l.items[0].textStyle, RVText::Addr);
    // The link's item carries the map object id 42 as its tag, in the Addr style and Address
    // paragraph.
    EXPECT_EQ(l.items[0].tag, 42);
    EXPECT_EQ(l.items[0].paraStyle, RVPara::Address);
    // Every piece is marked unbroken, so a line break cannot fall inside it.
    for (const RichItem& it : l.items)
        EXPECT_TRUE(it.unbroken) << it.text.toStdString();
    EXPECT_EQ(texts(t.cell(2, 1).content), QStringList{QStringLiteral("пер. Садовый, 7")});
    EXPECT_EQ(t.cell(2, 1).content.items[0].textStyle, RVText::AddrNoJump);
    // Without a home town the rule never applies.
    const RichContent plain = print({m}, {});
    const RichTable& other = addresses(plain);
    EXPECT_EQ(texts(other.cell(0, 1).content), QStringList{QStringLiteral("Берёзовск.")});
}

TEST_F(PrintedCards, TelephonesTakeAColumnOfTheirOwnOrFollowTheAddress)
{
    struct Case {
        const char* what;
        std::vector<TPhone> phones;
        bool merged;
        RichLength third;
        QStringList shown; // the telephone texts, in the cell they go to
    };
    // The third column gets 27 percent for short numbers and 42 for a 15-character mobile, and has
    // no width for longer numbers. With no phones, or when a phone has a comment, the phones go
    // into the address cell instead.
    const Case cases[] = {
        {"none", {}, true, {}, {}},
        {"short numbers", {phone("28-29-61"), phone("19-41-62", "ф")}, false, RichLength::percent(27),
         {"т. ", "28-29-61 ", "ф. ", "19-41-62 "}},
        {"a mobile", {phone("8-913-484-42-53", "м")}, false, RichLength::percent(42), {"8-913-484-42-53 "}},
        {"a number longer than 15", {phone("8-913-484-42-53-77", "м")}, false, RichLength(), {"8-913-484-42-53-77 "}},
        {"a comment", {phone("28-29-61"), phone("19-41-62", "т", "отдел продаж")}, true, {},
         {" ", "т. ", "28-29-61 ", "отдел продаж ", "т. ", "19-41-62 "}},
    };
    for (const Case& c : cases) {
        TResultPtr m = card(1, "Аптека");
        m->Main->Addresses = {address("ул. Лесная", "3", 5, c.phones)};
        const RichContent body = print({m});
        const RichTable& t = addresses(body);
        ASSERT_EQ(t.rows(), 1) << c.what;
        EXPECT_EQ(t.cell(0, 1).colSpan == 2, c.merged) << c.what;
        if (c.merged) {
            EXPECT_EQ(t.cell(0, 1).width, RichLength::percent(98)) << c.what;
            // In the merged cell, mid(1) skips the address text so only the telephone texts are
            // compared.
            EXPECT_EQ(texts(t.cell(0, 1).content).mid(1), c.shown) << c.what;
        } else {
            EXPECT_EQ(t.cell(0, 2).width, c.third) << c.what;
            EXPECT_EQ(texts(t.cell(0, 2).content), c.shown) << c.what;
            // A telephone column starts in the Phone paragraph style.
            EXPECT_EQ(t.cell(0, 2).content.items[0].paraStyle, RVPara::Phone) << c.what;
        }
    }
    // A comment begins a paragraph "Телефон"; its number goes on in it.
    TResultPtr m = card(1, "Аптека");
    m->Main->Addresses = {address("ул. Лесная", "3", 5, {phone("19-41-62", "т", "отдел продаж")})};
    const RichContent commented = print({m});
    const RichContent& cell = addresses(commented).cell(0, 1).content;
    // The comment item carries its trailing space and the PhoneComment style in a Phone paragraph;
    // the number after it continues that paragraph instead of starting a new one.
    const RichItem* comment = findText(cell, QStringLiteral("отдел продаж "));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->paraStyle, RVPara::Phone);
    EXPECT_EQ(comment->textStyle, RVText::PhoneComment);
    EXPECT_FALSE(findText(cell, QStringLiteral("19-41-62 "))->startsParagraph());

    // A long address and a long number together share the cell.
    TResultPtr far = card(2, "Склад");
    // A long street with its "123к4" and a 15-character mobile together merge into the address
    // cell even without a comment.
    far->Main->Addresses = {address("ул. Имени Героев Советского Союза", "123к4", 5, {phone("8-913-484-42-53", "м")})};
    const RichContent wide = print({far});
    EXPECT_EQ(addresses(wide).cell(0, 1).colSpan, 2);
}

/*
 * Checks the search lists' logic without a window: how names are lower-cased, which lines
 * FillDropDown gives for rubrics, streets and houses under a limit, how keys are classified, and
 * how TSearchLists answers keys, clicks and focus changes. ListsFixture stands in for the window:
 * each TSearchListEvents callback appends a line to a log, SetBoxText also writes the box text
 * back, and the helpers store each typed character in TFind before the key handler sees it. The
 * tests then compare the log, the lists' lines, visibility and selection, and the texts kept in
 * TFind.
 */
#include "directory/Town.h"
#include "platform/Error.h"
#include "ui/search/SearchLists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Rubrics get Ids from 1 in the given order; the third field is 0 for each.
std::vector<TTopic> topics(std::initializer_list<const char*> names)
{
    std::vector<TTopic> out;
    int id = 1;
    for (const char* n : names)
        out.push_back({id++, QString::fromUtf8(n), 0});
    return out;
}

// A street with its houses in the given order, which the house lists keep.
TStreet street(int id, const char* name, std::initializer_list<const char*> houses = {})
{
    TStreet s;
    s.Id = id;
    s.Name = QString::fromUtf8(name);
    for (const char* h : houses)
        s.Houses.push_back({QString::fromUtf8(h)});
    return s;
}

TEST(SearchLists, LowerCaseFoldsLatinAndCyrillicCapitalsOnly)
{
    // Only Latin and Cyrillic А–Я capitals are lowered; Ё stays as it is, and digits and
    // punctuation pass unchanged, so 12-Б becomes 12-б.
    EXPECT_EQ(LowerCaseText(QStringLiteral("ABC xyz АБВЯ абв Ёж ё 12-Б")), QStringLiteral("abc xyz абвя абв Ёж ё 12-б"));
}

TEST(SearchLists, RubricLinesForTypedText)
{
    TBase base;
    // 201 rubrics that hold маг, one more than the limit of 200 used below, plus two others.
    for (int i = 0; i < 201; ++i)
        base.Topics.push_back({i + 1, QStringLiteral("Магазины %1").arg(i), 0});
    base.Topics.push_back({500, QStringLiteral("Аптеки"), 0});
    base.Topics.push_back({501, QStringLiteral("Банки"), 0});

    struct Case {
        const char* typed;
        std::optional<int> limit;
        QStringList lines;
    };
    QStringList first200;
    for (int i = 0; i < 200; ++i)
        first200.push_back(QStringLiteral("Магазины %1").arg(i));
    // A match count above the limit gives one line saying so, but with nothing typed it gives no
    // line at all; no limit (nullopt) gives no lines; no match gives a message quoting the typed
    // text.
    const Case cases[] = {
        {"АПТ", 200, {QStringLiteral("Аптеки")}},
        {"ки", 200, {QStringLiteral("Аптеки"), QStringLiteral("Банки")}},
        {"МАГ", 200, {QStringLiteral("Результатов поиска больше 200..")}},
        {"маг", 201, {}}, // filled below: all 201
        {"", 200, {}},    // too many and nothing typed: no line at all
        {"", 300, {}},    // filled below: every rubric
        {"Почта", 200, {QStringLiteral("\"Почта\" нигде не встречается..")}},
        {"маг", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " limit " + (c.limit ? std::to_string(*c.limit) : "none"));
        const QString typed = QString::fromUtf8(c.typed);
        // The filter gets the lowered text, while FillDropDown gets the text as typed, which its
        // message quotes unchanged: Почта keeps its capital.
        FilterTopics(base, LowerCaseText(typed));
        const QStringList lines = FillDropDown(TDropKind::Topics, base, typed, c.limit);
        // With limit 201, all 201 matches are listed, the first 200 in table order.
        if (typed == u"маг" && c.limit == 201) {
            ASSERT_EQ(lines.size(), 201);
            EXPECT_EQ(lines.mid(0, 200), first200);
        } else if (typed.isEmpty() && c.limit == 300) {
            // With nothing typed and limit 300, all 203 rubrics are listed unsorted, since
            // Магазины 0 comes before Аптеки.
            EXPECT_EQ(lines.size(), 203);
            EXPECT_EQ(lines.front(), QStringLiteral("Магазины 0")); // the list's own order
        } else {
            EXPECT_EQ(lines, c.lines);
        }
    }
    // Exactly as many as the limit are still listed.
    base.Topics.resize(200);
    FilterTopics(base, QStringLiteral("маг"));
    EXPECT_EQ(FillDropDown(TDropKind::Topics, base, QStringLiteral("маг"), 200), first200);
}

TEST(SearchLists, StreetAndHouseLines)
{
    TBase base;
    base.Streets = {street(1, "ул. Ленина", {"10", "2", "12а"}), street(2, "пр-т Ленинградский"), street(3, "ул. Мира")};

    // Streets are matched on lowered text and listed sorted by name, so пр-т Ленинградский
    // precedes ул. Ленина although it comes later in the table.
    FilterStreets(base, LowerCaseText(QStringLiteral("ЛЕНИН")));
    EXPECT_EQ(FillDropDown(TDropKind::Streets, base, QStringLiteral("ЛЕНИН"), 200),
              (QStringList{QStringLiteral("пр-т Ленинградский"), QStringLiteral("ул. Ленина")}));
    // Two matches over a limit of 1 give only the message, worded differently from the rubric one.
    EXPECT_EQ(FillDropDown(TDropKind::Streets, base, QStringLiteral("ЛЕНИН"), 1),
              QStringList{QStringLiteral("Результатов больше 1..")});
    FilterStreets(base, QStringLiteral("садовая"));
    EXPECT_EQ(FillDropDown(TDropKind::Streets, base, QStringLiteral("Садовая"), 200),
              QStringList{QStringLiteral("\"Садовая\" нигде не встречается..")});

    TStreet& lenina = base.Streets[0];
    // With an empty filter every house is listed in the street's own order, not sorted: 10, 2,
    // 12а.
    FilterHouses(lenina, QString());
    EXPECT_EQ(FillDropDown(TDropKind::Houses, base, QString(), 200, &lenina),
              (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("12а")}));
    FilterHouses(lenina, LowerCaseText(QStringLiteral("12А")));
    // One match under a limit of 1 is still listed; a count equal to the limit is allowed.
    EXPECT_EQ(FillDropDown(TDropKind::Houses, base, QStringLiteral("12А"), 1, &lenina), QStringList{QStringLiteral("12а")});
    FilterHouses(lenina, QStringLiteral("9"));
    // With no matching house, the list under a given street is simply empty; without a street the
    // message line appears instead.
    EXPECT_TRUE(FillDropDown(TDropKind::Houses, base, QStringLiteral("9"), 200, &lenina).isEmpty());
    EXPECT_EQ(FillDropDown(TDropKind::Houses, base, QStringLiteral("9"), 200, nullptr),
              QStringList{QStringLiteral("\"9\" нигде не встречается..")});

    // A word and 99999999999, which is past the int range, both give nullopt.
    EXPECT_EQ(ResultLimit(QStringLiteral("200")), 200);
    EXPECT_EQ(ResultLimit(QStringLiteral("двести")), std::nullopt);
    EXPECT_EQ(ResultLimit(QStringLiteral("99999999999")), std::nullopt);
}

TEST(SearchLists, StreetLinesAreSortedByNameWhateverTheTableOrder)
{
    TBase base;
    base.Streets = {street(1, "ул. Жукова"), street(2, "ул. Ёлочная"), street(3, "УЛ. ЕЛОВАЯ"),
                    street(4, "ул. абрикосовая"), street(5, "ул. Еловая")};
    // The filter ул. is compared with lowered names, so all five streets pass, the capitalised one
    // included.
    FilterStreets(base, QStringLiteral("ул."));
    // Letter case ignored, Ё right after Е, equal names in table order.
    EXPECT_EQ(FillDropDown(TDropKind::Streets, base, QStringLiteral("ул."), 200),
              (QStringList{QStringLiteral("ул. абрикосовая"), QStringLiteral("УЛ. ЕЛОВАЯ"), QStringLiteral("ул. Еловая"),
                           QStringLiteral("ул. Ёлочная"), QStringLiteral("ул. Жукова")}));
}

// Whether a key counts as text depends on the box: Backspace is text in the number box but not in
// the street box, and End is text in the rubric box but not in the street box; Return and Enter
// both give Enter.
TEST(SearchLists, KeysAreClassifiedByWhatTheyType)
{
    struct Case {
        TSearchBox box;
        int key;
        const char* text;
        TListKey want;
    };
    const Case cases[] = {
        {TSearchBox::Topic, 0x0410, "а", TListKey::Text}, // Qt reports a Cyrillic letter by its capital
        {TSearchBox::Street, Qt::Key_A, "A", TListKey::Text},
        {TSearchBox::Street, Qt::Key_Space, " ", TListKey::Text},
        {TSearchBox::Number, Qt::Key_5, "5", TListKey::Text},
        {TSearchBox::Number, Qt::Key_Backspace, "\b", TListKey::Text},
        {TSearchBox::Number, Qt::Key_Delete, "\x7f", TListKey::Text},
        {TSearchBox::Street, Qt::Key_Backspace, "\b", TListKey::Other},
        {TSearchBox::Topic, Qt::Key_End, "", TListKey::Text},
        {TSearchBox::Street, Qt::Key_End, "", TListKey::Other},
        {TSearchBox::Topic, Qt::Key_Left, "", TListKey::Other},
        {TSearchBox::Topic, Qt::Key_Shift, "", TListKey::Other},
        {TSearchBox::Topic, Qt::Key_Down, "", TListKey::Down},
        {TSearchBox::Topic, Qt::Key_Up, "", TListKey::Up},
        {TSearchBox::Street, Qt::Key_Escape, "\x1b", TListKey::Escape},
        {TSearchBox::Street, Qt::Key_Return, "\r", TListKey::Enter},
        {TSearchBox::Number, Qt::Key_Enter, "\r", TListKey::Enter},
        {TSearchBox::Topic, Qt::Key_Tab, "\t", TListKey::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyListKey(c.box, c.key, QString::fromUtf8(c.text)), c.want) << c.key;
}

// The lists driven as the window drives them, every request recorded.
class ListsFixture : public ::testing::Test {
protected:
    // Four rubrics, two of which hold кафе, and three streets: ул. Ленина with houses 1, 3, 5, 15,
    // ул. Мира with one house, and one with none.
    void SetUp() override
    {
        town.Base = std::make_unique<TBase>();
        town.Find = std::make_unique<TFind>();
        town.Base->Topics = topics({"Аптеки", "Кафе", "Кафе-бары", "Банки"});
        town.Base->Streets = {street(1, "ул. Ленина", {"1", "3", "5", "15"}), street(2, "ул. Мира", {"7"}),
                              street(3, "пр-т Ленинградский")};
        TSearchListEvents& e = lists.Events;
        // Besides logging, the new text is written to boxes as the window would show it; log lines
        // name boxes and lists by the int value of their enums.
        e.SetBoxText = [this](TSearchBox b, const QString& t) {
            log.push_back(QStringLiteral("text %1 %2").arg(int(b)).arg(t));
            boxes[b] = t;
        };
        e.FocusBox = [this](TSearchBox b) { log.push_back(QStringLiteral("focus box %1").arg(int(b))); };
        e.FocusList = [this](TDropKind k) { log.push_back(QStringLiteral("focus list %1").arg(int(k))); };
        e.FlushKeyboard = [this] { log.push_back(QStringLiteral("flush")); };
        e.Find = [this] {
            log.push_back(QStringLiteral("find"));
            // Records whether any list was still open when the search ran.
            findSawOpenList = lists.AnyVisible();
        };
        e.StreetClick = [this] { log.push_back(QStringLiteral("street click")); };
        e.HouseClick = [this] { log.push_back(QStringLiteral("house click")); };
        e.CollectHouses = [this](TStreet& s) { log.push_back(QStringLiteral("collect %1").arg(s.Name)); };
        e.ShowStreet = [this](const QString& s) { log.push_back(QStringLiteral("show %1").arg(s)); };
    }

    // Types `text` into a box one key at a time, as the window reports it.
    void type(TSearchBox box, const QString& text)
    {
        for (const QChar c : text) {
            // Each character is appended and stored in TFind before the key is reported, matching
            // the order in which the window handles a typed key.
            boxes[box] += c;
            town.Find->StoreBoxText(box, boxes[box]);
            key(box, TListKey::Text);
        }
    }
    void key(TSearchBox box, TListKey k)
    {
        // Any box other than the rubric and street boxes goes to the house handler.
        if (box == TSearchBox::Topic)
            lists.TopicBoxKey(town, k, boxes[box]);
        else if (box == TSearchBox::Street)
            lists.StreetBoxKey(town, k, boxes[box]);
        else
            lists.HouseBoxKey(town, k, boxes[box]);
    }

    TTown town;
    TSearchLists lists;
    // The text each box holds; the key handlers read it from here, and SetBoxText writes to it.
    std::map<TSearchBox, QString> boxes;
    QStringList log;
    bool findSawOpenList = false;
};

TEST_F(ListsFixture, TypingARubricFiltersAndRemembersTheText)
{
    type(TSearchBox::Topic, QStringLiteral("КАФ"));
    EXPECT_TRUE(lists.Topics.Visible);
    EXPECT_EQ(lists.Topics.Lines, (QStringList{QStringLiteral("Кафе"), QStringLiteral("Кафе-бары")}));
    // Find and LastTopicText keep the text as typed, capitals included.
    EXPECT_EQ(town.Find->Topic, QStringLiteral("КАФ"));
    EXPECT_EQ(lists.LastTopicText, QStringLiteral("КАФ"));

    // Backspace types nothing but changed the text: the list follows it.
    boxes[TSearchBox::Topic] = QStringLiteral("К");
    key(TSearchBox::Topic, TListKey::Other);
    // к is in all four rubrics, so all four are listed.
    EXPECT_EQ(lists.Topics.Lines.size(), 4);
    EXPECT_EQ(town.Find->Topic, QStringLiteral("К"));

    boxes[TSearchBox::Topic].clear();
    key(TSearchBox::Topic, TListKey::Other);
    // An empty box closes the list.
    EXPECT_FALSE(lists.Topics.Visible);
}

TEST_F(ListsFixture, EnterInTheRubricBoxTakesALineAndSearches)
{
    type(TSearchBox::Topic, QStringLiteral("бар"));
    log.clear();
    key(TSearchBox::Topic, TListKey::Enter);
    // Enter with one matching line writes that line to the box and flushes the keyboard before and
    // after the search, which runs with the list already closed.
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 3 Кафе-бары"), QStringLiteral("flush"), QStringLiteral("find"),
                                 QStringLiteral("flush")));
    EXPECT_FALSE(findSawOpenList);
    EXPECT_EQ(town.Find->Topic, QStringLiteral("Кафе-бары"));

    // A message line is taken and searched for as well.
    boxes[TSearchBox::Topic].clear();
    type(TSearchBox::Topic, QStringLiteral("почта"));
    log.clear();
    key(TSearchBox::Topic, TListKey::Enter);
    EXPECT_EQ(town.Find->Topic, QStringLiteral("\"почта\" нигде не встречается.."));
    EXPECT_TRUE(log.contains(QStringLiteral("find")));
    EXPECT_FALSE(lists.Topics.Visible);
}

TEST_F(ListsFixture, DownUpAndEscapeBetweenBoxAndList)
{
    type(TSearchBox::Topic, QStringLiteral("а"));
    log.clear();
    key(TSearchBox::Topic, TListKey::Down);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("focus list 1")));
    // Down moves focus to the list and selects its first row.
    EXPECT_EQ(lists.Topics.Selected, 0);

    log.clear();
    // Up on any line but the first stays in the list, the second too: the
    // list is on the first line by the time the key is let go.
    lists.ListKey(town, TDropKind::Topics, TListKey::Up, 1, 2);
    lists.ListKey(town, TDropKind::Topics, TListKey::Up, 0, 1);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(lists.Topics.Selected, 0);
    // Only when both row arguments are 0 does Up return to the box; the selection is dropped but
    // the list stays open.
    lists.ListKey(town, TDropKind::Topics, TListKey::Up, 0, 0);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("focus box 3")));
    EXPECT_EQ(lists.Topics.Selected, -1);
    EXPECT_TRUE(lists.Topics.Visible);

    log.clear();
    lists.ListKey(town, TDropKind::Topics, TListKey::Escape, 1, 1);
    // Escape in the list empties the box and the kept text, closes the list and returns focus to
    // the box.
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 3 "), QStringLiteral("focus box 3")));
    EXPECT_FALSE(lists.Topics.Visible);
    EXPECT_TRUE(town.Find->Topic.isEmpty());

    type(TSearchBox::Topic, QStringLiteral("а"));
    // Escape in the box has the same effect on the box, the list and the kept text.
    key(TSearchBox::Topic, TListKey::Escape);
    EXPECT_FALSE(lists.Topics.Visible);
    EXPECT_TRUE(boxes[TSearchBox::Topic].isEmpty());
    EXPECT_TRUE(town.Find->Topic.isEmpty());
}

TEST_F(ListsFixture, ChoosingARubricLineSearchesOnlyForARubric)
{
    type(TSearchBox::Topic, QStringLiteral("кафе"));
    log.clear();
    lists.ListClick(town, TDropKind::Topics, 1);
    // A click takes row 1 and searches, without the keyboard flushes that Enter in the box makes.
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 3 Кафе-бары"), QStringLiteral("find")));

    boxes[TSearchBox::Topic].clear();
    type(TSearchBox::Topic, QStringLiteral("ы"));
    ASSERT_EQ(lists.Topics.Lines, QStringList{QStringLiteral("Кафе-бары")});
    log.clear();
    lists.ListKey(town, TDropKind::Topics, TListKey::Enter, -1, -1); // nothing selected: the first line
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 3 Кафе-бары"), QStringLiteral("find")));

    boxes[TSearchBox::Topic].clear();
    type(TSearchBox::Topic, QStringLiteral("zz"));
    log.clear();
    lists.ListClick(town, TDropKind::Topics, 0);
    // A clicked message line is written to the box, but no search is made, unlike Enter in the
    // box.
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 3 \"zz\" нигде не встречается..")));
}

TEST_F(ListsFixture, TooManyRubricsOrABadLimit)
{
    lists.Limit = 1;
    type(TSearchBox::Topic, QStringLiteral("кафе"));
    EXPECT_EQ(lists.Topics.Lines, QStringList{QStringLiteral("Результатов поиска больше 1..")});
    // A word as limit gives nullopt; the list then opens with no lines.
    lists.Limit = ResultLimit(QStringLiteral("сто"));
    type(TSearchBox::Topic, QStringLiteral("-"));
    EXPECT_TRUE(lists.Topics.Lines.isEmpty());
    EXPECT_TRUE(lists.Topics.Visible);
}

TEST_F(ListsFixture, TypingAStreetEmptiesTheHouseBox)
{
    boxes[TSearchBox::Number] = QStringLiteral("5");
    town.Find->Number = QStringLiteral("5");
    lists.Houses.Lines = {QStringLiteral("5")};
    type(TSearchBox::Street, QStringLiteral("ЛЕН"));
    EXPECT_EQ(lists.Streets.Lines, (QStringList{QStringLiteral("пр-т Ленинградский"), QStringLiteral("ул. Ленина")}));
    EXPECT_TRUE(lists.Streets.Visible);
    // Typing a street drops the house lines, the number box and the kept number.
    EXPECT_TRUE(lists.Houses.Lines.isEmpty());
    EXPECT_TRUE(boxes[TSearchBox::Number].isEmpty());
    EXPECT_TRUE(town.Find->Number.isEmpty());
    EXPECT_EQ(town.Find->Street, QStringLiteral("ЛЕН"));
    EXPECT_EQ(lists.LastStreetText, QStringLiteral("ЛЕН"));

    log.clear();
    // Enter in the street box acts as a street click and does not search.
    key(TSearchBox::Street, TListKey::Enter);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("street click"), QStringLiteral("flush")));

    type(TSearchBox::Street, QStringLiteral("xx"));
    // The message quotes the whole box text as typed, ЛЕНxx.
    EXPECT_EQ(lists.Streets.Lines, QStringList{QStringLiteral("\"ЛЕНxx\" нигде не встречается..")});
}

TEST_F(ListsFixture, ClickingAStreetCollectsItsHousesAndShowsIt)
{
    type(TSearchBox::Street, QStringLiteral("мира"));
    log.clear();
    lists.ListClick(town, TDropKind::Streets, 0);
    // One house only: the house list is not filled and the focus stays.
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 4 ул. Мира"), QStringLiteral("collect ул. Мира"),
                                 QStringLiteral("show ул. Мира")));
    EXPECT_FALSE(lists.Streets.Visible);

    boxes[TSearchBox::Street].clear();
    type(TSearchBox::Street, QStringLiteral("ленина"));
    log.clear();
    // Row -1 takes the first line, here the only one, since ленина does not occur in
    // Ленинградский.
    lists.ListClick(town, TDropKind::Streets, -1);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 4 ул. Ленина"), QStringLiteral("collect ул. Ленина"),
                                 QStringLiteral("focus box 5"), QStringLiteral("show ул. Ленина")));
    // With four houses, the house list is filled in street order and focus moves to the house box,
    // but the list stays closed.
    EXPECT_EQ(lists.Houses.Lines, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("15")}));
    EXPECT_FALSE(lists.Houses.Visible);
    EXPECT_EQ(town.Find->Street, QStringLiteral("ул. Ленина"));

    // A failure on the way leaves the choice made and nothing else.
    lists.Events.CollectHouses = [](TStreet&) { throw platform::Error("map"); };
    log.clear();
    // Lines are set directly so the click has a line to take without typing.
    lists.Streets.Lines = {QStringLiteral("ул. Мира")};
    lists.ListClick(town, TDropKind::Streets, 0);
    // The exception does not leave ListClick: the box text is already set, and neither the
    // collection's log line nor the show follows.
    EXPECT_THAT(log, ElementsAre(QStringLiteral("text 4 ул. Мира")));
}

TEST_F(ListsFixture, HouseListOpensOnlyUnderAKnownStreet)
{
    boxes[TSearchBox::Street] = town.Find->Street = QStringLiteral("ул. Ленин");
    // ул. Ленин names no street exactly, so no house list opens.
    type(TSearchBox::Number, QStringLiteral("1"));
    EXPECT_FALSE(lists.Houses.Visible);
    EXPECT_TRUE(lists.Houses.Lines.isEmpty());

    boxes[TSearchBox::Street] = town.Find->Street = QStringLiteral("ул. Ленина");
    key(TSearchBox::Number, TListKey::Text);
    EXPECT_TRUE(lists.Houses.Visible);
    // Houses holding 1, in street order.
    EXPECT_EQ(lists.Houses.Lines, (QStringList{QStringLiteral("1"), QStringLiteral("15")}));
    EXPECT_EQ(town.Find->Number, QStringLiteral("1"));

    log.clear();
    key(TSearchBox::Number, TListKey::Down);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("focus list 3")));
    EXPECT_EQ(lists.Houses.Selected, 0);
    log.clear();
    // Enter in the list picks a house without a flush; Enter in the box adds one.
    lists.ListKey(town, TDropKind::Houses, TListKey::Enter, 1, 1);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("house click")));
    log.clear();
    key(TSearchBox::Number, TListKey::Enter);
    EXPECT_THAT(log, ElementsAre(QStringLiteral("house click"), QStringLiteral("flush")));

    // Backspace to nothing: the list closes.
    boxes[TSearchBox::Number].clear();
    key(TSearchBox::Number, TListKey::Text);
    EXPECT_FALSE(lists.Houses.Visible);
}

TEST_F(ListsFixture, ListsCloseWhenTheFocusLeaves)
{
    type(TSearchBox::Topic, QStringLiteral("а"));
    lists.BoxFocusLost(TDropKind::Topics, true);
    // With true, losing focus from the rubric box or the rubric list keeps the list open; from the
    // list with false it closes.
    EXPECT_TRUE(lists.Topics.Visible);
    lists.ListFocusLost(TDropKind::Topics, true);
    EXPECT_TRUE(lists.Topics.Visible);
    // Focus from the list to anywhere else: "Найти" would otherwise wait for it.
    lists.ListFocusLost(TDropKind::Topics, false);
    EXPECT_FALSE(lists.Topics.Visible);

    type(TSearchBox::Street, QStringLiteral("а"));
    // The street list closes when its list loses focus even with true, unlike the rubric list.
    lists.ListFocusLost(TDropKind::Streets, true);
    EXPECT_FALSE(lists.Streets.Visible);
    type(TSearchBox::Street, QStringLiteral("а"));
    lists.BoxFocusLost(TDropKind::Streets, false);
    EXPECT_FALSE(lists.AnyVisible());
}

TEST(SearchTexts, PlaceholdersAreNeverKept)
{
    TFind find;
    // Storing the box's own placeholder keeps nothing; another box's placeholder is stored and
    // restored as text, while a field holding its own placeholder restores as empty.
    find.StoreBoxText(TSearchBox::Title, QStringLiteral("Поиск по названию.."));
    EXPECT_TRUE(find.Title.isEmpty());
    // Another box's placeholder is text like any other.
    find.StoreBoxText(TSearchBox::Title, QStringLiteral("Поиск по улице.."));
    EXPECT_EQ(find.Title, QStringLiteral("Поиск по улице.."));
    EXPECT_EQ(find.RestoreText(TSearchBox::Title), QStringLiteral("Поиск по улице.."));
    find.Street = QStringLiteral("Поиск по улице..");
    EXPECT_TRUE(find.RestoreText(TSearchBox::Street).isEmpty());
    EXPECT_FALSE(find.NothingTyped());
    // Once both boxes are cleared, nothing counts as typed.
    find.ClearBox(TSearchBox::Title);
    find.ClearBox(TSearchBox::Street);
    EXPECT_TRUE(find.NothingTyped());
    // Each box has a non-empty placeholder.
    for (const TSearchBox b : AllSearchBoxes)
        EXPECT_FALSE(SearchPlaceholder(b).isEmpty());
}

} // namespace

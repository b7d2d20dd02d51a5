// The rubric tab and the rubric links of the cards in the main window on a
// generated sample city: the list of rubrics, its filter box and keys, a
// chosen rubric listed with a pin on every building of its organisations'
// addresses, and the rubric and user-rubric links of a card.
#include "directory/DataModule.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"
#include "platform/RichView.h"
#include "platform/TextUtil.h"
#include "tests/ui/CardModelUtil.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/RVStyle1.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Each test opens the region's second sample city in the main window and shows it; town then
// points at that city for the database reads and state checks below.
class RubricsTab : public SampleWindowTest {
protected:
    void SetUp() override
    {
        // region and window are used only after the base SetUp has prepared them.
        SampleWindowTest::SetUp();
        town = &openCity(region->cities[1].name);
        window->show();
        // QTest clicks reach only an exposed window; a failed wait is a fatal failure in SetUp, so
        // gtest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QListWidget& list() const { return *window->Rubrics->sListBox1; }
    TPlaceholderEdit& box() const { return *window->Rubrics->sEdit1; }
    // The texts of the list's rows, top to bottom, to compare with names() or with a message line.
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < list().count(); ++i)
            out << list().item(i)->text();
        return out;
    }
    // Rubric names in the vector's order, which is the order the tab is expected to list them in.
    static QStringList names(const std::vector<TTopic>& topics)
    {
        QStringList out;
        for (const TTopic& t : topics)
            out << t.Name;
        return out;
    }
    // A key pressed and released in the filter box, as the keyboard sends it.
    void key(int code, const QString& text = {})
    {
        // sendEvent delivers both events synchronously to the box itself, whatever widget holds
        // the focus, so the box has handled the key by the time this returns.
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(&box(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(&box(), &release);
    }
    // Focus goes to the box first; each character then travels as the event text under the key
    // code of A, so the text, not the code, decides what is typed.
    void typeKeys(const QString& text)
    {
        box().setFocus();
        for (const QChar c : text)
            key(Qt::Key_A, QString(c));
    }
    void clickLine(int row)
    {
        // A failed ASSERT here ends only this helper, not the calling test.
        QListWidgetItem* item = list().item(row);
        ASSERT_TRUE(item);
        // The row is scrolled into view first; a row outside the view would give a click point the
        // viewport cannot receive.
        list().scrollToItem(item);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualItemRect(item).center());
    }

    // Straight from the city's databases.
    std::vector<QStringList> read(const QString& file, const QString& sql) const
    {
        platform::DbConnection db;
        db.open(QDir(town->Folder).filePath(file), platform::DbMode::Read);
        const platform::DbDataset set = db.query(sql);
        std::vector<QStringList> rows;
        for (int r = 0; r < set.recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < set.columnCount(); ++c)
                row << set.row(r).field(c).asText();
            rows.push_back(row);
        }
        return rows;
    }
    // First column of each row as an int; repeated values collapse, so callers compare sets, not
    // counts.
    std::set<int> ids(const QString& file, const QString& sql) const
    {
        std::set<int> out;
        for (const auto& row : read(file, sql))
            out.insert(row[0].toInt());
        return out;
    }
    // Ids of the organisations now listed as results; the set hides repeats and order, which the
    // tests check separately.
    std::set<int> resultIds() const
    {
        std::set<int> out;
        for (const TResultPtr& m : town->Base->Results)
            out.insert(m->Main->Id);
        return out;
    }
    QStringList shownLines() const { return cardmodel::shownLines(*window->Cards->rvFull); }

    // Set in SetUp to the city that openCity returned.
    TTown* town = nullptr;
};

TEST_F(RubricsTab, TheListFollowsTheFilterBoxAndItsKeys)
{
    const std::vector<TTopic>& topics = town->Base->Topics;
    // More than ten rubrics; the unfiltered list must show all of them in the base's order, each
    // row carrying its rubric Id under Qt::UserRole.
    ASSERT_GT(topics.size(), 10u);
    EXPECT_EQ(lines(), names(topics));
    for (int i = 0; i < list().count(); ++i)
        EXPECT_EQ(list().item(i)->data(Qt::UserRole).toInt(), topics[std::size_t(i)].Id);

    // Typed in capitals, the box takes lower case; the list keeps the
    // rubrics that hold the text, in their order.
    typeKeys(QStringLiteral("КЛИН"));
    EXPECT_EQ(box().text(), QStringLiteral("клин"));
    // Expected lines are built the way the box matches: the lower-cased name must contain the
    // lower-cased text, and the base's order is kept.
    QStringList holding;
    for (const TTopic& t : topics)
        if (LowerCaseText(t.Name).contains(QStringLiteral("клин")))
            holding << t.Name;
    // The sample city must have a rubric holding "клин"; otherwise the list would show the message
    // line instead.
    ASSERT_FALSE(holding.isEmpty());
    EXPECT_EQ(lines(), holding);
    EXPECT_EQ(town->Find->TopicFilter, QStringLiteral("клин"));

    // Down goes to the list, on its first line.
    key(Qt::Key_Down);
    EXPECT_EQ(list().currentRow(), 0);

    // Nothing holds the text: one message line, which lists nothing.
    box().setFocus();
    // The new keys are appended, so the box holds клинщщ and the message quotes that whole text.
    typeKeys(QStringLiteral("щщ"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("\"клинщщ\" нигде не встречается..")});
    const QString caption = town->Base->ResultCaption;
    // Caption and history depth before the click; both must be unchanged afterwards, showing that
    // no search was made.
    const int top = town->History->Top;
    clickLine(0);
    EXPECT_EQ(town->Base->ResultCaption, caption);
    EXPECT_EQ(town->History->Top, top);

    // Escape empties the box: every rubric again.
    key(Qt::Key_Escape);
    EXPECT_TRUE(box().value().isEmpty());
    EXPECT_EQ(lines(), names(topics));
    EXPECT_TRUE(town->Find->TopicFilter.isEmpty());
}

TEST_F(RubricsTab, ATypedYoMatchesOnlyASmallYoOfAName)
{
    // Names are matched as they are lower-cased for the lists, which keeps a
    // capital Ё; the box turns a typed Ё into ё.
    town->Base->Topics = {{1, QStringLiteral("Ёлочные игрушки")}, {2, QStringLiteral("Товары для ёлки")}};
    // FilterTopicList lowers Ё to ё, while LowerCaseText keeps the capital in Ёлочные, so only the
    // name with a small ё matches.
    window->Rubrics->FilterTopicList(QStringLiteral("Ё"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Товары для ёлки")});
    // The message quotes the text as lowered, ёж.
    window->Rubrics->FilterTopicList(QStringLiteral("ЁЖ"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("\"ёж\" нигде не встречается..")});
}

TEST_F(RubricsTab, AChosenRubricListsItsOrganisationsWithAPinOnEveryBuildingOfTheirAddresses)
{
    // The rubric with the most organisations.
    const auto rows = read(QStringLiteral("info.db"),
                           QStringLiteral("SELECT Id_Topic, COUNT(*) FROM Jumps GROUP BY Id_Topic ORDER BY 2 DESC, 1"));
    ASSERT_FALSE(rows.empty());
    // The query orders rubrics by link count, most first, breaking ties by the lower Id; row 0 is
    // that rubric.
    const int topicId = rows[0][0].toInt();
    const auto topic = std::find_if(town->Base->Topics.begin(), town->Base->Topics.end(),
                                    [&](const TTopic& t) { return t.Id == topicId; });
    ASSERT_NE(topic, town->Base->Topics.end());
    // The list row equals the rubric's index in Topics, because the list shows rubrics in that
    // order.
    const int row = int(topic - town->Base->Topics.begin());
    // History depth before the choice: the first click must add one step, the repeated click none.
    const int top = town->History->Top;

    clickLine(row);
    const std::set<int> expected = ids(QStringLiteral("info.db"),
                                       QStringLiteral("SELECT Id_Main FROM Jumps WHERE Id_Topic = %1").arg(topicId));
    EXPECT_EQ(resultIds(), expected);
    // Sizes must match as well as sets, so each organisation of the rubric is listed exactly once.
    EXPECT_EQ(town->Base->Results.size(), expected.size());
    // Results are ordered by title as platform::compareText orders them.
    EXPECT_TRUE(std::is_sorted(town->Base->Results.begin(), town->Base->Results.end(),
                               [](const TResultPtr& a, const TResultPtr& b) {
                                   return platform::compareText(a->Main->Title, b->Main->Title) < 0;
                               }));
    const QString caption = QStringLiteral("Рубрика: ") + topic->Name;
    EXPECT_EQ(town->Base->ResultCaption, caption);
    ASSERT_FALSE(shownLines().isEmpty());
    EXPECT_EQ(shownLines().front(), caption);
    // Choosing the rubric pushes one history entry, and the current entry holds the new caption.
    EXPECT_EQ(town->History->Top, top + 1);
    EXPECT_EQ(town->History->Items[std::size_t(town->History->Cur)].ResultCaption, caption);

    // A pin on every building an address of the rubric's organisations stands
    // on, at its centre, naming the organisations there.
    std::map<int, std::set<int>> standing;
    // standing maps each building's map object (Adr.id_Map) to the organisations with an address
    // on it; several addresses on one building make one entry, e.g. organisations 7 and 9 both on
    // building 120 give standing[120] = {7, 9}.
    for (const auto& adr : read(QStringLiteral("info.db"),
                                QStringLiteral("SELECT Adr.id_Map, Adr.Id_Main FROM Adr INNER JOIN Jumps ON Jumps.Id_Main = "
                                               "Adr.Id_Main WHERE Jumps.Id_Topic = %1")
                                    .arg(topicId)))
        standing[adr[0].toInt()].insert(adr[1].toInt());
    const TBase& base = *town->Base;
    const TGeovant& map = *town->Map;
    // One pin per distinct building, and one note per pin.
    ASSERT_EQ(base.PinCount, int(standing.size()));
    ASSERT_EQ(base.PinNotes.size(), standing.size());
    for (std::size_t i = 0; i < base.PinTargets.size(); ++i) {
        // PinTargets[i] and PinNotes[i] are read at the same index: the target is the building's
        // index in the map's objects, and the note is another object there.
        const int target = base.PinTargets[i].Value;
        SCOPED_TRACE(target);
        ASSERT_TRUE(standing.count(target));
        const TZYBMapObjectMem& building = map.Objects()[std::size_t(target)];
        const TZYBMapObjectMem& note = map.Objects()[std::size_t(base.PinNotes[i].Value)];
        ASSERT_TRUE(note.Note);
        EXPECT_EQ(note.TypeCode, 50);
        // The note stands at the building's centre.
        EXPECT_FLOAT_EQ(note.Note->X, building.CenterX);
        EXPECT_FLOAT_EQ(note.Note->Y, building.CenterY);
        std::set<int> named;
        // The note text lists organisation Ids separated by ';'; SkipEmptyParts lets a trailing or
        // doubled separator pass, so 7;9; reads as {7, 9}.
        for (const QString& id : note.Note->Text.split(u';', Qt::SkipEmptyParts))
            named.insert(id.toInt());
        EXPECT_EQ(named, standing[target]);
    }

    // The rubric shown is not asked for again.
    clickLine(row);
    EXPECT_EQ(town->History->Top, top + 1);
}

TEST_F(RubricsTab, TheRubricAndUserRubricLinksOfACardListTheirRubric)
{
    // An organisation of two rubrics: its card links to the second.
    const auto rows = read(QStringLiteral("info.db"),
                           QStringLiteral("SELECT a.Id_Main, a.Id_Topic, b.Id_Topic FROM Jumps a INNER JOIN Jumps b ON "
                                          "a.Id_Main = b.Id_Main AND a.Id_Topic < b.Id_Topic ORDER BY 1 LIMIT 1"));
    ASSERT_FALSE(rows.empty());
    // The self-join keeps only pairs with a.Id_Topic < b.Id_Topic, so first < second; ORDER BY 1
    // LIMIT 1 takes a pair of the lowest-Id organisation that has two rubrics.
    const int main = rows[0][0].toInt(), first = rows[0][1].toInt(), second = rows[0][2].toInt();
    const auto name = [&](int id) {
        for (const TTopic& t : town->Base->Topics)
            if (t.Id == id)
                return t.Name;
        return QString();
    };
    // The card is first listed under the first rubric, so clicking its link to the second must
    // switch the results.
    window->Rubrics->ShowTopic(QString::number(first));
    ASSERT_EQ(town->Base->ResultCaption, QStringLiteral("Рубрика: ") + name(first));
    const auto card = std::find_if(town->Base->Results.begin(), town->Base->Results.end(),
                                   [&](const TResultPtr& m) { return m->Main->Id == main; });
    ASSERT_NE(card, town->Base->Results.end());
    (*card)->Expanded = true;
    dm.LoadMainDetails(*town, *(*card)->Main);
    window->ShowResults(1);
    platform::RichView& view = *window->Cards->rvFull;
    const int serial = view.findItem(name(second));
    ASSERT_GE(serial, 0);
    QScrollBar* bar = view.verticalScrollBar();
    // Moves the scroll bar by the link's distance from the top, less 20 pixels, bringing the link
    // near the top of the view; its rect is read again after scrolling, and the click goes to its
    // centre.
    bar->setValue(bar->value() + view.itemRect(serial).top() - 20);
    const QRect r = view.itemRect(serial);
    ASSERT_TRUE(view.viewport()->rect().contains(r.center()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(town->Base->ResultCaption, QStringLiteral("Рубрика: ") + name(second));
    EXPECT_EQ(resultIds(), ids(QStringLiteral("info.db"),
                               QStringLiteral("SELECT Id_Main FROM Jumps WHERE Id_Topic = %1").arg(second)));

    // A user-rubric link: the rubric's organisations under its name and the
    // number of its links.
    const auto users = read(QStringLiteral("user.db"),
                            QStringLiteral("SELECT usertopics.id, usertopics.name, COUNT(*) FROM usertopics INNER JOIN "
                                           "uJumps ON uJumps.id_utopic = usertopics.id GROUP BY usertopics.id ORDER BY 3 "
                                           "DESC LIMIT 1"));
    // The user rubric with the most links; users[0] holds its id, name and link count.
    ASSERT_FALSE(users.empty());
    const int userTopic = users[0][0].toInt();
    // The hit is built by hand and emitted on the view's jump signal in place of a click; tag
    // carries the user rubric's id and text its name.
    platform::RichHit hit;
    hit.serial = 0;
    hit.jump = true;
    hit.textStyle = RVText::UTopics;
    hit.tag = userTopic;
    hit.text = users[0][1];
    emit window->Cards->rvFull->jump(hit);
    // The caption adds the link count in parentheses; a rubric with 3 links gives "Рубрика: name
    // (3)".
    EXPECT_EQ(town->Base->ResultCaption,
              QStringLiteral("Рубрика: %1 (%2)").arg(hit.text).arg(users[0][2].toInt()));
    const std::set<int> linked = ids(QStringLiteral("user.db"),
                                     QStringLiteral("SELECT id_main FROM uJumps WHERE id_utopic = %1").arg(userTopic));
    EXPECT_EQ(resultIds(), linked);
    ASSERT_FALSE(shownLines().isEmpty());
    EXPECT_EQ(shownLines().front(), town->Base->ResultCaption);
}

} // namespace

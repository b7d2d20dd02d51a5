// The search panel of the main window on a generated sample folder: "Найти"
// lists what the city's search found, Escape clears, and each city keeps what
// was typed into the shared boxes.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "platform/RichView.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/ui/CardModelUtil.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class SearchPanel : public SampleWindowTest {
protected:
    TTown& open(int i)
    {
        const QString name = region->cities[std::size_t(i)].name;
        TTown& town = openCity(name);
        // A city opens with the tool panel closed: the user opens its search tab.
        if (window->Tools->sToolPanel->isHidden())
            window->Tools->ToolButtonClick();
        return town;
    }
    static void type(TPlaceholderEdit* box, const QString& text)
    {
        box->enterRule();
        box->setText(text);
    }
    // Typing on a Russian layout: the key codes say little, the texts count.
    static void typeKeys(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
    // The caption and the card titles or message lines, as shown.
    QStringList shownLines() const { return cardmodel::shownLines(*window->Cards->rvFull); }
};

TEST_F(SearchPanel, FindListsTheFoundOrganisationsUnderTheCaption)
{
    TTown& t = open(1);
    type(window->Search->sEMegaFind, QStringLiteral("аптека"));
    EXPECT_EQ(t.Find->Mega, QStringLiteral("аптека"));
    window->Search->sBFind->click();

    ASSERT_FALSE(t.Base->Results.empty());
    QStringList expected{QStringLiteral("Вы искали: ключевое слово аптека")};
    for (const TMainPtr& m : t.Base->Results)
        if (m->InArea)
            expected << m->Title;
    EXPECT_EQ(shownLines(), expected);
    EXPECT_TRUE(window->Search->sBFind->isVisibleTo(window.get()));
    // The boxes left empty show their placeholders again; none was searched for.
    EXPECT_EQ(window->Search->sETitle->Tag(), 0);
    EXPECT_TRUE(t.Find->Title.isEmpty());

    type(window->Search->sEMegaFind, QStringLiteral("щщщъъъ"));
    window->Search->sBFind->click();
    EXPECT_EQ(shownLines(), (QStringList{QStringLiteral("Вы искали: ключевое слово щщщъъъ"),
                                         QStringLiteral("0 карточек удовлетворяет критериям поиска"), QString(),
                                         QStringLiteral("Уточните параметры поиска."), QString()}));

    // Only blanks and quotes: nothing runs and the list stays.
    type(window->Search->sEMegaFind, QStringLiteral(" \" "));
    window->Search->sBFind->click();
    EXPECT_EQ(shownLines().value(0), QStringLiteral("Вы искали: ключевое слово щщщъъъ"));
}

TEST_F(SearchPanel, EnterFindsAndEscapeClearsOnTheSearchTab)
{
    TTown& t = open(1);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Search->sEMegaFind->setFocus();
    type(window->Search->sEMegaFind, QStringLiteral("аптека"));
    type(window->Search->sEStreet, QStringLiteral("улица"));
    QTest::keyClick(window->Search->sEMegaFind, Qt::Key_Return);
    EXPECT_EQ(shownLines().value(0).left(11), QStringLiteral("Вы искали: "));

    QTest::keyClick(window->Search->sEMegaFind, Qt::Key_Escape);
    for (TPlaceholderEdit* box : window->Search->SearchBoxes())
        EXPECT_TRUE(box->value().isEmpty()) << box->objectName().toStdString();
    for (const TSearchBox b : AllSearchBoxes)
        EXPECT_TRUE(t.Find->Text(b).isEmpty());
}

TEST_F(SearchPanel, EachCityKeepsItsTextsAcrossTabSwitches)
{
    TTown& a = open(0);
    type(window->Search->sETitle, QStringLiteral("Радуга"));
    type(window->Search->sEPhone, QStringLiteral("12-34"));
    TTown& b = open(1);
    ASSERT_EQ(dm.World.Current, b.Id);
    type(window->Search->sETitle, QStringLiteral("Школа"));
    window->Search->sEPhone->showHint(); // a clear button empties the city's text too
    EXPECT_TRUE(b.Find->Phone.isEmpty());

    window->Towns->spcTowns->setCurrentWidget(a.TabSheet);
    ASSERT_EQ(dm.World.Current, a.Id);
    EXPECT_EQ(window->Search->sETitle->value(), QStringLiteral("Радуга"));
    EXPECT_EQ(window->Search->sEPhone->value(), QStringLiteral("12-34"));

    window->Towns->spcTowns->setCurrentWidget(b.TabSheet);
    EXPECT_EQ(window->Search->sETitle->value(), QStringLiteral("Школа"));
    EXPECT_EQ(window->Search->sEPhone->Tag(), 0);
    EXPECT_EQ(window->Search->sEPhone->text(), window->Search->sEPhone->hint());
}

TEST_F(SearchPanel, EachCityShowsItsOwnResultsAgainAfterATabSwitch)
{
    TTown& a = open(1);
    type(window->Search->sEMegaFind, QStringLiteral("аптека"));
    window->Search->sBFind->click();
    const QStringList shownInA = shownLines();
    ASSERT_EQ(shownInA.value(0), QStringLiteral("Вы искали: ключевое слово аптека"));

    TTown& b = open(2);
    ASSERT_EQ(dm.World.Current, b.Id);
    // A city that has searched nothing yet shows no cards of the other one.
    EXPECT_FALSE(shownLines().contains(shownInA.value(1)));

    window->Towns->spcTowns->setCurrentWidget(a.TabSheet);
    ASSERT_EQ(dm.World.Current, a.Id);
    EXPECT_EQ(shownLines(), shownInA);
}

TEST_F(SearchPanel, RubricListFollowsTypingAndEnterSearchesTheChosenRubric)
{
    open(1);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->Search->sETopic->setFocus();
    window->Search->sETopic->enterRule();
    typeKeys(window->Search->sETopic, QStringLiteral("каф"));
    QListWidget* list = window->Search->sLTopicBox;
    ASSERT_TRUE(list->isVisible());
    ASSERT_GT(list->count(), 0);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(LowerCaseText(list->item(i)->text()).contains(QStringLiteral("каф"))) << i;
    const QString first = list->item(0)->text();

    // Enter chooses the first line and searches with it; the list goes.
    QTest::keyClick(window->Search->sETopic, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(window->Search->sETopic->value(), first);
    EXPECT_EQ(shownLines().value(0), QStringLiteral("Вы искали:  в рубрике ") + first);

    typeKeys(window->Search->sETopic, QStringLiteral("щщщ"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().endsWith(QStringLiteral("\" нигде не встречается..")));
    window->Search->sETitle->setFocus();
    EXPECT_FALSE(list->isVisible());
}

} // namespace

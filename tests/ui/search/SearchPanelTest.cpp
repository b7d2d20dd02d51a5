// The search panel of the main window on a generated sample folder: "Найти"
// lists what the city's search found, Escape clears, and each city keeps what
// was typed into the shared boxes.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "directory/rubrics/RubricLists.h"
#include "platform/RichRender.h"
#include "platform/RichView.h"
#include "tests/support/sample/SampleFolder.h"
#include "tests/ui/CardModelUtil.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/directorypanel/DirectoryPanel.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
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
    // The second city open in the shown window, `text` typed key by key into
    // its street box; false when the window never became active.
    bool typeStreet(const QString& text)
    {
        open(1);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        TPlaceholderEdit* box = window->Search->sEStreet;
        box->setFocus();
        box->enterRule();
        typeKeys(box, text);
        return true;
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
    for (const TResultPtr& m : t.Base->Results)
        if (m->InArea)
            expected << m->Main->Title;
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

    // Only blanks and quotes: nothing is searched; the last list shows again
    // under what was typed, and an empty "Найти" then does nothing.
    type(window->Search->sEMegaFind, QStringLiteral(" \" "));
    window->Search->sBFind->click();
    EXPECT_EQ(shownLines(), (QStringList{QStringLiteral("Вы искали: ключевое слово  \" "),
                                         QStringLiteral("0 карточек удовлетворяет критериям поиска"), QString(),
                                         QStringLiteral("Уточните параметры поиска."), QString()}));
    window->Search->sEMegaFind->setText(QString());
    window->Search->sBFind->click();
    EXPECT_EQ(shownLines().value(0), QStringLiteral("Вы искали: ключевое слово  \" "));
}

// A caption that wraps keeps the telephone's label with its number.
TEST_F(SearchPanel, TheCaptionKeepsTheTelephoneLabelWithItsNumber)
{
    open(1);
    type(window->Search->sEMegaFind, QStringLiteral("аптека"));
    type(window->Search->sEPhone, QStringLiteral("12-84-03"));
    window->Search->sBFind->click();
    const platform::RichDocument& model = window->Cards->rvFull->shownModel();
    ASSERT_FALSE(model.body.items.empty());
    ASSERT_TRUE(cardmodel::shownLines(model.body).value(0).endsWith(QStringLiteral("12-84-03")));
    // Wide enough for the caption up to the label, not for its number.
    const platform::RichParaStyle& para = model.styles()->paraStyle(RVPara::Title);
    const QFontMetricsF metrics(platform::richCharFormat(model.styles()->textStyle(RVText::LastCaption)).font());
    const double width = para.leftIndent + para.rightIndent +
                         metrics.horizontalAdvance(QStringLiteral("Вы искали: ключевое слово аптека,  т.")) + 4;
    const platform::RichRendering r = platform::renderRichDocument(model, width);
    r.document->setTextWidth(width);
    r.document->documentLayout()->documentSize();
    const QString text = r.document->toPlainText();
    const auto lineOf = [&](const QString& part) {
        const int pos = int(text.indexOf(part));
        const QTextBlock block = r.document->findBlock(pos);
        return block.blockNumber() * 1000 + block.layout()->lineForTextPosition(pos - block.position()).lineNumber();
    };
    EXPECT_NE(lineOf(QStringLiteral("Вы искали")), lineOf(QStringLiteral("12-84-03"))) << "the caption wraps";
    EXPECT_EQ(lineOf(QStringLiteral("т.")), lineOf(QStringLiteral("12-84-03")));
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

TEST_F(SearchPanel, EscapeClearsAfterARubricWasPickedWithTheMouse)
{
    open(1);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TPlaceholderEdit* box = window->Search->sETopic;
    box->setFocus();
    box->enterRule();
    typeKeys(box, QStringLiteral("каф"));
    QListWidget* list = window->Search->sLTopicBox;
    ASSERT_TRUE(list->isVisible());
    ASSERT_GT(list->count(), 0);
    const QString rubric = list->item(0)->text();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(shownLines().value(0), QStringLiteral("Вы искали:  в рубрике ") + rubric);

    // The keys go where the window's Escape ("Очистить") is heard.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused, box);
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_TRUE(box->value().isEmpty());
}

TEST_F(SearchPanel, UpOnTheSecondLineOfAListStaysInTheList)
{
    ASSERT_TRUE(typeStreet(QStringLiteral("ул")));
    TPlaceholderEdit* box = window->Search->sEStreet;
    QListWidget* list = window->Search->sLStreetBox;
    ASSERT_TRUE(list->isVisible());
    ASSERT_GE(list->count(), 3);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 2);

    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_F(SearchPanel, KeysWaitingWhenASearchEndsAreDropped)
{
    open(1);
    window->show();
    TPlaceholderEdit* title = window->Search->sETitle;
    const QString before = title->text();
    type(window->Search->sEMegaFind, QStringLiteral("аптека"));
    // Typed while the search ran: waiting in the queue.
    QApplication::postEvent(title, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    window->Search->sBFind->click();
    QApplication::processEvents();
    EXPECT_EQ(title->text(), before);

    // Keys the window system hands out before the program next waits go too;
    // once it has waited, keys arrive again.
    window->Search->sBFind->click();
    QKeyEvent late(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    late.setTimestamp(1000);
    QApplication::sendEvent(title, &late);
    EXPECT_EQ(title->text(), before);
    QEventLoop idle;
    QTimer::singleShot(20, &idle, &QEventLoop::quit);
    idle.exec();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    typed.setTimestamp(2000);
    QApplication::sendEvent(title, &typed);
    EXPECT_NE(title->text(), before);
}

// A list shown by something else while a long one is built (a timer's, as
// the window answers between the parts of the build) does not mix with it:
// the cards, their number and the map's pins are those of the newer list, as
// when it is shown alone.
TEST_F(SearchPanel, AListShownWhileAnotherIsBuiltIsShownWhole)
{
    TTown& t = open(1);
    TBase& base = *t.Base;
    ASSERT_FALSE(base.Topics.empty());
    const int rubric = base.Topics.front().Id;
    TDirectoryPanel& panel = *window->Directory;
    const auto shown = [&] {
        QStringList state = shownLines();
        state << panel.spcNavigate->tabText(panel.spcNavigate->indexOf(panel.stsSprav));
        for (const TMapObjectIndex& pin : base.PinTargets)
            state << QString::number(pin.Value);
        return state;
    };
    const auto showRubric = [&] { window->Cards->ShowSearchRun(ShowTopic(dm, t, rubric), 3); };
    showRubric();
    const QStringList rubricAlone = shown();
    type(window->Search->sEMegaFind, QStringLiteral("а"));
    window->Search->sBFind->click();
    ASSERT_NE(shown(), rubricAlone);

    const auto started = dm.Events.ProgressStart;
    dm.Events.ProgressStart = [&](int maximum) {
        started(maximum);
        dm.Events.ProgressStart = started;
        QTimer::singleShot(0, showRubric);
    };
    window->Search->sBFind->click();
    EXPECT_EQ(shown(), rubricAlone);
    EXPECT_TRUE(window->Search->sBFind->isVisibleTo(window.get()));
}

TEST_F(SearchPanel, AStreetThatMatchesNothingShowsItsWholeMessage)
{
    ASSERT_TRUE(typeStreet(QStringLiteral("щщщщщ")));
    TPlaceholderEdit* box = window->Search->sEStreet;
    QListWidget* list = window->Search->sLStreetBox;
    QApplication::processEvents();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 1);
    ASSERT_TRUE(list->item(0)->text().endsWith(QStringLiteral("нигде не встречается..")));
    // The line in full, no scroll bar over it.
    const QRect line = list->visualItemRect(list->item(0));
    EXPECT_TRUE(list->viewport()->rect().contains(line));
    EXPECT_GE(line.width(), list->fontMetrics().horizontalAdvance(list->item(0)->text()));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_GE(list->width(), box->width());
}

TEST_F(SearchPanel, TheResultsTabShowsTheirNumber)
{
    TTown& t = open(1);
    window->show();
    type(window->Search->sEMegaFind, QStringLiteral("а"));
    window->Search->sBFind->click();
    ASSERT_GE(t.Base->Results.size(), 10u);
    QTabWidget* pages = window->Directory->spcNavigate;
    QTabBar* bar = pages->tabBar();
    QApplication::processEvents();
    int used = 0;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QString caption = bar->tabText(i);
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(caption) + 8) << caption.toStdString();
        used += bar->tabRect(i).width();
    }
    EXPECT_EQ(bar->tabText(pages->indexOf(window->Directory->stsSprav)),
              QStringLiteral("Организации (%1)").arg(t.Base->Results.size()));
    EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
    EXPECT_LE(used, pages->width());
}

// With a cache folder the city opens with its keyword index building: "Найти"
// lists the same cards while it builds and once it is ready, and the index
// goes with the city's tab.
TEST_F(SearchPanel, KeywordSearchListsTheSameCardsWhileTheIndexBuildsAndAfter)
{
    QTemporaryDir cache;
    dm.World.CacheFolder = cache.path();
    TTown& t = open(1);
    ASSERT_TRUE(t.Keywords);
    type(window->Search->sEMegaFind, QStringLiteral("аптека"));
    window->Search->sBFind->click();
    const QStringList first = shownLines();
    ASSERT_GT(first.size(), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.Keywords->Building(); }, 60000));
    ASSERT_TRUE(t.Keywords->Ready());
    EXPECT_EQ(QDir(dm.World.KeywordIndexFolder()).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 1);
    type(window->Search->sEMegaFind, QStringLiteral("АПТЕКА"));
    window->Search->sBFind->click();
    QStringList again = shownLines();
    again[0] = first[0];
    EXPECT_EQ(again, first);

    dm.World.CloseTownTab(dm.World.Window->PageIndex(t.TabSheet));
    EXPECT_FALSE(t.Keywords);
}

} // namespace

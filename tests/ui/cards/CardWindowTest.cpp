// The result cards in the main window on a generated sample city: a click on a
// card's head opens it with its details and keeps the scroll position, every
// link of a card does what it stands for (the address handed to the desktop,
// the objects given to the map, the rubric shown, the hours table), and open
// cards stay open across history steps.
#include "directory/DataModule.h"
#include "map/control/Geovant.h"
#include "platform/RichView.h"
#include "platform/Shell.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/OpenUrlRecorder.h"
#include "tests/ui/CardModelUtil.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/towns/TownTabs.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <sqlite3.h>

namespace {

class CardWindow : public SampleWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so window, region and dm exist before the card panel is set
        // up below.
        SampleWindowTest::SetUp();
        // Far enough on for every sample city's data to count as outdated.
        window->Cards->Clock = [] { return QDateTime(QDate(2031, 3, 12), QTime(10, 0)); };
        // Five equal entries, so whichever entry the cards take for a redirect, the host the tests
        // check is the same.
        window->Cards->DataServers = QStringList(5, QStringLiteral("stat.example.ru"));
        // The handler returns true, so the window treats every URL as opened, and it records each
        // one in opened. The handler in force before is kept so TearDown can put it back.
        previous = platform::setOpenUrlHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // The tests work in the second city of the sample region. LoadTown must succeed before
        // FindTown can give its index, and an ASSERT failing here ends SetUp before the window is
        // shown.
        const QString name = region->cities[1].name;
        ASSERT_TRUE(dm.World.LoadTown(name, false));
        town = dm.World.Town(dm.World.FindTown(name));
        passSplash(*town);
        window->show();
        // Waiting until the window is exposed lets the mouse clicks of the tests reach a viewport
        // that is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // Restores the handler taken in SetUp before the base tear-down, so later tests open URLs
        // with the handler they had before.
        platform::setOpenUrlHandler(std::move(previous));
        SampleWindowTest::TearDown();
    }

    // Clicks the first shown item with that text; false when it is not in view.
    bool click(const QString& text)
    {
        // findItem gives the serial of the first item with that text. Its rectangle must be
        // non-empty and have its centre inside the viewport, or the click would land on something
        // else.
        const int serial = window->Cards->rvFull->findItem(text);
        const QRect r = window->Cards->rvFull->itemRect(serial);
        if (r.isEmpty() || !window->Cards->rvFull->viewport()->rect().contains(r.center()))
            return false;
        QTest::mouseClick(window->Cards->rvFull->viewport(), Qt::LeftButton, {}, r.center());
        return true;
    }
    // The map object used by the fixture address is the fourth one, or the last when the map has
    // fewer than four; a map of 2 objects gives index 1.
    int objectIndex() const { return std::min(3, town->Map->GetObjectCount() - 1); }

    // One open organisation with everything a card links to.
    TResultPtr showFixture()
    {
        auto m = std::make_shared<TMain>();
        m->Id = 13;
        m->Title = QStringLiteral("Оптика «Лотос»");
        m->DetailsLoaded = true;
        m->FileName = QStringLiteral("lotos.chm");
        // The query holds an ampersand, so the redirect check shows whether the whole address
        // travels as one value.
        m->WWW = QStringLiteral("shop.ru/?a=1&b=2");
        m->Mail = QStringLiteral("info@lotos.ru");
        m->TopicNames = {QStringLiteral("Оптика")};
        m->Discont = TDiscont{5, 13, QStringLiteral("10%"), QStringLiteral("На всё")};
        TAdr a;
        a.Id = 101;
        a.Street = QStringLiteral("ул. Ленина");
        a.Number = QStringLiteral("5");
        // Only the first address gets a map object; the second is the address without one, which
        // later must not blink anything.
        a.IdMap = TMapObjectIndex(objectIndex());
        auto hours = std::make_shared<TWorkTime>();
        // Every day is open from 9 to 18, written as fractions of a day (9/24 = 0.375, 18/24 =
        // 0.75); this gives address 101 its hours summary and hours link.
        for (TWorkDay& d : hours->Days)
            d = {true, 9.0 / 24, 18.0 / 24, false, 0, 0};
        a.WorkTime = hours;
        TAdr b;
        b.Id = 102;
        b.Street = QStringLiteral("пр. Мира");
        m->Addresses = {a, b};
        auto other = std::make_shared<TMain>();
        other->Id = 14;
        other->Title = QStringLiteral("Окна «Север»");
        other->DetailsLoaded = true;
        town->Base->Results = {MakeResult(m), MakeResult(other)};
        // Both cards are made expandable so a click on either head toggles it; only the first
        // starts open.
        for (const TResultPtr& card : town->Base->Results)
            card->Expandable = true;
        town->Base->Results[0]->Expanded = true;
        town->Base->ResultCaption = QStringLiteral("Поиск: оптика");
        // Mode 1 draws the result list with its cards; the fixture card is returned to check its
        // flags after clicks.
        window->ShowResults(1);
        return town->Base->Results[0];
    }

    TTown* town = nullptr;
    // Every URL the desktop handler received, in the order of the clicks.
    QList<QUrl> opened;
    // The URL handler in force before SetUp, put back in TearDown.
    platform::OpenUrlHandler previous;
};

TEST_F(CardWindow, AHeadClickOpensTheCardWithItsDetailsAndKeepsTheScroll)
{
    window->Search->sEMegaFind->enterRule();
    // A one-letter search matches many sample organisations, enough to make the card list scroll.
    window->Search->sEMegaFind->setText(QStringLiteral("а"));
    window->Search->sBFind->click();
    const TResults results = town->Base->Results;
    ASSERT_GT(results.size(), 20u);
    EXPECT_EQ(window->Directory->spcNavigate->tabText(0), QStringLiteral("Организации (%1)").arg(results.size()));
    EXPECT_EQ(window->Directory->spcNavigate->currentWidget(), window->Directory->stsSprav);

    QScrollBar* bar = window->Cards->rvFull->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    // A mid-list position, so a redraw that reset the scroll after the click would show in the
    // comparison below.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    // The first card whose title is in view.
    TResultPtr target;
    // InArea is required: a record outside the area has no row in the list, so its title cannot be
    // clicked.
    for (const TResultPtr& m : results) {
        const QRect r = window->Cards->rvFull->itemRect(window->Cards->rvFull->findItem(m->Main->Title));
        if (m->InArea && !r.isEmpty() && window->Cards->rvFull->viewport()->rect().contains(r.center())) {
            target = m;
            break;
        }
    }
    ASSERT_TRUE(target);
    ASSERT_FALSE(target->Expanded);
    ASSERT_TRUE(click(target->Main->Title));
    EXPECT_TRUE(target->Expanded);
    EXPECT_TRUE(target->Main->DetailsLoaded);
    EXPECT_EQ(bar->value(), scrolled);
    // The inner table exists only while a card is open. Its last row is the details cell, and that
    // cell holds the contacts table with the addresses.
    const platform::RichTable* inner =
        cardmodel::findTable(window->Cards->rvFull->shownModel().body, CardTable::Inner);
    ASSERT_TRUE(inner);
    // Every sample organisation has an address: the details cell lists it.
    ASSERT_FALSE(target->Main->Addresses.empty());
    EXPECT_TRUE(cardmodel::findTable(inner->cell(inner->rows() - 1, 0).content, CardTable::Contacts));

    // Clicking the head again closes it.
    ASSERT_TRUE(click(target->Main->Title));
    EXPECT_FALSE(target->Expanded);
    EXPECT_FALSE(cardmodel::findTable(window->Cards->rvFull->shownModel().body, CardTable::Inner));

    // Expand all and collapse all.
    window->Cards->SpeedButton1->click();
    for (const TResultPtr& m : results)
        EXPECT_EQ(m->Expanded, m->InArea);
    window->Cards->SpeedButton2->click();
    for (const TResultPtr& m : results)
        EXPECT_FALSE(m->Expanded);
}

// Once info.db showed damage, no card opens without its details: the user is
// told why, once for "open all", and the cards stay closed.
TEST_F(CardWindow, NoCardOpensFromAFileFoundDamaged)
{
    window->Search->sEMegaFind->enterRule();
    window->Search->sEMegaFind->setText(QStringLiteral("а"));
    window->Search->sBFind->click();
    const TResults results = town->Base->Results;
    ASSERT_GT(results.size(), 2u);
    // Records a corrupt-database error for info.db; after it, no card may open, because its
    // details cannot be read.
    dm.NoteInfoFailure(platform::DbError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed")));
    MessageRecorder messages;
    const QString told = QStringLiteral("Карточка не открыта: файл info.db повреждён. Переустановите программу.");
    // "Open all" gives a single message for the whole list, not one per card; the one click on a
    // head then gives the second.
    window->Cards->SpeedButton1->click();
    EXPECT_EQ(messages.texts(), std::vector<QString>{told});
    ASSERT_TRUE(click(results.front()->Main->Title));
    EXPECT_EQ(messages.texts(), (std::vector<QString>{told, told}));
    for (const TResultPtr& m : results)
        EXPECT_FALSE(m->Expanded);
}

TEST_F(CardWindow, EveryLinkOfAnOpenCard)
{
    QStringList topics;
    std::vector<int> discounts, articles;
    // The three card links become lambdas that only record the rubric name or the organisation id
    // they were called with.
    window->Cards->CardLinks.FindTopicByName = [&](const QString& name) { topics << name; };
    window->Cards->CardLinks.ShowDiscont = [&](TTown&, TMain& m) { discounts.push_back(m.Id); };
    window->Cards->CardLinks.ShowArticle = [&](TTown&, TMain& m) { articles.push_back(m.Id); };
    TResultPtr m = showFixture();

    // The web line goes through the redirect with the organisation's id.
    ASSERT_TRUE(click(QStringLiteral("shop.ru/?a=1&b=2")));
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery q(opened[0]);
    EXPECT_EQ(opened[0].host(), QStringLiteral("stat.example.ru"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("/click/"));
    EXPECT_EQ(q.queryItemValue("www", QUrl::FullyDecoded), QStringLiteral("http://shop.ru/?a=1&b=2"));
    EXPECT_EQ(q.queryItemValue("town"), town->Options->Town);
    EXPECT_EQ(q.queryItemValue("userid"), dm.World.UserId);
    EXPECT_EQ(q.queryItemValue("mainid"), QStringLiteral("13"));
    // The version joins year, month and "00": year 2024 and month 3 give "2024300".
    EXPECT_EQ(q.queryItemValue("ver"), QString::number(town->Year) + QString::number(town->Month) + "00");

    // The warning's link to the city's site reports organisation 0.
    ASSERT_TRUE(click(town->Options->WWW));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue("mainid"), QStringLiteral("0"));

    ASSERT_TRUE(click(QStringLiteral("info@lotos.ru")));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], QUrl(QStringLiteral("mailto:info@lotos.ru")));

    // The address blinks its building on the city's map.
    town->Map->StopBlink();
    ASSERT_TRUE(click(QStringLiteral("ул. Ленина, 5")));
    EXPECT_EQ(town->Map->BlinkList(), std::vector<int>{objectIndex()});
    // The address without a map object is no link.
    town->Map->StopBlink();
    // Clicking an address with no map object neither blinks anything nor toggles the card, which
    // stays open.
    ASSERT_TRUE(click(QStringLiteral("пр. Мира")));
    EXPECT_TRUE(town->Map->BlinkList().empty());
    EXPECT_TRUE(m->Expanded);

    ASSERT_TRUE(click(QStringLiteral("Показать статью")));
    EXPECT_EQ(articles, std::vector<int>{13});
    ASSERT_TRUE(click(QStringLiteral("% Купон на скидку %")));
    EXPECT_EQ(discounts, std::vector<int>{13});

    // The hours link turns into the week table, the scroll staying.
    const platform::RichItem* hoursLink = nullptr;
    for (const platform::RichItem* it : cardmodel::allItems(window->Cards->rvFull->shownModel().body))
        if (it->textStyle == RVText::HoursShow && it->tag == 101)
            hoursLink = it;
    ASSERT_TRUE(hoursLink);
    ASSERT_TRUE(click(hoursLink->text));
    // Shown on the first address switches it from the summary link to the week table; the link is
    // then gone.
    EXPECT_TRUE(m->Main->Addresses[0].Shown);
    EXPECT_TRUE(cardmodel::findTable(window->Cards->rvFull->shownModel().body, CardTable::WeekHours));
    for (const platform::RichItem* it : cardmodel::allItems(window->Cards->rvFull->shownModel().body))
        EXPECT_FALSE(it->textStyle == RVText::HoursShow && it->tag == 101);

    // A rubric shows that rubric under its caption.
    ASSERT_TRUE(click(QStringLiteral("Оптика")));
    EXPECT_EQ(topics, QStringList{QStringLiteral("Оптика")});
    EXPECT_EQ(town->Base->ResultCaption, QStringLiteral("Рубрика: Оптика"));
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(CardWindow, OpeningACardOpensItsArticleEveryTime)
{
    std::vector<int> articles;
    window->Cards->CardLinks.ShowArticle = [&](TTown&, TMain& m) { articles.push_back(m.Id); };
    TResultPtr m = showFixture();
    // showFixture starts the card open, so this first click closes it.
    ASSERT_TRUE(click(m->Main->Title)); // closes
    EXPECT_FALSE(m->Expanded);
    // The three clicks open, close and open again. Only openings call ShowArticle, so two openings
    // give 13 twice.
    ASSERT_TRUE(click(m->Main->Title));
    ASSERT_TRUE(click(m->Main->Title));
    ASSERT_TRUE(click(m->Main->Title));
    EXPECT_EQ(articles, (std::vector<int>{13, 13}));
    // A card without an article opens none.
    ASSERT_TRUE(click(QStringLiteral("Окна «Север»")));
    EXPECT_TRUE(town->Base->Results[1]->Expanded);
    EXPECT_EQ(articles.size(), 2u);
}

TEST_F(CardWindow, LinksWithoutTheirPartDoNothing)
{
    // With no rubric handler set, the rubric click must leave the caption as it was.
    window->Cards->CardLinks.FindTopicByName = nullptr;
    TResultPtr m = showFixture();
    const QString caption = town->Base->ResultCaption;
    ASSERT_TRUE(click(QStringLiteral("Оптика")));
    ASSERT_TRUE(click(QStringLiteral("% Купон на скидку %")));
    // Neither click changed the caption or sent a URL, and neither closed the card.
    EXPECT_EQ(town->Base->ResultCaption, caption);
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_TRUE(m->Expanded);
}

TEST_F(CardWindow, WithoutADataServerWebLinksOpenTheSiteItself)
{
    window->Cards->DataServers = QStringList(5, QString());
    TResultPtr m = showFixture();
    ASSERT_TRUE(click(QStringLiteral("shop.ru/?a=1&b=2")));
    ASSERT_TRUE(click(town->Options->WWW));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://shop.ru/?a=1&b=2")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("http://") + town->Options->WWW));
    EXPECT_TRUE(m->Expanded);

    // Only web pages: an address of another kind opens nothing.
    m->Main->WWW = QStringLiteral("file:///etc/passwd");
    // Redraws the list so the card shows the changed address.
    window->ShowResults(1);
    ASSERT_TRUE(click(m->Main->WWW));
    EXPECT_EQ(opened.size(), 2);
}

// With no browser, the box names the site the user clicked and copies it:
// the redirect that counts the click, with the user's id, stays out of sight.
TEST_F(CardWindow, ALinkTheDesktopDoesNotOpenNamesAndCopiesTheSiteItself)
{
    // A distinctive user id, so the message texts can be searched for it.
    dm.World.UserId = QStringLiteral("4F2A9C");
    showFixture();
    // The recorder refuses every URL, so each web click shows a message box in place of a browser.
    const OpenUrlRecorder refused(false);
    {
        // The recorder lives only in this block, so the last click below raises a real modal box.
        MessageRecorder messages;
        ASSERT_TRUE(click(QStringLiteral("shop.ru/?a=1&b=2")));
        ASSERT_TRUE(click(town->Options->WWW));
        ASSERT_EQ(refused.Opened.size(), 2);
        EXPECT_EQ(refused.Opened[0].path(), QStringLiteral("/click/"));
        ASSERT_EQ(messages.messages.size(), 2u);
        const QString sites[] = {QStringLiteral("http://shop.ru/?a=1&b=2"), QStringLiteral("http://") + town->Options->WWW};
        for (std::size_t i = 0; i < 2; ++i) {
            const QString& text = messages.messages[i].text;
            // The site stands on its own line, between newlines. Neither the redirect path nor the
            // user id appears anywhere in the text.
            EXPECT_TRUE(text.contains(u'\n' + sites[i] + u'\n')) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("click"))) << text.toStdString();
            EXPECT_FALSE(text.contains(dm.World.UserId)) << text.toStdString();
        }
    }
    QApplication::clipboard()->clear();
    // The modal box blocks the click below. This zero-delay timer runs inside the box's event
    // loop, finds the box and presses its copy button.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Копировать адрес"))
                b->click();
    });
    ASSERT_TRUE(click(QStringLiteral("shop.ru/?a=1&b=2")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://shop.ru/?a=1&b=2"));
}

TEST_F(CardWindow, ARightClickPreparesTheCardMenuForTheCardUnderIt)
{
    std::vector<int> prepared;
    window->Cards->CardLinks.PrepareCardMenu = [&](int id) { prepared.push_back(id); };
    showFixture();
    // A title, an address row, the page caption and the second title. Hits inside a card report
    // that card's id; the caption lies outside every card and reports -1.
    for (const QString& text : {QStringLiteral("Оптика «Лотос»"), QStringLiteral("пр. Мира"),
                                QStringLiteral("Поиск: оптика"), QStringLiteral("Окна «Север»")}) {
        const QRect r = window->Cards->rvFull->itemRect(window->Cards->rvFull->findItem(text));
        ASSERT_FALSE(r.isEmpty()) << text.toStdString();
        QTest::mouseClick(window->Cards->rvFull->viewport(), Qt::RightButton, {}, r.center());
        // Hides the menu that each right click shows before the next click.
        window->Cards->PopupMenu1->hide();
    }
    EXPECT_EQ(prepared, (std::vector<int>{13, 13, -1, 14}));

    // The menu's expand-all and collapse-all.
    window->Cards->N9->trigger();
    EXPECT_TRUE(town->Base->Results[1]->Expanded);
    window->Cards->N10->trigger();
    EXPECT_FALSE(town->Base->Results[0]->Expanded);
}

TEST_F(CardWindow, OpenCardsStayOpenAcrossHistorySteps)
{
    window->Search->sEMegaFind->enterRule();
    window->Search->sEMegaFind->setText(QStringLiteral("аптека"));
    window->Search->sBFind->click();
    // The first search's list is kept to compare after the history steps; its records are shared,
    // so their flags can be read later.
    const TResults first = town->Base->Results;
    ASSERT_GT(first.size(), 1u);
    ASSERT_TRUE(click(first[0]->Main->Title));
    ASSERT_TRUE(first[0]->Expanded);

    window->Search->sEMegaFind->setText(QStringLiteral("школа"));
    window->Search->sBFind->click();
    ASSERT_NE(town->Base->Results, first);

    // Back brings back the earlier list with its open card. The first shown line is that search's
    // caption.
    window->Cards->sBHistoryBack->click();
    EXPECT_EQ(town->Base->Results, first);
    EXPECT_TRUE(cardmodel::findTable(window->Cards->rvFull->shownModel().body, CardTable::Inner));
    EXPECT_EQ(cardmodel::shownLines(*window->Cards->rvFull).value(0), QStringLiteral("Вы искали: ключевое слово аптека"));
    window->Cards->sBHistoryNext->click();
    EXPECT_NE(town->Base->Results, first);
    // After Next and Back again the record is still open: Expanded lives on the shared result,
    // which the history keeps.
    window->Cards->sBHistoryBack->click();
    EXPECT_TRUE(first[0]->Expanded);
}

// Closing the tab of the city shown lets go of all its lists hold: the
// records, the rows they were read from, the list of the pin chosen last and
// the cards drawn.
TEST_F(CardWindow, ClosingTheCityLetsGoOfItsListsRowsAndCards)
{
    window->Search->sEMegaFind->enterRule();
    window->Search->sEMegaFind->setText(QStringLiteral("аптека"));
    window->Search->sBFind->click();
    ASSERT_FALSE(town->Base->PinNotes.empty());
    // Choosing a pin fills the pin's own list, which closing the city must also let go.
    ASSERT_TRUE(window->MapMarks->PinClick(town->Base->PinNotes.front().Value));
    ASSERT_FALSE(town->Base->Results.empty());
    // A weak pointer keeps the record from being held by the test, so expired() shows whether
    // anything else still holds it.
    const std::weak_ptr<TMain> record = town->Base->Results.front()->Main;
    ASSERT_TRUE(dm.QMain.isOpen());

    // Closes the city's tab by its page index, as its close button would.
    window->Towns->spcTownsCloseBtnClick(window->PageIndex(town->TabSheet));
    EXPECT_TRUE(record.expired());
    EXPECT_FALSE(dm.QMain.isOpen());
    EXPECT_FALSE(dm.ADOConnection1.isOpen());
    EXPECT_TRUE(window->Cards->rvFull->model().body.items.empty());
}

TEST_F(CardWindow, TheWarningFollowsTheClock)
{
    // Exactly midnight on the first day, two months after the data month, still counts as current,
    // so the warning is absent; one second later it shows.
    window->Cards->Clock = [this] { return QDateTime(QDate(town->Year, town->Month, 1).addMonths(2), QTime(0, 0)); };
    showFixture();
    EXPECT_FALSE(cardmodel::findText(window->Cards->rvFull->shownModel().body, QStringLiteral("Внимание! ")));
    window->Cards->Clock = [this] { return QDateTime(QDate(town->Year, town->Month, 1).addMonths(2), QTime(0, 0, 1)); };
    window->ShowResults(1);
    EXPECT_TRUE(cardmodel::findText(window->Cards->rvFull->shownModel().body, QStringLiteral("Внимание! ")));
}

} // namespace

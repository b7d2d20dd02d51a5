/*
 * Tests of the events guide window (TfAfisha) over the sample region's second city, and of the
 * guide's style sheet. The fixture points the program folder at the sample programs, records URLs
 * handed to the desktop instead of opening them, and pins the guide's clock to noon of the
 * sample's today and its locale to Russian. Helpers flatten the guide's rich document, table cells
 * included, so tests can read the texts of a style and click links by style and text through
 * rvAfishaJump. Tests that run the modal guide queue nested zero timers before triggering the menu
 * item, so that their checks run inside the guide's loop, and close it with sBitBtn1.
 */
#include "tests/ui/SampleWindowFixture.h"

#include "ui/directorypanel/DirectoryPanel.h"

#include "directory/events/AfishaCalendar.h"
#include "platform/Cp1251.h"
#include "platform/Db.h"
#include "platform/Paths.h"
#include "platform/RichView.h"
#include "platform/Shell.h"
#include "tests/support/HelpHomePage.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/sample/AfishaUnit.h"
#include "ui/events/AfishaDocument.h"
#include "ui/events/AfishaForm.h"
#include "ui/events/AfishaTypeTabs.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <set>

namespace {

using platform::RichContent;
using platform::RichItemKind;

// Every text item of a document, tables included, in order.
void collect(const RichContent& c, std::vector<const platform::RichItem*>& out)
{
    // Each item comes before the contents of its cells, so a table's texts follow the table item
    // in the result.
    for (const platform::RichItem& it : c.items) {
        out.push_back(&it);
        // A table item without a table object adds only itself.
        if (it.kind == RichItemKind::Table && it.table())
            for (int r = 0; r < it.table()->rows(); ++r)
                for (int col = 0; col < it.table()->columns(); ++col)
                    collect(it.table()->cell(r, col).content, out);
    }
}

class AfishaWindow : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        // Saved so TearDown can restore it; the guide reads the sample programs' folder meanwhile.
        previousFolder = platform::programFolder();
        platform::setProgramFolder(programs->path());
        // The handler reports success to the caller and only records the URL, so tests can check
        // what would have opened.
        previousOpen = platform::setOpenUrlHandler([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // The guide is taken after the city is open; tests use this one pointer throughout.
        city = &openCity(region->cities[1].name);
        guide = window->Events->fAfisha.get();
        // With this clock, today's period reads "5.3.2025" in the tests below.
        guide->Clock = [] { return QDateTime(sample::sampleToday(), QTime(12, 0)); };
        guide->Locale = QLocale(QLocale::Russian, QLocale::Russia);
    }
    void TearDown() override
    {
        // Restores in reverse order of SetUp, before the base fixture is torn down.
        platform::setOpenUrlHandler(std::move(previousOpen));
        platform::setProgramFolder(previousFolder);
        SampleWindowTest::TearDown();
    }

    // Read from the view's current model on each call, so the result reflects the last rebuild of
    // the document.
    std::vector<const platform::RichItem*> items() const
    {
        std::vector<const platform::RichItem*> out;
        collect(guide->rvAfisha->model().body, out);
        return out;
    }
    // The texts of the items of a style, in document order.
    QStringList texts(int style) const
    {
        QStringList out;
        for (const platform::RichItem* it : items())
            if (it->kind == RichItemKind::Text && it->textStyle == style)
                out << it->text;
        return out;
    }
    // Running and finished events both count; as a set, order and repeats drop out.
    std::set<QString> listed() const
    {
        std::set<QString> out;
        for (const QString& t : texts(atsMeasure) + texts(atsMeasureStrike))
            out.insert(t);
        return out;
    }
    // The first item of that style with that text, of any kind; nullptr if none.
    const platform::RichItem* link(int style, const QString& text) const
    {
        for (const platform::RichItem* it : items())
            if (it->textStyle == style && it->text == text)
                return it;
        return nullptr;
    }
    // The hit carries the item's tag as the view would pass it. A failed ASSERT here returns only
    // from this helper, and the test goes on.
    void click(int style, const QString& text)
    {
        const platform::RichItem* it = link(style, text);
        ASSERT_TRUE(it) << text.toStdString();
        platform::RichHit hit;
        hit.textStyle = style;
        hit.tag = it->tag;
        hit.text = it->text;
        guide->rvAfishaJump(hit);
    }

    TTown* city = nullptr;
    TfAfisha* guide = nullptr;
    std::vector<QUrl> opened;
    platform::OpenUrlHandler previousOpen;
    QString previousFolder;
};

// The events listed for 5.3.2025, the sample's today.
const std::set<QString> Today = {"Северное сияние", "Тайна старого маяка", "Весенний вальс", "Ревизор",
                                 "Симфонический оркестр. П. И. Чайковский", "Пейзажи родного края",
                                 "Старинная фотография"};

TEST_F(AfishaWindow, TheMenuItemOpensTheGuideWithEveryEventAndThePeriodButtonsChangeThem)
{
    ASSERT_TRUE(window->Directory->N12->isVisible());
    bool shown = false;
    std::set<QString> all;
    std::set<QString> today;
    std::set<QString> tomorrow;
    QString label;
    // Inspected once the guide's own first load has run inside its loop.
    QTimer::singleShot(0, guide, [&] {
        QTimer::singleShot(0, guide, [&] {
            shown = guide->isVisible() && guide->isModal();
            all = listed();
            guide->sSpeedButton1->click();
            today = listed();
            label = guide->lblDate->text();
            guide->sSpeedButton2->click();
            tomorrow = listed();
            // Closing the guide ends its loop, so the trigger below returns.
            guide->sBitBtn1->click();
        });
    });
    window->Directory->N12->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(guide->isVisible());
    // Seventeen events in the guide's opening period, the month from today.
    EXPECT_EQ(all.size(), 17u);
    EXPECT_EQ(today, Today);
    EXPECT_EQ(label, "5.3.2025");
    EXPECT_EQ(tomorrow, (std::set<QString>{"Северное сияние", "Тайна старого маяка", "Весенний вальс", "Вишнёвый сад",
                                           "Пейзажи родного края", "Старинная фотография"}));
    // The tomorrow button leaves both the label and the calendar at 6.3.
    EXPECT_EQ(guide->lblDate->text(), "6.3.2025");
    EXPECT_EQ(guide->sMonthCalendar1->selectedDate(), QDate(2025, 3, 6));
    // The calendar names its months and days in Russian under the C locale too.
    EXPECT_EQ(guide->sMonthCalendar1->locale().language(), QLocale::Russian);
    EXPECT_EQ(guide->sMonthCalendar1->firstDayOfWeek(), Qt::Monday);
    // The guide's version became the city's.
    EXPECT_EQ(city->Options->VerAfs, sample::SampleAfishaVersion);
}

TEST_F(AfishaWindow, TheListShowsTypesBadgesPicturesAndTheEmptyTypesUpdateLink)
{
    // FormShow loads the guide without its modal loop, so these tests can inspect it directly.
    ASSERT_TRUE(guide->FormShow());
    EXPECT_EQ(guide->lblDate->text(), "5.3.2025 - 5.4.2025");
    // "Все" first; the circus has no events and no tab.
    ASSERT_EQ(guide->sTabControl1->count(), 5);
    EXPECT_EQ(guide->sTabControl1->tabText(0), "Все");
    EXPECT_EQ(texts(atsHead), (QStringList{"Кино", "Театр", "Концерты", "Выставки"}));
    const QStringList finished = texts(atsMeasureStrike);
    EXPECT_TRUE(finished.contains("Капитан Лесков"));
    EXPECT_TRUE(finished.contains("Мастера акварели"));
    EXPECT_TRUE(texts(atsFinished).contains("  закончилось"));
    EXPECT_TRUE(texts(atsSkoro).contains("  через 3 дня"));   // "Дорога домой"
    EXPECT_TRUE(texts(atsSkoro).contains("  через 21 день")); // "Гроза"
    EXPECT_TRUE(texts(atsNow).contains("  сегодня"));
    // A description is cut to 150 characters in the list.
    for (const QString& d : texts(atsNormal))
        EXPECT_LE(d.size(), 150);
    // Narrow pictures are halved, wide ones quartered.
    std::set<int> widths;
    for (const platform::RichItem* it : items())
        if (it->kind == RichItemKind::Picture)
            widths.insert(it->image.width());
    // One width per picture shape in the sample guide, after the halving or quartering.
    EXPECT_EQ(widths, (std::set<int>{100, 120, 90, 105}));

    // The "Все" tab shows every type, also the one without events.
    guide->sTabControl1Change(0);
    // Only the "Все" tab lists the empty circus type, with its update link and no event names.
    EXPECT_EQ(texts(atsHead).last(), "Цирк");
    EXPECT_EQ(texts(atsUpdate), QStringList{"обновить афишу."});
    EXPECT_TRUE(texts(atsName).isEmpty());
    guide->sTabControl1Change(1);
    EXPECT_EQ(texts(atsHead), QStringList{"Кино"});
}

TEST_F(AfishaWindow, LinksOpenAnEventAndAVenueAndBackShowsWhatWasShownThen)
{
    ASSERT_TRUE(guide->FormShow());
    click(atsMeasure, "Северное сияние");
    // Mode 0 is the list, 1 an event's details, 2 a venue's events.
    EXPECT_EQ(guide->Afisha.Mode, 1);
    EXPECT_EQ(texts(atsName), QStringList{"Северное сияние"});
    // The whole description in the details.
    EXPECT_GT(texts(atsNormal).join("").size(), 150);
    EXPECT_EQ(texts(atsPlace), (QStringList{"Кинотеатр «Октябрь»", "Кинотеатр «Родина»"}));
    // Dates and times stay level: one date line per show time.
    EXPECT_EQ(texts(atsSeans).size(), 6);

    click(atsPlace, "Кинотеатр «Родина»");
    EXPECT_EQ(guide->Afisha.Mode, 2);
    EXPECT_EQ(texts(atsName), QStringList{"Кинотеатр «Родина»"});
    EXPECT_EQ(texts(atsMeasure), (QStringList{"Дорога домой", "Северное сияние", "Капитан Лесков"}));
    // Another event from the venue: the earlier views are still the history's.
    click(atsMeasure, "Дорога домой");
    EXPECT_EQ(texts(atsName), QStringList{"Дорога домой"});

    // Back steps through the history: venue, then event, then the first list.
    guide->sBitBtn3Click();
    EXPECT_EQ(guide->Afisha.Mode, 2);
    EXPECT_EQ(texts(atsName), QStringList{"Кинотеатр «Родина»"});
    guide->sBitBtn3Click();
    EXPECT_EQ(texts(atsName), QStringList{"Северное сияние"});
    guide->sBitBtn3Click();
    EXPECT_EQ(guide->Afisha.Mode, 0);
    // The first snapshot of a showing is of every day: the calendar stays at today.
    EXPECT_EQ(guide->sMonthCalendar1->selectedDate(), sample::sampleToday());
    EXPECT_EQ(guide->lblDate->text(), "5.3.2025 - 5.4.2025");
    // Three forward steps return to the last event; a fourth, at the end of the history, stays
    // there.
    guide->sBitBtn2Click();
    guide->sBitBtn2Click();
    guide->sBitBtn2Click();
    EXPECT_EQ(texts(atsName), QStringList{"Дорога домой"});
    guide->sBitBtn2Click();
    EXPECT_EQ(texts(atsName), QStringList{"Дорога домой"});
}

TEST_F(AfishaWindow, ThePeriodLabelAndCalendarFollowTheHistory)
{
    ASSERT_TRUE(guide->FormShow());
    // 5.3.2025 is a Wednesday, so seven days end on 11.3.
    guide->sSpeedButton4->click(); // the week: Wednesday to Tuesday
    EXPECT_EQ(guide->lblDate->text(), "5.3.2025 - 11.3.2025");
    guide->sSpeedButton3->click();
    // The weekend button gives Saturday and Sunday, 8–9.3.
    EXPECT_EQ(guide->lblDate->text(), "8.3.2025 - 9.3.2025");
    guide->sMonthCalendar1Click(QDate(2025, 3, 20));
    EXPECT_EQ(guide->lblDate->text(), "20.3.2025");
    EXPECT_EQ(listed(), (std::set<QString>{"Тайна старого маяка", "Пейзажи родного края", "Народные промыслы",
                                           "Дорога домой"}));
    guide->sBitBtn3Click();
    EXPECT_EQ(guide->lblDate->text(), "8.3.2025 - 9.3.2025");
    EXPECT_EQ(guide->sMonthCalendar1->selectedDate(), QDate(2025, 3, 8));
    guide->sBitBtn3Click();
    EXPECT_EQ(guide->lblDate->text(), "5.3.2025 - 11.3.2025");
    // A day stored with its time still reads as one day.
    guide->sSpeedButton1->click();
    guide->sSpeedButton2->click();
    guide->sBitBtn3Click();
    EXPECT_EQ(guide->lblDate->text(), "5.3.2025");
}

TEST_F(AfishaWindow, TheHistoryBelongsToTheCityItWasMadeIn)
{
    ASSERT_TRUE(guide->FormShow());
    guide->sSpeedButton1->click();
    // The first FormShow is step 1 and the today button step 2; showing again adds step 3.
    EXPECT_EQ(guide->AfishaHist.Top, 2);
    ASSERT_TRUE(guide->FormShow());
    EXPECT_EQ(guide->AfishaHist.Top, 3);
    openCity(region->cities[2].name);
    ASSERT_TRUE(guide->FormShow());
    // The other city starts its own history at 1; back on its first step keeps Current at 1.
    EXPECT_EQ(guide->AfishaHist.Top, 1);
    guide->sBitBtn3Click();
    EXPECT_EQ(guide->AfishaHist.Current, 1);
}

TEST_F(AfishaWindow, ACityWithoutAGuideGetsItsMessageOnceAndTheWindowCloses)
{
    MessageRecorder messages;
    // Index 0 is the region base, which has no guide.
    openCity(region->cities[0].name); // the region base has no guide
    EXPECT_EQ(guide->Execute(), QDialog::Rejected);
    EXPECT_EQ(messages.texts(), std::vector<QString>{"Не обнаружена база данных Афиши. Переустановите программу."});
    EXPECT_FALSE(guide->isVisible());
    // The TV programme has no window to close: the message, and nothing opens.
    window->Directory->nTV->trigger();
    // The TV item gives the same message, and no URL is opened.
    EXPECT_EQ(messages.texts().size(), 2u);
    EXPECT_TRUE(opened.empty());
}

TEST_F(AfishaWindow, AGuideThatDoesNotReadGivesOneMessageInTheUsersWordsPerAction)
{
    {
        platform::DbConnection db;
        db.open(city->Folder + QStringLiteral("/afisha.db"), platform::DbMode::ReadWrite);
        // Renaming the table makes every read of measure fail while the file stays openable.
        db.execScript(QStringLiteral("ALTER TABLE measure RENAME TO measure_away;"));
    }
    // The guide's connection is closed before the table is renamed back, so later tests find the
    // file whole.
    const auto repaired = qScopeGuard([this] {
        guide->Db.Close();
        platform::DbConnection db;
        db.open(city->Folder + QStringLiteral("/afisha.db"), platform::DbMode::ReadWrite);
        db.execScript(QStringLiteral("ALTER TABLE measure_away RENAME TO measure;"));
    });
    // The file changed: its check runs before the timers below are set.
    ASSERT_TRUE(dm.Checks.Verdict(city->Folder + QStringLiteral("/afisha.db")).Whole());
    MessageRecorder messages;
    LogRecorder log;
    const QString failed = QStringLiteral("Афиша не читается: ошибка при работе с файлом afisha.db.");
    // Opening fails the events and every type's count: one message.
    QTimer::singleShot(0, guide, [&] {
        QTimer::singleShot(0, guide, [&] {
            EXPECT_EQ(messages.texts(), std::vector<QString>{failed});
            // Another period is another action: one message more.
            guide->sSpeedButton1->click();
            EXPECT_EQ(messages.texts().size(), 2u);
            guide->sBitBtn1->click();
        });
    });
    window->Directory->N12->trigger();
    // Two actions, two messages: the opening and the today button.
    EXPECT_EQ(messages.texts(), (std::vector<QString>{failed, failed}));
    // The SQLite error text reaches the log under the directory category, not the user's message.
    const std::vector<QString> logged = log.warnings("mirvtl.directory");
    ASSERT_FALSE(logged.empty());
    EXPECT_TRUE(logged[0].contains(QStringLiteral("no such table: measure"))) << logged[0].toStdString();
}

TEST_F(AfishaWindow, TheTvItemWritesTheProgrammeAndHandsItToTheDesktop)
{
    ASSERT_TRUE(window->Directory->nTV->isVisible());
    window->Directory->nTV->trigger();
    ASSERT_EQ(opened.size(), 1u);
    const QString path = opened[0].toLocalFile();
    // The programme is written as tv.chm in the private temp folder and passed to the desktop as a
    // file URL.
    EXPECT_TRUE(path.endsWith("/tv.chm"));
    EXPECT_TRUE(path.startsWith(platform::privateTempFolder()));
    const std::optional<HelpHomePage> home = helpHomePage(path);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->text.contains(QStringLiteral("Телепрограмма")));
    EXPECT_EQ(city->Options->VerAfs, sample::SampleAfishaVersion);
}

TEST_F(AfishaWindow, TheUpdateStepClosesTheGuideShowsTheDialogAndTakesTheNewVersion)
{
    MessageRecorder messages;
    std::vector<int> kinds;
    bool connectedAtDialog = true;
    TModuleUpdateResult answer;
    // The stub records each call's kind and, unless the answer is NothingNewer, runs the hook
    // given for before the dialog, noting whether the guide's database was still connected.
    guide->ModuleUpdate = [&](int kind, const std::function<void()>& beforeDialog) {
        kinds.push_back(kind);
        if (answer.outcome != TModuleUpdateResult::NothingNewer) {
            beforeDialog();
            connectedAtDialog = guide->Db.IsConnected();
        }
        return answer;
    };
    ASSERT_TRUE(guide->FormShow());
    guide->sBitBtn4Click();
    // With NothingNewer, only the button reports it; the FormShow above asked too but showed
    // nothing.
    EXPECT_EQ(messages.texts(), std::vector<QString>{"Вы имеете последнюю версию Афиши. \n\rОбновление не требуется. "});

    // Offered and installed on showing: the version is the dialog's.
    answer = {TModuleUpdateResult::Installed, "51"};
    ASSERT_TRUE(guide->FormShow());
    // The guide closes its database before the dialog, so the installer can replace the file.
    EXPECT_FALSE(connectedAtDialog);
    EXPECT_EQ(city->Options->VerAfs, 51);

    // The button: the guide from today a month ahead, as a new step of the history.
    answer = {TModuleUpdateResult::Installed, "52"};
    const int top = guide->AfishaHist.Top;
    guide->sSpeedButton1->click();
    guide->sTabControl1Change(0); // "Все": the circus's empty table offers the update
    click(atsUpdate, "обновить афишу.");
    // Two new steps: the today button's and the update's return to the month from today.
    EXPECT_EQ(guide->AfishaHist.Top, top + 2);
    EXPECT_EQ(guide->lblDate->text(), "5.3.2025 - 5.4.2025");
    EXPECT_EQ(city->Options->VerAfs, 52);
    EXPECT_TRUE(guide->Db.IsConnected());
    // A version that is no number leaves the stored one.
    answer = {TModuleUpdateResult::Installed, "новая"};
    guide->sBitBtn4Click();
    EXPECT_EQ(city->Options->VerAfs, 52);
    answer = {TModuleUpdateResult::Cancelled, {}};
    guide->sBitBtn4Click();
    // A cancelled update gives no message.
    EXPECT_EQ(messages.texts().size(), 1u);

    window->Directory->nTV->trigger();
    // Six guide checks of kind 0 (each FormShow, button and link above) and one of kind 2 for the
    // TV item.
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 0, 0, 0, 0, 2}));
    // After the Cancelled answer the TV item still opened its programme, once.
    EXPECT_EQ(opened.size(), 1u);
}

TEST(AfishaStyles, TheGuidesSheetHasItsFourteenTextAndTenParagraphStyles)
{
    const auto sheet = MakeRVStAfisha();
    ASSERT_EQ(sheet->textStyleCount(), 14);
    ASSERT_EQ(sheet->paraStyleCount(), 10);
    // The seven link styles must jump; the seven others must not.
    for (const int link : {atsMeasure, atsPlace, atsNext, atsPrev, atsUpdate, atsShowCHM, atsMeasureStrike})
        EXPECT_TRUE(sheet->textStyle(link).jump) << link;
    for (const int plain : {atsNormal, atsSeans, atsName, atsHead, atsFinished, atsSkoro, atsNow})
        EXPECT_FALSE(sheet->textStyle(plain).jump) << plain;
    const platform::RichTextStyle& head = sheet->textStyle(atsHead);
    EXPECT_EQ(head.name, "Head");
    EXPECT_EQ(head.size, 30);
    EXPECT_EQ(head.raise, 5);
    EXPECT_EQ(head.color, platform::colorFromBgr(2433209));
    EXPECT_TRUE(sheet->textStyle(atsMeasureStrike).strikeOut);
    EXPECT_TRUE(sheet->textStyle(atsNow).superscript);
    const platform::RichParaStyle& justify = sheet->paraStyle(apsJustify);
    EXPECT_EQ(std::tie(justify.firstIndent, justify.leftIndent, justify.rightIndent), std::make_tuple(50, 40, 5));
    EXPECT_EQ(sheet->paraStyle(apsDates).leftIndent, 15);
    // The guide's own plural takes its forms as one, many, few.
    EXPECT_EQ(TfAfisha::Plural(3, "день", "дней", "дня"), "дня");
    EXPECT_EQ(TfAfisha::Plural(12, "день", "дней", "дня"), "дней");
}

TEST_F(AfishaWindow, TheDetailsStandOnTheBackgroundPicture)
{
    ASSERT_TRUE(guide->FormShow());
    click(atsMeasure, "Северное сияние");
    // Counts first-column cells with a background picture across the details' tables.
    int tiled = 0;
    for (const platform::RichItem* it : items())
        if (it->kind == RichItemKind::Table)
            for (int r = 0; r < it->table()->rows(); ++r)
                tiled += !it->table()->cell(r, 0).backgroundImage.isNull();
    EXPECT_GE(tiled, 3);
    // The details must still lay out to a visible height once the view has a real size.
    guide->rvAfisha->resize(700, 500);
    guide->rvAfisha->format();
    EXPECT_GT(guide->rvAfisha->document()->size().height(), 100);
}

} // namespace

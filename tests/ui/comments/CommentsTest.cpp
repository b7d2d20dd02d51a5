// User comments on the cards of a generated sample city: the comment dialog's
// limit and counter, the card menu's items, and adding, changing and deleting
// a comment through the dialog, read back from user.db by the city opened anew.
#include "directory/DataModule.h"
#include "directory/comments/UserComments.h"
#include "platform/Db.h"
#include "platform/Shell.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/comments/CommentDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class Comments : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        name = region->cities[1].name;
        previous = platform::setOpenUrlHandler([](const QUrl&) { return true; });
        town = &openCity(name);
        ASSERT_TRUE(town->Base);
    }
    void TearDown() override
    {
        platform::setOpenUrlHandler(std::move(previous));
        SampleWindowTest::TearDown();
    }

    // The list of one organisation, as a banner click makes it.
    TMain& listOne(int id)
    {
        EXPECT_TRUE(town->Base->SelectMain(id));
        EXPECT_EQ(town->Base->Results.size(), 1u);
        window->ShowResults(1);
        return *town->Base->Results.front();
    }
    int someOrganisation()
    {
        return dm.ADOConnection1.query(QStringLiteral("SELECT Id FROM Main ORDER BY Id LIMIT 1 OFFSET 4"))
            .field(QStringLiteral("Id"))
            .asInt();
    }
    // The dialog answers with `text` (OK) or cancels, once it shows: `before`
    // runs first, `then` after the answer (to answer a dialog that follows).
    void answer(std::optional<QString> text, std::function<void()> before = {}, std::function<void()> then = {})
    {
        whenShown([this] { return window->Comments->fComment; }, [=, this](QWidget&) {
            TfComment* d = window->Comments->fComment;
            if (before)
                before();
            shownText = d->sMemo1->toPlainText();
            shownCounter = d->MemoCount->text();
            if (!text)
                d->sBitBtn2->click();
            else {
                d->sMemo1->setPlainText(*text);
                d->sBitBtn1->click();
            }
            if (then)
                then();
        });
    }
    // The menu as a right click on the card of `id` prepares it, then the item.
    void menu(int id, QAction* item)
    {
        window->Comments->PrepareCardMenu(id);
        ASSERT_TRUE(item->isVisible());
        item->trigger();
    }
    QStringList stored(int id)
    {
        QStringList out;
        const platform::DbDataset rows = dm.ADOUserConnection.query(
            QStringLiteral("SELECT comment FROM additional WHERE id_main = ? ORDER BY id"), {id});
        for (int i = 0; i < rows.recordCount(); ++i)
            out << rows.row(i).field(QStringLiteral("comment")).asText();
        return out;
    }
    // The city closed and opened again: everything comes from user.db anew.
    TMain& reopen(int id)
    {
        dm.World.CloseTownTab(window->PageIndex(town->TabSheet));
        town = &openCity(name);
        return listOne(id);
    }

    QString name;
    TTown* town = nullptr;
    QString shownText;
    QString shownCounter;
    platform::OpenUrlHandler previous;
};

TEST(CommentDialog, HoldsFourHundredCharactersALineBreakCountingTwo)
{
    TfComment d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Комментарий"));
    EXPECT_EQ(d.size(), QSize(254, 226));
    d.SetText(QString(120, u'ж'));
    d.FormShow();
    EXPECT_EQ(d.MemoCount->text(), QStringLiteral("280"));
    // Pasting 500 characters leaves 400 and nothing left.
    d.sMemo1->setPlainText(QString(500, u'а'));
    EXPECT_EQ(d.sMemo1->toPlainText().size(), 400);
    EXPECT_EQ(d.MemoCount->text(), QStringLiteral("0"));
    d.sMemo1->setPlainText(QStringLiteral("раз\nдва"));
    EXPECT_EQ(d.Text(), QStringLiteral("раз\r\nдва"));
    EXPECT_EQ(d.MemoCount->text(), QString::number(400 - 8));
    d.sMemo1->setPlainText(QString(398, u'б') + QStringLiteral("\nвг"));
    EXPECT_EQ(d.sMemo1->toPlainText(), QString(398, u'б') + u'\n');
    // A stored comment with CR LF shows as lines.
    d.SetText(QStringLiteral("а\r\nб"));
    EXPECT_EQ(d.sMemo1->toPlainText(), QStringLiteral("а\nб"));
}

TEST_F(Comments, AddChangeDeleteThroughTheDialogAreReadBackAfterReopening)
{
    const int id = someOrganisation();
    ASSERT_GT(id, 0);
    TMain* m = &listOne(id);
    ASSERT_FALSE(m->Commented);
    TResultCardsView& cards = *window->Cards;

    // A comment of blanks only is not stored; Cancel stores nothing.
    answer(QStringLiteral("   \n "));
    menu(id, cards.N4);
    answer(std::nullopt);
    menu(id, cards.N4);
    EXPECT_TRUE(stored(id).isEmpty());

    answer(QStringLiteral("  Хорошие цены,\nвежливый персонал  "));
    menu(id, cards.N4);
    EXPECT_EQ(stored(id), QStringList{QStringLiteral("Хорошие цены,\r\nвежливый персонал")});
    EXPECT_TRUE(town->Base->IsCommented(id));
    m = &reopen(id);
    EXPECT_TRUE(m->Commented);
    EXPECT_TRUE(town->Base->IsCommented(id));
    // The menu offers change and delete; the dialog starts from the stored text.
    window->Comments->PrepareCardMenu(id);
    EXPECT_FALSE(cards.N4->isVisible());
    EXPECT_TRUE(cards.N5->isVisible());
    EXPECT_TRUE(cards.N8->isVisible());
    answer(QStringLiteral("Скидка 5% по карте"));
    menu(id, cards.N5);
    EXPECT_EQ(shownText, QStringLiteral("Хорошие цены,\nвежливый персонал"));
    EXPECT_EQ(shownCounter, QString::number(400 - 32));
    m = &reopen(id);
    EXPECT_EQ(stored(id), QStringList{QStringLiteral("Скидка 5% по карте")});

    // Emptying the text removes it as deleting does.
    answer(QString());
    menu(id, cards.N5);
    EXPECT_TRUE(stored(id).isEmpty());
    EXPECT_FALSE(town->Base->IsCommented(id));
    EXPECT_FALSE(town->Base->Results.front()->Commented);

    answer(QStringLiteral("Второй раз"));
    menu(id, cards.N4);
    const std::size_t length = town->Base->CommentedIds.size();
    menu(id, cards.N8);
    EXPECT_TRUE(stored(id).isEmpty());
    EXPECT_FALSE(town->Base->IsCommented(id));
    EXPECT_EQ(town->Base->CommentedIds.size(), length);
    m = &reopen(id);
    EXPECT_FALSE(m->Commented);
}

TEST_F(Comments, TheMenuShowsOnlyWhatAppliesToTheCardUnderTheMouse)
{
    const int id = someOrganisation();
    TMain& m = listOne(id);
    TResultCardsView& cards = *window->Cards;
    m.WWW = QStringLiteral("www.optika-sever.ru");
    window->Comments->PrepareCardMenu(id);
    EXPECT_TRUE(cards.N15->isVisible());
    EXPECT_TRUE(cards.N4->isVisible());
    EXPECT_FALSE(cards.N5->isVisible());
    cards.N15->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("www.optika-sever.ru"));
    // Outside a card, and on an organisation not listed: none of the four.
    for (int other : {-1, id + 100000}) {
        window->Comments->PrepareCardMenu(id);
        window->Comments->PrepareCardMenu(other);
        for (QAction* a : {cards.N15, cards.N4, cards.N5, cards.N8})
            EXPECT_FALSE(a->isVisible()) << other;
    }
}

TEST_F(Comments, AWriteThatFailsIsShownAndLosesNothing)
{
    const int id = someOrganisation();
    listOne(id);
    MessageRecorder messages;
    LogRecorder log;
    // A damaged user.db: the comment is refused, not half kept.
    dm.ADOUserConnection.execScript(QStringLiteral("ALTER TABLE additional RENAME TO additional_away;"));
    // The dialog opens again on what was written; Cancel ends it.
    answer(QStringLiteral("Не потеряется"), {}, [this] { answer(std::nullopt); });
    menu(id, window->Cards->N4);
    EXPECT_EQ(shownText, QStringLiteral("Не потеряется"));
    // One message in the user's words; the database's own go to the log.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Комментарий не сохранён: ошибка при работе с файлом user.db."));
    const std::vector<QString> logged = log.warnings("mirvtl.directory");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("no such table: additional"))) << logged[0].toStdString();
    EXPECT_FALSE(town->Base->Results.front()->Commented);
    EXPECT_FALSE(town->Base->IsCommented(id));
    dm.ADOUserConnection.execScript(QStringLiteral("ALTER TABLE additional_away RENAME TO additional;"));

    // Without a connected user.db the same, before the dialog.
    dm.ADOUserConnection.close();
    menu(id, window->Cards->N4);
    EXPECT_EQ(messages.messages.size(), 2u);
    EXPECT_FALSE(town->Base->Results.front()->Commented);
}

TEST_F(Comments, ACommentWrittenWhileAnotherCopyHoldsUserDbIsToldAndKeptInTheDialog)
{
    const int id = someOrganisation();
    listOne(id);
    MessageRecorder messages;
    // Another copy of the program writes to the city's user.db.
    platform::DbConnection other;
    other.open(dm.ADOUserConnection.path(), platform::DbMode::ReadWrite);
    other.execScript(QStringLiteral("BEGIN EXCLUSIVE;"));
    const QString text = QStringLiteral("Тихий зал, живая музыка по пятницам");
    // The second dialog opens on the text; the other copy has let go by then.
    answer(text, {}, [&] { answer(text, [&] { other.execScript(QStringLiteral("COMMIT;")); }); });
    menu(id, window->Cards->N4);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Комментарий не сохранён: файл user.db занят другой запущенной копией программы. "
                             "Попробуйте ещё раз."));
    EXPECT_EQ(shownText, text);
    EXPECT_EQ(stored(id), QStringList{text});
    EXPECT_TRUE(town->Base->IsCommented(id));
    EXPECT_TRUE(town->Base->Results.front()->Commented);
}

} // namespace

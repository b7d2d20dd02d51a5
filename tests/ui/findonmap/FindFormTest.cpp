// The find-on-map dialog driven through its boxes and lists on a sample
// city's map: streets without the stops, Enter choosing the first street and
// its buildings blinking, a house looked up on the street its list was made
// for, and the settlement box.
#include "map/control/Geovant.h"
#include "platform/TextUtil.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/directorypanel/DirectoryPanel.h"
#include "ui/maptools/ToolPanel.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

namespace {

// Typed as a keyboard types it: the key of each letter (its capital) with the
// letter as the text, pressed and released. QTest's own typing knows Latin keys only.
void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

class FindForm : public SampleWindowTest {
protected:
    // "Поиск объектов на карте" pressed; `act` runs inside the modal dialog.
    void runDialog(const std::function<void(TfFindForm&)>& act)
    {
        TfFindForm& dialog = *window->FindForm;
        runModal(dialog, *window->MapTools->sSpeedButton29, [&] { act(dialog); });
    }

    static QStringList lines(const QListWidget& list)
    {
        QStringList l;
        for (int i = 0; i < list.count(); ++i)
            l.push_back(list.item(i)->text());
        return l;
    }

    // The objects not wholly in sight: beyond the map, or under the dialog or
    // a panel that stands over the map.
    std::vector<int> hidden(const TGeovant& map, const TfFindForm& d, std::span<const int> objects) const
    {
        std::vector<QRect> covers{QRect(map.mapFromGlobal(d.frameGeometry().topLeft()), d.frameGeometry().size())};
        for (const QWidget* panel : {window->Directory->sBannerPanel, window->Tools->sToolPanel})
            if (panel->isVisible())
                covers.emplace_back(map.mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))), panel->size());
        std::vector<int> out;
        for (const int i : objects) {
            const TZYBMapObjectMem& o = map.Objects()[std::size_t(i)];
            float x1 = o.Frame[0].X, y1 = o.Frame[0].Y, x2 = o.Frame[2].X, y2 = o.Frame[2].Y;
            map.MapToScreen(x1, y1);
            map.MapToScreen(x2, y2);
            const QRect r = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized().toAlignedRect();
            if (!map.rect().contains(r) ||
                std::any_of(covers.begin(), covers.end(), [&r](const QRect& c) { return c.intersects(r); }))
                out.push_back(i);
        }
        return out;
    }

    // A blink ends after about a second with the objects in their blink colours.
    static void expectBlinkEndsShown(const TGeovant& map)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !map.BlinkEnding(); }, 5000));
        EXPECT_TRUE(map.BlinkPhase());
    }

    // The street and house of an object, the first address or the second.
    static bool standsAt(const TGeovant& map, int index, const QString& street, const QString& house)
    {
        TAdres a;
        map.GetAddress(map.Objects()[std::size_t(index)], a);
        return (a.Street == street && platform::trimText(a.House) == house)
               || (a.Street1 == street && platform::trimText(a.House1) == house);
    }
};

TEST_F(FindForm, EnterChoosesTheFirstStreetAndItsBuildingsBlink)
{
    TTown& town = openShownCity();
    TGeovant& map = *town.Map;
    // A stop in the street dictionary, in any letter case, is no street here.
    ASSERT_GE(map.AddStreet(QStringLiteral("ост. Вокзальная")), 0);

    runDialog([&](TfFindForm& d) {
        EXPECT_EQ(d.sListBox1->count(), d.AllStreets.size());
        for (const QString& s : d.AllStreets)
            EXPECT_FALSE(platform::upperText(s).contains(QStringLiteral("ОСТ."))) << s.toStdString();
        EXPECT_FALSE(d.sBitBtn2->isEnabled());

        typeText(d.sEditFilter, QStringLiteral("ул"));
        const QStringList streets = lines(*d.sListBox1);
        ASSERT_FALSE(streets.isEmpty());
        for (const QString& s : streets)
            EXPECT_TRUE(platform::upperText(s).contains(QStringLiteral("УЛ")));
        QTest::keyClick(d.sEditFilter, Qt::Key_Return);
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(d.sEditFilter->text(), streets.front());
        EXPECT_EQ(d.sEditFilter->cursorPosition(), int(streets.front().size()));
        ASSERT_FALSE(d.StreetObjects.empty());
        EXPECT_EQ(map.BlinkList(), d.StreetObjects);
        EXPECT_TRUE(d.sBitBtn2->isEnabled());
        ASSERT_GT(d.sListHouses->count(), 0);

        // A house of the street: the map shows and blinks that building.
        const QString house = d.sListHouses->item(d.sListHouses->count() - 1)->text();
        d.sListHouses->setCurrentRow(d.sListHouses->count() - 1);
        d.sListHousesClick();
        ASSERT_EQ(map.BlinkList().size(), 1u);
        EXPECT_TRUE(standsAt(map, map.BlinkList().front(), streets.front(), house));

        // The street filter changed: the houses still belong to the street chosen.
        d.sEditFilter->setText(streets.back());
        d.sListHouses->setCurrentRow(0);
        const QString first = d.sListHouses->item(0)->text();
        d.sListHousesClick();
        ASSERT_EQ(map.BlinkList().size(), 1u);
        EXPECT_TRUE(standsAt(map, map.BlinkList().front(), streets.front(), first));

        // A street filter that matches nothing empties the houses.
        d.sEditFilter->setText(QStringLiteral("нет такой улицы"));
        EXPECT_EQ(d.sListBox1->count(), 0);
        EXPECT_EQ(d.sListHouses->count(), 0);
        EXPECT_FALSE(d.sBitBtn1->isEnabled());
        EXPECT_FALSE(d.sBitBtn2->isEnabled());
        d.sBitBtn1->setEnabled(true);
        d.sBitBtn1->click();
    });
    // What the dialog showed stays on the map.
    EXPECT_FALSE(window->FindForm->isVisible());
    EXPECT_EQ(map.BlinkList().size(), 1u);
}

TEST_F(FindForm, TheArrowKeysShowEachStreetAndHouseAsTheyAreReached)
{
    TTown& town = openShownCity();
    TGeovant& map = *town.Map;
    const QPoint centre = map.mapToGlobal(map.rect().center());
    runDialog([&](TfFindForm& d) {
        // Placed where what it shows stays in sight: inside the window, off the map's centre.
        EXPECT_FALSE(d.frameGeometry().contains(centre));
        EXPECT_TRUE(window->geometry().contains(d.frameGeometry()));

        ASSERT_GT(d.sListBox1->count(), 2);
        // Down in the street box reaches the first street, Down in the list the next;
        // each shows in sight beside the dialog and ends its blink shown.
        d.sEditFilter->setFocus();
        std::vector<std::vector<int>> shown;
        for (int row = 0; row < 2; ++row) {
            QTest::keyClick(row == 0 ? static_cast<QWidget*>(d.sEditFilter) : d.sListBox1, Qt::Key_Down);
            ASSERT_EQ(d.sListBox1->currentRow(), row);
            EXPECT_EQ(d.focusWidget(), d.sListBox1);
            ASSERT_FALSE(d.StreetObjects.empty());
            EXPECT_EQ(map.BlinkList(), d.StreetObjects);
            EXPECT_EQ(hidden(map, d, d.StreetObjects), std::vector<int>{});
            expectBlinkEndsShown(map);
            shown.push_back(d.StreetObjects);
        }
        EXPECT_NE(shown[0], shown[1]);
        // A click on another street shows that one.
        const QRect third = d.sListBox1->visualItemRect(d.sListBox1->item(2));
        QTest::mouseClick(d.sListBox1->viewport(), Qt::LeftButton, {}, third.center());
        ASSERT_EQ(d.sListBox1->currentRow(), 2);
        EXPECT_EQ(map.BlinkList(), d.StreetObjects);
        EXPECT_NE(d.StreetObjects, shown[1]);
        const QString street = d.sListBox1->currentItem()->text();

        ASSERT_GT(d.sListHouses->count(), 1);
        d.sEditHouse->setFocus();
        for (int row = 0; row < 2; ++row) {
            QTest::keyClick(row == 0 ? static_cast<QWidget*>(d.sEditHouse) : d.sListHouses, Qt::Key_Down);
            ASSERT_EQ(d.sListHouses->currentRow(), row);
            ASSERT_EQ(map.BlinkList().size(), 1u);
            EXPECT_TRUE(standsAt(map, map.BlinkList().front(), street, d.sListHouses->item(row)->text()));
            EXPECT_EQ(hidden(map, d, map.BlinkList()), std::vector<int>{});
        }

        // A click on the house already chosen shows it again.
        map.StopBlink();
        const QRect second = d.sListHouses->visualItemRect(d.sListHouses->item(1));
        QTest::mouseClick(d.sListHouses->viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_EQ(map.BlinkList().size(), 1u);
    });
}

TEST_F(FindForm, TheSettlementBoxListsWhatHoldsItsTextOrSaysNothingDoes)
{
    openShownCity();
    runDialog([&](TfFindForm& d) {
        ASSERT_TRUE(d.AllTowns.contains(QStringLiteral("Заречный")));
        d.sComboEdit1->setFocus();
        typeText(d.sComboEdit1, QStringLiteral("ЗА"));
        ASSERT_TRUE(d.sLTownBox->isVisible());
        QStringList holding;
        for (const QString& t : d.AllTowns)
            if (platform::lowerText(t).contains(QStringLiteral("за")))
                holding.push_back(t);
        ASSERT_TRUE(holding.contains(QStringLiteral("Заречный")));
        EXPECT_EQ(lines(*d.sLTownBox), holding);
        EXPECT_EQ(d.sLTownBox->y(), d.sComboEdit1->geometry().bottom() + 1 + 2);

        // Down takes the list and its first line; Enter there chooses it.
        QTest::keyClick(d.sComboEdit1, Qt::Key_Down);
        EXPECT_EQ(d.sLTownBox->currentRow(), 0);
        QTest::keyClick(d.sLTownBox, Qt::Key_Return);
        EXPECT_FALSE(d.sLTownBox->isVisible());
        EXPECT_EQ(d.sComboEdit1->value(), holding.front());

        d.sComboEdit1->setFocus();
        d.sComboEdit1->setText(QString());
        typeText(d.sComboEdit1, QStringLiteral("Щ"));
        EXPECT_EQ(lines(*d.sLTownBox), QStringList{QStringLiteral("\"щ\" нигде не встречается..")});
        // Escape closes the list, not the dialog.
        QTest::keyClick(d.sComboEdit1, Qt::Key_Escape);
        EXPECT_FALSE(d.sLTownBox->isVisible());
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.sComboEdit1->value().isEmpty());
    });
}

TEST_F(FindForm, ChoosingASettlementShowsItsObjects)
{
    TTown& town = openShownCity();
    TGeovant& map = *town.Map;
    const int zarechny = map.FindTownId(QStringLiteral("Заречный"));
    ASSERT_GT(zarechny, 0);
    std::vector<int> own;
    for (int i = 0; i < map.GetObjectCount(); ++i) {
        const TZYBMapObjectMem& o = map.Objects()[std::size_t(i)];
        if (o.HasAddress && o.Address && o.Address->TownId == zarechny)
            own.push_back(i);
    }
    // A street of its own with its houses.
    ASSERT_GE(own.size(), 3u);
    runDialog([&](TfFindForm& d) {
        d.sComboEdit1->setFocus();
        typeText(d.sComboEdit1, QStringLiteral("заре"));
        QTest::keyClick(d.sComboEdit1, Qt::Key_Down);
        ASSERT_EQ(d.sLTownBox->currentItem()->text(), QStringLiteral("Заречный"));
        QTest::keyClick(d.sLTownBox, Qt::Key_Return);
        // The view went there: all of it in sight, none of it under the dialog or the panels.
        EXPECT_EQ(map.FoundObjects, own);
        EXPECT_EQ(hidden(map, d, own), std::vector<int>{});
    });
}

} // namespace

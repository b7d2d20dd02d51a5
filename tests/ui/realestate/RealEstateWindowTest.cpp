// The real-estate module in the main window on a generated sample folder: the
// search page shows the current city's districts, the search checks its form
// and draws what it found, a click on an offer opens it and its address brings
// the building into view, the links show the agencies and their offers, and a
// base that is missing or damaged says so.
#include "directory/DataModule.h"
#include "directory/mapmarks/MapPins.h"
#include "map/control/Geovant.h"
#include "platform/Cp1251.h"
#include "platform/RichView.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/modules/DialogUser.h"
#include "tests/ui/modules/SampleModuleServer.h"
#include "tests/support/sample/NdvDbUnit.h"
#include "directory/realestate/NedvBase.h"
#include "tests/ui/CardModelUtil.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/mapmarks/MapMarks.h"
#include "ui/realestate/NedvDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using cardmodel::findTable;
using cardmodel::findText;

namespace {

class RealEstate : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        QLocale::setDefault(QLocale::c());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        SampleWindowTest::TearDown();
    }

    // The first city of the sample (ten districts, an agency table), or the
    // second (three districts, the agencies named by the offers).
    TTown& open(int i) { return openCity(region->cities.at(std::size_t(i)).name); }
    TRealEstateView& nedv() { return *window->RealEstate; }
    QStringList shownDistricts()
    {
        QStringList out;
        for (QCheckBox* b : nedv().AreaBoxes)
            if (!b->isHidden())
                out << b->objectName() + u'=' + b->text();
        return out;
    }
    // Clicks the first shown item with that text in the offers view.
    bool clickItem(const QString& text)
    {
        platform::RichView* view = nedv().rvNedvView;
        const QRect r = view->itemRect(view->findItem(text));
        if (r.isEmpty() || !view->viewport()->rect().contains(r.center()))
            return false;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        return true;
    }
    // Clicks the first item of that text style.
    bool clickStyle(int style)
    {
        platform::RichView* view = nedv().rvNedvView;
        const auto& items = view->rendering().items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].item && items[i].item->textStyle == style) {
                const QRect r = view->itemRect(int(i));
                if (r.isEmpty() || !view->viewport()->rect().contains(r.center()))
                    return false;
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                return true;
            }
        return false;
    }
    const platform::RichContent& shown() { return nedv().rvNedvView->shownModel().body; }
    QString heading()
    {
        const auto& items = shown().items;
        return !items.empty() && items.front().textStyle == RVText::LastCaption ? items.front().text : QString();
    }
    void search() { QTest::mouseClick(nedv().sbNedvFind, Qt::LeftButton); }
};

TEST_F(RealEstate, TheSearchPageShowsTheDistrictsOfTheCurrentCity)
{
    TTown& first = open(1);
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    EXPECT_TRUE(window->Tools->ToolPanelShown());
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->sTabSheet3);
    EXPECT_EQ(window->Tools->sToolPanel->height(), 300);
    EXPECT_EQ(first.Options->ToolTab, 4);
    EXPECT_EQ(first.Base->NedvText, QStringLiteral("Недвижимость"));
    ASSERT_EQ(shownDistricts().size(), 10);
    // In the reference list's order they fill the left column, the right one, the bottom row.
    EXPECT_EQ(shownDistricts().front(), QStringLiteral("sCheckBox1=Центральный"));
    EXPECT_EQ(shownDistricts()[2], QStringLiteral("sCheckBox6=Советский"));
    EXPECT_EQ(shownDistricts().back(), QStringLiteral("sCheckBox16=Пригородный"));
    EXPECT_EQ(nedv().AreaTags[9], 10);
    EXPECT_EQ(nedv().scbNedvTypes->count(), 3);
    EXPECT_EQ(nedv().scbNedvTypes->currentText(), QStringLiteral("Продажа"));
    EXPECT_EQ(nedv().scbAgent->count(), 5);
    for (QCheckBox* b : nedv().AreaBoxes)
        b->setChecked(false);

    // The next city: three districts in the top places of the left column, checked again.
    TTown& second = open(2);
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    EXPECT_EQ(shownDistricts(),
              (QStringList{"sCheckBox1=Центральный", "sCheckBox2=Ленинский", "sCheckBox6=Советский"}));
    for (QCheckBox* b : nedv().AreaBoxes)
        EXPECT_TRUE(b->isHidden() || b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(nedv().AreaTags.mid(0, 3), (QList<int>{1, 2, 3}));
    EXPECT_EQ(dm.NedvTown(), &second);

    // The same button again closes the page; once more it opens it anew.
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    EXPECT_FALSE(window->Tools->ToolPanelShown());
    EXPECT_EQ(second.Options->ToolTab, -1);

    // Back to the first city while its page shows: its base and districts come back.
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    dm.World.SelectTown(first.Name);
    EXPECT_EQ(dm.NedvTown(), &first);
    EXPECT_EQ(shownDistricts().size(), 10);
}

TEST_F(RealEstate, TheSearchChecksItsFormAndFindsTheOffersItAsksFor)
{
    TTown& town = open(2);
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    MessageRecorder messages;

    // Boxes another city left checked do not count.
    for (QCheckBox* b : nedv().AreaBoxes)
        b->setChecked(b->isHidden());
    search();
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Небходимо выбрать хотя бы один район!")});
    EXPECT_EQ(town.Base->NedvState, -1);
    for (QCheckBox* b : nedv().AreaBoxes)
        b->setChecked(true);
    for (QCheckBox* b : nedv().RoomBoxes)
        b->setChecked(false);
    search();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Небходимо выбрать кол-во комнат!"));
    for (QCheckBox* b : nedv().RoomBoxes)
        b->setChecked(true);

    // A price with letters is no filter: the message, the view as it was.
    nedv().seNedvPriceBeg->setText(QStringLiteral("1000р"));
    search();
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages.back().icon, platform::MessageIcon::Error);
    EXPECT_TRUE(messages.texts().back().contains(QStringLiteral("1000р")));
    EXPECT_EQ(town.Base->NedvState, -1);

    // "от" 1000 thousand roubles, sale.
    nedv().seNedvPriceBeg->setText(QStringLiteral(" 1000 "));
    search();
    EXPECT_EQ(messages.messages.size(), 3u);
    const auto& offers = town.Base->NedvOffers;
    ASSERT_FALSE(offers.empty());
    for (const TNedv& n : offers) {
        EXPECT_GE(n.Price, 1000);
        EXPECT_EQ(n.Types, 0);
    }
    EXPECT_EQ(heading(), QStringLiteral("Найдено: %1").arg(offers.size()));
    EXPECT_EQ(town.Base->NedvState, 0);
    EXPECT_EQ(window->Directory->spcNavigate->currentWidget(), window->Directory->stsNedv);
    EXPECT_EQ(findTable(shown(), NedvTable::Offers)->rows(), int(offers.size()));
    // Sorted by rooms, the box's first order.
    EXPECT_TRUE(std::is_sorted(offers.begin(), offers.end(),
                               [](const TNedv& a, const TNedv& b) { return a.Komnat < b.Komnat; }));

    // Only private houses, by the Enter key in a price box.
    nedv().seNedvPriceBeg->clear();
    for (int i = 0; i < nedv().RoomBoxes.size(); ++i)
        nedv().RoomBoxes[i]->setChecked(i == 5);
    nedv().seNedvPriceEnd->setFocus();
    QTest::keyClick(nedv().seNedvPriceEnd, Qt::Key_Return);
    ASSERT_FALSE(offers.empty());
    for (const TNedv& n : offers)
        EXPECT_EQ(n.Komnat, 0);
    EXPECT_TRUE(findText(shown(), QStringLiteral("Дом")));

    // Nothing that dear: no heading, the line of an empty result.
    nedv().seNedvPriceBeg->setText(QStringLiteral("99999999"));
    search();
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(heading().isEmpty());
    EXPECT_EQ(town.Base->NedvState, 1);
    EXPECT_TRUE(findText(shown(), QStringLiteral("Не найдено ни одного объявления")));
    // "от" above "до" finds nothing either.
    nedv().seNedvPriceBeg->setText(QStringLiteral("5000"));
    nedv().seNedvPriceEnd->setText(QStringLiteral("100"));
    search();
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(messages.messages.size(), 3u);
}

TEST_F(RealEstate, AClickOpensTheOfferAndItsAddressBringsTheBuildingIntoView)
{
    TTown& town = open(1);
    window->Directory->spcNavigate->setCurrentWidget(window->Directory->stsNedv);
    // The first showing: the agencies, and every offer from its link.
    EXPECT_EQ(town.Base->NedvState, 2);
    EXPECT_TRUE(findText(shown(), QStringLiteral("Агентства недвижимости:")));
    ASSERT_TRUE(clickItem(QStringLiteral("Показать все объявления")));
    ASSERT_EQ(town.Base->NedvOffers.size(), std::size_t(sample::SampleNdvOffers));
    EXPECT_EQ(heading(), QStringLiteral("Найдено: (%1)").arg(sample::SampleNdvOffers));

    const TNedv& first = town.Base->NedvOffers.front();
    const int id = first.Id;
    ASSERT_TRUE(clickItem(QStringLiteral("Цена: ")));
    EXPECT_TRUE(first.Expanded);
    const platform::RichTable* details = findTable(shown(), NedvTable::Details);
    ASSERT_TRUE(details);
    EXPECT_EQ(findTable(findTable(shown(), NedvTable::Offers)->cell(0, 0).content, NedvTable::Summary)->cell(0, 0).content.firstTag(), id);

    // The address of an offer whose base knows the object's id.
    ASSERT_NE(first.IdMap2, -1);
    const int building = first.IdMap.Value;
    town.Map->StopBlink();
    const platform::RichItem* address = findText(details->cell(0, 0).content, first.Adress);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->textStyle, RVText::AddrIdMap);
    ASSERT_TRUE(clickStyle(RVText::AddrIdMap));
    EXPECT_EQ(town.Map->BlinkList(), std::vector<int>{building});

    // A second click on the summary closes the offer again.
    ASSERT_TRUE(clickItem(QStringLiteral("Цена: ")));
    EXPECT_FALSE(town.Base->NedvOffers.front().Expanded);
    EXPECT_FALSE(findTable(shown(), NedvTable::Details));

    // The offer whose base names an index past the map's own objects, where
    // the pins stand: its address links nowhere.
    const auto lost = std::find_if(town.Base->NedvOffers.begin(), town.Base->NedvOffers.end(),
                                   [](const TNedv& n) { return n.IdMap2 == -1; });
    ASSERT_NE(lost, town.Base->NedvOffers.end());
    ASSERT_GE(lost->IdMap.Value, town.Map->GetObjectCount() - town.Base->PinCount);
    ASSERT_LT(lost->IdMap.Value, town.Map->GetObjectCount()) << "the index names a pin";
    nedv().ShowNedvByIds(QString::number(lost->Id) + u';');
    ASSERT_TRUE(clickItem(QStringLiteral("Цена: ")));
    const platform::RichItem* nowhere = findText(findTable(shown(), NedvTable::Details)->cell(0, 0).content, lost->Adress);
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->textStyle, RVText::AddrNoJump);
}

TEST_F(RealEstate, TheLinksShowTheAgenciesAndTheirOffers)
{
    TTown& town = open(1);
    window->Directory->spcNavigate->setCurrentWidget(window->Directory->stsNedv);
    const TNedvAgent agency = town.Base->NedvAgents.at(1);
    ASSERT_TRUE(clickItem(agency.Name + QStringLiteral(" (%1)").arg(agency.Count)));
    EXPECT_EQ(heading(), agency.Name + QStringLiteral(" (%1)").arg(agency.Count));
    ASSERT_EQ(town.Base->NedvOffers.size(), std::size_t(agency.Count));
    for (const TNedv& n : town.Base->NedvOffers)
        EXPECT_EQ(n.IdAgent, agency.Name);

    // Sorted by address: the bytes of the addresses.
    nedv().scbNedvSort->setCurrentIndex(1);
    nedv().scbNedvSortChange(1);
    const auto& offers = town.Base->NedvOffers;
    for (std::size_t i = 1; i < offers.size(); ++i)
        EXPECT_LE(platform::toCp1251(offers[i - 1].Adress), platform::toCp1251(offers[i].Adress));

    // An offer's own agency link lists that agency's offers.
    ASSERT_TRUE(clickItem(QStringLiteral("Цена: ")));
    ASSERT_TRUE(clickStyle(RVText::AgencyShow));
    EXPECT_EQ(town.Base->NedvOffers.size(), std::size_t(agency.Count));

    ASSERT_TRUE(clickItem(QStringLiteral("Показать агентства недвижимости")));
    EXPECT_EQ(town.Base->NedvState, 2);
    EXPECT_TRUE(heading().isEmpty());

    // A pin's text: only the offers it lists.
    ASSERT_TRUE(clickItem(QStringLiteral("Показать все объявления")));
    nedv().ShowNedvByIds(QStringLiteral("%1;%2;").arg(offers[3].Id).arg(offers[7].Id));
    EXPECT_EQ(findTable(shown(), NedvTable::Offers)->rows(), 2);
}

TEST_F(RealEstate, AMissingOrDamagedBaseSaysSo)
{
    const QString folder = QDir(programs->path()).filePath(region->cities.at(2).folder);
    const QString file = QDir(folder).filePath(QStringLiteral("ndv.db"));
    const QString kept = file + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(file, kept));
    const auto restore = qScopeGuard([&] {
        QFile::remove(file);
        QFile::rename(kept, file);
    });

    TTown& town = open(2);
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    EXPECT_EQ(town.Base->NedvText, QStringLiteral("Загрузите с сайта модуль Недвижимость"));
    EXPECT_FALSE(nedv().sbNedvFind->isEnabled());
    EXPECT_FALSE(nedv().scbNedvTypes->isEnabled());
    EXPECT_TRUE(shownDistricts().isEmpty());
    window->Directory->spcNavigate->setCurrentWidget(window->Directory->stsNedv);
    EXPECT_EQ(heading(), QStringLiteral("Загрузите с сайта модуль Недвижимость"));
    // Every offer asked for without a base: the heading's word, the view as it was.
    {
        MessageRecorder messages;
        ASSERT_TRUE(clickItem(QStringLiteral("Показать все объявления")));
        EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Загрузите с сайта модуль Недвижимость")});
        EXPECT_EQ(town.Base->NedvState, 2);
    }

    // Not a database: said once as the page opens, the heading keeps saying
    // it, and every search that would need it says it again.
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QString damaged = QStringLiteral("Недвижимость не открылась: файл ndv.db повреждён. Переустановите программу.");
    MessageRecorder messages;
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), std::vector<QString>{damaged});
    EXPECT_EQ(town.Base->NedvText, damaged);
    EXPECT_TRUE(shownDistricts().isEmpty());
    EXPECT_FALSE(nedv().sbNedvFind->isEnabled());
    messages.messages.clear();
    ASSERT_TRUE(clickItem(QStringLiteral("Показать все объявления")));
    EXPECT_EQ(messages.texts(), std::vector<QString>{damaged});
}

TEST_F(RealEstate, TheUpdateButtonInstallsANewerBaseAndOpensItAgain)
{
    SampleModuleServer modules;
    QString error;
    ASSERT_TRUE(modules.start(*region, programs->path(), &error)) << error.toStdString();
    TfUpdate& dialog = *modules.dialog;

    TTown& town = open(1);
    QTest::mouseClick(window->Tools->NedvBtn, Qt::LeftButton);
    const int installed = town.Options->VerNdv;
    ASSERT_LT(installed, 40);
    MessageRecorder messages;

    // Closed without installing: the base is open again, the version as it was.
    {
        const DialogUser user(dialog, [&dialog] { dialog.sBitBtn1->click(); });
        QTest::mouseClick(nedv().sbNedvUpdate, Qt::LeftButton);
    }
    EXPECT_EQ(town.Options->VerNdv, installed);
    EXPECT_TRUE(dm.ADONedvConnect.isOpen());
    EXPECT_EQ(dm.NedvTown(), &town);

    // Installed: the new version is the city's, and its base opens anew.
    for (QCheckBox* b : nedv().AreaBoxes)
        b->setChecked(false);
    {
        const DialogUser user(dialog, [&dialog] { dialog.sBitBtn2->click(); });
        QTest::mouseClick(nedv().sbNedvUpdate, Qt::LeftButton);
    }
    EXPECT_EQ(town.Options->VerNdv, 40);
    EXPECT_TRUE(dm.ADONedvConnect.isOpen());
    EXPECT_EQ(shownDistricts().size(), 10);
    EXPECT_TRUE(nedv().AreaBoxes.front()->isChecked());
    search();
    EXPECT_EQ(town.Base->NedvState, 0);

    // Nothing newer now.
    QTest::mouseClick(nedv().sbNedvUpdate, Qt::LeftButton);
    EXPECT_EQ(messages.texts().back(),
              QStringLiteral("Вы имеете последнюю версию базы Недвижимости. \n\rОбновление не требуется. "));
}

TEST_F(RealEstate, EveryOfferOnTheMapHasItsPinAndOffersInOneHouseShareOne)
{
    for (int city : {1, 2}) {
        TTown& town = open(city);
        TGeovant& map = *town.Map;
        // Without the pins and logos of the directory's list.
        ClearPins(*town.Base, map);
        const int mapObjects = map.GetObjectCount();
        window->Directory->spcNavigate->setCurrentWidget(window->Directory->stsNedv);
        ASSERT_TRUE(clickItem(QStringLiteral("Показать все объявления")));
        TBase& base = *town.Base;
        const auto& offers = base.NedvOffers;

        // One pin per building, an offer whose building is not on the map none.
        std::vector<int> buildings;
        for (const TNedv& n : offers) {
            const int object = n.IdMap2 == -1 ? n.IdMap.Value : map.FindById(n.IdMap2, false);
            if (object >= 0 && object < mapObjects && std::find(buildings.begin(), buildings.end(), object) == buildings.end())
                buildings.push_back(object);
        }
        ASSERT_LT(int(buildings.size()), int(offers.size()));
        ASSERT_EQ(base.PinCount, int(buildings.size()));
        EXPECT_EQ(map.GetObjectCount(), mapObjects + base.PinCount);
        for (int i = 0; i < base.PinCount; ++i) {
            const TZYBMapObjectMem& pin = map.Objects()[std::size_t(base.PinNotes[std::size_t(i)].Value)];
            const TZYBMapObjectMem& target = map.Objects()[std::size_t(base.PinTargets[std::size_t(i)].Value)];
            ASSERT_EQ(pin.Kind, cZametka);
            EXPECT_EQ(pin.TypeCode, 50);
            EXPECT_EQ(pin.Plane, 56);
            ASSERT_TRUE(pin.Note);
            EXPECT_EQ(pin.Note->LibName, QStringLiteral("mirv-tl"));
            EXPECT_EQ(pin.Note->IconName, QStringLiteral("NDV"));
            EXPECT_FLOAT_EQ(pin.Note->X, target.CenterX);
            EXPECT_FLOAT_EQ(pin.Note->Y, target.CenterY);
            EXPECT_FALSE(map.IconLibrary().GetIcon(pin.Note->LibName, pin.Note->IconName).isNull())
                << "the city's icon library has the offer pin";
        }

        // The two offers of the first house (the base's first two) share its
        // pin; its text lists every offer of that house.
        const auto byId = [&](int id) {
            return *std::find_if(offers.begin(), offers.end(), [id](const TNedv& n) { return n.Id == id; });
        };
        const TNedv first = byId(1);
        EXPECT_EQ(byId(2).IdMap, first.IdMap);
        const int house = first.IdMap2 == -1 ? first.IdMap.Value : map.FindById(first.IdMap2, false);
        const auto firstPin = std::find(base.PinTargets.begin(), base.PinTargets.end(), TMapObjectIndex(house));
        ASSERT_NE(firstPin, base.PinTargets.end());
        const TZYBMapObjectMem& shared =
            map.Objects()[std::size_t(base.PinNotes[std::size_t(firstPin - base.PinTargets.begin())].Value)];
        const QString text = shared.Note->Text;
        std::vector<int> inHouse;
        for (const TNedv& n : offers)
            if (n.IdMap == first.IdMap)
                inHouse.push_back(n.Id);
        std::vector<int> listed = NedvIdsOfText(text);
        std::sort(listed.begin(), listed.end());
        std::sort(inHouse.begin(), inHouse.end());
        EXPECT_EQ(listed, inHouse);
        EXPECT_GE(listed.size(), 2u);
        // A click on it lists exactly those offers.
        const int note = base.PinNotes[std::size_t(firstPin - base.PinTargets.begin())].Value;
        EXPECT_TRUE(window->MapMarks->PinClick(note));
        EXPECT_EQ(findTable(shown(), NedvTable::Offers)->rows(), int(NedvIdsOfText(text).size()));

        // Drawn again, the view puts its pins anew: none piles up.
        ASSERT_TRUE(clickItem(QStringLiteral("Цена: ")));
        EXPECT_EQ(map.GetObjectCount(), mapObjects + base.PinCount);
    }
}

TEST_F(RealEstate, ResultLogosAboveThePinsGoFirst)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    TBase& base = *town.Base;
    // Without the pins and logos of the directory's list.
    ClearPins(base, map);
    const int mapObjects = map.GetObjectCount();
    window->Directory->spcNavigate->setCurrentWidget(window->Directory->stsNedv);
    ASSERT_TRUE(clickItem(QStringLiteral("Показать все объявления")));
    const int pins = base.PinCount;
    ASSERT_GT(pins, 0);
    // A result logo of the directory stands above the pins.
    map.AppendObject();
    map.Buffer.Kind = cZametka;
    map.Buffer.TypeCode = 97;
    map.Buffer.Plane = 56;
    map.SetObjectZametka(map.Buffer, {10, 10, QStringLiteral("mirv-tl"), QStringLiteral("logo_5"), QStringLiteral("5;")});
    const int logo = map.GetObjectCount();
    map.PostObject();
    base.ResultLogos.push_back({TMapObjectIndex(logo), 5});
    ASSERT_EQ(map.GetObjectCount(), mapObjects + pins + 1);

    nedv().ShowNedv(0);
    EXPECT_TRUE(base.ResultLogos.empty());
    EXPECT_EQ(base.PinCount, pins);
    EXPECT_EQ(map.GetObjectCount(), mapObjects + pins);
    for (int i = mapObjects; i < map.GetObjectCount(); ++i)
        EXPECT_EQ(map.Objects()[std::size_t(i)].TypeCode, 50) << i;

    // An index that no map object has, or none: no pin, the lists as they were.
    PinObject(base, map, map.GetObjectCount() + 3, 77, TPinKind::Offer);
    PinObject(base, map, -1, 78, TPinKind::Offer);
    EXPECT_EQ(base.PinCount, pins);
    EXPECT_EQ(map.GetObjectCount(), mapObjects + pins);
    ClearPins(base, map);
    EXPECT_EQ(map.GetObjectCount(), mapObjects);
    EXPECT_TRUE(base.PinTargets.empty() && base.PinNotes.empty());
}

} // namespace

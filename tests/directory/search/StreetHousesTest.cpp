// The house numbers of a street as the map's addresses give them, and the sort
// key they are ordered by.
#include "directory/search/StreetHouses.h"
#include "map/control/Geovant.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(StreetHouses, HouseNumbersSortByTheirLeadingDigits)
{
    EXPECT_EQ(NormalizeHouseNumber(QStringLiteral("12а")), QStringLiteral("   12А    "));
    EXPECT_EQ(NormalizeHouseNumber(QStringLiteral("корпус 1234567")), QStringLiteral("     КОРПУС 1234567"));
    EXPECT_EQ(NormalizeHouseNumber(QStringLiteral("123456б")), QStringLiteral("123456Б    "));
    QStringList numbers{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("10А"), QStringLiteral("2б"),
                        QStringLiteral("1"), QStringLiteral("100")};
    std::sort(numbers.begin(), numbers.end(),
              [](const QString& a, const QString& b) { return NormalizeHouseNumber(a) < NormalizeHouseNumber(b); });
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2б"), QStringLiteral("10"),
                                    QStringLiteral("10А"), QStringLiteral("100")}));
}

// A map with two streets and buildings addressed to them by hand.
class HandMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        map.Streets().Add(QStringLiteral("УЛ. ЛЕНИНА"), 0);
        map.Streets().Add(QStringLiteral("ПР. МИРА"), 1);
    }
    void building(qint16 street, const char* house, qint16 street1 = -1, const char* house1 = "")
    {
        TZYBMapObjectMem o;
        o.Kind = cPolygon;
        o.HasAddress = 1;
        o.Address = std::make_shared<TZybMapAddress>();
        o.Address->StreetId = street;
        o.Address->House = TZybShortString<12>::FromText(QString::fromUtf8(house));
        o.Address->Street1Id = street1;
        o.Address->House1 = TZybShortString<12>::FromText(QString::fromUtf8(house1));
        map.Objects().push_back(o);
    }
    TGeovant map;
};

TEST_F(HandMap, StreetHousesAreSortedByTheirKeysEachOnce)
{
    for (const char* h : {"10", "2", "2 ", "10а", "  3", "", "1№", "1А", "10"})
        building(0, h);
    building(1, "5", 0, "7"); // a corner house gives its second address
    building(1, "9");
    building(1, "4", 0, " "); // a blank second house is none
    map.BufferIndex = 3;
    map.BufferStreet = QStringLiteral("ПР. МИРА");

    // "№" comes before "А" in the code page, though not in Unicode.
    EXPECT_EQ(StreetHouseNumbers(map, QStringLiteral("ул. ленина")),
              (QStringList{QStringLiteral("1№"), QStringLiteral("1А"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("10А")}));
    EXPECT_EQ(StreetHouseNumbers(map, QStringLiteral("ПР. МИРА")),
              (QStringList{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("9")}));
    EXPECT_TRUE(StreetHouseNumbers(map, QStringLiteral("ул. Садовая")).isEmpty());
    EXPECT_TRUE(StreetHouseNumbers(map, QString()).isEmpty());
    // The edit buffer is left as it was.
    EXPECT_EQ(map.BufferIndex, 3);
    EXPECT_EQ(map.BufferStreet, QStringLiteral("ПР. МИРА"));
}

TEST_F(HandMap, TheFindDialogsStreetKeepsEveryObjectOnItInListOrder)
{
    for (const char* h : {"10", "2", "2а", "104", "10/1"})
        building(0, h);
    for (int i = 0; i < 3; ++i)
        building(0, "7");
    building(1, "5", 0, "12"); // counted under its second number
    building(0, "");           // on the street, but no house to list
    building(1, "3");

    const TStreetHouses lenina = StreetHouseObjects(map, QStringLiteral("УЛ. ЛЕНИНА"));
    EXPECT_EQ(lenina.Houses, (QStringList{QStringLiteral("2"), QStringLiteral("2А"), QStringLiteral("7"),
                                          QStringLiteral("10"), QStringLiteral("10/1"), QStringLiteral("12"),
                                          QStringLiteral("104")}));
    EXPECT_EQ(lenina.Objects, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The street as the dictionary names it, no other spelling.
    EXPECT_TRUE(StreetHouseObjects(map, QStringLiteral("ул. ленина")).Objects.empty());
    const TStreetHouses mira = StreetHouseObjects(map, QStringLiteral("ПР. МИРА"));
    EXPECT_EQ(mira.Houses, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(mira.Objects, (std::vector<int>{8, 10}));
    EXPECT_TRUE(StreetHouseObjects(map, QString()).Objects.empty());
}

} // namespace

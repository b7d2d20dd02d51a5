// What the balloon over a clicked map object says.
#include "directory/balloon/ObjectInfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The source fields are, in order: type code, town, street, house, second street, second house and
// height. The title follows the type code. Each address line joins street and house with a comma
// and drops the comma when there is no house. A second street adds an "Адрес2" line. The floor
// line comes after the addresses, and the town line comes last when a town is given.
TEST(ObjectInfo, TitleAndLinesByTheKindOfObject)
{
    struct Case {
        TObjectInfoSource object;
        const char* title;
        QStringList lines;
    };
    const QString town = QStringLiteral("Заречный");
    const Case cases[] = {
        {{14, town, QStringLiteral("ул. Кирова"), QStringLiteral("60"), {}, {}, 3.0f},
         "Сооружение",
         {QStringLiteral("Адрес: ул. Кирова, 60"), QStringLiteral("5 этажей"), QStringLiteral("Населенный пункт: Заречный")}},
        // A corner house: both addresses.
        {{10, {}, QStringLiteral("ул. Кирова"), QStringLiteral("1"), QStringLiteral("ул. Мира"), QStringLiteral("2/1")},
         "",
         {QStringLiteral("Адрес: ул. Кирова, 1"), QStringLiteral("Адрес2: ул. Мира, 2/1")}},
        {{15, {}, QStringLiteral("ул. Кирова"), {}, QStringLiteral("ул. Мира"), {}}, "Не жилое здание",
         {QStringLiteral("Адрес: ул. Кирова"), QStringLiteral("Адрес2: ул. Мира")}},
        {{105, town, QStringLiteral("ул. Кирова"), {}, {}, {}}, "Улица",
         {QStringLiteral("Улица: ул. Кирова"), QStringLiteral("Населенный пункт: Заречный")}},
        {{2, {}, QStringLiteral("пр-т Мира"), {}, {}, {}}, "Улица", {QStringLiteral("Улица: пр-т Мира")}},
        {{30, {}, QStringLiteral("Заводской"), {}, {}, {}}, "Район", {QStringLiteral("Район: Заводской")}},
        // A stop is told by its name, whatever its type code.
        {{105, {}, QStringLiteral("ост. Рынок"), {}, {}, {}}, "Остановка", {QStringLiteral("Название: ост. Рынок")}},
        {{11, {}, QStringLiteral("ул. Кирова"), QStringLiteral("3"), {}, {}}, "Детский сад\\ясли",
         {QStringLiteral("Адрес: ул. Кирова, 3")}},
        {{12, {}, QStringLiteral("ул. Кирова"), QStringLiteral("5"), {}, {}}, "Школа", {QStringLiteral("Адрес: ул. Кирова, 5")}},
        {{13, {}, QStringLiteral("ул. Кирова"), QStringLiteral("7"), {}, {}}, "Магазин\\Торговый центр",
         {QStringLiteral("Адрес: ул. Кирова, 7")}},
        {{24, {}, QStringLiteral("ул. Кирова"), QStringLiteral("9"), {}, {}}, "Строящееся здание",
         {QStringLiteral("Адрес: ул. Кирова, 9")}},
    };
    for (const Case& c : cases) {
        // Names the failing case by its street and type code.
        SCOPED_TRACE(c.object.Street.toStdString() + " " + std::to_string(c.object.TypeCode));
        const std::optional<TObjectInfo> info = ObjectInfoText(c.object);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->Title, QString::fromUtf8(c.title));
        EXPECT_EQ(info->Lines, c.lines);
    }
}

TEST(ObjectInfo, AnObjectWithoutAStreetGetsNoBalloon)
{
    // With no street there is no balloon, even when a second street and a house are given.
    EXPECT_FALSE(ObjectInfoText({14, QStringLiteral("Заречный"), {}, QStringLiteral("5"), QStringLiteral("ул. Мира"), {}, 3}));
}

TEST(ObjectInfo, FloorsOnlyForAWholeNumberOfThem)
{
    struct Case {
        float height;
        int floors;
        const char* line; // nullptr: no floor line
    };
    // One floor per 0.6 of height, as in 0.6f → 1 and 6.6f → 11. 2.0f gives 3.33 floors, which is
    // not whole, so it shows nothing. Zero and negative heights also give 0. The word takes its
    // Russian plural form, as 21 and 22 show.
    const Case cases[] = {
        // 1.8f / 0.6 is 2.99999992: whole within the tolerance.
        {1.8f, 3, "3 этажа"}, {0.6f, 1, "1 этаж"},     {2.0f, 0, nullptr}, {0, 0, nullptr},
        {-1.2f, 0, nullptr},  {6.6f, 11, "11 этажей"}, {12.6f, 21, "21 этаж"}, {13.2f, 22, "22 этажа"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(FloorCount(c.height), c.floors);
        // Type 14 without a town, so a floor line, when there is one, is the second line after the
        // address.
        const auto info = ObjectInfoText({14, {}, QStringLiteral("ул. Кирова"), QStringLiteral("1"), {}, {}, c.height});
        ASSERT_TRUE(info);
        if (c.line)
            EXPECT_EQ(info->Lines.value(1), QString::fromUtf8(c.line));
        else
            EXPECT_EQ(info->Lines.size(), 1);
    }
    // Infinite and NaN heights give no floors.
    EXPECT_EQ(FloorCount(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(FloorCount(std::numeric_limits<float>::quiet_NaN()), 0);
}

} // namespace

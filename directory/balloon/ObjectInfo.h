#pragma once
// What the balloon over a clicked map object says: what the object is (street,
// school, stop, district ...), its address, its number of floors and its
// settlement.
#include <QString>
#include <QStringList>

#include <optional>

// The object as the map's edit buffer gives it.
struct TObjectInfoSource {
    int TypeCode = 0;
    QString Town;
    QString Street;
    QString House;
    QString Street1;
    QString House1;
    float Height = 0; // map height units: 0.6 a floor
};

struct TObjectInfo {
    QString Title; // empty: the balloon has no title line
    QStringList Lines;
};

// None for an object without a street, which gets no balloon.
std::optional<TObjectInfo> ObjectInfoText(const TObjectInfoSource& object);

// The whole number of floors of a height, when the height is one: 0 otherwise.
int FloorCount(float height);

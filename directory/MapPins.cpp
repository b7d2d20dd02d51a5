// The pins the program puts on a city map: note objects posted through the
// map's edit buffer, whose text lists the numbers (offers, platforms) standing
// there; and their removal with the result logos above them.
#include "directory/Base.h"

#include "map/control/Geovant.h"

#include <algorithm>
#include <optional>

namespace {

struct TPinLook {
    const char* Icon;
    int Plane;
};

// The icon and plane of each kind of pin; kinds without one get no pin.
std::optional<TPinLook> pinLook(int kind)
{
    switch (kind) {
    case 3: return TPinLook{"NDV", 56};
    case 4: return TPinLook{"37", 57};
    case 5: return TPinLook{"36", 57};
    case 6: return TPinLook{"38", 57};
    default: return std::nullopt;
    }
}

// The library name of every note the program puts.
const QString PinLibrary = QStringLiteral("mirv-tl");

constexpr int PinTypeCode = 50;

} // namespace

void TBase::PinObject(int objectIndex, int number, TGeovant& map, int kind)
{
    const std::optional<TPinLook> look = pinLook(kind);
    if (!look || objectIndex < 0 || objectIndex >= int(map.Objects().size()))
        return;
    const auto at = std::find(PinTargets.begin(), PinTargets.end(), TMapObjectIndex(objectIndex));
    if (at != PinTargets.end()) {
        map.EditObject(PinNotes[std::size_t(at - PinTargets.begin())].Value);
        TZYBMapZametka note;
        if (!map.BufferActive || !map.GetObjectZametka(map.Buffer, note))
            return;
        note.Text += QString::number(number) + QLatin1Char(';');
        if (kind == 3) {
            note.IconName = QString::fromLatin1(look->Icon);
            map.Buffer.Plane = look->Plane;
        }
        map.SetObjectZametka(map.Buffer, note);
        map.PostObject();
        return;
    }
    map.EditObject(objectIndex);
    if (!map.BufferActive)
        return;
    const float x = map.Buffer.CenterX, y = map.Buffer.CenterY;
    ++PinCount;
    PinTargets.emplace_back(objectIndex);
    map.AppendObject();
    map.Buffer.Kind = cZametka;
    map.Buffer.TypeCode = PinTypeCode;
    map.Buffer.Plane = look->Plane;
    map.SetObjectZametka(map.Buffer, {x, y, PinLibrary, QString::fromLatin1(look->Icon), QString::number(number) + QLatin1Char(';')});
    PinNotes.emplace_back(int(map.Objects().size()));
    map.PostObject();
}

void TBase::ClearLogos(TGeovant& map)
{
    for (auto it = ResultLogos.rbegin(); it != ResultLogos.rend(); ++it)
        map.DeleteObject(it->first.Value, false);
    ResultLogos.clear();
}

void TBase::ClearPins(TGeovant& map)
{
    // The result logos stand after the pins in the list: deleting them first
    // keeps the pins' indexes true.
    ClearLogos(map);
    if (PinCount < 1)
        return;
    for (auto it = PinNotes.rbegin(); it != PinNotes.rend(); ++it)
        map.DeleteObject(it->Value, false);
    PinNotes.clear();
    PinTargets.clear();
    PinCount = 0;
}

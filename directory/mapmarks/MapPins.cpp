#include "directory/mapmarks/MapPins.h"

#include "directory/Base.h"
#include "directory/DataModule.h"
#include "directory/mapmarks/MapLogos.h"
#include "map/control/Geovant.h"
#include "platform/TextUtil.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

namespace {

bool isPlainPinPlane(int plane) { return plane >= PinPlane && plane <= PinNotePlane; }
bool isSelectedPinPlane(int plane)
{
    return plane >= PinPlane + PinSelectedRise && plane <= PinNotePlane + PinSelectedRise;
}

// The pin note at `noteIndex` in the edit buffer with its note record;
// false when it does not read.
bool takePin(TGeovant& map, TMapObjectIndex noteIndex, TZYBMapZametka& note)
{
    map.EditObject(noteIndex.Value);
    return map.BufferActive && map.GetObjectZametka(map.Buffer, note);
}

// The pin note at `index` in the buffer with the plane and icon of `plane`, posted.
void repostPin(TGeovant& map, int index, int plane)
{
    TZYBMapZametka note;
    if (!takePin(map, TMapObjectIndex(index), note))
        return;
    map.Buffer.Plane = plane;
    note.IconName = PinIcon(plane);
    map.SetObjectZametka(map.Buffer, note);
    map.PostObject();
}

// The position of `index` in a list of object indexes; -1 when it is not there.
int positionOf(const std::vector<TMapObjectIndex>& list, int index)
{
    const auto it = std::find(list.begin(), list.end(), TMapObjectIndex(index));
    return it == list.end() ? -1 : int(it - list.begin());
}

// The pin of the building `objectIndex`; -1 when it has none.
int pinOfTarget(const TBase& base, int objectIndex)
{
    const auto it = base.PinTargetPositions.find(objectIndex);
    return it == base.PinTargetPositions.end() ? -1 : int(it->second);
}

// A new pin note on `plane` at the centre of object `objectIndex`, posted and
// listed; an index that names no object gets none.
void newPin(TBase& base, TGeovant& map, int objectIndex, int plane, const QString& icon, const QString& text)
{
    if (objectIndex < 0 || objectIndex >= map.GetObjectCount())
        return;
    // Read in place: the new object below takes the buffer anew.
    const TZYBMapObjectMem& target = map.Objects()[std::size_t(objectIndex)];
    const float x = target.CenterX, y = target.CenterY;
    ++base.PinCount;
    base.PinTargetPositions.emplace(objectIndex, base.PinTargets.size());
    base.PinTargets.push_back(TMapObjectIndex(objectIndex));
    map.AppendObject();
    // The kind first: the note block is kept for notes only.
    map.Buffer.Kind = cZametka;
    map.Buffer.TypeCode = PinType;
    map.Buffer.Plane = plane;
    TZYBMapZametka note;
    note.X = x;
    note.Y = y;
    note.LibName = QString::fromLatin1(MarksLibrary);
    note.IconName = icon;
    note.Text = text;
    map.SetObjectZametka(map.Buffer, note);
    base.PinNotes.push_back(TMapObjectIndex(map.GetObjectCount()));
    map.PostObject();
}

// The ids `text` of organisations standing at the building `objectIndex`
// added to its pin, or a new pin with them; the icon tells whether one of
// them has an article, or else a note.
void pinTarget(TBase& base, TGeovant& map, int objectIndex, const QString& text, bool hasNote, bool hasArticle)
{
    if (const int i = pinOfTarget(base, objectIndex); i >= 0) {
        TZYBMapZametka note;
        if (!takePin(map, base.PinNotes[std::size_t(i)], note))
            return;
        note.Text += text;
        // The plane follows the icon, so that selecting the pin later keeps it.
        if (note.IconName != QStringLiteral("!-1") && hasNote) {
            note.IconName = QStringLiteral("I-1");
            map.Buffer.Plane = PinNotePlane;
        }
        if (hasArticle) {
            note.IconName = QStringLiteral("!-1");
            map.Buffer.Plane = PinArticlePlane;
        }
        map.SetObjectZametka(map.Buffer, note);
        map.PostObject();
        return;
    }
    // The ids come from the directory: one that names no object of this map gets no pin.
    const int plane = hasArticle ? PinArticlePlane : hasNote ? PinNotePlane : PinPlane;
    newPin(base, map, objectIndex, plane, PinIcon(plane), text);
}

} // namespace

QString PinIcon(int plane)
{
    const bool selected = isSelectedPinPlane(plane);
    const int base = selected ? plane - PinSelectedRise : plane;
    const QString icon = base == PinArticlePlane ? QStringLiteral("!-1")
                         : base == PinNotePlane  ? QStringLiteral("I-1")
                                                 : QStringLiteral("F-1");
    return selected ? icon + QStringLiteral("-B") : icon;
}

void PinResults(TBase& base, TGeovant& map)
{
    // The organisations of each building gathered first, so that its pin is
    // posted once with all their ids and the icon the most telling of them
    // asks for, rather than posted and then edited once for every
    // organisation (a list of a whole city has three or four of them to a
    // building). The pins come in the order their buildings first come in
    // the list, each with its ids in the list's order.
    struct TLink {
        int Object;
        int Order; // of the link in the list
        int Id;
        bool Note;
        bool Article;
    };
    const int objects = map.GetObjectCount();
    std::vector<TLink> links;
    links.reserve(base.Results.size() * 2);
    for (const TResultPtr& r : base.Results) {
        if (!r || !r->InArea)
            continue;
        const TMain& m = *r->Main;
        for (const int object : m.Ids)
            // The ids come from the directory: one that names no object of
            // this map gets no pin.
            if (object >= 0 && object < objects)
                links.push_back({object, static_cast<int>(links.size()), m.Id, !m.Memo.isEmpty(), !m.FileName.isEmpty()});
    }
    std::sort(links.begin(), links.end(), [](const TLink& a, const TLink& b) {
        return a.Object != b.Object ? a.Object < b.Object : a.Order < b.Order;
    });
    // Each building's run of links, by the order of its first link.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t from = 0; from < links.size();) {
        std::size_t to = from + 1;
        while (to < links.size() && links[to].Object == links[from].Object)
            ++to;
        runs.emplace_back(from, to);
        from = to;
    }
    std::sort(runs.begin(), runs.end(), [&](const auto& a, const auto& b) {
        return links[a.first].Order < links[b.first].Order;
    });
    for (const auto& [from, to] : runs) {
        QString text;
        text.reserve(static_cast<qsizetype>(to - from) * 8);
        bool note = false, article = false;
        for (std::size_t i = from; i < to; ++i) {
            std::array<char, 16> digits{};
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), links[i].Id).ptr;
            text += QLatin1StringView(digits.data(), end - digits.data());
            text += u';';
            note = note || links[i].Note;
            article = article || links[i].Article;
        }
        pinTarget(base, map, links[from].Object, text, note, article);
    }
}

void PinObject(TBase& base, TGeovant& map, int objectIndex, int number, TPinKind kind)
{
    const QString icon = kind == TPinKind::Offer       ? QStringLiteral("NDV")
                         : kind == TPinKind::StopType2 ? QStringLiteral("37")
                         : kind == TPinKind::StopType3 ? QStringLiteral("36")
                                                       : QStringLiteral("38");
    const int plane = kind == TPinKind::Offer ? PinNedvPlane : PinStopPlane;
    const QString text = QString::number(number) + u';';
    if (const int i = pinOfTarget(base, objectIndex); i >= 0) {
        TZYBMapZametka note;
        if (!takePin(map, base.PinNotes[std::size_t(i)], note))
            return;
        note.Text += text;
        if (kind == TPinKind::Offer) {
            note.IconName = icon;
            map.Buffer.Plane = plane;
        }
        map.SetObjectZametka(map.Buffer, note);
        map.PostObject();
        return;
    }
    newPin(base, map, objectIndex, plane, icon, text);
}

void ClearPins(TBase& base, TGeovant& map)
{
    // The result logos come after the pins: deleting the pins first would
    // shift them under the indexes kept for them.
    if (!base.ResultLogos.empty())
        ClearLogos(base, map);
    if (base.PinNotes.empty())
        return;
    for (auto it = base.PinNotes.rbegin(); it != base.PinNotes.rend(); ++it)
        map.DeleteObject(it->Value, false);
    base.PinNotes.clear();
    base.PinTargets.clear();
    base.PinTargetPositions.clear();
    base.PinCount = 0;
}

bool IsPinNote(const TBase& base, int index)
{
    return index >= 0 && positionOf(base.PinNotes, index) >= 0;
}

TPinClick SelectPin(TBase& base, TGeovant& map, int noteIndex)
{
    const auto& objects = map.Objects();
    for (const TMapObjectIndex pin : std::vector<TMapObjectIndex>(base.PinNotes))
        if (pin.Value >= 0 && std::size_t(pin.Value) < objects.size() && isSelectedPinPlane(objects[std::size_t(pin.Value)].Plane))
            repostPin(map, pin.Value, map.Objects()[std::size_t(pin.Value)].Plane - PinSelectedRise);

    map.EditObject(noteIndex);
    TZYBMapZametka note;
    if (!map.BufferActive || map.Buffer.Kind != cZametka || !map.GetObjectZametka(map.Buffer, note))
        return {};
    const int plane = map.Buffer.Plane;
    if (plane == PinNedvPlane)
        return {TPinClick::Offers, note.Text, -1};
    if (isPlainPinPlane(plane)) {
        repostPin(map, noteIndex, plane + PinSelectedRise);
        map.NeedRedraw = true;
        map.Redraw();
        map.repaint();
    }
    if (!isPlainPinPlane(plane) && !isSelectedPinPlane(plane))
        return {};
    const int i = positionOf(base.PinNotes, noteIndex);
    return {TPinClick::Organisations, note.Text, i >= 0 ? base.PinTargets[std::size_t(i)].Value : -1};
}

void MarkPinSelected(TBase& base, TGeovant& map, int target)
{
    const int i = target < 0 ? -1 : pinOfTarget(base, target);
    if (i < 0)
        return;
    const int note = base.PinNotes[std::size_t(i)].Value;
    if (note >= 0 && note < map.GetObjectCount() && isPlainPinPlane(map.Objects()[std::size_t(note)].Plane))
        repostPin(map, note, map.Objects()[std::size_t(note)].Plane + PinSelectedRise);
}

TSearchRun ShowPinResults(TDataModule1& dm, TTown& town, const QString& ids)
{
    if (!town.Base || dm.InfoTown() != &town)
        return {};
    // The text comes from a map note: only the pieces that are ids reach the
    // statement, in decimal.
    QStringList list;
    for (const QString& piece : ids.split(u';', Qt::SkipEmptyParts))
        if (const auto id = platform::parseInt32(platform::trimText(piece)))
            list.push_back(QString::number(*id));
    const QString where = list.isEmpty() ? QStringLiteral("1=4") : QStringLiteral("Main.id IN (") + list.join(u',') + u')';
    const TSearchRun run = OpenOrganisations(
        dm, QStringLiteral("SELECT * FROM Main\nWHERE ") + where + QStringLiteral("\nORDER BY Main.Title COLLATE RU_NOCASE"),
        {});
    if (!run.Listed())
        return run;
    TBase& base = *town.Base;
    base.ResultCaption = QStringLiteral("Выборка по карте (") + QString::number(dm.QMain.recordCount()) + u')';
    // The list went into the history before it had its name.
    if (town.History)
        town.History->Retitle(base);
    return run;
}

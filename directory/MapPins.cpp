/*
 * Puts numbered pin notes on the map and removes them again. PinObject either appends a number to
 * the note already marking an object or creates a note at the object's centre, keeping PinTargets
 * and PinNotes in step by position. ClearPins deletes the notes, empties both lists and clears the
 * result logos.
 */
#include "directory/MapPins.h"

#include "directory/Base.h"
#include "map/control/Geovant.h"

#include <algorithm>

QString PinIcon(TPinKind kind)
{
    switch (kind) {
    case TPinKind::Offer: return QStringLiteral("NDV");
    case TPinKind::StopType2: return QStringLiteral("37");
    case TPinKind::StopType3: return QStringLiteral("36");
    case TPinKind::StopType1: return QStringLiteral("38");
    }
    return {};
}

int PinPlane(TPinKind kind)
{
    return kind == TPinKind::Offer ? 56 : 57;
}

void TBase::ClearLogos(TGeovant& map)
{
    for (auto it = ResultLogos.rbegin(); it != ResultLogos.rend(); ++it)
        map.DeleteObject(it->first.Value, false);
    ResultLogos.clear();
}

void TBase::ClearPins(TGeovant& map)
{
    ClearLogos(map);
    // min keeps the loop inside PinNotes even if PinCount disagrees with it; the notes are deleted
    // from the last one back.
    for (int i = std::min(PinCount, int(PinNotes.size())) - 1; i >= 0; --i)
        map.DeleteObject(PinNotes[std::size_t(i)].Value, false);
    PinNotes.clear();
    PinTargets.clear();
    PinCount = 0;
}

void TBase::PinObject(TMapObjectIndex object, int number, TGeovant& map, TPinKind kind)
{
    // An index out of a downloaded base must not take the buffer of another object.
    if (!object.isValid() || object.Value >= map.GetObjectCount())
        return;
    const QString numberText = QString::number(number) + u';';
    const auto pinned = std::find(PinTargets.begin(), PinTargets.end(), object);
    // An object pinned before gets no second note: number 12 on a note reading "7;" makes it
    // "7;12;".
    if (pinned != PinTargets.end()) {
        const std::size_t i = std::size_t(pinned - PinTargets.begin());
        if (i >= PinNotes.size())
            return;
        map.EditObject(PinNotes[i].Value);
        TZYBMapZametka note;
        if (!map.BufferActive || !map.GetObjectZametka(map.Buffer, note))
            return;
        note.Text += numberText;
        // An offer takes over a stop's note with its own icon and plane; a stop added to an
        // offer's note leaves them unchanged.
        if (kind == TPinKind::Offer) {
            note.IconName = PinIcon(kind);
            map.Buffer.Plane = PinPlane(kind);
        }
        map.SetObjectZametka(map.Buffer, note);
        map.PostObject();
        return;
    }
    ++PinCount;
    PinTargets.push_back(object);
    // The centre is read from the buffer after EditObject loads the target and before AppendObject
    // reuses the buffer for the note.
    map.EditObject(object.Value);
    TZYBMapZametka note;
    note.X = map.Buffer.CenterX;
    note.Y = map.Buffer.CenterY;
    note.LibName = QString::fromLatin1(PinLibrary);
    note.IconName = PinIcon(kind);
    note.Text = numberText;
    map.AppendObject();
    map.Buffer.Kind = cZametka;
    map.Buffer.TypeCode = PinTypeCode;
    map.Buffer.Plane = PinPlane(kind);
    map.SetObjectZametka(map.Buffer, note);
    PinNotes.push_back(TMapObjectIndex(map.GetObjectCount()));
    map.PostObject();
}

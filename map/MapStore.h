#pragma once
// The data side of the map control: the header of the loaded map (which holds
// the live view state), the object list, the street and town dictionaries, the
// map stream reader, the object check with its errors.log report, and Clear.
//
// The control owns one TZybMapData and binds the hooks below; every step that
// needs a window (view lists, undo, blinking, the spatial index, SetScale with
// the window size, redraw, linked maps) goes through a hook, and an unbound
// hook leaves the step out.
#include "map/MapObject.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <functional>

constexpr int ZybMapLastVersion = 14;
// Deepest group nesting the reader accepts.
constexpr int ZybMapMaxNesting = 64;

// The 615-byte header of versions 10 to 14 as fields.
struct TZybMapHeader {
    QString Label; // up to 40 characters, not checked
    qint32 Version = 0;
    QString NameMap; // up to 255 characters
    QString CreatedBy; // up to 255 characters
    qint32 Reserved557 = 0;
    quint8 Reserved561 = 0;
    qint32 Mashtab = 0; // print scale 1:N
    double Date = 0; // days since 1899-12-30
    qint32 ObjectCount = 0; // top-level objects
    qint32 NextObjectId = 0;
    double Scale = 0; // percent; 100 = one map unit per pixel
    float XWind = 0;
    float YWind = 0;
    qint32 StreetCount = 0;
    qint32 NextStreetId = 0;
    qint32 TownCount = 0;
    qint32 NextTownId = 0;
    quint8 Reserved614 = 0;
    bool operator==(const TZybMapHeader&) const = default;
};

class TZybMapData {
public:
    // Steps of Clear and LoadFromStream that belong to the control.
    struct THooks {
        // Start of Clear: empty the blink list and the spatial index.
        std::function<void()> ClearStarted;
        // Drop the undo records.
        std::function<void()> DropUndo;
        // End of Clear before the scale: empty the per-plane lists, zero the
        // edit buffer, clear SelectedObject, BufferActive and the selection.
        std::function<void()> ResetView;
        // SetScale of the control (keeps the view centre, fires its events).
        // Unbound: the header scale is set.
        std::function<void(double)> SetScale;
        // End of Clear: NeedRedraw, redraw and repaint, refresh a linked
        // property frame, synchronise linked maps.
        std::function<void()> Redraw;
        // The spatial index switched on (rebuild it from the list) or off.
        std::function<void(bool)> IndexSwitched;
        // After a load: clear SelectedObject, then fit the view to the extent
        // when mpAllMapAfterLoad is on, else SetScale(header scale); set NeedRedraw.
        std::function<void()> ShowLoadedMap;
        // After OnAfterLoad: synchronise linked maps, take the header's Mashtab
        // into the print settings.
        std::function<void()> LoadFinished;
        // Draw one object on the 500 x 500 scratch image for CheckObjects;
        // false when it cannot be drawn. Unbound: ObjectDrawable.
        std::function<bool(const TZYBMapObjectMem&, QImage&)> DrawForCheck;
        // Delete one object without undo; false when refused. Unbound: DeleteObject.
        std::function<bool(int)> DeleteObject;
    };

    TZybMapData();

    THooks Hooks;
    std::function<void()> OnBeforeLoad;
    std::function<void(int)> OnProgress; // percent
    std::function<void()> OnAfterLoad;

    TZybMapHeader Header;
    TZybMapList Objects;
    TZybMapDictionary Streets;
    TZybMapDictionary Towns;
    double MapMinX = 0, MapMinY = 0, MapMaxX = 0, MapMaxY = 0;
    // Faces of FontSystem and FontSystem1 for text frames.
    TZybTextMeasure TextMeasure;

    // Reads a map stream. Returns false when a record of versions 1 to 12
    // could not be read (the objects before it stay); a truncated stream, an
    // unknown version and broken records of versions 13 and 14 are not failures.
    bool LoadFromStream(QByteArrayView stream, bool check = false, int maxObjects = 0);
    void CheckObjects();
    void Clear();
    void ComputeExtent() { ComputeExtentOf(Objects); }
    // The extent of another list (the master's, for a linked map).
    void ComputeExtentOf(const TZybMapList& list);
    void CalcObjectFrame(TZYBMapObjectMem& object) { ::CalcObjectFrame(object, TextMeasure); }
    void GetAddress(const TZYBMapObjectMem& object, TAdres& address) const;
    QString StreetName(qint16 id) const { return Streets.NameOf(id); }
    QString TownName(qint16 id) const { return Towns.NameOf(id); }
    int GetObjectCount() const { return Header.ObjectCount; }
    // The dictionaries in their sorted order, names with their ids.
    std::vector<TZybDictEntry> GetStreets() const { return Streets.Entries(); }
    std::vector<TZybDictEntry> GetTowns() const { return Towns.Entries(); }
    // Refused for a locked object while the lock option is on.
    bool DeleteObject(int index);

    // The control's mpLocked option.
    bool LockOption() const { return FLockOption; }
    void SetLockOption(bool on) { FLockOption = on; }
    // Whether the spatial index is on; switching fires Hooks.IndexSwitched.
    bool IndexActive() const { return FIndexActive; }
    void SetIndexActive(bool on);

    // Every check CheckObjects makes without a painter: finite coordinates,
    // blocks as long as Size says, images that decode.
    static bool ObjectDrawable(const TZYBMapObjectMem& object);

private:
    void DoProgress();

    bool FLockOption = false;
    bool FIndexActive = false;
    qint64 FObjectsRead = 0;
    friend class TZybMapStreamReader;
};

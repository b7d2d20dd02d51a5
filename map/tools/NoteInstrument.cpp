/*
 * Places notes and reopens their dialog. MouseDown asks Target whether the press hits an existing
 * note, a free spot or nothing. An existing note is selected and its dialog shown. On a free spot
 * a new note is posted to the map first, and the dialog's answer then keeps it or deletes it.
 * ShowDialog runs ExecuteNoteDialog through RunDialog and returns MapGone when RunDialog reports
 * false, so no later step touches the map.
 */
#include "map/tools/NoteInstrument.h"

#include "map/control/Geovant.h"

#include <QPointer>

int TNoteInstrument::ShowDialog()
{
    // Without a dialog handler the answer is DialogRecorded, so a new note is kept.
    if (!Map.ExecuteNoteDialog)
        return TGeovantEvents::DialogRecorded;
    int result = TGeovantEvents::DialogCancelled;
    if (!RunDialog([this, &result] { result = Map.ExecuteNoteDialog(Map); }))
        return MapGone;
    return result;
}

void TNoteInstrument::ChooseIcon(TZYBMapZametka& note)
{
    TZybIcon& icons = Map.IconLibrary();
    if (icons.LibraryCount() == 0)
        return;
    const int last = icons.LibraryIndex(FLastLibrary);
    // A negative index, e.g. when no library was remembered yet, falls back to the first library.
    const int library = last >= 0 ? last : 0;
    note.LibName = icons.LibraryName(library);
    const TZybIconList* list = icons.Library(library);
    // The icon name stays empty when the library has no list or the list has no icons.
    note.IconName = list && list->Count() > 0 ? list->Name(0) : QString();
}

void TNoteInstrument::Refresh()
{
    if (Map.ReloadPropertyFrame)
        Map.ReloadPropertyFrame();
    Map.NeedRedraw = true;
    Map.Redraw();
    Map.update();
}

void TNoteInstrument::MouseDown(TMouseButton button, TShiftState)
{
    const TPressTarget target = Target(button);
    if (target == TPressTarget::Nothing)
        return;
    if (target == TPressTarget::Existing) {
        Map.SelectedObject = true;
        if (ShowDialog() != MapGone)
            Refresh();
        return;
    }
    const QPointer<TGeovant> map(&Map);
    const TSinglePoint at = Map.PressMapPos();
    Map.AppendObject();
    TZYBMapZametka note;
    note.X = at.X;
    note.Y = at.Y;
    ChooseIcon(note);
    Map.SetObjectZametka(Map.Buffer, note);
    Map.SetTypeOperand(1);
    Map.PostObject();
    // Index and ID are taken before the dialog. Both must still match afterwards before the note
    // is kept or deleted, so a changed list leaves other objects alone.
    const int index = Map.BufferIndex;
    const qint32 id = Map.Buffer.ID;
    const int result = ShowDialog();
    if (result == MapGone)
        return;
    const TZybMapList& objects = Map.Objects();
    // Only the note placed here, still in the list, is kept or taken out.
    if (index >= 0 && size_t(index) < objects.size() && objects[size_t(index)].ID == id) {
        if (result == TGeovantEvents::DialogRecorded) {
            // If the buffer now holds another object, the note is loaded into it again before
            // OnAfterCreateObject.
            if (Map.BufferIndex != index)
                Map.EditObject(index);
            Map.DoAfterCreateObject();
            // The after-create handler may destroy the map; then nothing more is done.
            if (!map)
                return;
            TZYBMapZametka kept;
            if (index < int(Map.Objects().size()) && Map.GetObjectZametka(Map.Objects()[size_t(index)], kept))
                FLastLibrary = kept.LibName;
            // UndoArmed is set only around this PushUndo and cleared right after it.
            Map.UndoArmed = true;
            Map.PushUndo(index, TOperationUndo::Added);
            Map.UndoArmed = false;
        } else {
            // Any answer other than DialogRecorded removes the new note again.
            Map.DeleteObject(index, true);
        }
    }
    Refresh();
}

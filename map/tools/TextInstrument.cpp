/*
 * Places or edits a text on a press, running the bound text dialog and repainting after it.
 * UndoArmed is raised only while the dialog works on a new text, and DoAfterCreateObject runs for
 * a new text once the dialog returns with the map alive.
 */
#include "map/tools/TextInstrument.h"

#include "map/control/Geovant.h"

bool TTextInstrument::ShowDialog()
{
    // No dialog bound counts as shown; the new text stays as posted.
    if (!Map.ExecuteTextDialog)
        return true;
    if (!RunDialog([this] { Map.ExecuteTextDialog(Map); }))
        return false;
    Map.Redraw();
    Map.update();
    return true;
}

void TTextInstrument::MouseDown(TMouseButton button, TShiftState)
{
    const TPressTarget target = Target(button);
    if (target == TPressTarget::Nothing)
        return;
    if (target == TPressTarget::Existing) {
        // An edit of a text that exists records no creation.
        Map.UndoArmed = false;
        ShowDialog();
        return;
    }
    const TSinglePoint at = Map.PressMapPos();
    Map.AppendObject();
    TZYBMapText text = Map.DefaultText;
    text.X = at.X;
    text.Y = at.Y;
    text.Text.clear();
    Map.SetBufferText(text);
    Map.PostObject();
    Map.NeedRedraw = true;
    Map.Redraw();
    Map.update();
    Map.UndoArmed = true;
    if (!ShowDialog())
        return;
    Map.UndoArmed = false;
    Map.DoAfterCreateObject();
}

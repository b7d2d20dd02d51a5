#include "map/tools/TextInstrument.h"

#include "map/control/Geovant.h"

#include <QPointer>

void TTextInstrument::ShowDialog()
{
    if (!Map.ExecuteTextDialog)
        return;
    const QPointer<TGeovant> map(&Map);
    Map.ExecuteTextDialog(Map);
    // The dialog took the release of the press.
    if (map)
        Map.StateMouseDown = false;
}

void TTextInstrument::MouseDown(TMouseButton button, TShiftState)
{
    if (button != mbLeft || !Map.Options.mpEdit())
        return;
    const QPointer<TGeovant> map(&Map);
    const TSinglePoint at = Map.PressMapPos();
    const int found = Map.LocateAt(at.X, at.Y);
    if (!map)
        return;
    if (found >= 0 && Map.Buffer.Kind == cText) {
        // An edit of a text that exists records no creation.
        Map.UndoArmed = false;
        ShowDialog();
        return;
    }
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
    ShowDialog();
    if (!map)
        return;
    Map.UndoArmed = false;
    Map.DoAfterCreateObject();
}

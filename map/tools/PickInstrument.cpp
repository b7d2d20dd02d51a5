#include "map/tools/PickInstrument.h"

#include "map/control/Geovant.h"

#include <QPointer>

#include <algorithm>

void TPickInstrument::MouseDown(TMouseButton button, TShiftState shift)
{
    const QPointer<TGeovant> map(&Map);
    const int previous = Map.BufferIndex;
    const TSinglePoint at = Map.PressMapPos();
    const int found = Map.LocateAt(at.X, at.Y);
    if (!map)
        return;
    std::vector<int>& selection = Map.SelectedObjects;
    if (found < 0) {
        Map.UndoArmed = false;
        Map.SelectedObject = false;
        selection.clear();
        Map.SetTypeOperand(0);
        return;
    }
    Map.UndoArmed = true;
    if (button == mbLeft) {
        if (shift & ssShift) {
            const auto it = std::find(selection.begin(), selection.end(), found);
            if (it != selection.end())
                selection.erase(it);
            else
                selection.push_back(found);
        } else {
            selection = {found};
        }
        if (Map.OnRegion) {
            // A copy: the handler may change the selection it is given.
            const std::vector<int> region = selection;
            Map.OnRegion(Map, region);
            if (!map)
                return;
        }
    }
    int operand = Map.TypeOperand();
    if (found != previous)
        operand = Map.Buffer.Kind == cText ? 1 : 0;
    if (Map.Buffer.Kind == cZametka)
        operand = 1;
    Map.SelectedObject = true;
    Map.SetTypeOperand(operand);
}

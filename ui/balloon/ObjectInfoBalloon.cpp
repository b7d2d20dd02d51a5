#include "ui/balloon/ObjectInfoBalloon.h"

#include "directory/Town.h"
#include "directory/balloon/ObjectInfo.h"
#include "map/control/Geovant.h"

namespace {

constexpr int BalloonWidth = 250;

} // namespace

TObjectInfoBalloon::TObjectInfoBalloon(QWidget& owner) : FOwner(owner) {}

void TObjectInfoBalloon::ShowObjectInfo(int x, int y, TGeovant& map, const TTown& town)
{
    // Hidden first, so an old balloon disappears even when the new object yields no text and no
    // balloon follows.
    HideBalloon();
    // The buffer's object fields go to ObjectInfoText; an empty result ends here with nothing
    // shown.
    const std::optional<TObjectInfo> info = ObjectInfoText(
        {map.Buffer.TypeCode, map.BufferTown, map.BufferStreet, map.BufferHouse, map.BufferStreet1, map.BufferHouse1,
         map.Buffer.Height});
    if (!info)
        return;
    // Each balloon is made anew; the one before goes with its timer.
    FBalloon = std::make_unique<TzAPIBalloon>(&FOwner);
    TzAPIBalloon& b = *FBalloon;
    b.Title = info->Title;
    b.Prompt = info->Lines;
    b.MaxTipWidth = BalloonWidth;
    b.BalloonIcon = bInfo;
    // Without Options the balloon keeps its default tooltip background.
    if (town.Options)
        b.BackGroundColor = ToQColor(town.Options->FixedColor);
    // The stem point is given in map pixels; mapToGlobal turns it into the screen point that
    // ShowAt expects.
    const QPoint at = map.mapToGlobal(QPoint(x, y));
    b.ShowAt(at.x(), at.y());
}

void TObjectInfoBalloon::HideBalloon()
{
    if (FBalloon && FBalloon->Visible())
        FBalloon->Hide();
}

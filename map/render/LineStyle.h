#pragma once
// The styles a line object may be drawn in; the application chooses one per
// line as it is drawn.
enum tZybLine : int { zybLineStandart = 0, zybLineRailRoad = 1 };

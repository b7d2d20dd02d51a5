#pragma once
// The transport view as a document model: the heading, then the routes
// through the marked stops (mode 8) or the marked platforms (mode 9), the
// shown routes of a search or a name filter (mode 11), the hint of how to
// begin (mode 10), or the heading alone, saying why nothing is listed (mode 12). An open route lists its stops both ways with the link that
// shows it on the map.
#include "platform/RichDocument.h"
#include "ui/cards/ResultCards.h"

#include <QImage>
#include <QString>

class TTransport;

namespace TransportMode {
enum : int {
    StopRoutes = 8,     // routes through the marked stops
    PlatformRoutes = 9, // routes through the marked platforms (a stop clicked on the map)
    Hint = 10,
    RouteList = 11,     // the found or filtered routes
    Failed = 12,        // transp.db gave no answer: the heading says why
};
}

// Tags of the view's tables; a click on a row of 700 or 720 opens its route.
namespace TransportTable {
enum : int {
    StopRoutes = 700,     // modes 8 and 11
    StopRouteStops = 710, // an open route's stops in them
    PlatformRoutes = 720, // mode 9
    PlatformRouteStops = 730,
};
}

inline constexpr const char* TransportNotFound = "Прямой проезд между выбранными остановками не найден.";

// Replaces `body` with the view in `mode` (8 to 12); `transport` may be null
// (nothing to list). The hint shows `toolIcon`, the picture of the button
// that opens the transport page.
void BuildTransportPage(platform::RichContent& body, const TTransport* transport, const QString& heading, int mode,
                        const TCardLook& look, const QImage& toolIcon);

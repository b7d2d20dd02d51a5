#pragma once
// The offers view rvNedvView as a document model: its heading, then the
// offers table (mode 0), the line of an empty result (mode 1) or the
// agencies with the hint where to search (mode 2). An offer is a summary of
// type, rooms, floor space, address and price that a click opens into its
// details: the building, the premises, the agency or contact, the source and
// the date it was added.
#include "directory/Records.h"
#include "platform/RichDocument.h"

#include <QColor>
#include <QImage>
#include <QLocale>

#include <vector>

// Tags of the view's tables.
namespace NedvTable {
enum : int {
    Summary = 800, // one offer's summary: a click opens or closes its details
    Offers = 801,  // one row per offer
    Details = 810,
};
}

// What the view is drawn from beside its mode.
struct TNedvPage {
    int Mode = 0;               // 0 the offers, 1 nothing found, 2 the agencies
    QString Heading;            // NedvText; none when empty
    const std::vector<TNedv>* Offers = nullptr;
    const std::vector<TNedvType>* Types = nullptr;
    const std::vector<TNedvAgent>* Agents = nullptr;
    QColor CE, CC;              // rows of even and odd count
    QImage Hint;                // the picture of the button that opens the search
    QLocale Locale;             // prices and dates
    // The objects of the city's map without the program's pins: an address
    // whose index lies past them links nowhere. -1: every index links.
    int MapObjects = -1;
};

// Replaces `body` with the page.
void BuildNedvPage(platform::RichContent& body, const TNedvPage& page);

// "Дом" for 0, "КСС", "СРТ", "КГТ", "СОТ" for -1..-4; empty for a number of rooms.
QString NedvRoomsWord(int komnat);
// The shortest decimal text of the price and " т.р.", or "дог." for 0 or less.
QString NedvPriceText(double price, const QLocale& locale);
// An agency's PNG picture; a null image when the bytes are no PNG the reader
// takes (or too large a one).
QImage NedvAgentImage(const QByteArray& png);

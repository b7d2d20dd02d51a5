#pragma once
// The events guide's document: its style sheet RVStAfisha and the three views
// built from the guide's records: the event list by type, one event's
// details and one venue with its events.
#include "directory/events/Afisha.h"
#include "platform/RichDocument.h"

#include <QDate>
#include <QImage>
#include <QLocale>

#include <memory>

// Text styles of RVStAfisha by number.
enum TAfishaTextStyle {
    atsNormal,        // "Normal text"
    atsMeasure,       // an event's link
    atsPlace,         // a venue's link
    atsSeans,         // show times
    atsName,          // a title in the details
    atsNext,
    atsPrev,
    atsUpdate,        // "обновить афишу."
    atsShowCHM,
    atsHead,          // a type's heading
    atsMeasureStrike, // a finished event's link
    atsFinished,
    atsSkoro,
    atsNow,
};

// Paragraph styles of RVStAfisha by number.
enum TAfishaParaStyle {
    apsParagraph,
    apsCentre,
    apsJustify,
    apsRight,
    apsNeitral,
    apsName,
    apsImage,
    apsDescr,
    apsHead,
    apsDates,
};

std::shared_ptr<platform::RichStyleSheet> MakeRVStAfisha();

// The colour of the document and of its outer tables.
QColor AfishaDocColor();
// The tag of every table of the guide's document.
inline constexpr int kAfishaTableTag = 100;

struct TAfishaDocContext {
    double Today = 0;   // the current date as a day number, without time
    QDate Calendar;     // the calendar's day
    QImage Background;  // tiled behind the details and venue tables; null for none
    QLocale Locale = QLocale::system();
};

// Replaces the content of `doc` with the view of `mode` (0 the event list,
// 1 the chosen events' details, 2 the chosen venue).
void BuildAfishaDocument(platform::RichDocument& doc, const TAfisha& afisha, int mode, const TAfishaDocContext& context);

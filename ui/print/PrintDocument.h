#pragma once
// What the printed directory is made of: the page header with the title
// line, the picture of the map view and the open cards of the result list in
// a form suited to paper (no colours, working hours, discounts or icons;
// telephones with their kind written out). Plain functions of the records
// and settings they are given.
#include "directory/Records.h"
#include "platform/RichDocument.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// The print form's own style sheet of the page header, in this order.
namespace PrintText {
enum : int { NormalText, Heading, Subheading, Keywords, Jump1, Jump2 };
}
namespace PrintPara {
enum : int { ParagraphStyle, Centered };
}
std::shared_ptr<platform::RichStyleSheet> MakePrintStyles();

// "Электронный справочник организаций и карта города <program> <town>
// [телефонный код: <code>] за <date>", the code part left out when the code is blank.
QString PrintTitleLine(const QString& programName, const QString& townName, const QString& phoneKode,
                       const QString& dataDate);
// The header: the title line centred in "Heading" over a rule 2 pixels thick.
void BuildPrintHeader(platform::RichContent& header, const QString& title);

// The map part: the view's rectangle and the scale at which its width spans
// about 1306 pixels.
struct TPrintMapArea {
    double Scale = 0;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
// None for a view without width. `fullSheet` makes the rectangle as high as
// a portrait sheet is (1.41 × the width).
std::optional<TPrintMapArea> PrintMapArea(float xWind, float yWind, float viewWidth, float viewHeight, bool fullSheet);
// The rendered view shown 650 pixels wide, followed by an empty line.
void AddPrintedMap(platform::RichContent& body, const QImage& map);

// What the printed cards depend on beside the records.
struct TPrintCardLook {
    // An address whose street is this name followed by "." prints only the street.
    QString HomeTown;
    // The cards' inner tables get a border ("Отображение рамки карточки").
    bool CardBorder = false;
};

// The cards that are open.
int CountOpenCards(const TResults& results);
// The width in per cent of the cell of the longer of a web address and an
// e-mail printed side by side: the difference of the lengths / 100 × 50 + 52,
// rounded half to even.
int ContactsCellWidth(qsizetype longer, qsizetype shorter);
// Appends the table of the open cards in result order, whether in the area or not.
void AddPrintedCards(platform::RichContent& body, const TResults& results, const TPrintCardLook& look,
                     platform::RichStyleSheet& sheet);

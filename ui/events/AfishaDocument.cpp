/*
 * Builds the events guide's rich-text document. BuildAfishaDocument clears the document and, by
 * mode, fills one coloured one-cell outer table with either the event list by type, the chosen
 * events' details or one chosen venue with its events. The ats and aps numbers given to addText
 * and addLink are positions in the sheet that MakeRVStAfisha fills, so its two style lists must
 * keep the order of the TAfishaTextStyle and TAfishaParaStyle enums. Every table gets
 * kAfishaTableTag, and the views take the date, calendar day, background and locale from the
 * context.
 */
#include "ui/events/AfishaDocument.h"

#include "directory/events/AfishaCalendar.h"
#include "platform/RichStyles.h"

#include <algorithm>
#include <functional>

using platform::colorFromBgr;
using platform::RichCell;
using platform::RichContent;
using platform::RichLength;
using platform::RichParaStyle;
using platform::RichStyleSheet;
using platform::RichTable;
using platform::RichTextStyle;

namespace {

// Colours are kept as packed integers and turned into QColor by colorFromBgr where they are used.
constexpr std::uint32_t kDocColor = 13759487;
constexpr std::uint32_t kListCellColor = 15923966;
constexpr std::uint32_t kHeadColor = 2433209;
constexpr std::uint32_t kPlaceColor = 26564;
constexpr std::uint32_t kFinishedColor = 5855577;
const QColor Maroon(128, 0, 0);
const QColor Green(0, 128, 0);
// The desktop's caption colour of the active window, which links to updates take.
const QColor ActiveCaption(0, 84, 227);

// A picture narrower than this is the small kind: halved in the list, put
// beside the text in the details.
constexpr int kWidePicture = 301;
// List entries show only the first 150 characters of a description.
constexpr int kListDescLength = 150;
// A type table with a single row, whether one event or the no-events notice, gets this minimum
// height in its first cell.
constexpr int kOneRowHeight = 200;
// The picture column's width when no picture needs more.
constexpr int kPictureColumn = 50;
// The picture paragraph's indent and a little air on the right.
constexpr int kPictureMargin = 10;

// Bit flags that can be combined, such as Bold | Underline | Link = 35; text tests each bit on its
// own, and Link sets the style's jump.
enum Look { Plain = 0, Bold = 1, Underline = 2, Italic = 4, Strike = 8, Super = 16, Link = 32 };

RichTextStyle text(const char* name, double size, const QColor& color, int look = Plain)
{
    RichTextStyle s;
    s.name = QString::fromUtf8(name);
    s.fontName = QStringLiteral("Arial");
    s.size = size;
    s.color = color;
    s.bold = look & Bold;
    s.underline = look & Underline;
    s.italic = look & Italic;
    s.strikeOut = look & Strike;
    s.superscript = look & Super;
    s.jump = look & Link;
    return s;
}

RichParaStyle para(const char* name, int left, int right, int before, Qt::Alignment align = Qt::AlignLeft)
{
    RichParaStyle p;
    p.name = QString::fromUtf8(name);
    p.leftIndent = left;
    p.rightIndent = right;
    p.spaceBefore = before;
    p.alignment = align;
    return p;
}

// The default of no rows lets eventRow add a row per event.
RichTable guideTable(int columns, int rows = 0)
{
    RichTable t(columns, rows);
    t.tag = kAfishaTableTag;
    t.cellBorderWidth = 1;
    t.cellBorderColor = Qt::gray;
    return t;
}

// The outer one-cell table every view stands in.
RichContent& outerCell(platform::RichDocument& doc)
{
    // The cell is reached through the table that addTable returns, which is stored in the
    // document, because the local table has been moved away by then.
    RichTable outer(1, 1);
    outer.tag = kAfishaTableTag;
    outer.cell(0, 0).color = AfishaDocColor();
    return doc.body.addTable(std::move(outer)).cell(0, 0).content;
}

void withBackground(RichTable& t, const QImage& background)
{
    // Every cell gets the same image; a null image means no background.
    for (int r = 0; r < t.rows(); ++r)
        for (int c = 0; c < t.columns(); ++c)
            t.cell(r, c).backgroundImage = background;
}

// The runs' days, one paragraph each, in `dates`; the show times beside
// them, one a line, in `times`, the date cell kept level with empty lines.
void runsBeside(RichContent& dates, RichContent& times, const TPlace& place,
                const std::function<QString(const TDates&)>& daysText, int timesPara)
{
    // Worked example: a run with times 12:00, 15:00 and 18:00 adds one day paragraph plus two
    // empty ones and three time paragraphs, so the next run starts level in both cells. A run with
    // no times gets one empty time paragraph to match its single day paragraph.
    for (const TDates& run : place.Dates) {
        dates.addText(daysText(run), atsNormal, apsParagraph);
        if (run.Times.isEmpty()) {
            times.addText(QString(), atsSeans, timesPara);
            continue;
        }
        for (qsizetype i = 0; i < run.Times.size(); ++i) {
            times.addText(run.Times[i], atsSeans, timesPara);
            // The first time sits beside the run's day text, so empty lines are needed only from
            // the second time on.
            if (i > 0)
                dates.addText(QString(), atsNormal, apsParagraph);
        }
    }
}

// Adds one row: the picture, the title with its status, and a nested table of venues.
void eventRow(RichTable& t, const TAfisha& afisha, const TMeasure& m, const TAfishaDocContext& context)
{
    const int row = t.addRow();
    RichCell& pictureCell = t.cell(row, 0);
    RichCell& titleCell = t.cell(row, 1);
    RichCell& placesCell = t.cell(row, 2);
    pictureCell.color = afisha.CellColor;
    titleCell.color = afisha.CellColor;
    // The places cell has a fixed colour and a width of 150 pixels; the picture and title cells
    // take the guide's CellColor.
    placesCell.color = colorFromBgr(kListCellColor);
    placesCell.width = RichLength::pixels(150);

    // One row per venue: its link to the venue's Id, then each run's text with its times aligned
    // right.
    RichTable places(1);
    places.tag = kAfishaTableTag;
    places.width = RichLength::percent(60);
    for (const TPlace& p : m.Places) {
        RichContent& c = places.cell(places.addRow(), 0).content;
        c.addLink(p.title, atsPlace, p.Id, {}, apsNeitral);
        for (const TDates& run : p.Dates) {
            c.addText(AfishaRunText(run), atsNormal, apsDates);
            for (const QString& time : run.Times)
                c.addText(time, atsSeans, apsRight);
        }
    }
    placesCell.content.addTable(std::move(places));

    if (!m.Picture.isNull()) {
        // Worked example: a 200-pixel-wide picture (below 301) is halved to 100, and a 600-pixel
        // one is quartered to 150; both sides are divided, so the proportions stay.
        const int divisor = m.Picture.width() < kWidePicture ? 2 : 4;
        const QImage small = m.Picture.scaled(m.Picture.size() / divisor, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pictureCell.content.addPicture(small, apsImage, m.id).name = m.Name;
    }

    // The status is computed against the context's Today day number.
    const TMeasureStatus status = AfishaMeasureStatus(m, context.Today);
    RichContent& c = titleCell.content;
    // A finished event's link takes the struck-through style and is followed by "закончилось".
    if (!status.Finished) {
        c.addLink(m.Name, atsMeasure, m.id, {}, apsName);
    } else {
        c.addLink(m.Name, atsMeasureStrike, m.id, {}, apsName);
        c.addText(QStringLiteral("  закончилось"), atsFinished);
    }
    // A start 3 days ahead reads "  через 3" plus AfishaDaysWord(3); "сегодня" is added only when
    // StartsIn is not positive and the event is running.
    if (status.StartsIn > 0)
        c.addText(QStringLiteral("  через ") + QString::number(status.StartsIn) + AfishaDaysWord(status.StartsIn),
                  atsSkoro);
    else if (status.Running)
        c.addText(QStringLiteral("  сегодня"), atsNow);
    c.addText(m.desc.left(kListDescLength), atsNormal, apsDescr);
}

// The picture column is 50 pixels wide, or as wide as its widest picture.
void widenPictureColumn(RichTable& t)
{
    // Worked example: a 100-pixel picture makes the column 110 wide (10 added for margin), but
    // never less than 50; every row gets the same width, so the column lines up.
    int widest = kPictureColumn;
    for (int r = 0; r < t.rows(); ++r)
        for (const platform::RichItem& it : t.cell(r, 0).content.items)
            if (it.kind == platform::RichItemKind::Picture)
                widest = std::max(widest, it.image.width() + kPictureMargin);
    for (int r = 0; r < t.rows(); ++r)
        t.cell(r, 0).width = RichLength::pixels(widest);
}

// One heading and one table per shown type, skipping the entry with kAllTypesId; events are
// matched by type id and keep the order of afisha.Measures.
void eventList(platform::RichDocument& doc, const TAfisha& afisha, const TAfishaDocContext& context)
{
    RichContent& box = outerCell(doc);
    for (const TTypeMeasure& type : afisha.Types) {
        if (type.id == kAllTypesId || !type.Shown)
            continue;
        RichTable t = guideTable(3);
        t.borderWidth = afisha.BorderWidth;
        t.borderColor = afisha.BorderColor;
        for (const auto& m : afisha.Measures)
            if (m->type == type.id)
                eventRow(t, afisha, *m, context);
        // This runs before the empty check; with no rows it changes nothing.
        widenPictureColumn(t);
        box.addText(type.name, atsHead, apsHead);
        // A type with no events gets a one-cell notice instead: for 5 March the text begins "5.3
        // нет событий", followed by the update link with id 0.
        if (t.rows() == 0) {
            RichTable empty = guideTable(1, 1);
            empty.borderWidth = afisha.BorderWidth;
            empty.borderColor = afisha.BorderColor;
            RichContent& c = empty.cell(0, 0).content;
            c.addText(QStringLiteral("%1.%2 нет событий, либо нет данных о них. Возможно следует ")
                          .arg(context.Calendar.day())
                          .arg(context.Calendar.month()),
                      atsNormal, apsName);
            c.addLink(QStringLiteral("обновить афишу."), atsUpdate, 0);
            c.addText(QString(), atsNormal, apsParagraph);
            t = std::move(empty);
        }
        if (t.rows() == 1)
            t.cell(0, 0).minHeight = kOneRowHeight;
        box.addTable(std::move(t));
    }
}

// Adds, for each chosen event, a header table with text and picture, then a table of its venues
// and runs.
void eventDetails(platform::RichDocument& doc, const TAfisha& afisha, const TAfishaDocContext& context)
{
    RichContent& box = outerCell(doc);
    for (const auto& m : afisha.Measures) {
        if (!m->Chosen)
            continue;
        RichTable head = guideTable(2, 1);
        head.borderWidth = afisha.BorderWidth;
        head.borderColor = afisha.BorderColor;
        head.cellSpacingX = head.cellSpacingY = 1;
        head.cellPadding = 1;
        // A picture narrower than 301 pixels goes in the right cell beside the text; a wider one
        // goes under the description in the main cell, which then takes 80 percent. The right cell
        // is always set to 20 percent.
        const bool beside = !m->Picture.isNull() && m->Picture.width() < kWidePicture;
        // A picture beside the text takes its own width and the text the rest,
        // since a fifth of the page is narrower than most pictures.
        if (!beside)
            head.cell(0, 0).width = RichLength::percent(80);
        head.cell(0, 1).width = RichLength::percent(20);
        withBackground(head, context.Background);
        RichContent& main = head.cell(0, 0).content;
        main.addText(m->Name, atsName, apsName, m->id);
        main.addText(m->desc, atsNormal, apsJustify);
        if (!m->Picture.isNull())
            (beside ? head.cell(0, 1).content : main).addPicture(m->Picture, apsImage, m->id);
        box.addTable(std::move(head));

        RichTable venues = guideTable(3, 1);
        venues.borderWidth = 1;
        venues.cell(0, 0).content.addText(QStringLiteral("Место проведения"), atsNormal, apsParagraph);
        venues.cell(0, 1).content.addText(QStringLiteral("Дата"), atsNormal, apsParagraph);
        for (const TPlace& p : m->Places) {
            const int row = venues.addRow();
            // Each venue row's first cell takes 70 percent, leaving the day and time cells the
            // rest.
            venues.cell(row, 0).width = RichLength::percent(70);
            venues.cell(row, 0).content.addLink(p.title, atsPlace, p.Id, {}, apsName);
            runsBeside(venues.cell(row, 1).content, venues.cell(row, 2).content, p,
                       [&](const TDates& run) { return AfishaRunText(run); }, apsParagraph);
        }
        withBackground(venues, context.Background);
        box.addTable(std::move(venues));
    }
}

// Only the first chosen place found, in event order, is shown.
void venue(platform::RichDocument& doc, const TAfisha& afisha, const TAfishaDocContext& context)
{
    const TPlace* chosen = nullptr;
    for (const auto& m : afisha.Measures)
        for (const TPlace& p : m->Places)
            if (!chosen && p.Chosen)
                chosen = &p;
    RichContent& box = outerCell(doc);
    // With no chosen place, the document keeps only the empty coloured outer cell.
    if (!chosen)
        return;

    RichTable head = guideTable(2, 1);
    head.borderWidth = 1;
    head.cell(0, 0).width = RichLength::percent(70);
    head.cell(0, 1).width = RichLength::percent(30);
    head.cell(0, 0).content.addText(chosen->title, atsName, apsName);
    head.cell(0, 0).content.addText(chosen->descr, atsNormal, apsDescr);
    if (!chosen->Picture.isNull())
        head.cell(0, 1).content.addPicture(chosen->Picture, apsImage);
    withBackground(head, context.Background);
    box.addTable(std::move(head));
    // An empty paragraph separates the venue's header from its table of events.
    box.addText(QString(), atsNormal, apsParagraph);

    RichTable events = guideTable(3, 1);
    events.borderWidth = 1;
    events.cell(0, 0).content.addText(QStringLiteral("События"), atsNormal, apsParagraph);
    events.cell(0, 1).content.addText(QStringLiteral("Дата"), atsNormal, apsParagraph);
    events.cell(0, 2).content.addText(QStringLiteral("Время начала"), atsNormal, apsParagraph);
    // Every event with a place of the same Id gets a row, so the venue lists all its events; days
    // use the short form in the context's locale.
    for (const auto& m : afisha.Measures)
        for (const TPlace& p : m->Places) {
            if (p.Id != chosen->Id)
                continue;
            const int row = events.addRow();
            events.cell(row, 0).width = RichLength::percent(70);
            events.cell(row, 0).content.addLink(m->Name, atsMeasure, m->id, {}, apsName);
            runsBeside(events.cell(row, 1).content, events.cell(row, 2).content, p,
                       [&](const TDates& run) { return AfishaShortRunText(run, context.Locale); }, apsNeitral);
        }
    withBackground(events, context.Background);
    box.addTable(std::move(events));
}

} // namespace

// The same colour fills every view's outer cell.
QColor AfishaDocColor()
{
    return colorFromBgr(kDocColor);
}

std::shared_ptr<RichStyleSheet> MakeRVStAfisha()
{
    auto sheet = std::make_shared<RichStyleSheet>();
    const QColor place = colorFromBgr(kPlaceColor);
    const QColor finished = colorFromBgr(kFinishedColor);
    RichTextStyle head = text("Head", 30, colorFromBgr(kHeadColor), Bold);
    // The heading's text is raised by 5.
    head.raise = 5;
    for (RichTextStyle s : {
             text("Normal text", 10, Qt::black),
             text("Measure", 10, Maroon, Bold | Underline | Link),
             text("Place", 10, place, Bold | Underline | Link),
             text("Seans", 8, Maroon, Italic),
             text("Name", 14, Maroon, Bold),
             text("Next", 10, Green, Link),
             text("Prev", 10, Green, Link),
             text("Update", 10, ActiveCaption, Underline | Link),
             text("ShowCHM", 10, Maroon, Bold | Underline | Link),
             head,
             text("Measure Strike", 10, finished, Bold | Underline | Strike | Link),
             text("Finished", 12, finished, Super),
             text("Skoro", 12, Qt::red, Super),
             text("Now!", 12, place, Super),
         })
        sheet->addTextStyle(std::move(s));
    // Justified description text: 40 left, 5 right, and the first line indented by another 50.
    RichParaStyle justify = para("По ширине", 40, 5, 0, Qt::AlignJustify);
    justify.firstIndent = 50;
    // Pictures get 12 of space above and below.
    RichParaStyle image = para("Image", 5, 0, 12);
    image.spaceAfter = 12;
    for (RichParaStyle p : {
             para("Paragraph Style", 0, 0, 6),
             para("По центру", 0, 0, 0, Qt::AlignHCenter),
             justify,
             para("По Правому", 0, 10, 0, Qt::AlignRight),
             para("neitral", 5, 5, 6),
             para("Name", 10, 0, 6),
             image,
             para("Descr", 5, 5, 0, Qt::AlignJustify),
             para("Head", 10, 0, 5),
             para("Dates", 15, 0, 0),
         })
        sheet->addParaStyle(std::move(p));
    return sheet;
}

void BuildAfishaDocument(platform::RichDocument& doc, const TAfisha& afisha, int mode, const TAfishaDocContext& context)
{
    // Clearing first makes each build replace the previous view rather than add to it.
    doc.clear();
    switch (mode) {
    case 1:
        eventDetails(doc, afisha, context);
        break;
    case 2:
        venue(doc, afisha, context);
        break;
    // Any mode other than 1 or 2 builds the event list.
    default:
        eventList(doc, afisha, context);
        break;
    }
}

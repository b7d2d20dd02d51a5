#pragma once
// Renders a rich-text document model into a fresh QTextDocument. Every
// character format carries the item's style number, tags and a serial number
// (so neighbouring items with equal looks stay separate fragments); every
// table format carries the table's tag and serial. Text goes in through
// QTextCursor::insertText only, so nothing in the data is read as markup.
#include "platform/RichDocument.h"

#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextTable>

#include <memory>
#include <vector>

class QPaintDevice;

namespace platform {

// Properties set on the formats of the rendered document.
enum RichProperty : int {
    RichStyleNo = QTextFormat::UserProperty,  // char: text style number (-1 for pictures)
    RichTag,                                  // char: the item's tag; table: the table's tag
    RichTagText,                              // char: the item's text tag
    RichItemSerial,                           // char: index into RichRendering::items
    RichTableSerial,                          // table: index into RichRendering::tables
    RichJump,                                 // char: true on links
    RichPlaceholder,                          // block: made by the renderer, not by an item
    RichImageIndex,                           // image: index in the icon list, -1 for other pictures
    RichTableFirstRow,                        // table: the model row of its first row
};

// Shown zero-width in place of an item without text, carrying its properties.
inline constexpr char16_t kRichEmptyChar = u'\u200B';

struct RichRenderedItem {
    const RichItem* item = nullptr;
    int start = 0; // document positions of the item's characters
    int end = 0;
};

// Some rows of one table that stands at the top level of the body: only rows
// [first, last) are rendered, and empty space of the height the others would
// take stands above and below them, so the document keeps its length. A long
// list is shown this way a part at a time.
struct RichRowWindow {
    std::size_t item = 0; // the table's index in the body
    int first = 0;
    int last = 0;
    double above = 0; // the height of rows [0, first)
    double below = 0; // the height of rows [last, rows)
};

struct RichRendering {
    std::unique_ptr<QTextDocument> document;
    std::vector<RichRenderedItem> items;   // by serial
    std::vector<const RichTable*> tables;  // by serial
    // With a row window: the rendered table, and the model row of its first row.
    QTextTable* windowTable = nullptr;
    int windowFirst = 0;
};

// The look of a text style as a character format (without item properties).
QTextCharFormat richCharFormat(const RichTextStyle& style);
// The look a link takes under the mouse; empty when the style has none.
QTextCharFormat richHoverFormat(const RichTextStyle& style);

// The small picture shown for a picture that could not be read.
QImage richInvalidPicture();

// Renders `doc` with its style sheet (a default sheet when it has none). The
// model must outlive the rendering, whose item and table lists point into it.
// `width` is the width the text will be laid out to (0 when unknown): it
// widens narrow table columns that hold pictures and gives the room in which
// a text keeps together what it keeps (an address, a telephone's label and
// number). With `window`, only those rows of that table are rendered. With
// `paper`, the device a printed page is laid out on at `width`: texts are
// measured on it, and every column of a table gets the width planned for it,
// so that what each keeps together fits beside the others.
RichRendering renderRichDocument(const RichDocument& doc, double width = 0, const RichRowWindow* window = nullptr,
                                 const QPaintDevice* paper = nullptr);

} // namespace platform

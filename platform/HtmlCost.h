#pragma once
// What a page of HTML costs Qt's rich text, which spends on a page's
// structure far more than on its bytes, on the window's thread.
//
// Parsing: an element walks the elements around it, a list numbers each item
// against the others, a table is filled up to its widest row, a picture
// walks its paragraph so far, and a style rule is tried on every element it
// may match. This is told from the page's
// text before Qt is given it, nesting its elements by the rules Qt's parser
// follows (the elements it closes by itself and the tables it adds).
//
// Laying out: a table lays its cells out about twice over for each table
// around it, a paragraph is laid out whole, a word is tried from each line
// it spans, and a line asks each picture floating beside it. This is told from the
// document Qt built of the page, before it is laid out.
//
// Each part is weighed by what Qt 6 spent on it on a desktop machine.
#include <QHash>
#include <QString>
#include <QStringView>

class QTextDocument;

namespace platform {

// Where measuring stops: a page past any of these is past them whatever follows.
struct HtmlLimits {
    double micros = 0;
    qint64 elements = 0;
    int depth = 0;
};

// Some of a page's elements, with how deep they lie: a style rule costs
// more the deeper the element it is tried on.
struct HtmlDepths {
    qint64 count = 0;
    double depths = 0;
    double squares = 0; // of the depths
};

struct HtmlCost {
    // Microseconds Qt's parser takes to build the page's document, its own
    // style sheets included.
    double micros = 0;
    // The line ends of its text (outside <pre>), each a paragraph Qt makes
    // should a style sheet keep the page's white space.
    qint64 lineEnds = 0;
    // Whether the page itself may keep its white space, and `micros` counts
    // its line ends as paragraphs.
    bool keepsWhiteSpace = false;
    // What its pictures cost more should a style sheet hide elements that
    // make paragraphs, or show them inline, and what was counted of that.
    double hidingMicros = 0;
    double displayMicros = 0;
    double displayCharged = 0;
    qint64 elements = 0;
    int depth = 0;
    // For the style sheets the page takes: its elements, those of each
    // name, those with attributes, and those of each class (".name") and id
    // ("#name").
    HtmlDepths all;
    HtmlDepths attributed;
    QHash<QString, HtmlDepths> byName;
    QHash<QString, HtmlDepths> bySelector;
    // False when the page passed a limit: measuring stopped there.
    bool withinLimits = true;
};

HtmlCost measureHtml(QStringView html, const HtmlLimits& limits);

// Microseconds Qt's parser spends taking style sheet `css` into the page
// measured as `page`: reading it, and trying its rules on the elements they
// may match. A sheet that keeps white space costs the page's line ends too.
double styleSheetMicros(QStringView css, const HtmlCost& page);

// Whether a style sheet may keep white space as it stands.
bool keepsWhiteSpace(QStringView css);
// How a style sheet may change the paragraphs of a page: none, by hiding
// elements (the text around them joins), or by showing them inline.
enum class DisplayChange { None, Hides, Joins };
DisplayChange displayChange(QStringView css);
// What a style sheet taken into `page` adds to its cost by changing its
// paragraphs, beyond what other sheets added: counted in `page`.
double displayMicros(QStringView css, HtmlCost& page);

struct LayoutCost {
    // Microseconds its largest part takes to lay out at one go: a table with
    // all it holds, or a paragraph outside tables (the rest is laid out a
    // little at a time).
    double micros = 0;
    int tableDepth = 0;
    qint64 cells = 0;
    // The most pixels tall the document may be laid out, in however narrow
    // a window (Qt's layout never ends on a document taller than about
    // 8 million), and of that what its lines take, which grows with the
    // size of its text.
    double height = 0;
    double textHeight = 0;
};

// A picture is laid out no taller than this.
constexpr double MaxPictureSide = 16384;

// What laying out `document`, built and not yet laid out, costs.
LayoutCost measureLayout(const QTextDocument& document);

} // namespace platform

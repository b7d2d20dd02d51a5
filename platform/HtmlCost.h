#pragma once
// What a page of HTML costs Qt's rich text, which spends on a page's
// structure far more than on its bytes, on the window's thread.
//
// Parsing: an element walks the elements around it, a list numbers each item
// against the others, a table is filled up to its widest row, and a style
// rule is tried on every element it may match. This is told from the page's
// text before Qt is given it, nesting its elements by the rules Qt's parser
// follows (the elements it closes by itself and the tables it adds).
//
// Laying out: a table lays its cells out about twice over for each table
// around it, and a paragraph is laid out whole. This is told from the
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
    qint64 elements = 0;
    int depth = 0;
    // For the style sheets the page takes: its elements, those of each
    // name, and those with attributes (which a class or an id may name).
    HtmlDepths all;
    HtmlDepths attributed;
    QHash<QString, HtmlDepths> byName;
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

struct LayoutCost {
    // Microseconds its largest part takes to lay out at one go: a table with
    // all it holds, or a paragraph outside tables (the rest is laid out a
    // little at a time).
    double micros = 0;
    int tableDepth = 0;
    qint64 cells = 0;
};

// What laying out `document`, built and not yet laid out, costs.
LayoutCost measureLayout(const QTextDocument& document);

} // namespace platform

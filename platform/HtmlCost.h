#pragma once
// What a page of HTML would cost Qt's rich text, told from the page's text
// before Qt is given it. Qt spends on a page's structure far more than on its
// bytes, and does it on the window's thread: a table lays its cells out about
// twice over for each table around it, an element walks the elements around
// it, a list numbers each item against the others, a row is filled up to the
// widest row of its table, and a style rule is tried on every element it may
// match. The measure nests the page's elements by the rules Qt's parser
// follows (the elements it closes by itself and the tables it adds), and
// weighs each part by what Qt spent on it on a desktop machine.
#include <QHash>
#include <QString>
#include <QStringView>

namespace platform {

// Where measuring stops: a page past any of these is past them whatever follows.
struct HtmlLimits {
    double micros = 0;
    qint64 elements = 0;
    int depth = 0;
    int tableDepth = 0;
};

// Some of a page's elements, with how deep they lie: a style rule costs
// more the deeper the element it is tried on.
struct HtmlDepths {
    qint64 count = 0;
    double depths = 0;
    double squares = 0; // of the depths
};

struct HtmlCost {
    // Microseconds of the window's thread the page takes at one go: parsed
    // whole, with its own style sheets, and its largest part laid out (a
    // table with all it holds, or one paragraph outside tables: the rest is
    // laid out a little at a time).
    double micros = 0;
    // The same should a style sheet keep the page's white space as it stands:
    // each line of it a paragraph.
    double keptMicros = 0;
    // Whether the page itself may keep its white space (it names "white-space"),
    // so that `micros` counts it kept.
    bool keepsWhiteSpace = false;
    qint64 elements = 0;
    int depth = 0;
    int tableDepth = 0;
    // The cells of all tables, with those Qt adds to fill short rows.
    qint64 cells = 0;
    // For the style sheets the page takes: its elements, those of each
    // name, and those with attributes (which a class or an id may name).
    HtmlDepths all;
    HtmlDepths attributed;
    QHash<QString, HtmlDepths> byName;
    // False when the page passed a limit: measuring stopped there.
    bool withinLimits = true;
};

HtmlCost measureHtml(QStringView html, const HtmlLimits& limits);

// Microseconds Qt spends taking style sheet `css` into the page measured as
// `page`: reading it, and trying each of its rules on the elements it may
// match, walking up from each when the rule names elements around it.
double styleSheetMicros(QStringView css, const HtmlCost& page);

// Whether a style sheet may keep white space as it stands.
bool keepsWhiteSpace(QStringView css);

} // namespace platform

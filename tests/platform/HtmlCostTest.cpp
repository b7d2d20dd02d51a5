#include "platform/HtmlCost.h"

#include <QTextDocument>
#include <gtest/gtest.h>

using namespace platform;

namespace {

const HtmlLimits Unbounded{.micros = 1e18, .elements = 1ll << 40, .depth = 1 << 30};

} // namespace

// Elements nest as Qt's parser nests them: the ones it closes by itself, the
// table and row it adds for a cell outside them, names spelt with references
// or quotes, and nothing in a comment.
TEST(HtmlCostTest, ElementsNestAsQtsParserNestsThem)
{
    const struct {
        const char* page;
        int depth;
        qint64 elements;
    } cases[] = {
        {"<p>a<p>b<p>c", 1, 3},
        {"<ul><li>a<li>b<li>c</ul>", 2, 4},
        {"<div><div><div>a", 3, 3},
        {"<p><b>a<p><b>b<p><b>c", 2, 6},
        {"<div><b>a<div><b>b", 4, 4},
        {"<td>a", 3, 3},
        {"<tr><td>a<td>b", 3, 4},
        {"<table><tr><td>a<td>b<tr><td>c", 3, 6},
        {"<table><tr><td><table><tr><td>a", 6, 6},
        {"<t&#100;>a", 3, 3},
        {"<\"div\"><'div'>a", 2, 2},
        {"<!-- <div><div> --><! <div> >a", 0, 0},
        {"<br><img src=a><hr><meta><div/><span/>a", 1, 6},
        {"<b>a</i></b><b>b</b><b>c", 1, 3},
        {"<dl><dd>a<dt>b<dd>c</dl><dd>d", 2, 5},
        {"<ul><li><ul><li><ul><li>a", 6, 6},
        {"< >a<>b<div>c", 1, 3},
        {"<link rel=stylesheet href=a.css><div><div>a", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const HtmlCost cost = measureHtml(QString::fromUtf8(c.page), Unbounded);
        EXPECT_EQ(cost.depth, c.depth);
        EXPECT_EQ(cost.elements, c.elements);
    }
}

// What Qt's parser spends growing faster than the page: elements deep
// inside others, items of one list, rows filled up to the widest, lines of
// white space kept, style rules tried on elements deep down.
TEST(HtmlCostTest, TheCostGrowsAsQtsDoes)
{
    const auto micros = [](const QString& page) { return measureHtml(page, Unbounded).micros; };
    const double flat = micros(QStringLiteral("<div>a</div>").repeated(2000));
    EXPECT_GT(micros(QStringLiteral("<div>a").repeated(2000)), 2 * flat) << "nested";
    EXPECT_GT(micros(QStringLiteral("<ul>") + QStringLiteral("<li>a").repeated(4000) + QStringLiteral("</ul>")),
              2 * micros((QStringLiteral("<ul>") + QStringLiteral("<li>a").repeated(40) + QStringLiteral("</ul>")).repeated(100)))
        << "one list";
    EXPECT_GT(micros(QStringLiteral("<table><tr><td colspan=20000>a") + QStringLiteral("<tr><td>b").repeated(10)),
              100 * micros(QStringLiteral("<table><tr><td colspan=2>a") + QStringLiteral("<tr><td>b").repeated(10)))
        << "rows filled up";
    const QString lines = QStringLiteral("строка\n").repeated(10000);
    EXPECT_GT(micros(QStringLiteral("<pre>") + lines + QStringLiteral("</pre>")), 2 * micros(QStringLiteral("<p>") + lines + QStringLiteral("</p>"))) << "kept white space";
    EXPECT_GT(micros(QStringLiteral("<p style=\"white-space: pre\">") + lines + QStringLiteral("</p>")), 2 * micros(QStringLiteral("<p>") + lines + QStringLiteral("</p>")));

    const HtmlCost deep = measureHtml(QStringLiteral("<div>").repeated(100) + QStringLiteral("<p>a").repeated(1000), Unbounded);
    const HtmlCost shallow = measureHtml(QStringLiteral("<p>a").repeated(1000), Unbounded);
    const QString everything = QStringLiteral("* { color: red }\n").repeated(100);
    EXPECT_GT(styleSheetMicros(everything, deep), 10 * styleSheetMicros(everything, shallow));
    EXPECT_GT(styleSheetMicros(everything, shallow), 10 * styleSheetMicros(QStringLiteral("h1 { color: red }\n").repeated(100), shallow))
        << "a rule is tried on the elements it names";
    EXPECT_GT(styleSheetMicros(QStringLiteral("x p { color: red }\n").repeated(100), deep),
              10 * styleSheetMicros(QStringLiteral("p { color: red }\n").repeated(100), deep))
        << "a rule naming elements around walks up";
    EXPECT_GT(styleSheetMicros(QStringLiteral("body { white-space: pre }"), measureHtml(QStringLiteral("<p>") + lines, Unbounded)),
              micros(QStringLiteral("<p>") + lines))
        << "a sheet keeping white space makes paragraphs of the lines";

    const QString text = QStringLiteral("слово ").repeated(10000);
    const QString pictures = QStringLiteral("<img src=\"a.png\">").repeated(100);
    EXPECT_GT(micros(text + pictures), 10 * micros(text + QStringLiteral("<p>") + pictures)) << "pictures after text in their paragraph";
    EXPECT_GT(micros(text + QStringLiteral("<p style=\"display: inline\">") + pictures), 10 * micros(text + QStringLiteral("<p>") + pictures));
    const HtmlCost apart = measureHtml(text + QStringLiteral("<p>") + pictures, Unbounded);
    EXPECT_GT(apart.displayMicros, 10 * apart.micros) << "what they cost should a sheet join the paragraphs";
    EXPECT_GT(micros(QStringLiteral("<style>p { display: inline }</style>") + text + QStringLiteral("<p>") + pictures), 10 * apart.micros);
    // Hidden elements join only the text around them.
    EXPECT_LT(micros(QStringLiteral("<style>.x { display: none }</style>") + text + QStringLiteral("<p>") + pictures), 2 * apart.micros);
    EXPECT_GT(micros(QStringLiteral("<style>.x { display: none }</style>") + text + QStringLiteral("<div class=x>x</div>") + pictures),
              10 * apart.micros);
}

TEST(HtmlCostTest, MeasuringStopsAtALimit)
{
    const QString page = QStringLiteral("<div>").repeated(100000);
    const HtmlCost cost = measureHtml(page, {.micros = 1e18, .elements = 1ll << 40, .depth = 600});
    EXPECT_FALSE(cost.withinLimits);
    EXPECT_EQ(cost.depth, 601);
    EXPECT_FALSE(measureHtml(page, {.micros = 300000, .elements = 1ll << 40, .depth = 1 << 30}).withinLimits);
    EXPECT_FALSE(measureHtml(QStringLiteral("<br>").repeated(1000), {.micros = 1e18, .elements = 999, .depth = 10}).withinLimits);
    EXPECT_TRUE(measureHtml(QStringLiteral("<br>").repeated(999), {.micros = 1e18, .elements = 999, .depth = 10}).withinLimits);
}

// Laid out, a table's content costs twice over for each table around it,
// tables counted where Qt's document puts them: a table that follows the
// rows of another stands in its last cell, and the next one inside that.
TEST(HtmlCostTest, ALayoutCostsAsTheDocumentQtBuiltIsNested)
{
    const auto layout = [](const QString& html) {
        QTextDocument document;
        document.setHtml(html);
        return measureLayout(document);
    };
    const LayoutCost chain = layout(QStringLiteral("<table><tr><td>").repeated(6) + QStringLiteral("a"));
    EXPECT_EQ(chain.tableDepth, 6);
    EXPECT_EQ(chain.cells, 6);
    const LayoutCost siblings =
        layout(QStringLiteral("<table><tr><td>a</td></tr>") + QStringLiteral("<table><tr><td>b</table>").repeated(5));
    EXPECT_EQ(siblings.tableDepth, 6);
    EXPECT_NEAR(siblings.micros, chain.micros, chain.micros / 4);
    EXPECT_GT(layout(QStringLiteral("<table><tr><td>") + QStringLiteral("a ").repeated(10000)).micros,
              1.5 * layout(QStringLiteral("a ").repeated(10000)).micros);
    // Outside tables the paragraphs are laid out one by one.
    const LayoutCost paragraphs = layout(QStringLiteral("<p>a b c d").repeated(10000));
    EXPECT_LT(paragraphs.micros, layout(QStringLiteral("<p>a b c d")).micros * 2);
    EXPECT_EQ(layout(QStringLiteral("<table><tr><td colspan=200>a<tr><td>b<tr><td>c</table>")).cells, 600);
    // A word is tried from each line it spans; a line asks what floats beside it.
    EXPECT_GT(layout(QString(20000, u'x')).micros, 5 * layout(QStringLiteral("xxxxxxxxx ").repeated(2000)).micros);
    const QString lines = QStringLiteral("<p>") + QStringLiteral("строка<br>").repeated(5000);
    EXPECT_GT(layout(QStringLiteral("<p><img align=left width=10 height=10>а").repeated(300) + lines).micros,
              5 * layout(QStringLiteral("<p><img width=10 height=10>а").repeated(300) + lines).micros);
}

// A document is at most as tall as a line for each of its characters, at the
// largest of its fonts, with its margins, pictures and cells' padding; its
// lines, which grow with its text, apart.
TEST(HtmlCostTest, ADocumentIsNoTallerThanALineACharacter)
{
    const auto measured = [](const QString& html) {
        QTextDocument document;
        document.setHtml(html);
        const LayoutCost cost = measureLayout(document);
        document.setTextWidth(1);
        EXPECT_LE(document.size().height(), cost.height) << qPrintable(html.left(80));
        return cost;
    };
    const auto height = [&measured](const QString& html) { return measured(html).height; };
    const LayoutCost plain = measured(QStringLiteral("слово ").repeated(500));
    EXPECT_GT(plain.textHeight, 0.9 * plain.height);
    EXPECT_GT(height(QStringLiteral("<p style=\"line-height: 1000%\">") + QStringLiteral("слово ").repeated(500)), 9 * plain.height);
    EXPECT_GT(height(QStringLiteral("<p style=\"font-size: 100px\">") + QStringLiteral("слово ").repeated(500)), 4 * plain.height);
    const LayoutCost margins = measured(QStringLiteral("<p style=\"margin-top: 1000px\">x").repeated(100));
    EXPECT_GT(margins.height - margins.textHeight, 100 * 1000);
    EXPECT_GT(height(QStringLiteral("<table cellpadding=1000>") + QStringLiteral("<tr><td>x").repeated(100)), 100 * 2000);
    EXPECT_GE(height(QStringLiteral("<img src=\"a.png\">").repeated(10)), 10 * MaxPictureSide);
}
